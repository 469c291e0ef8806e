// SPDX-License-Identifier: MIT
#include "chartimport/chart_database.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

#include "chartimport/input_file.h"
#include "chartimport/person_keys.h"
#include "store/card_file.h"
#include "store/db_reader.h"
#include "store/horse_lists.h"
#include "store/db_writer.h"
#include "store/charts.h"
#include "store/store_error.h"
#include "store/text.h"
#include "store/tracks.h"
#include "platform/files.h"

namespace turfbook::chartimport {


namespace {

[[noreturn]] void TooLarge(const std::string& what) {
  throw FormatError("the database would be too large: " + what);
}

std::string TrimmedName(std::string_view name) { return std::string(TrimmedRight(name)); }

// One person's horses with the key of their latest start with that person.
using ListSeeds = std::unordered_map<uint16_t, std::unordered_map<uint32_t, ChartKey>>;

}  // namespace

ChartDatabase::ChartDatabase(const std::string& folder) : folder_(folder) {
  existing_ = std::filesystem::exists(folder + "CHART.MAP");
  if (!existing_) return;
  const StoreFolder files(folder);
  stores_.charts.OpenChartStore(files);
  stores_.horses.OpenHorseIndex(files);
  stores_.trainers.OpenTrainerRegistry(files);
  stores_.jockeys.OpenJockeyRegistry(files);
  const RunCounts runs = stores_.charts.Runs();
  if (runs.first > 0) highest_key_ = stores_.charts.ReadChartMapEntry(runs.first).key;
  if (runs.second > 0)
    highest_key_ = std::max(highest_key_, stores_.charts.ReadChartMapEntry(runs.first + runs.second).key);
  highest_key_ &= ~ChartKey{0x1F};
  next_horse_ = static_cast<uint32_t>(std::max<int64_t>(1, stores_.horses.MapEntryCount()));
  trainers_.registry = &stores_.trainers;
  jockeys_.registry = &stores_.jockeys;
  ReadPeople(trainers_);
  ReadPeople(jockeys_);
  ReadPersonKeys();
  ReadAddedTracks();
  old_details_.Open(folder);
}

ChartDatabase::~ChartDatabase() = default;

void ChartDatabase::ReadPeople(People& people) {
  people.next = static_cast<uint32_t>(std::max<int64_t>(1, people.registry->MapEntryCount()));
  const RunCounts runs = people.registry->Runs();
  for (int64_t pos = 1; pos <= runs.first + runs.second; ++pos) {
    PersonEntry e;
    const uint16_t number = people.registry->ReadRegistryRecord(static_cast<uint32_t>(pos), &e) & people.mask;
    people.by_name.emplace(TrimmedName(e.name), number);
    people.name_of.emplace(number, TrimmedName(e.name));
  }
}

void ChartDatabase::ReadPersonKeys() {
  const InputFile in = ReadInputFile(folder_ + kPersonKeysFile);
  if (in.missing) return;
  if (!in.error.empty()) throw FormatError(in.error);
  for (PersonKey& k : DecodePersonKeys(in.parts.front().bytes)) {
    People* people = k.tag == trainers_.tag ? &trainers_ : k.tag == jockeys_.tag ? &jockeys_ : nullptr;
    if (people && k.number > 0 && k.number < people->next) people->by_key[k.key] = static_cast<uint16_t>(k.number);
  }
}

std::vector<uint8_t> ChartDatabase::PersonKeysFile() const {
  std::vector<PersonKey> keys;
  for (const People* people : {&trainers_, &jockeys_}) {
    std::vector<std::pair<std::string, uint16_t>> sorted(people->by_key.begin(), people->by_key.end());
    std::sort(sorted.begin(), sorted.end());
    for (auto& [key, number] : sorted) keys.push_back({people->tag, std::move(key), number});
  }
  const std::string text = EncodePersonKeys(keys);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A foaling byte whose year bits are 0 holds no year (a past-performance file gives
// none): any other byte for the horse replaces it, whichever comes first.
static bool KnowsYear(uint8_t foaling) { return (foaling & 0x7F) != 0; }

uint32_t ChartDatabase::HorseNumberOf(const std::string& horse, const std::string& chart_name, uint8_t foaling,
                                      std::vector<std::string>& notes) {
  auto met = horse_by_name_.find(horse);
  if (met != horse_by_name_.end()) {
    std::string& first = chart_name_[met->second];
    if (!first.empty() && PackableName(first, 255) != PackableName(chart_name, 255)) {
      notes.push_back("two horses would both be " + horse + ": \"" + first + "\" and \"" + chart_name +
                      "\"; their starts are kept as one horse's");
      first.clear();  // reported once
    }
    if (KnowsYear(foaling)) {
      for (NewHorse& h : new_horses_)
        if (h.number == met->second && !KnowsYear(h.foaling)) h.foaling = foaling;
      auto known = foaling_known_.find(met->second);
      if (known != foaling_known_.end() && !KnowsYear(known->second)) known->second = foaling;
    }
    return met->second;
  }
  uint32_t number = 0;
  if (existing_) {
    HorseRecord record;
    if (stores_.horses.FindHorseName(PadText(horse, kHorseNameChars), record) > 0) {
      number = record.number & kHorseNumberMax;
      if (!KnowsYear(record.foaling) && KnowsYear(foaling)) foaling_known_[number] = foaling;
    }
  }
  if (number == 0) {
    if (next_horse_ >= kHorseNumberLimit) TooLarge("more than " + std::to_string(kHorseNumberLimit - 1) + " horses");
    number = next_horse_++;
    new_horses_.push_back({number, horse, foaling});
  }
  horse_by_name_.emplace(horse, number);
  name_of_.emplace(number, horse);
  chart_name_[number] = chart_name;
  return number;
}

uint16_t ChartDatabase::PersonNumber(People& people, const ChartPerson& p, const std::string& path,
                                     std::vector<std::string>& warnings) {
  if (!p.key.empty()) {
    auto k = people.by_key.find(p.key);
    if (k != people.by_key.end()) {
      auto owner = people.name_of.find(k->second);
      if (owner == people.name_of.end() || MaybeSamePerson(owner->second, p.name)) return k->second;
      // A key given to a different person: the key stays with the first, this one is
      // numbered by name.
      if (reported_keys_.insert(std::string(1, people.tag) + p.key + "\n" + p.name).second)
        warnings.push_back(path + ":" + std::to_string(p.line) + ": the " + people.role + " KEY \"" + p.key +
                           "\" is " + owner->second + "'s, not " + p.name + "'s; the two are kept apart");
    }
  }
  uint16_t number = 0;
  auto n = people.by_name.find(p.name);
  if (n != people.by_name.end()) number = n->second;
  if (number == 0) {
    if (people.next > people.mask)
      TooLarge(std::string("more than ") + std::to_string(people.mask) + " " + people.role + "s");
    number = static_cast<uint16_t>(people.next++);
    people.added.push_back({number, p.name});
    people.by_name.emplace(p.name, number);
    people.name_of.emplace(number, p.name);
  }
  if (!p.key.empty()) people.by_key.emplace(p.key, number);
  return number;
}

DayOutcome ChartDatabase::Add(const ChartDay& chart_day, std::vector<std::string>& notes) {
  const ChartDay& day = chart_day;
  DayOutcome outcome;
  for (const ChartRace& race : day.races) {
    const ChartKey key = MakeChartKey(day.day, day.track, race.number, 0);
    Record32 record;
    if (added_keys_.count(key)) {
      ++outcome.known_races;
      continue;
    }
    if (existing_) {
      const int32_t at = stores_.charts.FindChartKey(key, kMatchRace, record);
      if (at > 0) {
        // A race known from past-performance lines gives way to its chart.
        const RaceHeader h = DecodeRaceHeader(record);
        const RaceTrailer t = DecodeRaceTrailer(stores_.charts.ReadChartRecord(at + h.starters + 1));
        if (!(t.class_byte & kPartialRace)) {
          ++outcome.known_races;
          continue;
        }
        replaces_partial_ = true;
      }
    }
    added_keys_[key] = true;
    // The details go into their block at once (made on reading, mostly).
    // The race as the writer takes it, each starter numbered.
    NewRace added{key, DraftOf(key, race), {}, race.details_block ? *race.details_block : DetailsBlockOf(day, race)};
    for (size_t i = 0; i < race.starters.size(); ++i) {
      const ChartStarter& s = race.starters[i];
      StarterDraft& d = added.race.starters[i];
      d.horse = HorseNumber(s, notes);
      d.trainer = PersonNumber(trainers_, s.trainer, day.path, outcome.warnings);
      d.jockey = PersonNumber(jockeys_, s.jockey, day.path, outcome.warnings);
      added.last_start.push_back(s.last_start);
    }
    races_.push_back(std::move(added));
    ++outcome.races;
    outcome.starters += race.starters.size();
  }
  // The last start a chart names of each starter (LAST_PP): a race known only so is
  // kept as a partial race holding the horse at its finish, so that the horse's chain
  // runs through its own start there.
  for (const NewRace& n : races_) {
    if (KeyDay(n.key) != day.day || SplitKeyWord(KeyLowWord(n.key)).track != day.track) continue;
    for (size_t i = 0; i < n.race.starters.size(); ++i) {
      const StarterDraft& s = n.race.starters[i];
      const ChartKey last = n.last_start[i];
      if (IsNoKey(last)) continue;
      const ChartKey key = last & ~ChartKey{0x1F};
      if (added_keys_.count(key)) continue;
      if (existing_) {
        Record32 record;
        const int32_t at = stores_.charts.FindChartKey(key, kMatchRace, record);
        if (at > 0 && !(DecodeRaceTrailer(stores_.charts.ReadChartRecord(at + DecodeRaceHeader(record).starters + 1)).class_byte &
                        kPartialRace))
          continue;
      }
      Partial p;
      Claim c;
      c.known = kKnownFromLastStart;
      c.finish = static_cast<uint8_t>(KeyLineIndex(last));
      p.claims[s.horse] = c;
      Merge(partials_[key], p);
    }
  }
  return outcome;
}

bool ChartDatabase::NeedsRebuild() const {
  if (!existing_ || past_lines_ || held_partials_ > 0 || replaces_partial_ || !partials_.empty()) return true;
  for (const NewRace& r : races_)
    if (r.key <= highest_key_) return true;
  const RunCounts charts = stores_.charts.Runs();
  if (charts.second + static_cast<int64_t>(races_.size()) > charts.first) return true;
  const RunCounts horses = stores_.horses.Runs();
  if (horses.second + static_cast<int64_t>(new_horses_.size()) > horses.first) return true;
  for (const People* people : {&trainers_, &jockeys_}) {
    const RunCounts runs = people->registry->Runs();
    if (runs.second + static_cast<int64_t>(people->added.size()) > runs.first) return true;
  }
  return false;
}

DatabaseFiles ChartDatabase::Build(bool rebuild) {
  std::sort(races_.begin(), races_.end(), [](const NewRace& a, const NewRace& b) { return a.key < b.key; });
  Canonical();
  DatabaseFiles files = rebuild || NeedsRebuild() ? Rebuild() : Update();
  files.files[kPersonKeysFile] = PersonKeysFile();
  for (const auto& [name, bytes] : cards_) files.files[name] = bytes;
  if (!added_tracks_.empty()) {
    std::vector<std::pair<int, std::string>> rows;
    for (const auto& [code, row] : added_tracks_) rows.emplace_back(row, code);
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const auto& [row, code] : rows) text += std::to_string(row) + " " + code + " " + added_track_names_[code] + "\n";
    files.files[kAddedTracksFile] = std::vector<uint8_t>(text.begin(), text.end());
  }
  if (Canonical()) {
    // Every chart race's details in DETAILS.DAT, every partial race's in DETAILS.UPD;
    // with no chart added the writer carries DETAILS.DAT over as it is.
    std::vector<DetailsBlock> charts;
    for (const NewRace& n : races_) charts.push_back(n.details);
    std::shared_ptr<const DetailsFileStream> plan;
    // With a chart added DETAILS.DAT is written whole: as it is made, where the old files
    // allow.
    if (!charts.empty()) plan = DetailsFileStream::Plan(old_details_, charts, partial_keys_);
    if (plan) {
      files.streamed[kDetailsFile] = {plan->Size(), [plan](const auto& put) { plan->Put(put); }};
      files.files[kDetailsUpdateFile] = EncodeDetailsFile(partial_details_);
    } else {
      for (auto& [name, bytes] : CanonicalDetailsFiles(old_details_, std::move(charts), partial_details_, partial_keys_))
        files.files[name] = std::move(bytes);
    }
  } else if (races_.empty() && old_details_.Main().HasDetails() && old_details_.Problem().empty() &&
             old_details_.Update().RaceCount() == 0 && old_details_.Update().Problem().empty()) {
    // No chart added and the old DETAILS.DAT whole, with nothing in DETAILS.UPD: written
    // again it would be the same bytes, so the writer carries the file over as it is
    // rather than taking hundreds of MB anew.
    files.files[kDetailsUpdateFile] = EncodeDetailsFile(std::vector<DetailsBlock>{});
  } else {
    DetailsFiles(files.rebuilt, files);
  }
  files.unchanged = existing_ && SameAsFolder(files);
  return files;
}

namespace {

// Whether the file at `path` holds `streamed`'s bytes, compared piece by piece.
bool FileHolds(const std::string& path, const StreamedFile& streamed) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bool same = true;
  std::vector<char> now;
  streamed.pieces([&](std::string_view piece) {
    if (!same) return;
    now.resize(piece.size());
    same = static_cast<bool>(in.read(now.data(), static_cast<std::streamsize>(now.size()))) &&
           std::equal(piece.begin(), piece.end(), now.begin());
  });
  return same && in.peek() == std::ifstream::traits_type::eof();
}

}  // namespace

bool ChartDatabase::SameAsFolder(const DatabaseFiles& files) const {
  if (!files.chart_base.empty()) return false;
  // Sizes first: a database that changed mostly changed its sizes.
  auto same_size = [&](const std::string& name, uint64_t size) {
    std::error_code ec;
    return std::filesystem::file_size(folder_ + name, ec) == size && !ec;
  };
  for (const auto& [name, bytes] : files.files)
    if (!same_size(name, bytes.size())) return false;
  for (const auto& [name, streamed] : files.streamed)
    if (!same_size(name, streamed.size)) return false;
  for (const auto& [name, bytes] : files.files) {
    std::string now;
    std::string reason;
    if (platform::ReadFileStart(folder_ + name, bytes.size() + 1, &now, &reason) != platform::ReadResult::kRead)
      return false;
    if (now.size() != bytes.size() || !std::equal(bytes.begin(), bytes.end(), now.begin(),
                                                  [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
      return false;
  }
  for (const auto& [name, streamed] : files.streamed)
    if (!FileHolds(folder_ + name, streamed)) return false;
  return true;
}

// The races the old files hold, carried over as they are stored, and the new ones.
void ChartDatabase::DetailsFiles(bool whole, DatabaseFiles& files) const {
  auto added = [&] {
    std::vector<DetailsBlock> blocks;
    blocks.reserve(races_.size());
    for (const NewRace& n : races_) blocks.push_back(n.details);
    return blocks;
  };
  if (whole) {
    // The whole DETAILS.DAT, hundreds of MB for a large database, is written as it is
    // made from the old files.
    if (std::shared_ptr<const DetailsFileStream> plan = DetailsFileStream::Plan(old_details_, added())) {
      files.streamed[kDetailsFile] = {plan->Size(), [plan](const auto& put) { plan->Put(put); }};
      files.files[kDetailsUpdateFile] = EncodeDetailsFile(std::vector<DetailsBlock>{});
      return;
    }
  }
  // A new race's chart replaces what the file held for its key.
  for (auto& [name, bytes] : DetailsFilesAfter(old_details_, added(), true, whole)) files.files[name] = std::move(bytes);
}

// The horses and people this run met first, as the writer takes them (Draft is an
// UpdateDraft or a DatabaseDraft).
template <typename Draft>
void ChartDatabase::AddNewHorsesAndPeople(Draft& draft) const {
  // Trainer and jockey are left unset here; Rebuild fills them from the horse's latest start. New
  // people begin with empty horse lists.
  for (const NewHorse& h : new_horses_) {
    HorseDraft d;
    d.number = h.number;
    d.name = h.name;
    d.foaling = h.foaling;
    draft.horses.push_back(std::move(d));
  }
  for (const NewPerson& p : trainers_.added) draft.trainers.push_back({p.number, p.name, {}});
  for (const NewPerson& p : jockeys_.added) draft.jockeys.push_back({p.number, p.name, {}});
}

RaceDraft ChartDatabase::DraftOf(ChartKey key, const ChartRace& race) {
  RaceDraft r;
  r.day = KeyDay(key);
  const KeyWordParts parts = SplitKeyWord(KeyLowWord(key));
  r.track = parts.track;
  r.race = parts.race;
  r.distance = race.distance;
  r.surface = race.surface;
  r.variant = race.variant;
  r.final_time = race.final_time;
  r.par = {race.par, race.par, race.par};
  r.class_flags = race.class_flags;
  r.price = race.price;
  for (const ChartStarter& s : race.starters) {
    StarterDraft d;
    d.finish = s.finish;
    d.margin = s.margin;
    d.partial = s.partial;
    d.final_figure = s.final_figure;
    // The chart's last start is a start of the horse's own (a partial race where the
    // database holds no chart of it), which the chain reaches.
    d.previous_elsewhere = kNoStart;
    r.starters.push_back(d);
  }
  return r;
}

// ---- races known from past-performance lines ----

namespace {

bool IsNorthAmerican(const std::string& country) {
  return country == "USA" || country == "CAN" || country == "MEX" || country == "PR" || country == "PUR" ||
         country == "PRI";
}

// The rows of the track table that hold no track.
std::vector<int> FreeTrackRows() {
  std::vector<int> rows;
  for (int t = 1; t <= kMaxTrackNumber; ++t)
    if (std::isdigit(static_cast<unsigned char>(TrackCode(t)[0]))) rows.push_back(t);
  return rows;
}

// A claim's facts in the order that makes one claim better than another: how it is
// known (the horse's own line first), then its finish and the rest of its bytes.
auto ClaimOrder(const auto& c) {
  return std::make_tuple(c.known, c.finish == 0 ? 99 : c.finish, c.margin, c.partial, c.final_figure);
}

// Whether a's details go before b's where two lines tell one race or start otherwise:
// by their stored bytes, so that the choice depends on what the lines say alone.
bool DetailsBefore(const RaceDetails& a, const RaceDetails& b) {
  if (a == b) return false;
  return EncodeDetailsBlock(a).stored < EncodeDetailsBlock(b).stored;
}

bool StartBefore(uint8_t known_a, const StartDetails& a, uint8_t known_b, const StartDetails& b) {
  if (known_a != known_b) return known_a < known_b;
  if (a == b) return false;
  RaceDetails ra, rb;
  ra.starters.push_back(a);
  rb.starters.push_back(b);
  return DetailsBefore(ra, rb);
}

}  // namespace

void ChartDatabase::ReadAddedTracks() {
  std::ifstream in(folder_ + kAddedTracksFile);
  std::string line;
  const std::vector<int> free = FreeTrackRows();
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int row = 0;
    std::string code;
    if (!(fields >> row >> code)) continue;
    std::string name;
    std::getline(fields, name);
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    if (!std::binary_search(free.begin(), free.end(), row) || TrackNumberOfCode(code) >= 0) continue;
    added_tracks_[code] = row;
    added_track_names_[code] = name;
  }
}

int ChartDatabase::TrackOfLine(const PastRace& race) {
  const int t = TrackNumberOfCode(race.track_code);
  if (t >= 0) return t;
  auto it = added_tracks_.find(race.track_code);
  if (it != added_tracks_.end()) return it->second;
  if (!IsNorthAmerican(race.country) || race.track_code.empty() || race.track_code.size() > 8 ||
      !std::all_of(race.track_code.begin(), race.track_code.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    return -1;
  for (int row : FreeTrackRows()) {
    const bool used = std::any_of(added_tracks_.begin(), added_tracks_.end(), [&](const auto& a) { return a.second == row; });
    if (used) continue;
    added_tracks_[race.track_code] = row;
    // The name as the line gives it, in plain characters (the pages show 15).
    std::string name;
    for (char c : race.track_name)
      if (c >= ' ' && c < 127 && name.size() < 40) name += c;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    added_track_names_[race.track_code] = name.empty() ? race.track_code : name;
    return row;
  }
  return -1;
}

// Whether the stored race of `key` is a race past-performance lines named (its header
// known); a race known only as a chart's last start does not make the layout canonical.
static bool IsNamedPartialRace(Charts& charts, ChartKey key) {
  Record32 record;
  const int32_t at = charts.FindChartKey(key, kMatchRace, record);
  if (at <= 0) return false;
  const uint8_t flags = DecodeRaceTrailer(charts.ReadChartRecord(at + DecodeRaceHeader(record).starters + 1)).class_byte;
  return (flags & kPartialRace) && !(flags & kHeaderUnknown);
}

bool ChartDatabase::Canonical() {
  if (past_lines_) return true;
  if (held_partials_ < 0) {
    held_partials_ = 0;
    if (existing_ && old_details_.Main().HasDetails() && old_details_.Problem().empty()) {
      // Races that lines named come only from writes in the canonical layout, which put
      // every such race's details in DETAILS.UPD: its races are the only ones to look at.
      for (const DetailsBlock& b : old_details_.Update().AllBlocks())
        if (IsNamedPartialRace(stores_.charts, b.key)) {
          held_partials_ = 1;
          break;
        }
    } else if (existing_) {
      // Without whole details files, every race.
      StoredRaces stored(stores_.charts);
      RaceDraft r;
      ChartKey key = 0;
      while (held_partials_ == 0 && stored.Next(r, key))
        if ((r.class_byte & kPartialRace) && !(r.class_byte & kHeaderUnknown)) held_partials_ = 1;
    }
  }
  return held_partials_ > 0;
}

void ChartDatabase::Merge(Partial& into, const Partial& from) {
  into.field = std::max(into.field, from.field);
  if (from.header_known && (!into.header_known || from.header.Tuple() < into.header.Tuple())) {
    into.header_known = true;
    into.header = from.header;
  }
  for (const auto& [horse, claim] : from.claims) {
    auto it = into.claims.find(horse);
    if (it == into.claims.end()) into.claims.emplace(horse, claim);
    else if (ClaimOrder(claim) < ClaimOrder(it->second)) it->second = claim;
  }
  if (from.details && (!into.details || DetailsBefore(*from.details, *into.details))) into.details = from.details;
  for (const auto& [horse, facts] : from.starts) {
    auto it = into.starts.find(horse);
    if (it == into.starts.end()) into.starts.emplace(horse, facts);
    else if (StartBefore(facts.known, facts.details, it->second.known, it->second.details)) it->second = facts;
  }
}

std::string ChartDatabase::HorseNameOf(uint32_t number) const {
  auto met = name_of_.find(number);
  if (met != name_of_.end()) return met->second;
  if (existing_ && number < stores_.horses.MapEntryCount()) {
    const int32_t at = stores_.horses.ReadHorseMapEntry(number);
    if (at > 0) return TrimmedName(UnpackName(stores_.horses.ReadHorseRecord(at).packed_name, kHorseNameChars));
  }
  return "";
}

PastOutcome ChartDatabase::AddPast(const PastFile& file, std::vector<std::string>& notes) {
  past_lines_ = true;
  PastOutcome outcome;
  cards_[CardFileName(file.card.track_code, file.card.day)] = EncodeCard(file.card);
  std::set<ChartKey> races;
  for (const PastRace& race : file.races) {
    const int track = TrackOfLine(race);
    if (track < 0) {
      ++outcome.dropped[race.track_code];
      continue;
    }
    const ChartKey key = MakeChartKey(race.day, track, race.number, 0);
    bool held = false;
    if (added_keys_.count(key)) {
      ++outcome.charted;
      continue;
    }
    if (existing_) {
      Record32 record;
      const int32_t at = stores_.charts.FindChartKey(key, kMatchRace, record);
      if (at > 0) {
        const RaceHeader h = DecodeRaceHeader(record);
        if (!(DecodeRaceTrailer(stores_.charts.ReadChartRecord(at + h.starters + 1)).class_byte & kPartialRace)) {
          ++outcome.charted;
          continue;
        }
        held = true;
      }
    }
    Partial p;
    p.header_known = true;
    p.header = {race.distance, race.surface, race.variant, race.final_time, race.par, race.class_flags, race.price};
    p.field = race.field;
    p.details = race.details;
    p.details->key = key;
    for (const PastStarter& s : race.starters) {
      Claim c;
      c.known = s.known;
      c.finish = s.finish;
      c.margin = s.margin;
      c.partial = s.partial;
      c.final_figure = s.final_figure;
      if (!s.jockey.name.empty()) c.jockey = PersonNumber(jockeys_, s.jockey, file.path, notes);
      const uint32_t horse = HorseNumberOf(s.horse, s.chart_name, s.foaling, notes);
      auto it = p.claims.find(horse);
      if (it == p.claims.end() || ClaimOrder(c) < ClaimOrder(it->second)) p.claims[horse] = c;
      if (!s.details.horse.empty()) {
        auto st = p.starts.find(horse);
        if (st == p.starts.end() || StartBefore(s.known, s.details, st->second.known, st->second.details))
          p.starts[horse] = {s.known, s.details};
      }
    }
    auto [at, fresh] = partials_.try_emplace(key);
    if (fresh && !held && races.count(key) == 0) ++outcome.new_races;
    Merge(at->second, p);
    races.insert(key);
    ++outcome.lines;
  }
  outcome.races = races.size();
  return outcome;
}

// The race block of a partial race: the known starters at their official finishes
// (the horse's own line first where two claim one place, a company line only on a
// free place), fillers on the places nothing names, as many places as the field.
RaceDraft ChartDatabase::LayOut(ChartKey key, const Partial& p) const {
  struct Placed {
    uint32_t horse;
    std::string name;
    const Claim* claim;
  };
  std::vector<Placed> all;
  for (const auto& [horse, claim] : p.claims) all.push_back({horse, HorseNameOf(horse), &claim});
  std::sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) {
    return std::tie(a.claim->known, a.claim->finish, a.name) < std::tie(b.claim->known, b.claim->finish, b.name);
  });
  std::vector<bool> taken(kMaxStarters + 1, false);
  std::vector<Placed> placed;
  for (const Placed& c : all) {
    if (c.claim->known == kKnownFromCompanyLine && c.claim->finish > 0 && taken[c.claim->finish]) continue;
    if (c.claim->finish > 0) taken[c.claim->finish] = true;
    placed.push_back(c);
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    const int fa = a.claim->finish == 0 ? 99 : a.claim->finish, fb = b.claim->finish == 0 ? 99 : b.claim->finish;
    return std::tie(fa, a.name) < std::tie(fb, b.name);
  });
  RaceDraft r;
  r.day = KeyDay(key);
  const KeyWordParts parts = SplitKeyWord(KeyLowWord(key));
  r.track = parts.track;
  r.race = parts.race;
  r.class_byte = static_cast<uint8_t>(kPartialRace | (p.header_known ? 0 : kHeaderUnknown));
  if (p.header_known) {
    r.distance = p.header.distance;
    r.surface = p.header.surface;
    r.variant = p.header.variant;
    r.final_time = p.header.final_time;
    r.par = {p.header.par, p.header.par, p.header.par};
    r.class_flags = p.header.class_flags;
    r.price = p.header.price;
  } else {
    r.distance = 0;
    r.surface = 0;
    r.variant = 255;
    r.final_time = 0;
    r.par = {255, 255, 255};
  }
  auto starter_of = [](const Placed& c) {
    StarterDraft d;
    d.horse = c.horse;
    d.trainer = c.claim->trainer;
    d.jockey = c.claim->jockey;
    d.finish = c.claim->finish;
    d.margin = c.claim->margin;
    d.partial = c.claim->partial;
    d.final_figure = c.claim->final_figure;
    d.known = c.claim->known;
    return d;
  };
  auto filler = [](int place) {
    StarterDraft d;
    d.finish = static_cast<uint8_t>(place);
    d.margin = 255;
    d.partial = {255, 255, 255};
    d.final_figure = 255;
    return d;
  };
  size_t finished = 0;
  int highest = 0;
  for (const Placed& c : placed)
    if (c.claim->finish > 0) {
      ++finished;
      highest = std::max<int>(highest, c.claim->finish);
    }
  const size_t dnf = placed.size() - finished;
  const size_t field = std::min<size_t>(kMaxStarters, std::max<size_t>({static_cast<size_t>(std::max(p.field, 0)),
                                                                         static_cast<size_t>(highest) + dnf,
                                                                         placed.size()}));
  size_t next = 0;
  for (int place = 1; place <= highest; ++place) {
    bool any = false;
    while (next < finished && placed[next].claim->finish == place) {
      r.starters.push_back(starter_of(placed[next++]));
      any = true;
    }
    if (!any && r.starters.size() < static_cast<size_t>(place)) r.starters.push_back(filler(place));
  }
  while (r.starters.size() + dnf < field) r.starters.push_back(filler(static_cast<int>(r.starters.size() + 1)));
  for (; next < placed.size(); ++next) r.starters.push_back(starter_of(placed[next]));
  if (r.starters.size() > static_cast<size_t>(kMaxStarters)) r.starters.resize(kMaxStarters);
  return r;
}

std::optional<DetailsBlock> ChartDatabase::PartialDetails(ChartKey key, const Partial& p, const RaceDraft& laid_out) {
  if (!p.details && p.starts.empty()) return std::nullopt;
  RaceDetails d = p.details.value_or(RaceDetails{});
  d.key = key;
  d.starters.clear();
  for (size_t i = 0; i < laid_out.starters.size(); ++i) {
    const uint32_t horse = laid_out.starters[i].horse;
    if (horse == 0) continue;  // a filler
    auto it = p.starts.find(horse);
    if (it == p.starts.end()) continue;
    StartDetails sd = it->second.details;
    sd.line = static_cast<uint8_t>(i + 1);
    d.starters.push_back(std::move(sd));
  }
  return EncodeDetailsBlock(d);
}

// ---- the update: the writer appends second runs to the files as they are ----

DatabaseFiles ChartDatabase::Update() {
  UpdateDraft update;
  ListSeeds trainer_seeds, jockey_seeds;
  for (const NewRace& n : races_) {
    update.races.push_back(n.race);
    for (size_t i = 0; i < n.race.starters.size(); ++i) {
      const StarterDraft& st = n.race.starters[i];
      const ChartKey own = WithLineIndex(n.key, static_cast<int>(i + 1));
      trainer_seeds[st.trainer][st.horse] = own;
      jockey_seeds[st.jockey][st.horse] = own;
    }
  }
  AddNewHorsesAndPeople(update);
  // Every list but those of the people of the new races stays as it was.
  for (auto [people, seeds, lists] : {std::tuple{&trainers_, &trainer_seeds, &update.trainer_lists},
                                      std::tuple{&jockeys_, &jockey_seeds, &update.jockey_lists}}) {
    const Registry& reg = *people->registry;
    lists->resize(people->next);
    std::vector<std::vector<int32_t>*> all;
    for (uint32_t n = 1; n < people->next; ++n) {
      std::vector<int32_t> old = n < reg.MapEntryCount() ? reg.ReadHorseList(n) : std::vector<int32_t>{};
      auto s = seeds->find(static_cast<uint16_t>(n));
      (*lists)[n] = s == seeds->end() ? std::move(old) : ListAfterNewStarts(s->second, old);
      all.push_back(&(*lists)[n]);
    }
    FitListsToFile(all);
  }
  DatabaseUpdate written = AppendToDatabase(stores_, folder_, update);
  DatabaseFiles out;
  out.files = std::move(written.files);
  out.chart_base = std::move(written.chart_base);
  return out;
}

// What the lines of earlier imports said of a partial race the database holds, as
// its stored block and its details tell it, each start's details back to its horse by
// its line.
ChartDatabase::Partial ChartDatabase::HeldPartial(ChartKey key, const RaceDraft& r) const {
  Partial held;
  held.header_known = !(r.class_byte & kHeaderUnknown);
  held.header = {r.distance, r.surface, r.variant, r.final_time, r.par[0], r.class_flags, r.price};
  held.field = static_cast<int>(r.starters.size());
  for (const StarterDraft& st : r.starters) {
    if (st.horse == 0) continue;  // a filler
    held.claims[st.horse] = {st.known, static_cast<uint8_t>(*st.finish & 0x1F), st.margin, st.partial,
                             st.final_figure, st.trainer, st.jockey};
  }
  if (std::optional<RaceDetails> d = old_details_.Race(key)) {
    for (StartDetails& sd : d->starters) {
      if (sd.line < 1 || sd.line > r.starters.size() || r.starters[sd.line - 1].horse == 0) continue;
      const StarterDraft& st = r.starters[sd.line - 1];
      sd.line = 0;
      held.starts[st.horse] = {st.known, std::move(sd)};
    }
    d->starters.clear();
    d->key = key;
    held.details = std::move(*d);
  }
  return held;
}

// ---- the rebuild: everything, old and new, through the writer into one first run ----

// The races of a rebuild, walked in key order as often as the writer needs them: the
// database's charts read from its files as they are met, the new races, the partial
// races and the database's races whose track row moves held in memory. In the
// canonical layout each race is renumbered on the way: horses, trainers and jockeys
// numbered from 1 in the order they first start (races in key order, starters in
// finish order), the numbers given on the first walk and kept for the others.
struct RebuildRaces {
  const Charts* charts = nullptr;   // the database's, or nullptr for a new database
  std::array<bool, kMaxTrackNumber + 1> moves{};  // the database's races of these rows are in `held`
  std::array<int, kMaxTrackNumber + 1> row_to{};   // each row's row in the new database
  std::vector<RaceDraft> held;      // sorted by key
  std::vector<bool> held_new;       // by place in `held`: a new or partial race
  bool canonical = false;
  DayNumber first_day = kNoDay;     // of the races walked
  std::vector<uint32_t> horse_map;  // old number to new, 0 none yet
  std::vector<uint16_t> trainer_map, jockey_map;
  uint32_t horses = 0;
  uint16_t trainers = 0, jockeys = 0;

  template <typename Number>
  static Number Renumbered(std::vector<Number>& map, Number& given, uint32_t number) {
    Number& to = map[number];
    if (to == 0) to = ++given;
    return to;
  }

  void Renumber(RaceDraft& r) {
    for (StarterDraft& st : r.starters) {
      if (st.horse != 0) st.horse = Renumbered(horse_map, horses, st.horse & kHorseNumberMax);
      if (st.trainer != 0) st.trainer = Renumbered(trainer_map, trainers, st.trainer & kTrainerNumberMask);
      if (st.jockey != 0) st.jockey = Renumbered(jockey_map, jockeys, st.jockey & kJockeyNumberMask);
      // A previous start elsewhere stays only where it lies before every race held.
      if (!IsNoKey(st.previous_elsewhere) && KeyDay(st.previous_elsewhere) >= first_day)
        st.previous_elsewhere = kNoStart;
    }
  }

  // The held races in key order.
  void SortHeld() {
    std::vector<size_t> order(held.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto key_of = [&](size_t i) {
      const RaceDraft& r = held[i];
      return MakeChartKey(r.day, r.track, r.race, 0);
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key_of(a) < key_of(b); });
    std::vector<RaceDraft> sorted;
    std::vector<bool> sorted_new;
    sorted.reserve(order.size());
    for (size_t i : order) {
      sorted.push_back(std::move(held[i]));
      sorted_new.push_back(held_new[i]);
    }
    held = std::move(sorted);
    held_new = std::move(sorted_new);
  }

  // Calls visit(race, new) for each race in key order; `new` tells a race this run
  // brings (a new chart or a partial race) from one the database holds.
  template <typename Visit>
  void Walk(Visit&& visit) {
    RaceDraft stored, copy;
    ChartKey stored_key = 0;
    std::optional<StoredRaces> from;
    if (charts) from.emplace(*charts);
    auto next_stored = [&] {
      while (from && from->Next(stored, stored_key))
        if (!(stored.class_byte & kPartialRace) && !moves[static_cast<size_t>(stored.track)]) return true;
      return false;
    };
    bool have = next_stored();
    size_t h = 0;
    while (have || h < held.size()) {
      const bool take_held =
          h < held.size() && (!have || MakeChartKey(held[h].day, held[h].track, held[h].race, 0) < stored_key);
      if (take_held) {
        copy = held[h];
        if (canonical) Renumber(copy);
        visit(static_cast<const RaceDraft&>(copy), static_cast<bool>(held_new[h]));
        ++h;
      } else {
        if (canonical) Renumber(stored);
        visit(static_cast<const RaceDraft&>(stored), false);
        have = next_stored();
      }
    }
  }
};

// The races of a rebuild gathered: the database's partial races merged with what this
// run's lines say, its charts left in its files (the rows they use in `old_tracks`),
// the new races and the partial races laid out in `races.held`; the database's horses
// and people with the new ones in `draft`. Gives the number of races.
size_t ChartDatabase::GatherRaces(RebuildRaces& races, DatabaseDraft& draft,
                                  std::array<bool, kMaxTrackNumber + 1>& old_tracks) {
  std::vector<ChartKey> full_keys;  // the races held as charts, sorted before use
  if (existing_) {
    races.charts = &stores_.charts;
    StoredRaces stored(stores_.charts);
    full_keys.reserve(static_cast<size_t>(stored.Count()));
    RaceDraft r;
    ChartKey key = 0;
    while (stored.Next(r, key)) {
      if (r.class_byte & kPartialRace) {
        Merge(partials_[key], HeldPartial(key, r));
        continue;
      }
      full_keys.push_back(key);
      old_tracks[static_cast<size_t>(r.track)] = true;
      races.first_day = std::min(races.first_day, r.day);
    }
    draft.horses = StoredHorses(stores_.horses);
    for (HorseDraft& d : draft.horses) {
      auto known = foaling_known_.find(d.number);
      if (known != foaling_known_.end()) d.foaling = known->second;
    }
    draft.trainers = StoredPeople(stores_.trainers, trainers_.mask);
    draft.jockeys = StoredPeople(stores_.jockeys, jockeys_.mask);
  }
  AddNewHorsesAndPeople(draft);
  for (const NewRace& n : races_) {
    races.held.push_back(n.race);
    full_keys.push_back(n.key);
  }
  std::sort(full_keys.begin(), full_keys.end());
  // A race's chart replaces what past-performance lines said of it.
  partial_details_.clear();
  partial_keys_.clear();
  for (const auto& [key, partial] : partials_) {
    if (std::binary_search(full_keys.begin(), full_keys.end(), key)) continue;
    partial_keys_.push_back(key);  // in key order, as the map is
    races.held.push_back(LayOut(key, partial));
    if (std::optional<DetailsBlock> b = PartialDetails(key, partial, races.held.back()))
      partial_details_.push_back(std::move(*b));
  }
  const size_t race_count = full_keys.size() + partial_keys_.size();
  for (const RaceDraft& r : races.held) races.first_day = std::min(races.first_day, r.day);
  return race_count;
}

// The canonical rows of the added tracks: the codes the races use, in code order, on
// the free rows. The held races take their new rows; the database's races whose row
// moves are held too, at their new rows.
void ChartDatabase::PlaceAddedTracks(RebuildRaces& races, const std::array<bool, kMaxTrackNumber + 1>& old_tracks) {
  std::map<int, std::string> code_of_row;
  for (const auto& [code, row] : added_tracks_) code_of_row[row] = code;
  std::set<std::string> used;
  for (const auto& [row, code] : code_of_row) {
    bool uses = old_tracks[static_cast<size_t>(row)];
    for (const RaceDraft& r : races.held) uses = uses || r.track == row;
    if (uses) used.insert(code);
  }
  const std::vector<int> free = FreeTrackRows();
  std::map<std::string, int> rows;
  size_t k = 0;
  for (const std::string& code : used) rows[code] = free[k++];
  for (int t = 0; t <= kMaxTrackNumber; ++t) races.row_to[static_cast<size_t>(t)] = t;
  for (const auto& [row, code] : code_of_row)
    if (used.count(code)) races.row_to[static_cast<size_t>(row)] = rows[code];
  for (RaceDraft& r : races.held) r.track = races.row_to[static_cast<size_t>(r.track)];
  std::map<std::string, std::string> names;
  for (const auto& [code, row] : rows) names[code] = added_track_names_[code];
  added_tracks_ = rows;
  added_track_names_ = names;
  for (int t = 0; t <= kMaxTrackNumber; ++t)
    races.moves[static_cast<size_t>(t)] = old_tracks[static_cast<size_t>(t)] && races.row_to[static_cast<size_t>(t)] != t;
  if (races.charts && std::find(races.moves.begin(), races.moves.end(), true) != races.moves.end()) {
    // The database's races whose row moves, held at their new rows.
    StoredRaces stored(*races.charts);
    RaceDraft r;
    ChartKey key = 0;
    while (stored.Next(r, key))
      if (!(r.class_byte & kPartialRace) && races.moves[static_cast<size_t>(r.track)]) {
        r.track = races.row_to[static_cast<size_t>(r.track)];
        races.held.push_back(r);
        races.held_new.push_back(false);
      }
  }
}

// Only horses and people with a start, by their new numbers; the person keys follow.
void ChartDatabase::RenumberHorsesAndPeople(DatabaseDraft& draft, const RebuildRaces& races) {
  auto mapped16 = [](const std::vector<uint16_t>& m, uint16_t n) -> uint16_t { return n < m.size() ? m[n] : 0; };
  std::vector<HorseDraft> horses;
  for (HorseDraft& h : draft.horses) {
    const uint32_t to = h.number <= kHorseNumberMax ? races.horse_map[h.number] : 0;
    if (to == 0) continue;
    h.number = to;
    h.trainer = mapped16(races.trainer_map, h.trainer);
    h.jockey = mapped16(races.jockey_map, h.jockey);
    horses.push_back(std::move(h));
  }
  std::sort(horses.begin(), horses.end(), [](const HorseDraft& a, const HorseDraft& b) { return a.number < b.number; });
  draft.horses = std::move(horses);
  for (auto [people, map, registry] : {std::tuple{&draft.trainers, &races.trainer_map, &trainers_},
                                       std::tuple{&draft.jockeys, &races.jockey_map, &jockeys_}}) {
    std::vector<PersonDraft> kept;
    for (PersonDraft& d : *people) {
      const uint16_t n = mapped16(*map, d.number);
      if (n == 0) continue;
      d.number = n;
      kept.push_back(std::move(d));
    }
    std::sort(kept.begin(), kept.end(), [](const PersonDraft& a, const PersonDraft& b) { return a.number < b.number; });
    *people = std::move(kept);
    std::unordered_map<std::string, uint16_t> keys;
    for (const auto& [key, number] : registry->by_key)
      if (const uint16_t n = mapped16(*map, number)) keys.emplace(key, n);
    registry->by_key = std::move(keys);
  }
}

// Races in key order: each horse's latest trainer and jockey, each person's horse list
// (and, canonical, the new numbers of horses and people).
void ChartDatabase::DeriveHorsesAndLists(DatabaseDraft& draft, RebuildRaces& races) {
  const bool canonical = races.canonical;
  struct Latest {
    uint16_t trainer = 0;
    uint16_t jockey = 0;
    bool new_start = false;
    bool ran = false;
  };
  // By horse and person number: the tables are dense, so vectors (a full database
  // has millions of starts).
  uint32_t highest = 0;  // numbers renumbered in the canonical layout stay at or below it
  for (const HorseDraft& h : draft.horses) highest = std::max(highest, h.number & kHorseNumberMax);
  std::vector<Latest> latest(size_t{highest} + 1);
  HorseListStarts starts(highest);
  int64_t records = 1;
  races.Walk([&](const RaceDraft& r, bool is_new) {
    records += static_cast<int64_t>(r.starters.size()) + 2;
    const ChartKey key = MakeChartKey(r.day, r.track, r.race, 0);
    for (size_t s = 0; s < r.starters.size(); ++s) {
      const StarterDraft& st = r.starters[s];
      if (st.horse == 0 || st.horse > highest) continue;
      const ChartKey own = WithLineIndex(key, static_cast<int>(s + 1));
      Latest& l = latest[st.horse];
      const HorsePeople people = PeopleAfterStart({l.trainer, l.jockey}, st);
      l = {people.trainer, people.jockey, is_new || canonical, true};
      starts.Add(st.trainer, st.jockey, st.horse, own);
    }
  });
  if (records > kChartRecordLimit)
    TooLarge("CHART.IDX would hold " + std::to_string(records) + " records; record numbers stop at " +
             std::to_string(kChartRecordLimit - 1));
  if (races.canonical) RenumberHorsesAndPeople(draft, races);
  for (HorseDraft& h : draft.horses) {
    const Latest& l = latest[h.number];
    // A horse that runs in the draft takes its latest start from it; the others keep
    // what their record held.
    if (l.ran) h.latest_start.reset();
    if (l.ran && l.new_start) {
      h.trainer = l.trainer;
      h.jockey = l.jockey;
    }
  }
  latest = {};
  // The import's lists: by the key of the latest start, the longest cut to fit.
  starts.MakeLists(true, draft.trainers, HorseListPolicy{});
  starts.MakeLists(false, draft.jockeys, HorseListPolicy{});
}

DatabaseFiles ChartDatabase::Rebuild() {
  const bool canonical = Canonical();
  auto races = std::make_shared<RebuildRaces>();
  races->canonical = canonical;
  DatabaseDraft draft;
  std::array<bool, kMaxTrackNumber + 1> old_tracks{};  // rows the database's charts use
  const size_t race_count = GatherRaces(*races, draft, old_tracks);
  races->held_new.assign(races->held.size(), true);
  if (canonical) PlaceAddedTracks(*races, old_tracks);
  races->SortHeld();
  if (race_count >= static_cast<size_t>(kChartMapLimit))
    TooLarge("CHART.MAP would hold " + std::to_string(kChartMapLimit) + " races or more");
  if (canonical) {
    races->horse_map.assign(size_t{kHorseNumberMax} + 1, 0);
    races->trainer_map.assign(size_t{kTrainerNumberMask} + 1, 0);
    races->jockey_map.assign(size_t{kJockeyNumberMask} + 1, 0);
  }
  DeriveHorsesAndLists(draft, *races);
  if (draft.horses.size() >= static_cast<size_t>(kHorseNumberLimit))
    TooLarge("more than " + std::to_string(kHorseNumberLimit - 1) + " horses");

  // A starter without an earlier start of its horse keeps what its old record held,
  // or the chart's last start (previous_elsewhere).
  StreamedImage image = BuildFromWalk(draft, [races](const std::function<void(const RaceDraft&)>& visit) {
    races->Walk([&](const RaceDraft& r, bool) { visit(r); });
  });
  DatabaseFiles out;
  out.files = std::move(image.files);
  out.streamed["CHART.IDX"] = {image.chart_bytes, std::move(image.chart_pieces)};
  out.rebuilt = true;
  return out;
}

}  // namespace turfbook::chartimport

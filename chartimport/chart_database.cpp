// SPDX-License-Identifier: MIT
#include "chartimport/chart_database.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "chartimport/input_file.h"
#include "chartimport/person_keys.h"
#include "store/db_writer.h"
#include "store/charts.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook::chartimport {


namespace {

[[noreturn]] void TooLarge(const std::string& what) {
  throw std::runtime_error("the database would be too large: " + what);
}

std::string TrimmedName(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// One person's horses with the key of their latest start with that person.
using ListSeeds = std::unordered_map<uint16_t, std::unordered_map<uint32_t, ChartKey>>;

// Horses newest first (by their latest start with the person; a horse met later in
// a list keeps its place), at most kMaxListHorses.
std::vector<int32_t> OrderedList(const std::unordered_map<uint32_t, ChartKey>& seeds,
                                 const std::vector<int32_t>& older) {
  std::vector<std::pair<ChartKey, uint32_t>> order;
  order.reserve(seeds.size());
  for (const auto& [horse, key] : seeds) order.emplace_back(key, horse);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<int32_t> list;
  for (const auto& [key, horse] : order) list.push_back(static_cast<int32_t>(horse));
  for (int32_t h : older)
    if (h > 0 && !seeds.count(static_cast<uint32_t>(h))) list.push_back(h);
  if (list.size() > kMaxListHorses) list.resize(kMaxListHorses);
  return list;
}

// Cuts the longest lists from their oldest end until all of them fit the list file:
// the largest length limit under which they do.
void FitLists(std::vector<std::vector<int32_t>*>& lists) {
  auto positions = [&](size_t cap) {
    int64_t n = 1;
    for (const auto* l : lists)
      if (!l->empty()) n += 1 + static_cast<int64_t>(std::min(cap, l->size()));
    return n;
  };
  if (positions(kMaxListHorses) <= kHorseListPositions) return;
  size_t lo = 1, hi = kMaxListHorses;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (positions(mid) <= kHorseListPositions) lo = mid;
    else hi = mid - 1;
  }
  for (auto* l : lists)
    if (l->size() > lo) l->resize(lo);
}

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
  if (!in.error.empty()) throw std::runtime_error(in.error);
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

uint32_t ChartDatabase::HorseNumber(const ChartStarter& s, std::vector<std::string>& notes) {
  auto met = horse_by_name_.find(s.horse);
  if (met != horse_by_name_.end()) {
    std::string& first = chart_name_[met->second];
    if (!first.empty() && PackableName(first, 255) != PackableName(s.chart_name, 255)) {
      notes.push_back("two horses would both be " + s.horse + ": \"" + first + "\" and \"" + s.chart_name +
                      "\"; their starts are kept as one horse's");
      first.clear();  // reported once
    }
    return met->second;
  }
  uint32_t number = 0;
  if (existing_) {
    HorseRecord record;
    if (stores_.horses.FindHorseName(PadText(s.horse, kHorseNameChars), record) > 0) number = record.number;
  }
  if (number == 0) {
    if (next_horse_ >= kHorseNumberLimit) TooLarge("more than " + std::to_string(kHorseNumberLimit - 1) + " horses");
    number = next_horse_++;
    new_horses_.push_back({number, s.horse, s.foaling});
  }
  horse_by_name_.emplace(s.horse, number);
  chart_name_[number] = s.chart_name;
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
    if (added_keys_.count(key) ||
        (existing_ && stores_.charts.FindChartKey(key, kMatchRace, record) > 0)) {
      ++outcome.known_races;
      continue;
    }
    added_keys_[key] = true;
    NewRace added{key, race, {}};
    for (const ChartStarter& s : race.starters) {
      NewStarter n;
      n.horse = HorseNumber(s, notes);
      n.trainer = PersonNumber(trainers_, s.trainer, day.path, outcome.warnings);
      n.jockey = PersonNumber(jockeys_, s.jockey, day.path, outcome.warnings);
      added.starters.push_back(n);
    }
    // The starters point into the race's own copy, whose buffer moves with it.
    races_.push_back(std::move(added));
    NewRace& stored = races_.back();
    for (size_t i = 0; i < stored.starters.size(); ++i) stored.starters[i].chart = &stored.race.starters[i];
    ++outcome.races;
    outcome.starters += race.starters.size();
  }
  return outcome;
}

bool ChartDatabase::NeedsRebuild() const {
  if (!existing_) return true;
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
  DatabaseFiles files = rebuild || NeedsRebuild() ? Rebuild() : Update();
  files.files[kPersonKeysFile] = PersonKeysFile();
  files.files[kDetailsFile] = DetailsFile();
  return files;
}

// The races the old file holds, carried over as they are stored, and the new ones.
std::vector<uint8_t> ChartDatabase::DetailsFile() const {
  std::vector<DetailsBlock> blocks = old_details_.AllBlocks();
  // A new race's chart replaces what the file held for its key.
  std::erase_if(blocks, [&](const DetailsBlock& b) { return added_keys_.count(b.key) > 0; });
  blocks.reserve(blocks.size() + races_.size());
  for (const NewRace& n : races_) {
    RaceDetails d = n.race.details;
    d.key = n.key;
    for (const ChartStarter& s : n.race.starters) d.starters.push_back(s.details);
    blocks.push_back(EncodeDetailsBlock(d));
  }
  return EncodeDetailsFile(std::move(blocks));
}

// The horses and people this run met first, as the writer takes them (Draft is an
// UpdateDraft or a DatabaseDraft).
template <typename Draft>
void ChartDatabase::AddNewHorsesAndPeople(Draft& draft) const {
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

RaceDraft ChartDatabase::DraftOf(const NewRace& n) {
  RaceDraft r;
  r.day = KeyDay(n.key);
  const KeyWordParts parts = SplitKeyWord(KeyLowWord(n.key));
  r.track = parts.track;
  r.race = parts.race;
  r.distance = n.race.distance;
  r.surface = n.race.surface;
  r.variant = n.race.variant;
  r.final_time = n.race.final_time;
  r.par = {n.race.par, n.race.par, n.race.par};
  r.class_flags = n.race.class_flags;
  r.price = n.race.price;
  for (const NewStarter& s : n.starters) {
    StarterDraft d;
    d.horse = s.horse;
    d.trainer = s.trainer;
    d.jockey = s.jockey;
    d.finish = s.chart->finish;
    d.margin = s.chart->margin;
    d.partial = s.chart->partial;
    d.final_figure = s.chart->final_figure;
    d.previous_elsewhere = s.chart->last_start;
    r.starters.push_back(d);
  }
  return r;
}

// ---- the update: the writer appends second runs to the files as they are ----

DatabaseFiles ChartDatabase::Update() {
  UpdateDraft update;
  ListSeeds trainer_seeds, jockey_seeds;
  for (const NewRace& n : races_) {
    update.races.push_back(DraftOf(n));
    for (size_t i = 0; i < n.starters.size(); ++i) {
      const ChartKey own = WithLineIndex(n.key, static_cast<int>(i + 1));
      trainer_seeds[n.starters[i].trainer][n.starters[i].horse] = own;
      jockey_seeds[n.starters[i].jockey][n.starters[i].horse] = own;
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
      (*lists)[n] = s == seeds->end() ? std::move(old) : OrderedList(s->second, old);
      all.push_back(&(*lists)[n]);
    }
    FitLists(all);
  }
  DatabaseUpdate written = AppendToDatabase(stores_, folder_, update);
  DatabaseFiles out;
  out.files = std::move(written.files);
  out.chart_base = std::move(written.chart_base);
  return out;
}

// ---- the rebuild: everything, old and new, through the writer into one first run ----

DatabaseFiles ChartDatabase::Rebuild() {
  DatabaseDraft draft;
  std::unordered_map<uint32_t, ChartKey> old_latest;

  if (existing_) {
    const Charts& charts = stores_.charts;
    const RunCounts runs = charts.Runs();
    draft.races.reserve(static_cast<size_t>(runs.first + runs.second) + races_.size());
    for (int64_t pos = 1; pos <= runs.first + runs.second; ++pos) {
      const ChartMapEntry e = charts.ReadChartMapEntry(pos);
      const RaceHeader h = DecodeRaceHeader(charts.ReadChartRecord(e.record));
      const KeyWordParts parts = SplitKeyWord(KeyLowWord(e.key));
      RaceDraft r;
      r.day = KeyDay(e.key);
      r.track = parts.track;
      r.race = parts.race;
      r.distance = h.distance;
      r.surface = h.surface;
      r.variant = h.variant;
      r.final_time = h.final_time;
      r.par = h.par;
      for (int i = 1; i <= h.starters; ++i) {
        const StarterRecord s = DecodeStarterRecord(charts.ReadChartRecord(e.record + i));
        StarterDraft d;
        d.horse = s.horse;
        d.trainer = s.trainer;
        d.jockey = s.jockey;
        d.finish = s.finish;
        d.margin = s.margin;
        d.partial = s.partial;
        d.final_figure = s.final_figure;
        d.previous_elsewhere = s.previous;
        r.starters.push_back(d);
      }
      const RaceTrailer t = DecodeRaceTrailer(charts.ReadChartRecord(e.record + h.starters + 1));
      r.class_flags = t.class_flags;
      r.class_byte = t.class_byte;
      r.price = t.price;
      draft.races.push_back(std::move(r));
    }
    const Horses& horses = stores_.horses;
    for (int64_t pos = 1; pos <= horses.RecordCount(); ++pos) {
      const HorseRecord h = horses.ReadHorseRecord(pos);
      HorseDraft d;
      d.number = h.number & 0xFFFFF;
      d.name = TrimmedName(UnpackName(h.packed_name, kHorseNameChars));
      d.trainer = h.trainer;
      d.jockey = h.jockey & kJockeyNumberMask;
      d.foaling = h.foaling;
      old_latest[d.number] = h.latest_start;
      draft.horses.push_back(std::move(d));
    }
    for (People* people : {&trainers_, &jockeys_}) {
      std::vector<PersonDraft>& out = people == &trainers_ ? draft.trainers : draft.jockeys;
      const RunCounts r = people->registry->Runs();
      for (int64_t pos = 1; pos <= r.first + r.second; ++pos) {
        PersonEntry e;
        PersonDraft d;
        d.number = people->registry->ReadRegistryRecord(static_cast<uint32_t>(pos), &e) & people->mask;
        d.name = TrimmedName(e.name);
        out.push_back(std::move(d));
      }
    }
  }

  AddNewHorsesAndPeople(draft);
  const size_t old_races = draft.races.size();
  for (const NewRace& n : races_) draft.races.push_back(DraftOf(n));
  if (draft.races.size() >= static_cast<size_t>(kChartMapLimit))
    TooLarge("CHART.MAP would hold " + std::to_string(kChartMapLimit) + " races or more");

  // Races in key order: each horse's latest start, and the horse lists.
  std::vector<uint32_t> order(draft.races.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key_of = [&](uint32_t i) { return MakeChartKey(draft.races[i].day, draft.races[i].track, draft.races[i].race, 0); };
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key_of(a) < key_of(b); });
  struct Latest {
    uint16_t trainer = 0;
    uint16_t jockey = 0;
    bool new_start = false;
  };
  std::unordered_map<uint32_t, Latest> latest;
  ListSeeds trainer_seeds, jockey_seeds;
  int64_t records = 1;
  for (uint32_t i : order) {
    const RaceDraft& r = draft.races[i];
    records += static_cast<int64_t>(r.starters.size()) + 2;
    for (size_t s = 0; s < r.starters.size(); ++s) {
      const StarterDraft& st = r.starters[s];
      const ChartKey own = WithLineIndex(key_of(i), static_cast<int>(s + 1));
      latest[st.horse] = {st.trainer, st.jockey, i >= old_races};
      trainer_seeds[st.trainer][st.horse] = own;
      jockey_seeds[st.jockey][st.horse] = own;
    }
  }
  if (records > kChartRecordLimit)
    TooLarge("CHART.IDX would hold " + std::to_string(records) + " records; record numbers stop at " +
             std::to_string(kChartRecordLimit - 1));
  for (HorseDraft& h : draft.horses) {
    auto l = latest.find(h.number);
    if (l == latest.end()) {
      auto old = old_latest.find(h.number);
      if (old != old_latest.end()) h.latest_start = old->second;
    } else if (l->second.new_start) {
      h.trainer = l->second.trainer;
      h.jockey = l->second.jockey;
    }
  }
  for (auto [people, seeds] : {std::pair{&draft.trainers, &trainer_seeds}, std::pair{&draft.jockeys, &jockey_seeds}}) {
    std::vector<std::vector<int32_t>*> all;
    for (PersonDraft& p : *people) {
      auto s = seeds->find(p.number);
      if (s != seeds->end()) p.horses = OrderedList(s->second, {});
      all.push_back(&p.horses);
    }
    FitLists(all);
  }
  if (draft.horses.size() >= static_cast<size_t>(kHorseNumberLimit))
    TooLarge("more than " + std::to_string(kHorseNumberLimit - 1) + " horses");

  // A starter without an earlier start of its horse in the draft keeps what its old
  // record held, or the chart's last start (previous_elsewhere).
  DatabaseImage image = DatabaseImage::Build(draft);
  DatabaseFiles out;
  out.files = std::move(image.files);
  out.rebuilt = true;
  return out;
}

}  // namespace turfbook::chartimport

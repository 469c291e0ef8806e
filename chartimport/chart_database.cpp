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

#include "store/db_writer.h"
#include "store/charts.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook::chartimport {


namespace {

constexpr int64_t kChartMapLimit = 524288;  // the chart map cache's reach
constexpr int64_t kHorseLimit = 524288;     // positions and numbers the horse index reaches
constexpr int64_t kRegistryLimit = 65535;   // registry positions are 16 bits
constexpr int64_t kListPositions = 65536;   // Jock.IDX and Barn.IDX positions are 16 bits
constexpr size_t kHorseNameCarrier = 15;    // byte 15 of a packed horse name takes no part

[[noreturn]] void TooLarge(const std::string& what) {
  throw std::runtime_error("the database would be too large: " + what);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StoreError(path, "cannot be opened");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw StoreError(path, "cannot be read");
  return bytes;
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
  if (positions(kMaxListHorses) <= kListPositions) return;
  size_t lo = 1, hi = kMaxListHorses;
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (positions(mid) <= kListPositions) lo = mid;
    else hi = mid - 1;
  }
  for (auto* l : lists)
    if (l->size() > lo) l->resize(lo);
}

// Jock.IDX/Barn.IDX and their maps: an empty list at position 0, then the lists in
// number order; the map holds each person's first position (0: no list).
void EncodeLists(const std::vector<std::vector<int32_t>>& by_number, std::vector<uint8_t>& lists,
                 std::vector<uint8_t>& map) {
  lists.assign(kHorseListEntrySize, 0);
  map.assign(by_number.size() * kHorseListEntrySize, 0);
  uint32_t at = 1;
  for (size_t n = 1; n < by_number.size(); ++n) {
    const std::vector<int32_t>& l = by_number[n];
    if (l.empty()) continue;
    EncodeLittle32(&map[n * kHorseListEntrySize], at);
    lists.resize(lists.size() + (l.size() + 1) * kHorseListEntrySize);
    EncodeLittle32(&lists[at++ * kHorseListEntrySize], static_cast<uint32_t>(l.size()));
    for (int32_t h : l) EncodeLittle32(&lists[at++ * kHorseListEntrySize], static_cast<uint32_t>(h));
  }
}

}  // namespace

ChartDatabase::ChartDatabase(const std::string& folder) : folder_(folder) {
  existing_ = std::filesystem::exists(folder + "CHART.MAP");
  if (!existing_) return;
  stores_.charts.OpenChartStore(folder);
  stores_.horses.OpenHorseIndex(folder);
  stores_.trainers.OpenTrainerRegistry(folder);
  stores_.jockeys.OpenJockeyRegistry(folder);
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
}

ChartDatabase::~ChartDatabase() = default;

void ChartDatabase::ReadPeople(People& people) {
  people.next = static_cast<uint32_t>(std::max<int64_t>(1, people.registry->MapEntryCount()));
  const RunCounts runs = people.registry->Runs();
  for (int64_t pos = 1; pos <= runs.first + runs.second; ++pos) {
    PersonEntry e;
    const uint16_t number = people.registry->ReadRegistryRecord(static_cast<uint32_t>(pos), &e) & people.mask;
    people.by_name.emplace(TrimmedName(e.name), number);
  }
}

void ChartDatabase::ReadPersonKeys() {
  std::ifstream in(folder_ + kPersonKeysFile);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    char tag = 0;
    std::string key;
    uint32_t number = 0;
    if (!(fields >> tag >> key >> number)) continue;
    People* people = tag == trainers_.tag ? &trainers_ : tag == jockeys_.tag ? &jockeys_ : nullptr;
    if (people && number > 0 && number < people->next) people->by_key[key] = static_cast<uint16_t>(number);
  }
}

std::vector<uint8_t> ChartDatabase::PersonKeysFile() const {
  std::string text;
  for (const People* people : {&trainers_, &jockeys_}) {
    std::vector<std::pair<std::string, uint16_t>> keys(people->by_key.begin(), people->by_key.end());
    std::sort(keys.begin(), keys.end());
    for (const auto& [key, number] : keys)
      text += std::string(1, people->tag) + " " + key + " " + std::to_string(number) + "\n";
  }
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
    if (next_horse_ >= kHorseLimit) TooLarge("more than " + std::to_string(kHorseLimit - 1) + " horses");
    number = next_horse_++;
    new_horses_.push_back({number, s.horse, s.foaling});
  }
  horse_by_name_.emplace(s.horse, number);
  chart_name_[number] = s.chart_name;
  return number;
}

uint16_t ChartDatabase::PersonNumber(People& people, const ChartPerson& p) {
  if (!p.key.empty()) {
    auto k = people.by_key.find(p.key);
    if (k != people.by_key.end()) return k->second;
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
      n.trainer = PersonNumber(trainers_, s.trainer);
      n.jockey = PersonNumber(jockeys_, s.jockey);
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
  return files;
}

// ---- the update: second runs appended to the files as they are ----

DatabaseFiles ChartDatabase::Update() {
  DatabaseFiles out;
  const Charts& charts = stores_.charts;
  const Horses& horses = stores_.horses;

  // CHART.IDX: the new race blocks after the last record.
  const int64_t first_record = charts.ChartFile().RecordCount();
  int64_t records = first_record;
  for (const NewRace& r : races_) records += static_cast<int64_t>(r.starters.size()) + 2;
  if (records > kChartRecordLimit)
    TooLarge("CHART.IDX would hold " + std::to_string(records) + " records; record numbers stop at " +
             std::to_string(kChartRecordLimit - 1));
  const RunCounts chart_runs = charts.Runs();
  if (chart_runs.first + chart_runs.second + static_cast<int64_t>(races_.size()) >= kChartMapLimit)
    TooLarge("CHART.MAP would hold " + std::to_string(kChartMapLimit) + " races or more");

  struct Latest {
    ChartKey key = kNoStart;
    uint16_t trainer = 0;
    uint16_t jockey = 0;
    bool changed = false;
  };
  std::unordered_map<uint32_t, Latest> latest;
  auto latest_of = [&](uint32_t horse) -> Latest& {
    auto it = latest.find(horse);
    if (it != latest.end()) return it->second;
    Latest l;
    if (horse < horses.MapEntryCount()) {
      const int32_t at = horses.ReadHorseMapEntry(horse);
      if (at > 0) {
        const HorseRecord rec = horses.ReadHorseRecord(at);
        l.key = rec.latest_start;
        l.trainer = rec.trainer;
        l.jockey = rec.jockey;
      }
    }
    return latest.emplace(horse, l).first->second;
  };

  ListSeeds trainer_seeds, jockey_seeds;
  std::vector<uint8_t> tail(static_cast<size_t>(records - first_record) * kChartRecordSize, 0);
  std::vector<uint8_t> map = ReadWholeFile(folder_ + "CHART.MAP");
  map.resize(static_cast<size_t>(chart_runs.first + chart_runs.second + 1) * kChartMapEntrySize);
  int64_t rec = first_record;
  for (const NewRace& r : races_) {
    uint8_t entry[kChartMapEntrySize];
    EncodeBig32(entry, r.key);
    EncodeLittle32(entry + 4, static_cast<uint32_t>(rec));
    map.insert(map.end(), entry, entry + kChartMapEntrySize);

    auto at = [&](int64_t record) { return &tail[static_cast<size_t>(record - first_record) * kChartRecordSize]; };
    uint8_t* h = at(rec++);
    EncodeBig32(h, r.key);
    EncodeLittle16(h + 4, r.race.distance);
    h[6] = r.race.surface;
    h[7] = r.race.variant;
    EncodeLittle16(h + 26, r.race.final_time);
    h[28] = static_cast<uint8_t>(r.starters.size());
    h[29] = r.race.par;
    h[30] = r.race.par;
    h[31] = r.race.par;
    for (size_t i = 0; i < r.starters.size(); ++i) {
      const NewStarter& s = r.starters[i];
      const ChartKey own = WithLineIndex(r.key, static_cast<int>(i + 1));
      Latest& l = latest_of(s.horse);
      uint8_t* p = at(rec++);
      EncodeBig32(p, own);
      EncodeBig32(p + 4, l.key != kNoStart ? l.key : s.chart->last_start);
      EncodeLittle32(p + 8, s.horse);
      EncodeLittle16(p + 12, s.trainer);
      EncodeLittle16(p + 14, s.jockey);
      p[26] = s.chart->finish;
      p[27] = s.chart->margin;
      std::copy(s.chart->partial.begin(), s.chart->partial.end(), p + 28);
      p[31] = s.chart->final_figure;
      l = {own, s.trainer, s.jockey, true};
      trainer_seeds[s.trainer][s.horse] = own;
      jockey_seeds[s.jockey][s.horse] = own;
    }
    uint8_t* t = at(rec++);
    t[8] = r.race.class_flags;
    EncodeLittle16(t + 10, r.race.price);
    std::memcpy(t + 12, t + 8, 4);
  }
  EncodeLittle32(&map[4], static_cast<uint32_t>(chart_runs.second + static_cast<int64_t>(races_.size())));
  out.files["CHART.MAP"] = std::move(map);
  out.files["CHART.IDX"] = std::move(tail);
  out.chart_base = folder_ + "CHART.IDX";

  // HORSE.IDX: changed horses in place, the second run sorted again with the new
  // horses in it; HORSE.MAP follows the second run's records.
  const RunCounts horse_runs = horses.Runs();
  std::vector<uint8_t> idx = ReadWholeFile(folder_ + "HORSE.IDX");
  idx.resize(static_cast<size_t>(horse_runs.first + horse_runs.second + 1) * kHorseRecordSize);
  for (const auto& [horse, l] : latest) {
    if (!l.changed) continue;
    const int32_t at = horse < horses.MapEntryCount() ? horses.ReadHorseMapEntry(horse) : 0;
    if (at <= 0) continue;  // a new horse
    uint8_t* p = &idx[static_cast<size_t>(at) * kHorseRecordSize];
    EncodeBig32(p + 20, l.key);
    EncodeLittle16(p + 24, l.trainer);
    EncodeLittle16(p + 26, l.jockey);
  }
  std::vector<std::array<uint8_t, kHorseRecordSize>> second;
  for (int64_t pos = horse_runs.first + 1; pos <= horse_runs.first + horse_runs.second; ++pos) {
    std::array<uint8_t, kHorseRecordSize> r;
    std::memcpy(r.data(), &idx[static_cast<size_t>(pos) * kHorseRecordSize], kHorseRecordSize);
    second.push_back(r);
  }
  for (const NewHorse& h : new_horses_) {
    std::array<uint8_t, kHorseRecordSize> r{};
    const std::vector<uint8_t> name = PackName(h.name, kHorseNameBytes);
    std::memcpy(r.data(), name.data(), kHorseNameCarrier);
    const Latest& l = latest_of(h.number);
    EncodeLittle32(&r[16], h.number);
    EncodeBig32(&r[20], l.key);
    EncodeLittle16(&r[24], l.trainer);
    EncodeLittle16(&r[26], l.jockey);
    r[31] = h.foaling;
    second.push_back(r);
  }
  std::sort(second.begin(), second.end(), [](const auto& a, const auto& b) {
    const int c = std::memcmp(a.data(), b.data(), kHorseNameCarrier);
    return c != 0 ? c < 0 : DecodeLittle32(&a[16]) < DecodeLittle32(&b[16]);
  });
  idx.resize(static_cast<size_t>(horse_runs.first + 1) * kHorseRecordSize);
  std::vector<uint8_t> horse_map = ReadWholeFile(folder_ + "HORSE.MAP");
  horse_map.resize(static_cast<size_t>(next_horse_) * kHorseMapEntrySize, 0);
  int64_t pos = horse_runs.first + 1;
  for (const auto& r : second) {
    idx.insert(idx.end(), r.begin(), r.end());
    EncodeLittle32(&horse_map[DecodeLittle32(&r[16]) * kHorseMapEntrySize], static_cast<uint32_t>(pos++));
  }
  EncodeLittle32(&idx[4], static_cast<uint32_t>(second.size()));
  out.files["HORSE.IDX"] = std::move(idx);
  out.files["HORSE.MAP"] = std::move(horse_map);

  // The registries: new people sorted into the second run, every horse list kept but
  // those of the people who rode or trained in the new races.
  struct Layout {
    People* people;
    const RegistryLayout* layout;
    ListSeeds* seeds;
  };
  for (const Layout& g : {Layout{&trainers_, &kTrainerLayout, &trainer_seeds},
                          Layout{&jockeys_, &kJockeyLayout, &jockey_seeds}}) {
    const Registry& reg = *g.people->registry;
    const RunCounts runs = reg.Runs();
    if (runs.first + runs.second + static_cast<int64_t>(g.people->added.size()) > kRegistryLimit)
      TooLarge(std::string("more than ") + std::to_string(kRegistryLimit) + " " + g.people->role + "s");
    std::vector<uint8_t> names = ReadWholeFile(folder_ + g.layout->names_file);
    names.resize(static_cast<size_t>(runs.first + runs.second + 1) * kRegistryRecordSize);
    std::vector<std::array<uint8_t, kRegistryRecordSize>> run2;
    for (int64_t p = runs.first + 1; p <= runs.first + runs.second; ++p) {
      std::array<uint8_t, kRegistryRecordSize> r;
      std::memcpy(r.data(), &names[static_cast<size_t>(p) * kRegistryRecordSize], kRegistryRecordSize);
      run2.push_back(r);
    }
    for (const NewPerson& np : g.people->added) {
      std::array<uint8_t, kRegistryRecordSize> r{};
      const std::vector<uint8_t> packed = PackName(np.name, kPersonNameBytes);
      std::memcpy(r.data(), packed.data(), kPersonNameBytes);
      EncodeLittle16(&r[30], np.number);
      run2.push_back(r);
    }
    std::sort(run2.begin(), run2.end(), [](const auto& a, const auto& b) {
      const int c = std::memcmp(a.data(), b.data(), kPersonNameBytes);
      return c != 0 ? c < 0 : DecodeLittle16(&a[30]) < DecodeLittle16(&b[30]);
    });
    names.resize(static_cast<size_t>(runs.first + 1) * kRegistryRecordSize);
    std::vector<uint8_t> name_map = ReadWholeFile(folder_ + g.layout->names_map_file);
    name_map.resize(static_cast<size_t>(g.people->next) * kPersonMapEntrySize, 0);
    int64_t p = runs.first + 1;
    for (const auto& r : run2) {
      names.insert(names.end(), r.begin(), r.end());
      const uint16_t number = DecodeLittle16(&r[30]) & g.people->mask;
      EncodeLittle16(&name_map[number * kPersonMapEntrySize], static_cast<uint16_t>(p++));
    }
    EncodeLittle16(&names[2], static_cast<uint16_t>(run2.size()));
    out.files[g.layout->names_file] = std::move(names);
    out.files[g.layout->names_map_file] = std::move(name_map);

    std::vector<std::vector<int32_t>> lists(g.people->next);
    std::vector<std::vector<int32_t>*> all;
    for (uint32_t n = 1; n < g.people->next; ++n) {
      std::vector<int32_t> old = n < reg.MapEntryCount() ? reg.ReadHorseList(n) : std::vector<int32_t>{};
      auto seeds = g.seeds->find(static_cast<uint16_t>(n));
      lists[n] = seeds == g.seeds->end() ? std::move(old) : OrderedList(seeds->second, old);
      all.push_back(&lists[n]);
    }
    FitLists(all);
    EncodeLists(lists, out.files[g.layout->lists_file], out.files[g.layout->lists_map_file]);
  }
  return out;
}

// ---- the rebuild: everything, old and new, through the writer into one first run ----

DatabaseFiles ChartDatabase::Rebuild() {
  DatabaseDraft draft;
  // The previous-start key each starter keeps when the writer finds no earlier start
  // of its horse: what the old record held, or the chart's last start.
  std::vector<std::vector<ChartKey>> earlier;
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
      std::vector<ChartKey> keys;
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
        r.starters.push_back(d);
        keys.push_back(s.previous);
      }
      const RaceTrailer t = DecodeRaceTrailer(charts.ReadChartRecord(e.record + h.starters + 1));
      r.class_flags = t.class_flags;
      r.class_byte = t.class_byte;
      r.price = t.price;
      draft.races.push_back(std::move(r));
      earlier.push_back(std::move(keys));
    }
    const Horses& horses = stores_.horses;
    for (int64_t pos = 1; pos <= horses.RecordCount(); ++pos) {
      const HorseRecord h = horses.ReadHorseRecord(pos);
      HorseDraft d;
      d.number = h.number & 0xFFFFF;
      d.name = TrimmedName(UnpackName(h.packed_name, kHorseNameChars));
      d.trainer = h.trainer;
      d.jockey = h.jockey & 0x3FFF;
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

  for (const NewHorse& h : new_horses_) {
    HorseDraft d;
    d.number = h.number;
    d.name = h.name;
    d.foaling = h.foaling;
    draft.horses.push_back(std::move(d));
  }
  for (const NewPerson& p : trainers_.added) draft.trainers.push_back({p.number, p.name, {}});
  for (const NewPerson& p : jockeys_.added) draft.jockeys.push_back({p.number, p.name, {}});
  const size_t old_races = draft.races.size();
  for (const NewRace& n : races_) {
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
    std::vector<ChartKey> keys;
    for (const NewStarter& s : n.starters) {
      StarterDraft d;
      d.horse = s.horse;
      d.trainer = s.trainer;
      d.jockey = s.jockey;
      d.finish = s.chart->finish;
      d.margin = s.chart->margin;
      d.partial = s.chart->partial;
      d.final_figure = s.chart->final_figure;
      r.starters.push_back(d);
      keys.push_back(s.chart->last_start);
    }
    draft.races.push_back(std::move(r));
    earlier.push_back(std::move(keys));
  }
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
  if (draft.horses.size() >= static_cast<size_t>(kHorseLimit))
    TooLarge("more than " + std::to_string(kHorseLimit - 1) + " horses");

  DatabaseImage image = DatabaseImage::Build(draft);
  std::vector<uint8_t>& idx = image.files["CHART.IDX"];
  for (size_t i = 0; i < draft.races.size(); ++i) {
    for (size_t s = 0; s < earlier[i].size(); ++s) {
      if (earlier[i][s] == kNoStart) continue;
      const int64_t record = image.StarterRecordNumber(i, static_cast<int>(s + 1));
      uint8_t* p = &idx[static_cast<size_t>(record) * kChartRecordSize + 4];
      if (DecodeBig32(p) == kNoStart) EncodeBig32(p, earlier[i][s]);
    }
  }
  DatabaseFiles out;
  out.files = std::move(image.files);
  out.rebuilt = true;
  return out;
}

}  // namespace turfbook::chartimport

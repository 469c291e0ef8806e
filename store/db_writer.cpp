// SPDX-License-Identifier: MIT
#include "store/db_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

#include "store/coding.h"
#include "store/packed_name.h"
#include "store/store_error.h"
#include "store/stores.h"

namespace turfbook {

namespace {

// WriteHorseIndex compares names as one word of 8 bytes and one of 7, and SortSecondRun compares
// the same 15 bytes with memcmp, so a full build and an update put horses in the same order.
constexpr size_t kHorseNameCarrierBytes = 15;  // byte 15 of a horse name takes no part

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Printable ASCII is shown in quotes and other bytes as hex, so a tab in a name is reported as
// 0x09. The unsigned parameter keeps bytes from 0x80 up from turning negative in the comparison
// and the hex form.
std::string CharText(unsigned char c) {
  if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// Fills out[0..bytes) with the packed name. Gives an empty text on success, otherwise
// what is wrong with the name.
std::string PackInto(std::string_view name, uint8_t* out, size_t bytes) {
  if (name.size() > PackedNameCapacity(bytes))
    return "is " + std::to_string(name.size()) + " characters long; " + std::to_string(bytes) +
           " bytes hold at most " + std::to_string(PackedNameCapacity(bytes));
  // PackNameInto's result is used as the count of characters it took. A count short of the length
  // is therefore the index of the first character that does not pack, and the message gives it
  // counted from 1.
  const size_t i = PackNameInto(name, std::span<uint8_t>(out, bytes));
  if (i < name.size())
    return "has the character " + CharText(static_cast<unsigned char>(name[i])) + " at place " +
           std::to_string(i + 1) +
           ", which a packed name cannot hold (blank, ' - . @ and A..Z only)";
  return {};
}

[[noreturn]] void Invalid(const std::string& message) { throw FormatError(message); }

// A draft gives its second run as a count of entries taken from the high end. Later code subtracts
// that count from the total to get the first run's size, so a negative or too large one must be
// refused here before it becomes a bad sort range.
void CheckSecondRun(int64_t count, size_t entries, const char* what) {
  if (count < 0 || count > static_cast<int64_t>(entries))
    Invalid(std::string("the second run of ") + what + " is to hold " + std::to_string(count) +
            " entries, but there are " + std::to_string(entries));
}

void CheckPersonNumber(uint32_t number, uint16_t mask, const char* role, const std::string& who) {
  // The mask doubles as the largest number: a number above it would lose bits once masked and name
  // somebody else.
  if (number > mask)
    Invalid(who + " has " + role + " number " + std::to_string(number) + ", above the largest " +
            std::to_string(mask));
}

// A horse's packed name as two words whose order is the order of the decoded names.
struct NameSortKey {
  // With the bytes loaded first byte highest, comparing two integers gives the same order as
  // comparing the bytes one by one, at less cost in a sort of the whole horse index.
  uint64_t high = 0;
  uint64_t low = 0;
  uint32_t tie = 0;    // the number: equal names keep a fixed order
  uint32_t which = 0;  // index into the draft's vector
  bool operator<(const NameSortKey& o) const {
    if (high != o.high) return high < o.high;
    if (low != o.low) return low < o.low;
    return tie < o.tie;
  }
};

uint64_t LoadBig64(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  // Places from n on count as zero bytes, so the word can be filled from fewer than 8 bytes
  // without reading past them. The two bytes 41 42 with n = 2 give 0x4142000000000000.
  for (size_t i = 0; i < 8; ++i) v = (v << 8) | (i < n ? p[i] : 0);
  return v;
}

// Puts a 32-byte record in place as record `at` of a file's bytes.
void PutRecord(std::vector<uint8_t>& file, int64_t at, const Record32& record) {
  // The record must already lie inside `file`, which is not grown here. The horse and registry
  // files go through this function too, so their records must have the size of a chart record.
  std::memcpy(&file[static_cast<size_t>(at) * kChartRecordSize], record.data(), record.size());
}

// Writes a race block from record `rec` on: the header, the starters in finish order
// (line index i + 1 for starters[i], whose finish byte defaults to it), the trailer.
// link(starter, own key) gives the starter's previous-start key and takes the start
// as its horse's latest.
template <typename Link>
void PutRaceBlock(std::vector<uint8_t>& file, int64_t& rec, const RaceDraft& r, ChartKey key,
                  Link&& link) {
  // `file` must have room for the field plus two records. `rec` is left one past the trailer,
  // where the next block starts: from record 1, a race of 8 starters has its header at 1, starters
  // at 2..9 and trailer at 10, and rec ends as 11.
  RaceHeader header;
  header.key = key;
  header.distance = r.distance;
  header.surface = r.surface;
  header.variant = r.variant;
  header.final_time = r.final_time;
  // The narrowing holds because the callers' checks refuse a field above kMaxStarters before a
  // block is written.
  header.starters = static_cast<uint8_t>(r.starters.size());
  header.par = r.par;
  Record32 record{};
  EncodeRaceHeader(header, record);
  PutRecord(file, rec++, record);

  for (size_t s = 0; s < r.starters.size(); ++s) {
    const StarterDraft& st = r.starters[s];
    const int line = static_cast<int>(s + 1);
    StarterRecord starter;
    starter.key = WithLineIndex(key, line);
    // link changes the horse's latest start as well as reading it, so it must run once for each
    // starter, in line order, and after starter.key is set.
    starter.previous = link(st, starter.key);
    starter.horse = st.horse;
    starter.trainer = st.trainer;
    starter.jockey = st.jockey;
    // The line number stands in when no finish was given, so a third starter without one gets 3. A
    // finish that is present is kept as it is, 0 included, which lets a rebuild carry raw finish
    // bytes through.
    starter.finish = st.finish.value_or(static_cast<uint8_t>(line));
    starter.margin = st.margin;
    starter.partial = st.partial;
    starter.final_figure = st.final_figure;
    starter.known = st.known;
    record = {};
    EncodeStarterRecord(starter, record);
    PutRecord(file, rec++, record);
  }

  record = {};
  EncodeRaceTrailer({r.class_flags, r.class_byte, r.price}, record);
  PutRecord(file, rec++, record);
}

// What sets the trainers' files apart from the jockeys', so that BuildRegistry serves both. `role`
// goes into messages, with an "s" added for the plural, and `mask` is the largest number allowed.
struct RegistryNames {
  const char* role;         // "trainer"
  const char* names_file;   // "trainer.IDX"
  const char* names_map;    // "trainer.MAP"
  const char* lists_file;   // "Barn.IDX"
  const char* lists_map;    // "Barn.MAP"
  uint16_t mask;
};

// Horse lists in number order after the shared empty list at position 0; the map
// holds each person's first position (0: no list).
void EncodeHorseLists(const std::vector<const std::vector<int32_t>*>& by_number, const std::string& role,
                      const char* lists_file, std::vector<uint8_t>& lists, std::vector<uint8_t>& lists_map) {
  // The space is counted before anything is written: one position for the count and one for each
  // horse. With lists {5, 9} for person 1, none for 2 and {7} for 3, that is 1 + 3 + 2 = 6
  // positions. The lists file then holds 0, 2, 5, 9, 1, 7 and the map 0, 1, 0, 4.
  int64_t positions = 1;
  for (const auto* l : by_number)
    if (l && !l->empty()) positions += 1 + static_cast<int64_t>(l->size());
  if (positions > kHorseListPositions)
    Invalid("the " + role + " horse lists take " + std::to_string(positions) +
            " positions; " + lists_file + " holds at most " +
            std::to_string(kHorseListPositions));
  // The zero fill does part of the work: it makes position 0 the empty list and leaves 0 in the
  // map for people without horses, whom the loop below skips.
  lists.assign(static_cast<size_t>(positions) * kHorseListEntrySize, 0);
  lists_map.assign(by_number.size() * kHorseListEntrySize, 0);
  size_t at = 1;
  for (size_t n = 1; n < by_number.size(); ++n) {
    const std::vector<int32_t>* horses = by_number[n];
    if (!horses || horses->empty()) continue;
    // The map entry has to be written before `at` moves on, since it must point at the list's
    // count and not at its first horse.
    EncodeLittle32(&lists_map[n * kHorseListEntrySize], static_cast<uint32_t>(at));
    EncodeLittle32(&lists[at++ * kHorseListEntrySize], static_cast<uint32_t>(horses->size()));
    for (int32_t h : *horses) EncodeLittle32(&lists[at++ * kHorseListEntrySize], static_cast<uint32_t>(h));
  }
}

void BuildRegistry(const std::vector<PersonDraft>& people, int64_t second_run,
                   const RegistryNames& names, std::map<std::string, std::vector<uint8_t>>& files,
                   std::vector<int32_t>& records) {
  const std::string role = names.role;
  if (static_cast<int64_t>(people.size()) > kRegistryRecordMax)
    Invalid("there are " + std::to_string(people.size()) + " " + role +
            "s; a registry holds at most " + std::to_string(kRegistryRecordMax));
  CheckSecondRun(second_run, people.size(), (role + "s").c_str());

  // The table covers the numbers 0..mask, so in the loop below the number must pass
  // CheckPersonNumber before it is used as an index.
  std::vector<int32_t> slot(size_t{names.mask} + 1, -1);  // number to index into people
  std::vector<uint8_t> packed(people.size() * kPersonNameBytes);
  uint32_t highest = 0;
  for (size_t i = 0; i < people.size(); ++i) {
    const PersonDraft& p = people[i];
    const std::string who = role + " " + std::to_string(i) + " (" + Quoted(p.name) + ")";
    if (p.number == 0) Invalid(who + " has number 0; numbers start at 1");
    CheckPersonNumber(p.number, names.mask, role.c_str(), who);
    // An entry that is already filled means two people share a number. The message gives both by
    // their place in the draft.
    if (slot[p.number] >= 0)
      Invalid(who + " has number " + std::to_string(p.number) + ", already given to " + role +
              " " + std::to_string(slot[p.number]));
    slot[p.number] = static_cast<int32_t>(i);
    highest = std::max<uint32_t>(highest, p.number);
    if (p.name.size() > static_cast<size_t>(kPersonNameChars))
      Invalid(who + " has a name of " + std::to_string(p.name.size()) +
              " characters; at most " + std::to_string(kPersonNameChars) + " fit");
    std::string fault = PackInto(p.name, &packed[i * kPersonNameBytes], kPersonNameBytes);
    if (!fault.empty()) Invalid(who + ": the name " + fault);
  }

  // People in number order; the highest numbers form the second run.
  std::vector<uint32_t> order;
  order.reserve(people.size());
  // Walking the table upward gives the people in number order without a sort, and numbers nobody
  // has are passed over.
  for (uint32_t n = 1; n <= highest; ++n)
    if (slot[n] >= 0) order.push_back(n);
  // The split is by number and must come before the sorting by name. With people 1, 2, 4 and 7 and
  // a second run of 1, the first run is {1, 2, 4} and person 7 is record 4, whatever the names
  // are.
  const size_t first_count = people.size() - static_cast<size_t>(second_run);
  auto name_of = [&](uint32_t n) { return &packed[static_cast<size_t>(slot[n]) * kPersonNameBytes]; };
  // Equal names fall back to the number, which makes the order, and so the files, the same on each
  // build from the same people.
  auto by_name = [&](uint32_t a, uint32_t b) {
    int c = std::memcmp(name_of(a), name_of(b), kPersonNameBytes);
    return c != 0 ? c < 0 : a < b;
  };
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(first_count), by_name);
  std::sort(order.begin() + static_cast<std::ptrdiff_t>(first_count), order.end(), by_name);

  // Record 0 holds the run counts, so people start at record 1 and a record number of 0 is free to
  // mean "no such person" in `records` and in the map.
  std::vector<uint8_t> idx((people.size() + 1) * kRegistryRecordSize, 0);
  EncodeNarrowRunCounts({static_cast<int64_t>(first_count), second_run}, &idx[0]);
  records.assign(size_t{highest} + 1, 0);
  for (size_t r = 0; r < order.size(); ++r) {
    RegistryRecord person;
    std::memcpy(person.packed_name.data(), name_of(order[r]), kPersonNameBytes);
    person.number = static_cast<uint16_t>(order[r]);
    Record32 rec{};
    EncodeRegistryRecord(person, rec);
    PutRecord(idx, static_cast<int64_t>(r + 1), rec);
    records[order[r]] = static_cast<int32_t>(r + 1);
  }
  std::vector<uint8_t> map((size_t{highest} + 1) * kPersonMapEntrySize, 0);
  // The map stores 16-bit record numbers, so the cast relies on the size check against
  // kRegistryRecordMax at the top.
  for (uint32_t n = 1; n <= highest; ++n)
    EncodeLittle16(&map[n * kPersonMapEntrySize], static_cast<uint16_t>(records[n]));

  // These are pointers into `people`, not copies, and are used up before this function returns.
  // The vector is indexed by number, gaps as nullptr, so the lists map has as many entries as the
  // name map.
  std::vector<const std::vector<int32_t>*> lists_by_number(size_t{highest} + 1, nullptr);
  for (uint32_t n = 1; n <= highest; ++n)
    if (slot[n] >= 0) lists_by_number[n] = &people[static_cast<size_t>(slot[n])].horses;
  std::vector<uint8_t> lists, lists_map;
  EncodeHorseLists(lists_by_number, role, names.lists_file, lists, lists_map);

  files[names.names_file] = std::move(idx);
  files[names.names_map] = std::move(map);
  files[names.lists_file] = std::move(lists);
  files[names.lists_map] = std::move(lists_map);
}

std::vector<uint8_t>& FileOf(std::map<std::string, std::vector<uint8_t>>& files,
                             const std::string& file) {
  // find is used instead of operator[], which would add an empty file under a mistyped name and
  // let it be written out with the rest.
  auto it = files.find(file);
  if (it == files.end()) throw std::out_of_range("the database has no file " + Quoted(file));
  return it->second;
}

}  // namespace

std::vector<uint8_t> PackName(std::string_view name, size_t bytes) {
  std::vector<uint8_t> out(bytes);
  std::string fault = PackInto(name, out.data(), bytes);
  // PackInto gives its complaint as the end of a sentence, so that callers can put their own
  // subject in front: the bare name here, the horse or person elsewhere.
  if (!fault.empty()) Invalid("the name " + Quoted(name) + " " + fault);
  return out;
}

namespace {

// The draft's horses, checked, with their names packed.
struct DraftHorses {
  std::vector<int32_t> slot;   // horse number to index into draft.horses, -1 none
  uint32_t highest = 0;        // the highest horse number
  std::vector<uint8_t> names;  // kHorseNameBytes a horse, in the draft's order
};

DraftHorses CheckHorses(const DatabaseDraft& draft) {
  DraftHorses horses;
  // The highest number is found and checked before the table is sized by it, so a stray huge
  // number gives a message and not a huge allocation. A draft without horses leaves highest at 0
  // and a table of one unused entry.
  for (const HorseDraft& h : draft.horses) horses.highest = std::max(horses.highest, h.number);
  if (horses.highest > kHorseNumberMax)
    Invalid("horse number " + std::to_string(horses.highest) + " is above the largest " +
            std::to_string(kHorseNumberMax) + " that a starter record holds");
  horses.slot.assign(size_t{horses.highest} + 1, -1);
  horses.names.resize(draft.horses.size() * kHorseNameBytes);
  for (size_t i = 0; i < draft.horses.size(); ++i) {
    const HorseDraft& h = draft.horses[i];
    const std::string who = "horse " + std::to_string(i) + " (" + Quoted(h.name) + ")";
    if (h.number == 0) Invalid(who + " has number 0; numbers start at 1");
    if (horses.slot[h.number] >= 0)
      Invalid(who + " has number " + std::to_string(h.number) + ", already given to horse " +
              std::to_string(horses.slot[h.number]));
    horses.slot[h.number] = static_cast<int32_t>(i);
    if (h.name.size() > static_cast<size_t>(kHorseNameChars))
      Invalid(who + " has a name of " + std::to_string(h.name.size()) + " characters; at most " +
              std::to_string(kHorseNameChars) + " fit");
    // Names are stored packed at the horse's place in the draft, not at its number.
    // WriteHorseIndex gets back to them through `slot`.
    std::string fault = PackInto(h.name, &horses.names[i * kHorseNameBytes], kHorseNameBytes);
    if (!fault.empty()) Invalid(who + ": the name " + fault);
    CheckPersonNumber(h.trainer, kTrainerNumberMask, "trainer", who);
    CheckPersonNumber(h.jockey, kJockeyNumberMask, "jockey", who);
  }
  CheckSecondRun(draft.second_run_horses, draft.horses.size(), "horses");
  return horses;
}

// The draft's races, checked: their keys and field sizes, and their order in the chart
// file.
struct RaceLayout {
  std::vector<ChartKey> keys;     // by place in the draft
  std::vector<uint8_t> starters;  // by place in the draft
  std::vector<uint64_t> order;    // key order: the key in the high word, the place low
  int64_t chart_records = 1;      // CHART.IDX's records, record 0 included
};

// One race's numbers: its track, race number, field size, horses and people. `index`
// names it in messages.
void CheckRace(const RaceDraft& r, size_t index, const DraftHorses& horses) {
  // The text is built by a lambda because this function runs for each race and its starters: the
  // strings are made just when a check fails.
  auto who = [&] { return "race " + std::to_string(index); };
  if (r.track < 0 || r.track > kMaxTrackNumber)
    Invalid(who() + " has track " + std::to_string(r.track) + "; tracks are 0.." + std::to_string(kMaxTrackNumber));
  if (r.race < 0 || r.race > kMaxRaceNumber)
    Invalid(who() + " has race number " + std::to_string(r.race) + "; race numbers are 0.." +
            std::to_string(kMaxRaceNumber));
  if (r.starters.size() > static_cast<size_t>(kMaxStarters))
    Invalid(who() + " has " + std::to_string(r.starters.size()) + " starters; at most " +
            std::to_string(kMaxStarters) + " fit");
  for (size_t s = 0; s < r.starters.size(); ++s) {
    const StarterDraft& st = r.starters[s];
    auto starter = [&] { return "starter " + std::to_string(s + 1) + " of " + who(); };
    // Horse 0 is a filler and needs no entry among the horses. The comparison with highest must
    // come first, since it keeps the lookup in `slot` inside the table.
    if (st.horse != 0 && (st.horse > horses.highest || horses.slot[st.horse] < 0))
      Invalid(starter() + " is horse " + std::to_string(st.horse) + ", which is not among the horses");
    // CheckPersonNumber makes the same test, but calling it straight away would build the
    // starter's text for good numbers too.
    if (st.trainer > kTrainerNumberMask) CheckPersonNumber(st.trainer, kTrainerNumberMask, "trainer", starter());
    if (st.jockey > kJockeyNumberMask) CheckPersonNumber(st.jockey, kJockeyNumberMask, "jockey", starter());
  }
}

RaceLayout CheckRaces(const DatabaseDraft& draft, const DraftHorses& horses) {
  const size_t race_count = draft.races.size();
  CheckSecondRun(draft.second_run_races, race_count, "races");
  RaceLayout layout;
  layout.keys.resize(race_count);
  layout.starters.resize(race_count);
  layout.order.resize(race_count);
  for (size_t i = 0; i < race_count; ++i) {
    const RaceDraft& r = draft.races[i];
    CheckRace(r, i, horses);
    // Line index 0 makes this the race's own key; its starters take the same key with their line
    // numbers put in.
    ChartKey key = MakeChartKey(r.day, r.track, r.race, 0);
    layout.keys[i] = key;
    layout.starters[i] = static_cast<uint8_t>(r.starters.size());
    // Key and place packed into one integer let a plain sort order the races and carry their
    // places along: key 0x1234 at place 7 becomes 0x0000123400000007. The place has to fit in 32
    // bits.
    layout.order[i] = (static_cast<uint64_t>(key) << 32) | i;
    // The field plus header and trailer, the same count by which PutRaceBlock advances;
    // WriteCharts sizes CHART.IDX by this sum.
    layout.chart_records += static_cast<int64_t>(r.starters.size()) + 2;
  }
  std::sort(layout.order.begin(), layout.order.end());
  for (size_t i = 1; i < race_count; ++i) {
    // After the sort, two drafts of the same race are neighbours, so comparing each entry with the
    // one before finds them. The lower place comes first, and the casts below take the places back
    // out of the low words.
    if ((layout.order[i] >> 32) != (layout.order[i - 1] >> 32)) continue;
    size_t a = static_cast<uint32_t>(layout.order[i - 1]), b = static_cast<uint32_t>(layout.order[i]);
    const RaceDraft& r = draft.races[b];
    Invalid("races " + std::to_string(a) + " and " + std::to_string(b) +
            " are the same race (day " + std::to_string(r.day) + ", track " +
            std::to_string(r.track) + ", race " + std::to_string(r.race) + ")");
  }
  return layout;
}

// CHART.IDX and CHART.MAP, with the header record of each race and the latest start
// of each horse number.
struct ChartFiles {
  std::vector<uint8_t> idx;
  std::vector<uint8_t> map;
  std::vector<int64_t> header_records;  // by place in the draft
  std::vector<ChartKey> latest;         // by horse number, kNoStart for none
};

// A start's link to its horse's previous start: the horse's latest start so far (the
// one in `latest`), or the one before the data; the start then becomes the latest.
ChartKey LinkToLatest(ChartKey& latest, const StarterDraft& st, ChartKey own) {
  // The value has to be read before it is overwritten. If a horse runs in race A and then in B,
  // A's start gets previous_elsewhere, B's gets the key of the start in A, and `latest` ends as
  // the start in B.
  const ChartKey previous = latest != kNoStart ? latest : st.previous_elsewhere;
  latest = own;
  return previous;
}

// The same over every horse, `latest` indexed by horse number; a filler links nowhere.
ChartKey Link(std::vector<ChartKey>& latest, const StarterDraft& st, ChartKey own) {
  // Fillers share number 0; without this return they would be chained to one another through
  // latest[0].
  if (st.horse == 0) return kNoStart;
  return LinkToLatest(latest[st.horse], st, own);
}

ChartFiles WriteCharts(const DatabaseDraft& draft, const RaceLayout& layout, uint32_t highest_horse) {
  const size_t race_count = draft.races.size();
  // Blocks go in key order, so the second run's races (the highest keys) come last
  // in CHART.IDX as in CHART.MAP, and each horse's starts are met oldest first.
  ChartFiles charts;
  charts.idx.assign(static_cast<size_t>(layout.chart_records) * kChartRecordSize, 0);
  charts.map.assign((race_count + 1) * kChartMapEntrySize, 0);
  charts.header_records.resize(race_count);
  // Entry 0 of the map holds the run counts, which is why the map has one entry more than there
  // are races.
  EncodeWideRunCounts({static_cast<int64_t>(race_count) - draft.second_run_races,
                       draft.second_run_races},
                      &charts.map[0]);
  std::vector<ChartKey>& latest = charts.latest;
  latest.assign(size_t{highest_horse} + 1, kNoStart);
  // Blocks start at record 1; record 0 keeps the zeros it was filled with.
  int64_t rec = 1;
  for (size_t pos = 0; pos < race_count; ++pos) {
    const size_t i = static_cast<uint32_t>(layout.order[pos]);
    const RaceDraft& r = draft.races[i];
    const ChartKey key = layout.keys[i];
    // The header's record number must be noted here and in the map entry before PutRaceBlock moves
    // `rec` on to the next race.
    charts.header_records[i] = rec;
    EncodeChartMapEntry({key, static_cast<int32_t>(rec)}, &charts.map[(pos + 1) * kChartMapEntrySize]);

    PutRaceBlock(charts.idx, rec, r, key, [&](const StarterDraft& st, ChartKey own) { return Link(latest, st, own); });
  }
  return charts;
}

// The details file, when any race has details.
void WriteDetails(const DatabaseDraft& draft, const std::vector<ChartKey>& race_keys,
                  std::map<std::string, std::vector<uint8_t>>& files) {
  std::vector<RaceDetails> details;
  for (size_t i = 0; i < draft.races.size(); ++i) {
    if (!draft.races[i].details) continue;
    details.push_back(*draft.races[i].details);
    // The key is set from the race itself, so details in a draft cannot end up under another race
    // whatever key they came with.
    details.back().key = race_keys[i];
  }
  if (!details.empty()) files[kDetailsFile] = EncodeDetailsFile(std::move(details));
}

// HORSE.IDX and HORSE.MAP, with the record of each horse number.
struct HorseFiles {
  std::vector<uint8_t> idx;
  std::vector<uint8_t> map;
  std::vector<int32_t> records;  // by horse number, 0 for none
};

// The horse index: number order, the highest numbers into the second run.
HorseFiles WriteHorseIndex(const DatabaseDraft& draft, const DraftHorses& draft_horses,
                           const std::vector<ChartKey>& latest) {
  const uint32_t highest_horse = draft_horses.highest;
  const size_t horse_count = draft.horses.size();
  std::vector<NameSortKey> order;
  order.reserve(horse_count);
  // Going through the numbers in order puts the highest ones at the end, where the second run is
  // cut off. The sorts by name come after that and stay within their runs.
  for (uint32_t n = 1; n <= highest_horse; ++n) {
    if (draft_horses.slot[n] < 0) continue;
    const uint8_t* name = &draft_horses.names[static_cast<size_t>(draft_horses.slot[n]) * kHorseNameBytes];
    order.push_back({LoadBig64(name, 8), LoadBig64(name + 8, kHorseNameCarrierBytes - 8), n,
                     static_cast<uint32_t>(draft_horses.slot[n])});
  }
  const size_t first_horses = horse_count - static_cast<size_t>(draft.second_run_horses);
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(first_horses));
  std::sort(order.begin() + static_cast<std::ptrdiff_t>(first_horses), order.end());

  HorseFiles files;
  std::vector<uint8_t>& horses = files.idx;
  horses.assign((horse_count + 1) * kHorseRecordSize, 0);
  // As in CHART.MAP, the counts take place 0 of the file and the horses follow from record 1.
  EncodeWideRunCounts({static_cast<int64_t>(first_horses), draft.second_run_horses}, &horses[0]);
  files.records.assign(size_t{highest_horse} + 1, 0);
  for (size_t r = 0; r < order.size(); ++r) {
    const HorseDraft& h = draft.horses[order[r].which];
    HorseRecord horse;
    std::memcpy(horse.packed_name.data(), &draft_horses.names[size_t{order[r].which} * kHorseNameBytes],
                kHorseNameBytes);
    horse.number = h.number;
    // A latest start given by the draft wins over the one met while the charts were written.
    // `latest` may hold kNoStart, for a horse that has no start in the races.
    horse.latest_start = h.latest_start.value_or(latest[h.number]);
    horse.trainer = h.trainer;
    horse.jockey = h.jockey;
    horse.foaling = h.foaling;
    Record32 record{};
    EncodeHorseRecord(horse, record);
    PutRecord(horses, static_cast<int64_t>(r + 1), record);
    files.records[h.number] = static_cast<int32_t>(r + 1);
  }
  files.map.assign((size_t{highest_horse} + 1) * kHorseMapEntrySize, 0);
  // Numbers without a horse have 0 in files.records, and that 0 goes into the map.
  for (uint32_t n = 1; n <= highest_horse; ++n)
    EncodeLittle32(&files.map[n * kHorseMapEntrySize], static_cast<uint32_t>(files.records[n]));
  return files;
}

}  // namespace

namespace {

// The files every build writes beside the charts: HORSE.IDX and HORSE.MAP with the
// latest start of each horse number, and the two registries.
void PutHorsesAndPeople(const DatabaseDraft& draft, const DraftHorses& horses, const std::vector<ChartKey>& latest,
                        std::map<std::string, std::vector<uint8_t>>& files, std::vector<int32_t>& horse_records,
                        std::vector<int32_t>& trainer_records, std::vector<int32_t>& jockey_records) {
  // `latest` must be complete before this call, since the horse records take their latest starts
  // from it; both builds therefore go through their races first.
  HorseFiles horse_files = WriteHorseIndex(draft, horses, latest);
  horse_records = std::move(horse_files.records);
  files["HORSE.IDX"] = std::move(horse_files.idx);
  files["HORSE.MAP"] = std::move(horse_files.map);
  BuildRegistry(draft.trainers, draft.second_run_trainers,
                {"trainer", "trainer.IDX", "trainer.MAP", "Barn.IDX", "Barn.MAP", kTrainerNumberMask},
                files, trainer_records);
  BuildRegistry(draft.jockeys, draft.second_run_jockeys,
                {"jockey", "jockey.IDX", "jockey.MAP", "Jock.IDX", "Jock.MAP", kJockeyNumberMask},
                files, jockey_records);
}

}  // namespace

DatabaseImage DatabaseImage::Build(const DatabaseDraft& draft) {
  DatabaseImage image;
  // The order of these steps matters: the races are checked against the horse table, the charts
  // need the checked order, and the horse index needs the latest starts that writing the charts
  // collects. A failed check throws before an image is returned.
  const DraftHorses horses = CheckHorses(draft);
  RaceLayout races = CheckRaces(draft, horses);
  ChartFiles charts = WriteCharts(draft, races, horses.highest);
  // WriteCharts is done with the keys by now, so they can be moved; WriteDetails below reads them
  // from their new place.
  image.race_keys_ = std::move(races.keys);
  image.race_starters_ = std::move(races.starters);
  image.race_header_records_ = std::move(charts.header_records);
  image.files["CHART.MAP"] = std::move(charts.map);
  image.files["CHART.IDX"] = std::move(charts.idx);
  WriteDetails(draft, image.race_keys_, image.files);

  PutHorsesAndPeople(draft, horses, charts.latest, image.files, image.horse_records_, image.trainer_records_,
                     image.jockey_records_);
  return image;
}

// The races are walked twice: here for CHART.MAP, the details and the latest starts, and again
// when chart_pieces is called, for the blocks of CHART.IDX. `walk` must give the same races in the
// same order both times, or the map's record numbers will not fit the blocks. It is copied into
// chart_pieces, so what it refers to must live until that has run.
StreamedImage BuildFromWalk(const DatabaseDraft& draft, const RaceWalk& walk) {
  if (!draft.races.empty() || draft.second_run_races != 0)
    Invalid("a build from a walk of races takes no races of the draft and no second run of races");
  const DraftHorses horses = CheckHorses(draft);
  StreamedImage image;
  std::vector<uint8_t> map(kChartMapEntrySize, 0);
  std::vector<ChartKey> latest(size_t{horses.highest} + 1, kNoStart);
  std::vector<RaceDetails> details;
  int64_t rec = 1, races = 0;
  ChartKey previous = 0;
  walk([&](const RaceDraft& r) {
    CheckRace(r, static_cast<size_t>(races), horses);
    const ChartKey key = MakeChartKey(r.day, r.track, r.race, 0);
    // Races are written as they come and cannot be sorted afterwards, so a key that does not rise
    // is refused, a repeated race included. The first race is exempt because `previous` holds no
    // real key yet.
    if (races > 0 && key <= previous)
      Invalid("race " + std::to_string(races) + " (day " + std::to_string(r.day) + ", track " +
              std::to_string(r.track) + ", race " + std::to_string(r.race) +
              ") does not sort after the race before it");
    previous = key;
    ++races;
    map.resize(map.size() + kChartMapEntrySize);
    EncodeChartMapEntry({key, static_cast<int32_t>(rec)}, &map[map.size() - kChartMapEntrySize]);
    // This pass needs just the last start of each horse, so it overwrites without linking. The
    // links are made in the second walk, which keeps its own table.
    for (size_t s = 0; s < r.starters.size(); ++s)
      if (r.starters[s].horse != 0) latest[r.starters[s].horse] = WithLineIndex(key, static_cast<int>(s + 1));
    // No block is written yet, so this step must equal what PutRaceBlock will use: a race of 8
    // starters moves `rec` from 1 to 11.
    rec += static_cast<int64_t>(r.starters.size()) + 2;
    if (r.details) {
      details.push_back(*r.details);
      details.back().key = key;
    }
  });
  // The number of races is known just now, so entry 0, set aside at the start, is filled after the
  // walk. The races all go into the first run.
  EncodeWideRunCounts({races, 0}, map.data());
  image.files["CHART.MAP"] = std::move(map);
  if (!details.empty()) image.files[kDetailsFile] = EncodeDetailsFile(std::move(details));
  std::vector<int32_t> horse_records, trainer_records, jockey_records;
  PutHorsesAndPeople(draft, horses, latest, image.files, horse_records, trainer_records, jockey_records);

  // `rec` is one past the last record and so equals the number of records, record 0 included. One
  // race of 8 starters gives 11 records, 352 bytes.
  image.chart_bytes = static_cast<uint64_t>(rec) * kChartRecordSize;
  const uint32_t highest = horses.highest;
  image.chart_pieces = [walk, highest](const std::function<void(std::string_view)>& put) {
    constexpr size_t kPiece = size_t{1} << 20;
    // The table is made afresh in each call, so that calling chart_pieces again links the starts
    // in the same way.
    std::vector<ChartKey> latest(size_t{highest} + 1, kNoStart);
    std::vector<uint8_t> out(kChartRecordSize, 0);  // record 0
    // The extra records leave room for the block that takes a piece past its limit, so the buffer
    // need not move while it fills.
    out.reserve(kPiece + 64 * kChartRecordSize);
    walk([&](const RaceDraft& r) {
      const ChartKey key = MakeChartKey(r.day, r.track, r.race, 0);
      // Each piece ends on a record: the block goes in place after the last one.
      int64_t at = static_cast<int64_t>(out.size() / kChartRecordSize);
      out.resize(out.size() + (r.starters.size() + 2) * kChartRecordSize);
      // `at` counts within the piece and not within the file. That does no harm, because a block
      // links its starts by key and holds no record numbers.
      PutRaceBlock(out, at, r, key, [&](const StarterDraft& st, ChartKey own) { return Link(latest, st, own); });
      if (out.size() >= kPiece) {
        // The view points into `out`, which is cleared right after, so `put` must be done with the
        // bytes when it returns.
        put(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
        out.clear();
      }
    });
    // This hands over what is left below the piece size. Without races that is record 0 by itself.
    if (!out.empty()) put(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
  };
  return image;
}

ChartKey DatabaseImage::RaceKey(size_t race_index) const {
  // The index is the race's place in the draft, not its place in key order, and the same holds for
  // the two lookups below.
  if (race_index >= race_keys_.size())
    throw std::out_of_range("there is no race " + std::to_string(race_index));
  return race_keys_[race_index];
}

int64_t DatabaseImage::RaceHeaderRecord(size_t race_index) const {
  if (race_index >= race_header_records_.size())
    throw std::out_of_range("there is no race " + std::to_string(race_index));
  return race_header_records_[race_index];
}

int64_t DatabaseImage::StarterRecordNumber(size_t race_index, int line) const {
  int64_t header = RaceHeaderRecord(race_index);
  if (line < 1 || line > race_starters_[race_index])
    throw std::out_of_range("race " + std::to_string(race_index) + " has no line " +
                            std::to_string(line));
  return header + line;
}

namespace {
int64_t RecordOf(const std::vector<int32_t>& records, uint32_t number, const char* what) {
  // The tables run to the highest number in use and hold 0 in the gaps, so both tests are needed
  // to tell a missing number.
  if (number >= records.size() || records[number] == 0)
    throw std::out_of_range(std::string("there is no ") + what + " number " +
                            std::to_string(number));
  return records[number];
}
}  // namespace

int64_t DatabaseImage::HorseRecordNumber(uint32_t horse_number) const {
  return RecordOf(horse_records_, horse_number, "horse");
}
int64_t DatabaseImage::TrainerRecordNumber(uint16_t number) const {
  return RecordOf(trainer_records_, number, "trainer");
}
int64_t DatabaseImage::JockeyRecordNumber(uint16_t number) const {
  return RecordOf(jockey_records_, number, "jockey");
}

void DatabaseImage::SetByte(const std::string& file, int64_t record, size_t record_size,
                            size_t offset, uint8_t value) {
  std::vector<uint8_t>& bytes = FileOf(files, file);
  // The order of the tests counts: a negative record is refused before it is cast, and the
  // division bounds the record before it is multiplied, so the product cannot overflow. A partial
  // record at the end is out of reach: 100 bytes of 32-byte records have records 0..2.
  if (record < 0 || offset >= record_size ||
      static_cast<uint64_t>(record) >= bytes.size() / std::max<size_t>(record_size, 1) ||
      static_cast<uint64_t>(record) * record_size + offset >= bytes.size())
    throw std::out_of_range("byte " + std::to_string(offset) + " of record " +
                            std::to_string(record) + " (" + std::to_string(record_size) +
                            "-byte records) lies beyond " + file + " of " +
                            std::to_string(bytes.size()) + " bytes");
  bytes[static_cast<size_t>(record) * record_size + offset] = value;
}

void DatabaseImage::Truncate(const std::string& file, size_t size) {
  std::vector<uint8_t>& bytes = FileOf(files, file);
  // resize would also lengthen the file with zeros, so a larger size is refused.
  if (size > bytes.size())
    throw std::out_of_range("cannot shorten " + file + " of " + std::to_string(bytes.size()) +
                            " bytes to " + std::to_string(size));
  bytes.resize(size);
}

// Files are written straight into the folder one after another, replacing those of the same name.
// A failure part way leaves the earlier ones written, and files of other names are not touched.
void DatabaseImage::WriteTo(const std::string& folder) const {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw StoreError(folder, "cannot create the folder " + folder + ": " + ec.message());
  for (const auto& [name, bytes] : files) {
    const std::string path = (std::filesystem::path(folder) / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
      throw StoreError(path, "cannot create " + path + ": " + std::strerror(errno));
    size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    // errno is saved before fclose, which may change it.
    int write_error = written == bytes.size() ? 0 : errno;
    // Buffered bytes may reach the disk as late as fclose, so a full disk can first show up here.
    // EIO stands in when the library gives no reason.
    if (std::fclose(f) != 0 && write_error == 0) write_error = errno ? errno : EIO;
    if (write_error != 0 || written != bytes.size())
      throw StoreError(path, "cannot write " + path + ": " + std::strerror(write_error ? write_error : EIO));
  }
}

// ---- the daily update ----

namespace {

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw StoreError(path, "cannot open " + path + ": " + std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread ends the loop in the same way at the end of the file and on an error, so the stream has
  // to be asked which it was, and before it is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw StoreError(path, "cannot read " + path);
  return bytes;
}

Record32 RecordAt(const std::vector<uint8_t>& file, int64_t at) {
  Record32 r;
  std::memcpy(r.data(), &file[static_cast<size_t>(at) * kChartRecordSize], r.size());
  return r;
}

// Sorts the records of a second run (its old ones and the new) by packed name, equal
// names by number, and puts them back from first + 1 on in `file`; `place` is told
// each record's number and position.
template <typename Number, typename Place>
void SortSecondRun(std::vector<Record32>& run, size_t name_bytes, int64_t first, std::vector<uint8_t>& file,
                   Number number_of, Place place) {
  // The comparison starts at the first byte of the record, so it relies on the packed name
  // standing there.
  std::sort(run.begin(), run.end(), [&](const Record32& a, const Record32& b) {
    const int c = std::memcmp(a.data(), b.data(), name_bytes);
    return c != 0 ? c < 0 : number_of(a) < number_of(b);
  });
  // The first run and record 0 stay and the old second run is cut off. With first = 100 and three
  // records in `run`, the file is cut to 101 records and the three become 101..103.
  file.resize(static_cast<size_t>(first + 1) * kChartRecordSize);
  int64_t pos = first + 1;
  for (const Record32& r : run) {
    file.insert(file.end(), r.begin(), r.end());
    place(number_of(r), pos++);
  }
}

// The pointers are borrowed for the length of one AppendPeople call. `lists` is indexed by person
// number, entry 0 unused.
struct RegistryUpdate {
  Registry* registry;
  const RegistryLayout* layout;
  const std::vector<PersonDraft>* added;
  const std::vector<std::vector<int32_t>>* lists;
  const char* role;
};

// The first run's records are left as they are, so its map entries stay right. New people join the
// second run, which is sorted again as a whole, so its size and not the registry's sets the cost
// of the sort.
void AppendPeople(const RegistryUpdate& g, const std::string& folder, DatabaseUpdate& out) {
  const RunCounts runs = g.registry->Runs();
  const uint16_t mask = g.layout->number_mask;
  if (runs.first + runs.second + static_cast<int64_t>(g.added->size()) > kRegistryRecordMax)
    Invalid(std::string("a registry holds at most ") + std::to_string(kRegistryRecordMax) + " " + g.role + "s");
  std::vector<uint8_t> names = ReadWholeFile(folder + g.layout->names_file);
  // What counts is the number of records in the run counts: bytes after them in the file are
  // dropped.
  names.resize(static_cast<size_t>(runs.first + runs.second + 1) * kRegistryRecordSize);
  std::vector<Record32> run;
  for (int64_t p = runs.first + 1; p <= runs.first + runs.second; ++p) run.push_back(RecordAt(names, p));
  // The map must reach the highest number and is not made shorter. With 500 entries and a new
  // person 503 it grows to 504, and 500..502 read 0 for "nobody".
  size_t next = static_cast<size_t>(std::max<int64_t>(1, g.registry->MapEntryCount()));
  for (const PersonDraft& p : *g.added) {
    CheckPersonNumber(p.number, mask, g.role, std::string(g.role) + " \"" + p.name + "\"");
    RegistryRecord person;
    const std::string fault = PackInto(p.name, person.packed_name.data(), kPersonNameBytes);
    if (!fault.empty()) Invalid(std::string(g.role) + " \"" + p.name + "\": the name " + fault);
    person.number = p.number;
    Record32 r{};
    EncodeRegistryRecord(person, r);
    run.push_back(r);
    next = std::max<size_t>(next, size_t{p.number} + 1);
  }
  std::vector<uint8_t> map = ReadWholeFile(folder + g.layout->names_map_file);
  map.resize(next * kPersonMapEntrySize, 0);
  // Sorting new people in can shift old ones of the second run, so the callback rewrites the map
  // entry of each record in that run and not just the new ones.
  SortSecondRun(run, kPersonNameBytes, runs.first, names,
                [&](const Record32& r) { return DecodeRegistryRecord(r).number & mask; },
                [&](uint32_t number, int64_t pos) {
                  EncodeLittle16(&map[number * kPersonMapEntrySize], static_cast<uint16_t>(pos));
                });
  EncodeNarrowRunCounts({runs.first, static_cast<int64_t>(run.size())}, names.data());
  out.files[g.layout->names_file] = std::move(names);
  out.files[g.layout->names_map_file] = std::move(map);

  // Both list files are built from `lists` alone and nothing is taken over from the old ones. The
  // update must therefore give the lists of people it does not change as well.
  std::vector<const std::vector<int32_t>*> by_number(g.lists->size(), nullptr);
  for (size_t n = 1; n < g.lists->size(); ++n) by_number[n] = &(*g.lists)[n];
  EncodeHorseLists(by_number, g.role, g.layout->lists_file, out.files[g.layout->lists_file],
                   out.files[g.layout->lists_map_file]);
}

}  // namespace

namespace {

// The appended races, checked: each sorts after the one before it (the first after the
// database's races), and the chart files stay inside their limits. CHART.IDX's records
// with them.
int64_t CheckAppendedRaces(const Charts& charts, const UpdateDraft& update) {
  const RunCounts chart_runs = charts.Runs();
  ChartKey highest = 0;
  // Each run is sorted, so its last entry has its highest key, and the higher of the two is the
  // database's. An empty run adds nothing new: its position is 0, or the same as the first run's
  // end.
  for (int64_t pos : {chart_runs.first, chart_runs.first + chart_runs.second})
    if (pos > 0) highest = std::max(highest, charts.ReadChartMapEntry(pos).key | 0x1F);
  int64_t records = charts.ChartFile().RecordCount();
  ChartKey previous_key = highest;
  for (const RaceDraft& r : update.races) {
    const ChartKey key = MakeChartKey(r.day, r.track, r.race, 0);
    if (key <= previous_key)
      Invalid("race " + std::to_string(r.race) + " of day " + std::to_string(r.day) +
              " does not sort after the races before it");
    // Filling the five line bits makes the test above refuse the same race again. After a race
    // with key 0x40 the bound is 0x5F, so 0x40 is refused and 0x60 passes.
    previous_key = key | 0x1F;
    if (r.starters.size() > static_cast<size_t>(kMaxStarters))
      Invalid("a race has " + std::to_string(r.starters.size()) + " starters; at most " + std::to_string(kMaxStarters) + " fit");
    records += static_cast<int64_t>(r.starters.size()) + 2;
  }
  // Record numbers are narrowed to 32 bits for the map entries, so the total is checked before
  // AppendCharts writes one.
  if (records > kChartRecordLimit)
    Invalid("CHART.IDX would hold " + std::to_string(records) + " records; record numbers stop at " +
            std::to_string(kChartRecordLimit - 1));
  if (chart_runs.first + chart_runs.second + static_cast<int64_t>(update.races.size()) >= kChartMapLimit)
    Invalid("CHART.MAP would hold " + std::to_string(kChartMapLimit) + " races or more");
  return records;
}

// Each horse's latest start, trainer and jockey: from its horse record until it runs
// in an appended race.
class LatestStarts {
 public:
  // `ran` separates horses that started in an appended race from those that were merely looked up;
  // just the former have their old records rewritten.
  struct Latest {
    ChartKey key = kNoStart;
    uint16_t trainer = 0;
    uint16_t jockey = 0;
    bool ran = false;  // in an appended race
  };

  explicit LatestStarts(const Horses& horses) : horses_(horses) {}

  // A horse is read from the database when first asked for and kept from then on, so later calls
  // see the changes made through the reference. A horse the database does not have starts from the
  // defaults, with no start. Adding to an unordered_map does not move its elements, so a reference
  // stays good.
  Latest& Of(uint32_t horse) {
    auto it = latest_.find(horse);
    if (it != latest_.end()) return it->second;
    Latest l;
    if (horse < horses_.MapEntryCount() && horses_.ReadHorseMapEntry(horse) > 0) {
      const HorseRecord rec = horses_.ReadHorseRecord(horses_.ReadHorseMapEntry(horse));
      l = {rec.latest_start, rec.trainer, rec.jockey, false};
    }
    return latest_.emplace(horse, l).first->second;
  }
  const std::unordered_map<uint32_t, Latest>& All() const { return latest_; }

 private:
  const Horses& horses_;
  std::unordered_map<uint32_t, Latest> latest_;
};

// CHART.IDX's new records (from `first_record` to `records`) and CHART.MAP whole.
void AppendCharts(const Charts& charts, const std::string& folder, const UpdateDraft& update,
                  int64_t first_record, int64_t records, LatestStarts& latest, DatabaseUpdate& out) {
  const RunCounts chart_runs = charts.Runs();
  std::vector<uint8_t> tail(static_cast<size_t>(records - first_record) * kChartRecordSize, 0);
  std::vector<uint8_t> map = ReadWholeFile(folder + "CHART.MAP");
  map.resize(static_cast<size_t>(chart_runs.first + chart_runs.second + 1) * kChartMapEntrySize);
  // `rec` counts within the tail and the map needs the place in the whole file. If CHART.IDX has
  // 1001 records, a first new race of 8 starters is entered at 1001 and the next at 1011.
  int64_t rec = 0;
  for (const RaceDraft& r : update.races) {
    const ChartKey key = MakeChartKey(r.day, r.track, r.race, 0);
    map.resize(map.size() + kChartMapEntrySize);
    EncodeChartMapEntry({key, static_cast<int32_t>(first_record + rec)}, &map[map.size() - kChartMapEntrySize]);
    PutRaceBlock(tail, rec, r, key, [&](const StarterDraft& st, ChartKey own) {
      if (st.horse == 0) return kNoStart;
      LatestStarts::Latest& l = latest.Of(st.horse);
      const ChartKey previous = LinkToLatest(l.key, st, own);
      // LinkToLatest has just changed l.key, but the trainer and jockey are still those before
      // this start, which PeopleAfterStart takes together with the starter. The line below then
      // replaces the whole entry.
      const HorsePeople people = PeopleAfterStart({l.trainer, l.jockey}, st);
      l = {own, people.trainer, people.jockey, true};
      return previous;
    });
  }
  // Appended races sort after those in the database, so adding them at the end keeps the second
  // run in order and leaves the first as it was.
  EncodeWideRunCounts({chart_runs.first, chart_runs.second + static_cast<int64_t>(update.races.size())}, map.data());
  out.files["CHART.MAP"] = std::move(map);
  out.files["CHART.IDX"] = std::move(tail);
  // CHART.IDX in `files` is just the new records; chart_base names the file they follow, which
  // spares reading the old one into memory.
  out.chart_base = folder + "CHART.IDX";
}

// The horses of the database that ran, changed in place in `idx`.
void ChangeHorsesThatRan(const Horses& horses, const LatestStarts& latest, std::vector<uint8_t>& idx) {
  for (const auto& [horse, l] : latest.All()) {
    // Horses that are new with this update have no record to change yet; AddNewHorses makes
    // theirs.
    if (!l.ran || horse >= horses.MapEntryCount() || horses.ReadHorseMapEntry(horse) <= 0) continue;
    const int64_t at = horses.ReadHorseMapEntry(horse);
    HorseRecord h = DecodeHorseRecord(RecordAt(idx, at));
    // The new values are encoded over a copy of the old record. Name and number stay the same, so
    // the record keeps its place in the sorted run.
    Record32 r = RecordAt(idx, at);
    h.latest_start = l.key;
    h.trainer = l.trainer;
    h.jockey = l.jockey;
    EncodeHorseRecord(h, r);
    PutRecord(idx, at, r);
  }
}

// The new horses' records, added to `run`; the horse map's size after them.
size_t AddNewHorses(const Horses& horses, const UpdateDraft& update, LatestStarts& latest,
                    std::vector<Record32>& run) {
  size_t next = static_cast<size_t>(std::max<int64_t>(1, horses.MapEntryCount()));
  for (const HorseDraft& d : update.horses) {
    if (d.number == 0 || d.number >= kHorseNumberLimit)
      Invalid("horse \"" + d.name + "\" has number " + std::to_string(d.number) + "; horses are numbered 1.." +
              std::to_string(kHorseNumberLimit - 1));
    HorseRecord h;
    const std::string fault = PackInto(d.name, h.packed_name.data(), kHorseNameCarrierBytes);
    if (!fault.empty()) Invalid("horse \"" + d.name + "\": the name " + fault);
    // The races have been gone through by now, so a new horse that ran gets its last start,
    // trainer and jockey from them. One that did not run takes its people from the draft.
    const LatestStarts::Latest& l = latest.Of(d.number);
    h.number = d.number;
    h.latest_start = l.key;
    h.trainer = l.ran ? l.trainer : d.trainer;
    h.jockey = l.ran ? l.jockey : d.jockey;
    h.foaling = d.foaling;
    Record32 r{};
    EncodeHorseRecord(h, r);
    run.push_back(r);
    next = std::max<size_t>(next, size_t{d.number} + 1);
  }
  return next;
}

// HORSE.IDX and HORSE.MAP: horses that ran changed in place, the second run sorted
// again with the new horses.
void UpdateHorseIndex(const Horses& horses, const std::string& folder, const UpdateDraft& update,
                      LatestStarts& latest, DatabaseUpdate& out) {
  const RunCounts horse_runs = horses.Runs();
  std::vector<uint8_t> idx = ReadWholeFile(folder + "HORSE.IDX");
  idx.resize(static_cast<size_t>(horse_runs.first + horse_runs.second + 1) * kHorseRecordSize);
  // This must come before the second run is copied out below. SortSecondRun replaces those records
  // with the copies, and changes made to `idx` later would be lost.
  ChangeHorsesThatRan(horses, latest, idx);
  std::vector<Record32> run;
  for (int64_t pos = horse_runs.first + 1; pos <= horse_runs.first + horse_runs.second; ++pos)
    run.push_back(RecordAt(idx, pos));
  const size_t next = AddNewHorses(horses, update, latest, run);
  if (horse_runs.first + static_cast<int64_t>(run.size()) >= kHorseNumberLimit)
    Invalid("HORSE.IDX would hold " + std::to_string(kHorseNumberLimit) + " horses or more");
  std::vector<uint8_t> horse_map = ReadWholeFile(folder + "HORSE.MAP");
  // New entries are zero until the sort's callback fills in the horses of the second run. Entries
  // of the first run keep the values read from the old map.
  horse_map.resize(next * kHorseMapEntrySize, 0);
  SortSecondRun(run, kHorseNameCarrierBytes, horse_runs.first, idx,
                [](const Record32& r) { return DecodeHorseRecord(r).number; },
                [&](uint32_t number, int64_t pos) {
                  EncodeLittle32(&horse_map[number * kHorseMapEntrySize], static_cast<uint32_t>(pos));
                });
  EncodeWideRunCounts({horse_runs.first, static_cast<int64_t>(run.size())}, idx.data());
  out.files["HORSE.IDX"] = std::move(idx);
  out.files["HORSE.MAP"] = std::move(horse_map);
}

}  // namespace

// This builds the changed files in memory and writes nothing to disk. `folder` has file names put
// straight after it, so it must end with "/", and it must be the folder `stores` has open, since
// both are read as one database.
DatabaseUpdate AppendToDatabase(RacingStores& stores, const std::string& folder, const UpdateDraft& update) {
  DatabaseUpdate out;
  const int64_t first_record = stores.charts.ChartFile().RecordCount();
  const int64_t records = CheckAppendedRaces(stores.charts, update);
  LatestStarts latest(stores.horses);
  // The charts come first because they fill `latest`, from which UpdateHorseIndex takes the new
  // starts and people. The registries depend on neither.
  AppendCharts(stores.charts, folder, update, first_record, records, latest, out);
  UpdateHorseIndex(stores.horses, folder, update, latest, out);
  AppendPeople({&stores.trainers, &kTrainerLayout, &update.trainers, &update.trainer_lists, "trainer"}, folder, out);
  AppendPeople({&stores.jockeys, &kJockeyLayout, &update.jockeys, &update.jockey_lists, "jockey"}, folder, out);
  return out;
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "logic/combo_table.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "logic/program_state.h"
#include "store/start_walk.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook {

namespace {

constexpr uint32_t kHorseNumberBits = 0xFFFFFF;
constexpr int kMaxInitialLine = 23;
constexpr uint16_t kMileYards = 1760;

int ComboAge(const HorseRecord& horse, int current_year) {
  // No age (0) for a horse without a foaling year: no age box matches it.
  return horse.KnowsFoalingYear() ? horse.AgeIn(current_year) & 0xFF : 0;
}

// A group of boxes: it lets a line through when no box of it is checked, or when a
// checked box matches the line.
bool GroupPasses(std::initializer_list<std::pair<bool, bool>> checked_and_matching) {
  bool any_checked = false;
  for (const auto& [checked, matches] : checked_and_matching) {
    if (!checked) continue;
    if (matches) return true;
    any_checked = true;
  }
  return !any_checked;
}

// The facts of a line: from the horse record, and from one walk of its chain of starts.
ComboFacts ReadFacts(RacingStores& stores, const HorseRecord& record, ComboKind kind, uint16_t person,
                     uint16_t partner, int current_year, DayNumber first_chart_date) {
  ComboFacts facts;
  facts.colt = record.Marked();
  facts.age = ComboAge(record, current_year);
  facts.partner = partner;
  if (record.latest_start != kNoStart) facts.track = SplitKeyWord(KeyLowWord(record.latest_start)).track;
  const bool trainers = kind == ComboKind::kTrainer;
  WalkStarts(stores.charts, record.latest_start, first_chart_date, kMaxListedStarts, kMatchStart,
             [&](const WalkedStart& start) {
               const StarterRecord starter = DecodeStarterRecord(start.record);
               const int32_t header_record = start.found - KeyLineIndex(start.key);
               if (start.index == 0 && header_record >= 1) {
                 const RaceHeader header = DecodeRaceHeader(stores.charts.ReadChartRecord(header_record));
                 facts.latest_found = true;
                 facts.turf = header.Turf();
                 facts.distance = header.distance;
               }
               const int place = starter.FinishPosition();
               const bool won = place == 1;
               facts.wins += won ? 1 : 0;
               if ((trainers ? starter.trainer : starter.jockey) == person) {
                 ++facts.starts_with_person;
                 facts.wins_with_person += won ? 1 : 0;
                 facts.top_three_with_person += place >= 1 && place <= 3 ? 1 : 0;
                 if ((trainers ? starter.jockey : starter.trainer) == partner) {
                   ++facts.starts_with_pair;
                   facts.wins_with_pair += won ? 1 : 0;
                 }
               }
               return starter.previous;
             });
  return facts;
}

// Characters from column `column` (counted from 1), at most width of them; what the
// line holds of them.
std::string Columns(const std::string& line, size_t column, size_t width) {
  if (column - 1 >= line.size()) return {};
  return line.substr(column - 1, width);
}

// The 48-character name of a person; a number the registry does not hold gives 48
// characters of code 127.
std::string PartnerName(const Registry& registry, uint16_t number) {
  const uint32_t masked = number & registry.NumberMask();
  if (masked >= registry.MapEntryCount()) return std::string(kPersonNameChars, '\x7F');
  return registry.PersonNameByNumber(masked);
}

}  // namespace

bool PassesFilter(const ComboFacts& f, const ComboFilter& c, const MarkedFacts& marked) {
  const bool dirt = f.latest_found && !f.turf;
  const bool turf = f.latest_found && f.turf;
  const bool sprint = f.latest_found && f.distance < kMileYards;
  const bool route = f.latest_found && f.distance >= kMileYards;
  return GroupPasses({{c.colts, f.colt}, {c.fillies, !f.colt}}) &&
         GroupPasses({{c.age2, f.age == 2}, {c.age3, f.age == 3}, {c.age4_up, f.age >= 4}}) &&
         GroupPasses({{c.dirt, dirt}, {c.turf, turf}}) && GroupPasses({{c.sprint, sprint}, {c.route, route}}) &&
         GroupPasses({{c.win0, f.wins == 0}, {c.win1, f.wins == 1}, {c.win2, f.wins == 2}, {c.win3_up, f.wins >= 3}}) &&
         GroupPasses({{c.same_track, f.track >= 0 && f.track == marked.track}}) &&
         GroupPasses({{c.same_partner, marked.partner >= 0 && f.partner == marked.partner}});
}

std::string ComboLine(const HorseRecord& horse, std::string_view partner_name, int current_year) {
  std::string line = RightAligned(ComboAge(horse, current_year), 2);
  line += horse.Marked() ? "+ " : "^ ";
  line += UnpackName(horse.packed_name, 20);
  line += "  ";
  line += LowerText(partner_name).substr(0, 16);
  line += "  ";
  const ChartKey key = horse.latest_start;
  // A horse that has not started yet has the end marker for a key: no date, race or
  // place to show.
  if (key == kNoStart) return line + std::string(16, ' ');
  const KeyWordParts parts = SplitKeyWord(KeyLowWord(key));
  line += ShortDateText(KeyDay(key));
  line += "-";
  line += RightAligned(parts.race, 2);
  line += TrackCode(parts.track);
  line += " ";
  line += RightAligned(parts.line, 2);
  return line;
}

void ComboTable::Build(RacingStores& stores, ComboKind kind, uint16_t person, int current_year,
                       uint32_t marked_horse, DayNumber first_chart_date) {
  all_.clear();
  rows_.clear();
  filter_ = {};
  marked_facts_ = {};
  initial_ = -1;
  sort_state_ = kSortHorse;
  sorted_ = false;
  marked_ = marked_horse;
  const Registry& people = kind == ComboKind::kTrainer ? static_cast<const Registry&>(stores.trainers)
                                                      : static_cast<const Registry&>(stores.jockeys);
  const Registry& partners = kind == ComboKind::kTrainer
                                 ? static_cast<const Registry&>(stores.jockeys)
                                 : static_cast<const Registry&>(stores.trainers);
  const uint16_t me = static_cast<uint16_t>(person & people.NumberMask());
  auto partner_of = [&](const HorseRecord& record) {
    return static_cast<uint16_t>((kind == ComboKind::kTrainer ? record.jockey : record.trainer) &
                                 partners.NumberMask());
  };
  HorseRecord marked;
  if (marked_horse > 0 && marked_horse < stores.horses.MapEntryCount() &&
      !stores.horses.HorseNameByNumber(marked_horse, &marked).empty()) {
    marked_facts_.partner = partner_of(marked);
    if (marked.latest_start != kNoStart) marked_facts_.track = SplitKeyWord(KeyLowWord(marked.latest_start)).track;
  }

  int marked_line = -1;
  for (const int32_t h : people.ReadHorseList(person)) {
    // A number the horse index does not hold has no record to show.
    if (h <= 0 || h >= stores.horses.MapEntryCount()) continue;
    HorseRecord record;
    if (stores.horses.HorseNameByNumber(static_cast<uint32_t>(h), &record).empty()) continue;
    if (static_cast<uint32_t>(h) == marked_horse) marked_line = static_cast<int>(all_.size());
    const uint16_t partner = kind == ComboKind::kTrainer ? record.jockey : record.trainer;
    std::string partner_name = PartnerName(partners, partner);
    std::string line = ComboLine(record, partner_name, current_year);
    all_.push_back({std::move(line), record.latest_start, record.number & kHorseNumberBits,
                    UnpackName(record.packed_name, kHorseNameChars), std::move(partner_name),
                    ReadFacts(stores, record, kind, me, partner_of(record), current_year, first_chart_date)});
  }
  rows_ = all_;
  if (rows_.empty()) return;
  initial_ = marked_line >= 0 ? marked_line : std::min(Count() / 2, kMaxInitialLine);
}

std::vector<std::string> ComboTable::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(rows_.size());
  for (const ComboRow& r : rows_) lines.push_back(r.line);
  return lines;
}

std::string ComboTable::Key(const ComboRow& row) const {
  switch (sort_state_) {
    case kSortPartner:
      return Columns(row.line, 27, 15) + Columns(row.line, 5, 7);
    case kSortTrack:
      return Columns(row.line, 55, 3) + Columns(row.line, 5, 20);
    case kSortDate: {
      std::string key;
      key.push_back(static_cast<char>(row.race_stamp >> 24));
      key.push_back(static_cast<char>((row.race_stamp >> 16) & 0xFF));
      return key + Columns(row.line, 5, 20);
    }
    default:
      return Columns(row.line, 5, 20);
  }
}

int ComboTable::Sort(int selected) {
  const int n = Count();
  // Keys compare as unsigned bytes (std::string's traits compare as unsigned char).
  std::vector<std::string> keys;
  keys.reserve(rows_.size());
  for (const ComboRow& r : rows_) keys.push_back(Key(r));
  const bool descending = sort_state_ == kSortDate;
  if (n > kExchangeSortLimit) return SortLongList(keys, descending, selected);
  // The exchange sort: it also fixes the order in which equal keys end.
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const int c = keys[i].compare(keys[j]);
      if (descending ? c >= 0 : c <= 0) continue;
      std::swap(rows_[i], rows_[j]);
      std::swap(keys[i], keys[j]);
      if (rows_[i].horse == marked_) selected = i;
      if (rows_[j].horse == marked_) selected = j;
    }
  }
  return selected;
}

// The exchange sort takes n * n / 2 comparisons: a damaged list of 65,535 horses would
// hold the window for many seconds at every sort. A list that long is sorted stably
// instead, in the same key order; equal keys then keep their order, and the selection
// follows the marked horse where it moved, as it does in the exchange sort.
int ComboTable::SortLongList(const std::vector<std::string>& keys, bool descending, int selected) {
  std::vector<int> order(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return descending ? keys[a] > keys[b] : keys[a] < keys[b];
  });
  std::vector<ComboRow> sorted;
  sorted.reserve(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(std::move(rows_[order[i]]));
    if (sorted.back().horse == marked_ && order[i] != static_cast<int>(i))
      selected = static_cast<int>(i);
  }
  rows_ = std::move(sorted);
  return selected;
}

int ComboTable::SortBy(int sort_state, int selected) {
  if (rows_.empty()) return selected;
  sort_state_ = sort_state & 3;
  sorted_ = true;
  return Sort(selected);
}

int ComboTable::SortNext(int selected) {
  if (rows_.empty()) return selected;
  sort_state_ = (sort_state_ + 1) % 2;
  sorted_ = true;
  return Sort(selected);
}

int ComboTable::Filter(const ComboFilter& filter) {
  filter_ = filter;
  rows_.clear();
  for (const ComboRow& r : all_)
    if (PassesFilter(r.facts, filter_, marked_facts_)) rows_.push_back(r);
  if (rows_.empty()) return -1;
  if (sorted_) Sort(0);
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].horse == marked_) return static_cast<int>(i);
  return 0;
}

ComboTotals ComboTable::PersonTotals() const {
  ComboTotals totals;
  for (const ComboRow& r : rows_) {
    totals.starts += r.facts.starts_with_person;
    totals.wins += r.facts.wins_with_person;
    totals.top_three += r.facts.top_three_with_person;
  }
  return totals;
}

int ComboTable::TopRowFor(int selected, int count) {
  return std::max(0, std::min(selected - 15, count - kVisibleRows));
}

}  // namespace turfbook

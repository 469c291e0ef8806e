// SPDX-License-Identifier: MIT
#include "sidewindows/combo_table.h"

#include <algorithm>
#include <utility>

#include "store/text.h"
#include "store/tracks.h"

namespace turfbook {

namespace {

constexpr uint32_t kHorseNumberBits = 0xFFFFFF;
constexpr int kMaxInitialLine = 23;

// Characters from column `column` (counted from 1), at most width of them; what the
// line holds of them.
std::string Columns(const std::string& line, size_t column, size_t width) {
  // substr throws when it starts beyond the end, so a short line gives an empty piece instead.
  // Column 55 with width 3 reads offsets 54 to 56.
  if (column - 1 >= line.size()) return {};
  return line.substr(column - 1, width);
}

// The 48-character name of a person; a number the registry does not hold gives 48
// characters of code 127.
std::string PartnerName(const Registry& registry, uint16_t number) {
  const uint32_t masked = number & registry.NumberMask();
  // The filler has the full name width, so the columns after the partner stay in place.
  if (masked >= registry.MapEntryCount()) return std::string(kPersonNameChars, '\x7F');
  return registry.PersonNameByNumber(masked);
}

}  // namespace

std::string ComboLine(const HorseRecord& horse, std::string_view partner_name, int current_year) {
  const int age = horse.AgeIn(current_year) & 0xFF;
  std::string line = RightAligned(age, 2);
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

void ComboTable::Build(const RacingStores& stores, ComboKind kind, uint16_t person,
                       int current_year, uint32_t marked_horse) {
  rows_.clear();
  initial_ = -1;
  sort_state_ = kSortHorse;
  marked_ = marked_horse;
  const Registry& people = kind == ComboKind::kTrainer ? static_cast<const Registry&>(stores.trainers)
                                                      : static_cast<const Registry&>(stores.jockeys);
  const Registry& partners = kind == ComboKind::kTrainer
                                 ? static_cast<const Registry&>(stores.jockeys)
                                 : static_cast<const Registry&>(stores.trainers);
  int marked_line = -1;
  for (const int32_t h : people.ReadHorseList(person)) {
    // A number the horse index does not hold has no record to show.
    if (h <= 0 || h >= stores.horses.MapEntryCount()) continue;
    HorseRecord record;
    if (stores.horses.HorseNameByNumber(static_cast<uint32_t>(h), &record).empty()) continue;
    if (static_cast<uint32_t>(h) == marked_horse) marked_line = static_cast<int>(rows_.size());
    const uint16_t partner = kind == ComboKind::kTrainer ? record.jockey : record.trainer;
    rows_.push_back({ComboLine(record, PartnerName(partners, partner), current_year),
                     record.latest_start, record.number & kHorseNumberBits,
                     UnpackName(record.packed_name, kHorseNameChars)});
  }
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
      // The partner key uses 15 of the 16 characters shown, then 7 of the horse's name to order
      // horses that share a partner.
      return Columns(row.line, 27, 15) + Columns(row.line, 5, 7);
    case kSortTrack:
      return Columns(row.line, 55, 3) + Columns(row.line, 5, 20);
    case kSortDate: {
      std::string key;
      // The top two bytes of the key go in high byte first, so comparing bytes orders them as
      // numbers. The date sort is descending over the whole key, so names within an equal stamp
      // run from Z to A.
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
      // Equal keys are not swapped, yet their order can still change: B1, B2, A becomes A, B2, B1
      // when A changes places with B1.
      if (descending ? c >= 0 : c <= 0) continue;
      std::swap(rows_[i], rows_[j]);
      std::swap(keys[i], keys[j]);
      // The selection changes only when a swap moves the marked horse; otherwise the caller's line
      // comes back as it was.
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
  // The sort works on indexes, so keys and rows stay at their old positions while it compares. The
  // comparison must be strict in both directions, or equal keys would break the ordering
  // stable_sort requires.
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
  return Sort(selected);
}

int ComboTable::SortNext(int selected) {
  if (rows_.empty()) return selected;
  sort_state_ = (sort_state_ + 1) % 2;
  return Sort(selected);
}

int ComboTable::TopRowFor(int selected, int count) {
  return std::max(0, std::min(selected - 15, count - kVisibleRows));
}

}  // namespace turfbook

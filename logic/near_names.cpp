// SPDX-License-Identifier: MIT
#include "logic/near_names.h"

#include <cstdlib>

#include "store/text.h"

namespace turfbook {

void NearNameWindow::Reset() {
  offset_ = 0;
  selected_ = kNearMiddleRow;
}

void NearNameWindow::Select(int shown_row) {
  if (shown_row >= 0 && shown_row < kNearShownRows) selected_ = shown_row;
}

void NearNameWindow::StepUp() {
  // The limit is the table's reach less the 7 rows above the middle: at offset -120 the first
  // shown row is table row -127, the last one there is.
  if (offset_ > -limit_) --offset_;
}

void NearNameWindow::StepDown() {
  if (offset_ < limit_) ++offset_;
}

void NearNameWindow::Press(NearKey key) {
  constexpr int kLast = kNearShownRows - 1;
  switch (key) {
    case NearKey::kUp:
      // The offset is tested before the selection moves. The other way round, a press on shown row
      // 1 would move the selection to 0 and scroll as well.
      if (selected_ == 0) StepUp();
      if (selected_ > 0) --selected_;
      break;
    case NearKey::kDown:
      if (selected_ == kLast) StepDown();
      if (selected_ < kLast) ++selected_;
      break;
    case NearKey::kPageUp:
      // Away from the first row the key only jumps there; pressed again it scrolls four rows,
      // fewer where the limit stops it.
      if (selected_ == 0)
        for (int i = 0; i < 4; ++i) StepUp();
      selected_ = 0;
      break;
    case NearKey::kPageDown:
      if (selected_ == kLast)
        for (int i = 0; i < 4; ++i) StepDown();
      selected_ = kLast;
      break;
    case NearKey::kHome:
      // The first Home goes to the top shown row, and a second one brings the start of the table
      // into view.
      if (selected_ == 0) offset_ = -limit_;
      selected_ = 0;
      break;
    case NearKey::kEnd:
      if (selected_ == kLast) offset_ = limit_;
      selected_ = kLast;
      break;
  }
}

// ---- horses ----

NearHorseList::NearHorseList() { rows_.fill(std::string(kFillerChars, '\x7F')); }

void NearHorseList::Open(const Horses& horses, int32_t negated_stop_position) {
  // Widened before the absolute value is taken, since the lowest 32-bit number has no positive
  // counterpart in 32 bits.
  const int64_t stop = std::llabs(static_cast<long long>(negated_stop_position));
  const int64_t names = horses.RecordCount();
  // Rows outside the index are skipped below, so without this refill they would keep names from an
  // earlier Open.
  rows_.fill(std::string(kFillerChars, '\x7F'));
  for (int i = -kReach; i <= kReach; ++i) {
    const int64_t p = stop + i;
    // Records count from 1. With the stop position at 3, rows -127..-3 stay filler and row -2
    // holds record 1.
    if (p < 1 || p > names) continue;
    const HorseRecord h = horses.ReadHorseRecord(p);
    rows_[static_cast<size_t>(i + kReach)] = UnpackName(h.packed_name, kHorseNameChars);
  }
  window_.Reset();
}

const std::string& NearHorseList::Row(int table_row) const {
  // Shifts -127..127 to 0..254; at() throws std::out_of_range for a row beyond the table.
  return rows_.at(static_cast<size_t>(table_row + kReach));
}

std::vector<std::string> NearHorseList::ShownRows() const {
  std::vector<std::string> shown;
  for (int k = 0; k < kNearShownRows; ++k) shown.push_back(Row(window_.TableRow(k)));
  return shown;
}

// ---- trainers and jockeys ----

void NearPersonList::Open(uint16_t current_number) {
  prefix_.clear();
  const uint32_t number = current_number & registry_.NumberMask();
  // A number beyond the map has no person: it centres where a missing one does.
  const int64_t centre =
      number < registry_.MapEntryCount() ? registry_.ReadPersonMapEntry(number) : 0;
  Fill(centre);
  window_.Reset();
}

// Rebuilds the rows but leaves prefix and window alone, so Open and Type each reset the window
// afterwards.
void NearPersonList::Fill(int64_t centre) {
  centre_ = centre;
  const RunCounts runs = registry_.Runs();
  const int64_t names = runs.first + runs.second;
  PersonEntry entry;
  for (int i = -kReach; i <= kReach; ++i) {
    const size_t at = static_cast<size_t>(i + kReach);
    const int64_t p = centre + i;
    if (p < 1 || p > names) {
      rows_[at] = std::string(kRowChars, '@');
      continue;
    }
    numbers_[at] = registry_.ReadRegistryRecord(static_cast<uint32_t>(p), &entry);
    rows_[at] = entry.name.substr(0, kRowChars);
  }
}

void NearPersonList::Press(NearKey key) {
  // Moving by key ends the type-ahead, so the next typed character starts a new prefix.
  prefix_.clear();
  window_.Press(key);
}

void NearPersonList::Type(uint8_t ch) {
  if (ch == 8) {
    prefix_.clear();
    return;
  }
  if (ch < 32 || ch > 127) return;
  // Once the prefix holds 16 characters, further ones are not added and the same prefix is looked
  // up again.
  if (prefix_.size() < kPrefixChars) prefix_.push_back(static_cast<char>(ch));
  const uint16_t position = registry_.FindPersonPrefix(prefix_) & registry_.NumberMask();
  // Position 0 stands for no match. If "SMI" is found and "SMIX" is not, the X is taken off again
  // and the table stays where "SMI" put it.
  if (position == 0) {
    prefix_.pop_back();
    return;
  }
  Fill(position);
  window_.Reset();
}

const std::string& NearPersonList::Row(int table_row) const {
  return rows_.at(static_cast<size_t>(table_row + kReach));
}

uint16_t NearPersonList::Number(int table_row) const {
  return numbers_.at(static_cast<size_t>(table_row + kReach));
}

std::vector<std::string> NearPersonList::ShownRows() const {
  std::vector<std::string> shown;
  for (int k = 0; k < kNearShownRows; ++k) shown.push_back(Row(window_.TableRow(k)));
  return shown;
}

PersonPick NearPersonList::Picked() const {
  // The table row is worked out once, so number and text come from the same row.
  const int row = window_.SelectedTableRow();
  return {Number(row), Row(row)};
}

}  // namespace turfbook

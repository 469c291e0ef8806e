// SPDX-License-Identifier: MIT
// The near-name lists: a table of names that stand next to each other in name order,
// of which 15 rows are shown, moved through the table by a signed window offset.
// The horse list is filled around the place where a missing name would stand; the
// trainer and jockey lists around the current person, and again at each typed
// character (type-ahead).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "logic/person_pick.h"
#include "store/horses.h"
#include "store/registries.h"

namespace turfbook {

inline constexpr int kNearShownRows = 15;
inline constexpr int kNearMiddleRow = 7;  // the shown row in the middle

enum class NearKey { kUp, kDown, kPageUp, kPageDown, kHome, kEnd };

// The window offset and the selected shown row (0..14). A key first moves the offset
// when the selection stands on the first or last shown row, then moves the selection
// as the list control does (one row, or to the first or last shown row).
class NearNameWindow {
 public:
  explicit NearNameWindow(int offset_limit) : limit_(offset_limit) {}

  int Offset() const { return offset_; }
  int Selected() const { return selected_; }
  int Limit() const { return limit_; }
  // The table row shown in shown row k.
  int TableRow(int shown_row) const { return offset_ + shown_row - kNearMiddleRow; }
  int SelectedTableRow() const { return TableRow(selected_); }

  // Offset 0, the middle row selected.
  void Reset();
  // A click on a shown row.
  void Select(int shown_row);
  void Press(NearKey key);

 private:
  void StepUp();
  void StepDown();

  int limit_;
  int offset_ = 0;
  int selected_ = kNearMiddleRow;
};

// The not-found horse list: 255 rows -127..127 around the stop position.
class NearHorseList {
 public:
  static constexpr int kReach = 127;
  static constexpr int kOffsetLimit = 120;
  static constexpr size_t kFillerChars = 31;

  NearHorseList();

  // Fills the table around the absolute value of the failed search's result and
  // resets the window. Rows outside the index hold 31 characters of code 127.
  void Open(const Horses& horses, int32_t negated_stop_position);

  const std::string& Row(int table_row) const;  // -127..127
  std::vector<std::string> ShownRows() const;
  NearNameWindow& Window() { return window_; }
  const NearNameWindow& Window() const { return window_; }
  // The text of the selected row.
  const std::string& Picked() const { return Row(window_.SelectedTableRow()); }

 private:
  std::array<std::string, 2 * kReach + 1> rows_;
  NearNameWindow window_{kOffsetLimit};
};

// The trainer or jockey picker: rows -63..63 around a registry position, with the
// person's number beside each row, and the typed prefix.
class NearPersonList {
 public:
  static constexpr int kReach = 63;
  static constexpr int kOffsetLimit = 56;
  static constexpr size_t kRowChars = 16;
  static constexpr size_t kPrefixChars = 16;

  explicit NearPersonList(const Registry& registry) : registry_(registry) {}

  // Empties the prefix, centres the table on that person's registry position (a
  // number is masked first; one without a map entry centres on position 0) and
  // resets the window.
  void Open(uint16_t current_number);
  // The registry position the table is centred on.
  int64_t Centre() const { return centre_; }

  // A navigation key: empties the prefix, then moves the window.
  void Press(NearKey key);
  // A typed character (codes 32..127 take part in the type-ahead; 8, Backspace,
  // empties the prefix; others are ignored).
  void Type(uint8_t ch);
  const std::string& Prefix() const { return prefix_; }

  const std::string& Row(int table_row) const;  // -63..63
  uint16_t Number(int table_row) const;
  std::vector<std::string> ShownRows() const;
  NearNameWindow& Window() { return window_; }
  const NearNameWindow& Window() const { return window_; }
  // The selected row: its number and its text.
  PersonPick Picked() const;

 private:
  void Fill(int64_t centre);

  const Registry& registry_;
  std::array<std::string, 2 * kReach + 1> rows_{};
  // A row outside the registry keeps the number it had.
  std::array<uint16_t, 2 * kReach + 1> numbers_{};
  int64_t centre_ = 0;
  std::string prefix_;
  NearNameWindow window_{kOffsetLimit};
};

}  // namespace turfbook

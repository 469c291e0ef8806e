// SPDX-License-Identifier: MIT
#include "reports/page.h"

#include <algorithm>

namespace turfbook {

// Rows become empty strings, so PutAt and PutLine have no room to write in until StartPage or
// SetRow gives a row a length again. The cursor stays where it was.
void Page::ClearPage() {
  for (std::string& row : rows_) row.clear();
}

void Page::StartPage() {
  for (int r = 1; r <= kStartedRows; ++r) rows_[r].assign(kPageWidth, ' ');
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void Page::PutLine(std::string_view text) {
  Copy(cursor_row_, cursor_column_, text);
  // The cursor stops one past the last row; lines written there are lost.
  cursor_row_ = std::min(cursor_row_ + 1, kPageRows);
  cursor_column_ = 1;
}

void Page::PutAt(int row, int column, std::string_view text) { Copy(row, column, text); }

void Page::SetRow(int row, std::string_view text) {
  if (row < 0 || row >= kPageRows) return;
  rows_[row].assign(text.substr(0, std::min(text.size(), kPageRowCapacity)));
}

const std::string& Page::Row(int row) const {
  // The text is static so that the reference handed back stays valid after the call.
  static const std::string kNoRow;
  if (row < 0 || row >= kPageRows) return kNoRow;
  return rows_[row];
}

void PlaceText(std::string& line, int column, std::string_view text) {
  if (column < 1) return;
  const size_t from = static_cast<size_t>(column - 1);
  if (from >= line.size()) return;
  // The count is cut to the room left: at column 79 of an 80-character line, from is 78 and two
  // characters fit.
  const size_t n = std::min(text.size(), line.size() - from);
  line.replace(from, n, text.substr(0, n));
}

void Page::Copy(int row, int column, std::string_view text) {
  if (row < 0 || row >= kPageRows) return;
  PlaceText(rows_[row], column, text);
}

}  // namespace turfbook

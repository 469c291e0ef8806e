// SPDX-License-Identifier: MIT
// The page: the 64-row text buffer that the report pages write and of which the main
// window shows rows 1 to 24 and prints rows 1 to 60. Rows hold code-page-437 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace turfbook {

inline constexpr int kPageRows = 64;             // rows 0..63
inline constexpr size_t kPageRowCapacity = 127;  // characters a row can hold
inline constexpr int kStartedRows = 25;          // rows 1..25 are preset by StartPage
inline constexpr size_t kPageWidth = 80;         // their preset length
inline constexpr int kShownRows = 24;            // rows 1..24 reach the screen

// Writes text over line from column (counted from 1) on, never past the line's end
// and never changing its length.
void PlaceText(std::string& line, int column, std::string_view text);

class Page {
 public:
  // Empties every row.
  void ClearPage();
  // Sets rows 1..25 to 80 spaces each and puts the cursor at row 1, column 1.
  void StartPage();

  // Copies text into the cursor row from the cursor column on, then moves the
  // cursor to column 1 of the next row; an empty text only advances the cursor.
  void PutLine(std::string_view text);
  // Copies text into row from column (counted from 1) on; the cursor stays.
  void PutAt(int row, int column, std::string_view text);

  // Neither write changes a row's length: text beyond the row's end is cut, and a
  // row that does not exist takes nothing.

  // Replaces a row (cut to 127 characters); the main window puts its welcome page in
  // this way.
  void SetRow(int row, std::string_view text);

  // An empty text for a row that does not exist.
  const std::string& Row(int row) const;
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }

 private:
  void Copy(int row, int column, std::string_view text);

  std::array<std::string, kPageRows> rows_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
};

}  // namespace turfbook

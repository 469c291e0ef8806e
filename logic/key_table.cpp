// SPDX-License-Identifier: MIT
#include "logic/key_table.h"

#include "store/text.h"

namespace turfbook {

namespace {

// Strips the CR too, so a line of a CR LF text still ends in the bar that Cells asks for.
std::string_view Trimmed(std::string_view text) { return turfbook::Trimmed(text, " \t\r"); }

// The cells of a table line "| a | b |"; none for a line that is not one.
std::vector<std::string_view> Cells(std::string_view line) {
  line = Trimmed(line);
  // A lone "|" is its own front and back, so the length is checked first; "||" passes and gives
  // one empty cell.
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return {};
  line = line.substr(1, line.size() - 2);
  std::vector<std::string_view> cells;
  // Runs once more after the last bar, so n inner bars give n + 1 cells: " a | b " gives "a" and
  // "b". The cells are views into the caller's text and must not outlive it.
  for (size_t from = 0;;) {
    const size_t bar = line.find('|', from);
    cells.push_back(Trimmed(line.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from)));
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  return cells;
}

bool IsSeparator(const std::vector<std::string_view>& cells) {
  // Without this a line that is no table line, such as a blank one, would pass, as the loop would
  // find no cell to refuse.
  if (cells.empty()) return false;
  for (const std::string_view cell : cells)
    if (cell.empty() || cell.find_first_not_of("-:") != std::string_view::npos) return false;
  return true;
}

// Markdown's code spans in a fixed-pitch font (html) or without their marks.
std::string Inline(std::string_view text, bool html) {
  std::string out;
  // The span state starts anew on each call, so a backtick in one cell cannot change the font of
  // the next.
  bool code = false;
  for (const char c : text) {
    if (c == '`') {
      if (html) out += code ? "</tt>" : "<tt>";
      code = !code;
      continue;
    }
    if (html && c == '&') {
      out += "&amp;";
    } else if (html && c == '<') {
      out += "&lt;";
    } else if (html && c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  // An unpaired backtick leaves a span open; it is closed here so that the tags stay balanced
  // within the cell.
  if (html && code) out += "</tt>";
  return out;
}

}  // namespace

std::string KeyTableHtml(const std::vector<KeyTableRow>& rows) {
  std::string html = "<table cellspacing=\"0\" cellpadding=\"3\">";
  for (const KeyTableRow& row : rows)
    html += "<tr><td valign=\"top\"><b>" + Inline(row.keys, true) + "</b></td><td valign=\"top\">" +
            Inline(row.what, true) + "</td></tr>";
  return html + "</table>";
}

std::string KeyTableText(const std::vector<KeyTableRow>& rows) {
  std::string text;
  for (const KeyTableRow& row : rows) text += Inline(row.keys, false) + "\t" + Inline(row.what, false) + "\n";
  return text;
}

std::vector<KeyTableRow> KeyTableFromMarkdown(std::string_view markdown) {
  std::vector<KeyTableRow> rows;
  // Each line takes one step: kLooking until the heading is met, kHeader for the line right below
  // it, kRows until a line without exactly two cells ends the table.
  enum { kLooking, kHeader, kRows } where = kLooking;
  for (size_t from = 0; from < markdown.size();) {
    size_t end = markdown.find('\n', from);
    if (end == std::string_view::npos) end = markdown.size();
    const std::vector<std::string_view> cells = Cells(markdown.substr(from, end - from));
    // Steps over the LF. After a last line without one this is size + 1, which ends the loop as
    // well.
    from = end + 1;
    switch (where) {
      case kLooking:
        if (cells.size() == 2 && cells[0] == "Key" && cells[1] == "What it does") where = kHeader;
        break;
      case kHeader:
        // A heading without a separator under it ends the search with no rows; a later table is
        // not tried.
        if (!IsSeparator(cells)) return rows;
        where = kRows;
        break;
      case kRows:
        if (cells.size() != 2) return rows;
        rows.push_back({std::string(cells[0]), std::string(cells[1])});
        break;
    }
  }
  return rows;
}

}  // namespace turfbook

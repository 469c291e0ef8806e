// SPDX-License-Identifier: MIT
#include "logic/welcome_page.h"

#include "logic/settings.h"
#include "store/text.h"

namespace turfbook {

namespace {

// The frame characters are single bytes of code page 437, not UTF-8, so each counts as one column
// in the widths below.
constexpr char kDoubleTopLeft = '\xC9';
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kDoubleTopRight = '\xBB';
constexpr char kDoubleVertical = '\xBA';
constexpr char kSingleHorizontal = '\xC4';
constexpr char kDoubleBottomLeft = '\xC8';
constexpr char kDoubleBottomRight = '\xBC';

// n must not be negative: the cast would make it a huge count and the string constructor would
// throw.
std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// A line of the notice box: 8 blanks, the frame, the inside, the frame, 9 blanks.
std::string NoticeLine(std::string_view inside) {
  // An inside of 60 characters gives 8 + 1 + 60 + 1 + 9 = 79 columns. Nothing here pads or cuts,
  // so a caller must pass exactly 60 to keep the right frame straight.
  return Blanks(8) + kDoubleVertical + std::string(inside) + kDoubleVertical + Blanks(9);
}

// The indent must match that of the lines between the edges: 8 for the notice box, 9 for the
// contact box, which makes the latter 80 columns wide.
std::string Edge(int indent, char left, char right) {
  return Blanks(indent) + left + std::string(60, kDoubleHorizontal) + right + Blanks(9);
}

std::string UpdatedThroughLine(std::string_view updated_through) {
  // This prefix is 39 characters, which leaves 15 for the date before the limit of 54.
  std::string line = Blanks(20) + "updated through :  ";
  // The date goes in while the line stays within 54 characters, the blanks while it
  // stays within 79.
  for (char c : updated_through) {
    if (line.size() >= 54) break;
    line += c;
  }
  // At most 25 blanks follow: a 15-character date gives 54 + 25 = 79, a 12-character one ends at
  // 51 + 25 = 76.
  for (int i = 0; i < 25 && line.size() < 79; ++i) line += ' ';
  return line;
}

}  // namespace

std::string UpdatedThroughText(DayNumber latest_chart_date) {
  std::string text = LongDateText(latest_chart_date);
  // Tested first because resize would pad a shorter text with NUL characters.
  if (text.size() > 15) text.resize(15);
  return text;
}

std::vector<std::string> WelcomeLines(std::string_view updated_through) {
  // 2 + 56 + 2 fills the 60 columns inside the frame.
  const std::string rule = Blanks(2) + std::string(56, kSingleHorizontal) + Blanks(2);
  std::vector<std::string> lines;
  lines.reserve(kWelcomeLines);
  lines.push_back(Blanks(80));
  lines.push_back(Blanks(80));
  lines.push_back(Edge(8, kDoubleTopLeft, kDoubleTopRight));
  lines.push_back(NoticeLine(Blanks(2) + "* IMPORTANT SYMBOL ADJUSTMENT FOR OFF/SYNTHETIC TRACKS *" + Blanks(2)));
  lines.push_back(NoticeLine(rule));
  lines.push_back(NoticeLine(Blanks(2) + "The \".\" (period/dot) denotes sloppy/muddy dirt surfaces." + Blanks(2)));
  lines.push_back(NoticeLine(Blanks(2) + "The \"'\" (apostrophe) denotes figures on artificial dirt." + Blanks(2)));
  lines.push_back(NoticeLine(rule));
  // The text has 49 characters, an odd number, so 5 blanks on the left and 6 on the right make up
  // the 60.
  lines.push_back(NoticeLine(Blanks(5) + "Please use care not to confuse these new symbols." + Blanks(6)));
  lines.push_back(Edge(8, kDoubleBottomLeft, kDoubleBottomRight));
  lines.push_back(Blanks(80));
  lines.push_back(Blanks(80));
  lines.push_back(Edge(9, kDoubleTopLeft, kDoubleTopRight));
  for (std::string_view contact : settings::kContactLines)
    lines.push_back(Blanks(9) + kDoubleVertical + std::string(contact) + kDoubleVertical + Blanks(9));
  lines.push_back(Edge(9, kDoubleBottomLeft, kDoubleBottomRight));
  lines.push_back(Blanks(80));
  lines.push_back(Blanks(80));
  lines.push_back(Blanks(80));
  lines.push_back(UpdatedThroughLine(updated_through));
  lines.push_back(Blanks(80));
  return lines;
}

void CopyDisplayToPage(const std::vector<std::string>& lines, Page& page) {
  for (int row = 1; row <= kShownRows; ++row) {
    const size_t line = static_cast<size_t>(row);
    page.SetRow(row, line < lines.size() ? std::string_view(lines[line]) : std::string_view());
  }
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// The table of Turfbook32's keys, kept once: in the README, from which the help window
// takes it (the README is built into the program).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace turfbook {

struct KeyTableRow {
  std::string keys;  // "F1", "Down, Up"
  std::string what;  // what they do, as written (`code` spans kept)
};

// The rows of the first Markdown table headed "| Key | What it does |" in the text,
// in their order; none when there is no such table.
std::vector<KeyTableRow> KeyTableFromMarkdown(std::string_view markdown);

// The rows as an HTML table of two columns (UTF-8): the keys in bold, `code` spans in
// a fixed-pitch font, every other character as it is.
std::string KeyTableHtml(const std::vector<KeyTableRow>& rows);

// The rows as text, one a line: the keys, a tab, what they do, without the marks of
// the code spans.
std::string KeyTableText(const std::vector<KeyTableRow>& rows);

}  // namespace turfbook

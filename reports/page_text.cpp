// SPDX-License-Identifier: MIT
#include "reports/page_text.h"

namespace turfbook {

std::string DollarsText(int64_t dollars) {
  const std::string digits = std::to_string(dollars < 0 ? 0 : dollars);
  std::string text = "$";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma before each group of three digits from the right.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

std::vector<std::string> WrappedItems(const std::vector<std::string>& items, size_t width, const std::string& gap,
                                      const std::string& lead, const std::string& indent, int max_rows) {
  std::vector<std::string> rows;
  std::string row = lead;
  bool row_has_item = false;
  bool cut = false;
  size_t last_item = row.size();  // where the row's last item begins
  for (std::string item : items) {
    if (item.size() > width - indent.size()) item.resize(width - indent.size());
    if (row_has_item && row.size() + gap.size() + item.size() > width) {
      if (static_cast<int>(rows.size()) + 1 >= max_rows) {
        cut = true;
        break;
      }
      rows.push_back(row);
      row = indent;
      row_has_item = false;
    }
    if (row_has_item) row += gap;
    last_item = row.size();
    row += item;
    row_has_item = true;
  }
  if (row_has_item) {
    // What is left out is marked; the last item makes room for the mark when it must.
    if (cut && row.size() + gap.size() + 3 > width) {
      row.resize(last_item);
      while (row.size() > indent.size() && row.back() == ' ') row.pop_back();
    }
    if (cut) row += gap + "...";
    rows.push_back(row);
  }
  return rows;
}

}  // namespace turfbook

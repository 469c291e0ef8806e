// SPDX-License-Identifier: MIT
// The text of GLASS: the lines of the pages shown, oldest first, in code page 437.
// Earlier pages stay above the newest one, but only the latest 1,000 pages (24,000
// lines) are kept, so that a day of use neither slows the display down nor grows
// without bound.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace turfbook {

class GlassLines {
 public:
  static constexpr size_t kMaxPages = 1000;
  static constexpr size_t kLinesPerPage = 24;
  static constexpr size_t kMaxLines = kMaxPages * kLinesPerPage;

  void Clear() { lines_.clear(); }
  // Appends the lines; gives how many of the oldest lines were dropped to keep
  // within kMaxLines.
  size_t Append(const std::vector<std::string>& lines);
  // The newest lines.size() lines become these (the page shown drawn anew).
  void ReplaceNewest(const std::vector<std::string>& lines);

  size_t Count() const { return lines_.size(); }
  const std::string& Line(size_t index) const { return lines_[index]; }
  // Every line as UTF-8, each followed by "\n", trailing blanks kept.
  std::string Utf8Text() const;

 private:
  std::deque<std::string> lines_;
};

}  // namespace turfbook

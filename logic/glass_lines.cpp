// SPDX-License-Identifier: MIT
#include "logic/glass_lines.h"

#include <algorithm>

#include "reports/cp437.h"

namespace turfbook {

// Keeps a bounded run of text lines: new ones join at the back, the oldest leave from the front,
// and ReplaceNewest cuts the back before it appends.
size_t GlassLines::Append(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) lines_.push_back(line);
  size_t dropped = 0;
  while (lines_.size() > kMaxLines) {
    lines_.pop_front();
    ++dropped;
  }
  return dropped;
}

void GlassLines::ReplaceNewest(const std::vector<std::string>& lines) {
  // The min keeps the unsigned difference from wrapping when more lines arrive than are held.
  const size_t kept = lines_.size() - std::min(lines_.size(), lines.size());
  lines_.resize(kept);
  Append(lines);
}

std::string GlassLines::Utf8Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += Cp437ToUtf8(line);
    text += '\n';
  }
  return text;
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "logic/horse_name_search.h"

#include <algorithm>
#include <array>

#include "store/horses.h"
#include "store/text.h"

namespace turfbook {

namespace {

using Name = std::array<char, 24>;

// Filler records of the index hold the character 127 from their first place on.
constexpr char kFiller = 127;

void ReadRun(const Horses& horses, int64_t first, int64_t count, std::vector<Name>& names) {
  for (int64_t r = first; r < first + count; ++r) {
    const std::string text = UnpackName(horses.ReadHorseRecord(r).packed_name, 24);
    if (text.empty() || text[0] == kFiller) continue;
    Name name;
    name.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
    names.push_back(name);
  }
}

// Apostrophes, periods and other marks; a name's letters, digits and blanks are not.
bool IsMark(char c) { return !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '); }

// The name as a text without marks matches it: apostrophes and periods left out, a
// hyphen read as a blank, padded again to its length.
void AppendFolded(const Name& name, std::string& folded) {
  size_t kept = 0;
  for (const char c : name) {
    if (c == '-') {
      folded.push_back(' ');
    } else if (IsMark(c)) {
      continue;
    } else {
      folded.push_back(c);
    }
    ++kept;
  }
  folded.append(name.size() - kept, ' ');
}


}  // namespace

void HorseNameSearch::Load(const Horses& horses) {
  names_.clear();
  const RunCounts runs = horses.Runs();
  std::vector<Name> names;
  names.reserve(static_cast<size_t>(std::max<int64_t>(runs.first, 0) + std::max<int64_t>(runs.second, 0)));
  ReadRun(horses, 1, runs.first, names);
  const auto second = static_cast<std::ptrdiff_t>(names.size());
  ReadRun(horses, 1 + std::max<int64_t>(runs.first, 0), runs.second, names);
  // Each run is sorted on its own (a damaged one only gives a list out of order).
  std::inplace_merge(names.begin(), names.begin() + second, names.end());
  names_.reserve(names.size() * kSlot);
  folded_.clear();
  folded_.reserve(names.size() * kSlot);
  for (const Name& name : names) {
    names_.append(name.data(), name.size());
    names_.push_back('\n');
    AppendFolded(name, folded_);
    folded_.push_back('\n');
  }
}

HorseNameSearch::Matches HorseNameSearch::Find(std::string_view text) const {
  Matches matches;
  const auto take = [&](size_t slot) {
    ++matches.count;
    if (matches.shown.size() < kShownMatches)
      matches.shown.push_back(TrimmedRight(std::string_view(names_.data() + slot * kSlot, kNameChars)));
  };
  if (text.empty()) {
    for (size_t slot = 0; slot < NameCount(); ++slot) take(slot);
    return matches;
  }
  if (text.size() > kNameChars || text.find('\n') != std::string_view::npos) return matches;
  // A text with a mark in it is looked for as typed; one without also finds the
  // names that hold it once their marks are left out.
  const bool marked = std::any_of(text.begin(), text.end(), IsMark);
  const std::string_view all(marked ? names_ : folded_);
  size_t from = 0;
  while (from < all.size()) {
    const size_t hit = all.find(text, from);
    if (hit == std::string_view::npos) break;
    const size_t slot = hit / kSlot;
    take(slot);
    // On to the next name: one match a name.
    from = (slot + 1) * kSlot;
  }
  return matches;
}

}  // namespace turfbook

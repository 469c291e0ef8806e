// SPDX-License-Identifier: MIT
// Every horse name of the horse index (both runs) in name order, and the names that hold
// a text anywhere: "WALKER" finds SKY WALKER as well as WALKER'S WAY.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace turfbook {

class Horses;

class HorseNameSearch {
 public:
  static constexpr size_t kShownMatches = 500;

  // Reads every name of the index anew. Throws StoreError (naming the file) when a
  // record cannot be read.
  void Load(const Horses& horses);
  size_t NameCount() const { return names_.size() / kSlot; }

  struct Matches {
    // The first kShownMatches names that hold the text, in name order, without their
    // padding blanks; they point into the search, valid until the next Load.
    std::vector<std::string_view> shown;
    size_t count = 0;  // all names that hold it
  };
  // An empty text is held by every name. A text without apostrophes, periods or other
  // marks is also held by a name that holds it once the name's marks are left out and
  // its hyphens read as blanks: "TWO PHILS" finds TWO PHIL'S. The names found are
  // shown as they are.
  Matches Find(std::string_view text) const;

 private:
  static constexpr size_t kNameChars = 24;
  // A name and a line end, which no text holds, so a match never runs into the next name.
  static constexpr size_t kSlot = kNameChars + 1;
  std::string names_;
  // The same names without their marks, slot for slot (AppendFolded).
  std::string folded_;
};

}  // namespace turfbook

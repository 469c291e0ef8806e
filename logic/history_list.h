// SPDX-License-Identifier: MIT
// The horse history list: the 30 horses shown last, newest first. The history window
// shows it, Left and Right walk it, the horse page puts each horse it shows on top.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace turfbook {

class HistoryList {
 public:
  static constexpr int kItems = 30;
  // An item that holds no horse.
  static constexpr std::string_view kPlaceholder = "@@@@@@@@@@@@@@@@@@@@";

  // All placeholders, item 0 selected.
  HistoryList();

  int Size() const { return kItems; }
  // An empty text for an index outside 0..29.
  const std::string& Item(int index) const;
  void SetItem(int index, std::string_view text);
  // An item beginning with "@" holds no horse.
  static bool IsEmptyItem(std::string_view item) { return !item.empty() && item[0] == '@'; }

  int Selected() const { return selected_; }
  void Select(int index);

  // The horse page's rule for the 24-character name it showed. When item 0 already
  // holds it nothing changes. Otherwise the name is looked for among items 1..29;
  // the items above it (all of them when it is not there) move one place down, so it
  // (or item 29) drops out, the name becomes item 0 and item 0 is selected.
  void MoveToTop(std::string_view name);

 private:
  std::array<std::string, kItems> items_;
  int selected_ = 0;
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "logic/history_list.h"

namespace turfbook {

HistoryList::HistoryList() { items_.fill(std::string(kPlaceholder)); }

// The result is a reference, so an index out of range needs a string that outlives the call.
const std::string& HistoryList::Item(int index) const {
  static const std::string kNoItem;
  if (index < 0 || index >= kItems) return kNoItem;
  return items_[index];
}

void HistoryList::SetItem(int index, std::string_view text) {
  if (index < 0 || index >= kItems) return;
  items_[index] = std::string(text);
}

void HistoryList::Select(int index) {
  if (index >= 0 && index < kItems) selected_ = index;
}

void HistoryList::MoveToTop(std::string_view name) {
  if (items_[0] == name) return;
  int drop = kItems - 1;
  for (int i = 1; i < kItems; ++i) {
    if (items_[i] == name) {
      drop = i;
      break;
    }
  }
  // Runs from the bottom up, so each item moves on before it is overwritten. With the name at item
  // 3, items 2, 1, 0 go to 3, 2, 1 and items 4..29 stay.
  for (int i = drop; i > 0; --i) items_[i] = std::move(items_[i - 1]);
  items_[0] = std::string(name);
  selected_ = 0;
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "sidewindows/horse_index.h"

#include <QKeyEvent>
#include <QListWidget>

#include "sidewindows/list_box.h"
#include "store/store_error.h"

namespace turfbook {

namespace {
// Lets the user pick one of the names standing around the place where a search stopped.
// ShowNearHorses reads those names into list_, copies the 15 shown rows into box_ and runs the
// modal pick. While it runs, keys and presses change the window of list_, and Picked reads that
// window, so a row chosen in box_ has to be carried back into it.
constexpr int kWidth = 576;
}  // namespace

HorseIndex::HorseIndex(RacingStores& stores, QWidget* main_window)
    : PickList(main_window), stores_(stores) {
  setWindowTitle("NoSuchHORSE");
  // On the system's colour of inactive caption text.
  box_ = MakeNearNameBox(this, "HorseList", QColor(67, 78, 84), kWidth);
  WatchList(box_);
}

HorseIndex::~HorseIndex() = default;

std::optional<std::string> HorseIndex::ShowNearHorses(int32_t negated_stop_position) {
  try {
    list_.Open(stores_.horses, negated_stop_position);
  } catch (const StoreError& e) {
    ShowStoreError(MainWindow(), e);
    return std::nullopt;
  }
  ShowNearRows(box_, list_.ShownRows(), list_.Window());
  if (!RunPick(Placement::kBesideMain)) return std::nullopt;
  return list_.Picked();
}

bool HorseIndex::ListKey(QKeyEvent* event) {
  const std::optional<NearKey> key = NavigationKey(event);
  if (!key) return false;
  // The list's own handling of other keys may have moved the selection.
  list_.Window().Select(box_->currentRow());
  list_.Window().Press(*key);
  ShowNearRows(box_, list_.ShownRows(), list_.Window());
  return true;
}

void HorseIndex::RowPressed(int row) {
  // The window takes the row before the base class acts on the press, because the pick is read
  // from the window and not from the box.
  list_.Window().Select(row);
  PickList::RowPressed(row);
}

}  // namespace turfbook

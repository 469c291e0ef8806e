// SPDX-License-Identifier: MIT
#include "sidewindows/jockey_index.h"

#include "sidewindows/person_list_view.h"

namespace turfbook {

JockeyIndex::JockeyIndex(RacingStores& stores, QWidget* main_window)
    : QDialog(nullptr), stores_(stores), main_window_(main_window) {
  setWindowTitle("NoSuchJockey");
  // The system's colour of inactive caption text.
  view_ = new PersonListView(this, stores_.jockeys, "JockeyList", QColor(67, 78, 84), 559);
}

JockeyIndex::~JockeyIndex() = default;

std::optional<PersonPick> JockeyIndex::PickJockey(uint16_t current_jockey) {
  return view_->Pick(current_jockey, main_window_);
}

}  // namespace turfbook

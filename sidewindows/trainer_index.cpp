// SPDX-License-Identifier: MIT
#include "sidewindows/trainer_index.h"

#include "sidewindows/person_list_view.h"

namespace turfbook {

TrainerIndex::TrainerIndex(RacingStores& stores, QWidget* main_window)
    : QDialog(nullptr), stores_(stores), main_window_(main_window) {
  setWindowTitle("NoSuchTRAINER");
  // The system's grey-text colour.
  view_ = new PersonListView(this, stores_.trainers, "TrainerList", QColor(109, 109, 109), 559);
}

TrainerIndex::~TrainerIndex() = default;

std::optional<PersonPick> TrainerIndex::PickTrainer(uint16_t current_trainer) {
  return view_->Pick(current_trainer, main_window_);
}

}  // namespace turfbook

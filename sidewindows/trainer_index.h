// SPDX-License-Identifier: MIT
// "NoSuchTRAINER": the trainer picker, the trainers in name order with type-ahead.
#pragma once

#include <QDialog>
#include <optional>

#include "sidewindows/person_pick.h"
#include "store/stores.h"

namespace turfbook {

class PersonListView;

class TrainerIndex : public QDialog {
  Q_OBJECT
 public:
  TrainerIndex(RacingStores& stores, QWidget* main_window);
  ~TrainerIndex() override;

  // Shows the list centred on that trainer, modally. The trainer picked, or nothing.
  std::optional<PersonPick> PickTrainer(uint16_t current_trainer);

  // The close box: no pick (modal result 2).
  void reject() override { done(2); }

 private:
  RacingStores& stores_;
  QWidget* main_window_;
  PersonListView* view_;
};

}  // namespace turfbook

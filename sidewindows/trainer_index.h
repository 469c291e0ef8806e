// SPDX-License-Identifier: MIT
// "NoSuchTRAINER": the trainer picker, the trainers in name order with type-ahead.
#pragma once

#include "sidewindows/person_index.h"
#include "store/stores.h"

namespace turfbook {

class TrainerIndex : public PersonIndex {
  Q_OBJECT
 public:
  TrainerIndex(RacingStores& stores, QWidget* main_window);

  // Shows the list centred on that trainer, modally. The trainer picked, or nothing.
  std::optional<PersonPick> PickTrainer(uint16_t current_trainer) { return Pick(current_trainer); }
};

}  // namespace turfbook

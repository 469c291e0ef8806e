// "NoSuchTRAINER": the trainer picker, the trainers in name order with type-ahead.
#pragma once

#include <QDialog>
#include <optional>

#include "sidewindows/person_pick.h"
#include "store/stores.h"

namespace turfbook {

class TrainerIndex : public QDialog {
  Q_OBJECT
 public:
  TrainerIndex(RacingStores& stores, QWidget* main_window);
  ~TrainerIndex() override;

  // Shows the list centred on that trainer, modally. The trainer picked, or nothing.
  std::optional<PersonPick> PickTrainer(uint16_t current_trainer);

 private:
  RacingStores& stores_;
  QWidget* main_window_;
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// "NoSuchJockey": the jockey picker, the jockeys in name order with type-ahead.
#pragma once

#include <QDialog>
#include <optional>

#include "sidewindows/person_pick.h"
#include "store/stores.h"

namespace turfbook {

class PersonListView;

class JockeyIndex : public QDialog {
  Q_OBJECT
 public:
  JockeyIndex(RacingStores& stores, QWidget* main_window);
  ~JockeyIndex() override;

  // Shows the list centred on that jockey, modally. The jockey picked, or nothing.
  std::optional<PersonPick> PickJockey(uint16_t current_jockey);

  // The close box: no pick (modal result 2).
  void reject() override { done(2); }

 private:
  RacingStores& stores_;
  QWidget* main_window_;
  PersonListView* view_;
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// "NoSuchJockey": the jockey picker, the jockeys in name order with type-ahead.
#pragma once

#include "sidewindows/person_index.h"
#include "store/stores.h"

namespace turfbook {

class JockeyIndex : public PersonIndex {
  Q_OBJECT
 public:
  JockeyIndex(RacingStores& stores, QWidget* main_window);

  // Shows the list centred on that jockey, modally. The jockey picked, or nothing.
  std::optional<PersonPick> PickJockey(uint16_t current_jockey) { return Pick(current_jockey); }
};

}  // namespace turfbook

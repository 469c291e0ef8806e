// SPDX-License-Identifier: MIT
// "NoSuchHORSE": the names that stand around the place where a typed name would be.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "logic/near_names.h"
#include "sidewindows/pick_list.h"
#include "store/stores.h"

class QListWidget;

namespace turfbook {

class HorseIndex : public PickList {
  Q_OBJECT
 public:
  HorseIndex(RacingStores& stores, QWidget* main_window);
  ~HorseIndex() override;

  // Fills the list around the stop position of a failed name search (the negated
  // value the search gave) and shows it modally. The picked row's text, or nothing
  // when the window was left without a pick.
  std::optional<std::string> ShowNearHorses(int32_t negated_stop_position);

 private:
  bool ListKey(QKeyEvent* event) override;
  void RowPressed(int row) override;

  RacingStores& stores_;
  NearHorseList list_;
  QListWidget* box_;
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// "NoSuchHORSE": the names that stand around the place where a typed name would be.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

#include "sidewindows/near_names.h"
#include "store/stores.h"

class QListWidget;

namespace turfbook {

class HorseIndex : public QDialog {
  Q_OBJECT
 public:
  HorseIndex(RacingStores& stores, QWidget* main_window);
  ~HorseIndex() override;

  // Fills the list around the stop position of a failed name search (the negated
  // value the search gave) and shows it modally. The picked row's text, or nothing
  // when the window was left without a pick.
  std::optional<std::string> ShowNearHorses(int32_t negated_stop_position);

  // The close box: no pick (modal result 2).
  void reject() override { done(2); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowRows();

  RacingStores& stores_;
  QWidget* main_window_;
  NearHorseList list_;
  QListWidget* box_;
};

}  // namespace turfbook

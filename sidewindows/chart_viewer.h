// SPDX-License-Identifier: MIT
// "ChartBrowser": the days the chart store covers and the tracks that raced on each.
#pragma once

#include <QDialog>

#include "store/charts.h"

class QListWidget;

namespace turfbook {

class ChartViewer : public QDialog {
  Q_OBJECT
 public:
  // Fills the date list from the calendar once.
  ChartViewer(const RaceCalendar& calendar, QWidget* main_window);
  ~ChartViewer() override;

  // Shows the browser modally.
  void Browse();

 private:
  // A day chosen, by a click or by moving the selection with the keys.
  void DateListBoxClick();

  const RaceCalendar& calendar_;
  QWidget* main_window_;
  QListWidget* date_list_;
  QListWidget* track_list_;
  QListWidget* race_list_;
};

}  // namespace turfbook

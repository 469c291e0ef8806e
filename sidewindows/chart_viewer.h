// "ChartBrowser": the days the chart store covers and the tracks that raced on each.
#pragma once

#include <QDialog>

#include "store/charts.h"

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
  const RaceCalendar& calendar_;
  QWidget* main_window_;
};

}  // namespace turfbook

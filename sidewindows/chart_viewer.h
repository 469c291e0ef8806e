// SPDX-License-Identifier: MIT
// "ChartBrowser": the days the chart store covers, the tracks that raced on each, and
// the races of a chosen card, one of which can be picked to see its chart.
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "logic/chart_card_rows.h"
#include "store/stores.h"

class QListView;
class QListWidget;

namespace turfbook {

class ChartViewer : public QDialog {
  Q_OBJECT
 public:
  // The date list shows the stores' race calendar through a model that makes each
  // row's text when the list draws it, so that a calendar of any length costs nothing
  // at start-up.
  ChartViewer(RacingStores& stores, QWidget* main_window);
  ~ChartViewer() override;

  // Shows the browser modally. The race picked (Enter or a double click in the race
  // list), or nothing when the browser was closed otherwise.
  std::optional<CardRaceRow> Browse();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A day chosen, by a click or by moving the selection with the keys.
  void DateListBoxClick();
  // A track chosen, likewise: its card's races fill the race list.
  void TrackListBoxClick();
  void RaceListBoxPick();
  void ClearRaces();
  QString CopyText() const;

  RacingStores& stores_;
  QWidget* main_window_;
  QListView* date_list_;
  QListWidget* track_list_;
  QListWidget* race_list_;
  int chosen_day_ = -1;            // calendar row of the tracks shown, -1 before a choice
  std::vector<int> tracks_;        // track number of each track row
  std::vector<CardRaceRow> races_;  // the rows of the race list
};

}  // namespace turfbook

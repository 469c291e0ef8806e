// SPDX-License-Identifier: MIT
// The Angles view of the combination index: one row per angle with its starts, wins,
// rates, winners' odds and return, between two dates; Enter on a row lists the starts
// behind it, Enter on a start picks it for its race's chart.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "logic/angles.h"

class QDateEdit;
class QLabel;
class QListWidget;

namespace turfbook {

class AnglesWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AnglesWindow(QWidget* main_window);
  ~AnglesWindow() override;

  static constexpr int kPicked = 1;
  static constexpr int kNoPick = 2;

  // A start picked: its key and starter record, for the race chart page.
  struct PickedStart {
    ChartKey key = 0;
    int32_t record = 0;
  };

  // Shows the angles of the gathered starts within scope, modally; the From and To
  // fields begin at first_day and last_day (the chart dates) and set the scope's
  // dates. Save List proposes proposed_file. The start picked, or nothing.
  std::optional<PickedStart> ShowAngles(const QString& caption, std::vector<HorseStarts> horses,
                                        const AngleScope& scope, DayNumber first_day, DayNumber last_day,
                                        const QString& proposed_file);

  // Esc and the close box: from a list of starts back to the angles, from the angles
  // out of the window.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Enter or a double click: a row's starts, or the start picked.
  void ListEnter();
  // A date changed: every figure again.
  void DateChange();
  void ShowAngleRows(int selected);
  void ShowStartsOf(int angle_row);
  // Save List and Ctrl+S: the rows shown as CSV.
  void SaveButtonClick();
  QString CopyText() const;

  QLabel* heading_;
  QListWidget* list_;
  QDateEdit* from_;
  QDateEdit* to_;
  QLabel* status_;
  std::vector<HorseStarts> horses_;
  AngleScope scope_;
  std::vector<AngleRow> rows_;
  int shown_angle_ = -1;  // the row whose starts are listed; -1 while the angles are
  std::optional<PickedStart> picked_;
  QString proposed_file_;
  QWidget* main_window_;
};

}  // namespace turfbook

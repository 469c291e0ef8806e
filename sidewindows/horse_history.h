// "Horse History": the window of the history list, the last 30 horses shown.
#pragma once

#include <QDialog>

#include "reports/history_list.h"

namespace turfbook {

class HorseHistory : public QDialog {
  Q_OBJECT
 public:
  explicit HorseHistory(QWidget* main_window);
  ~HorseHistory() override;

  // The history list itself; the window shows what it holds.
  HistoryList& List() { return list_; }

  // Shown once and hidden again at once, so that the window has its place before
  // it is first shown modally.
  void Prime();
  // Selects item 0, puts the window's left edge 4 pixels right of the main
  // window's and shows it modally: 1 a name was picked (now item 0), 2 Esc, -2 the
  // list lost the keyboard focus.
  int ShowHistory();

 private:
  HistoryList list_;
  QWidget* main_window_;
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// "Horse History": the window of the history list, the last 30 horses shown.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "logic/history_list.h"

class QListWidget;
class QPushButton;

namespace turfbook {

class HorseHistory : public QDialog {
  Q_OBJECT
 public:
  // SAVE and LOAD keep their named lists in lists_folder (the resources folder).
  HorseHistory(std::string lists_folder, QWidget* main_window);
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

  // The window's 30 rows as UTF-8, each followed by "\n" (what Ctrl+Shift+C copies).
  QString RowsText() const;

  // Leaving the window without a pick (the close box) is Esc's result.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The list widget shows the history list as it now stands.
  void Refresh();
  void Place();
  void HorseHistoryMenuPick();
  // Down moves the selection one row, but not from a named row onto a placeholder.
  void HorseHistoryMenuDown();
  void HorseHistoryMenuExit();
  // Asks for a list name and writes the 30 items to <lists folder>/<name>.Lst.
  void SaveButtonClick();
  // Asks for a saved list and puts its items in place of the history list.
  void LoadButtonClick();
  // After a question, every item the placeholder.
  void ClearButtonClick();
  // The name typed, or nothing when cancelled or refused (the refusal is shown).
  std::optional<std::string> AskListName(const QString& caption, bool offer_saved);

  std::string lists_folder_;
  HistoryList list_;
  QWidget* main_window_;
  QListWidget* menu_;
  QPushButton* save_;
  QPushButton* load_;
  QPushButton* clear_;
  bool placed_ = false;   // centred on the main window once
  bool modal_ = false;    // between ShowHistory's start and its end
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// "Find": every horse whose name holds the typed text anywhere, refreshed as the user
// types. The text field keeps the focus; Up and Down move the selected row, Enter or a
// double click picks it, Esc leaves without a pick.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "logic/horse_name_search.h"
#include "store/stores.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace turfbook {

class FindHorse : public QDialog {
  Q_OBJECT
 public:
  FindHorse(RacingStores& stores, QWidget* main_window);
  ~FindHorse() override;

  // Reads the index's names, shows the window modally with an empty text, and gives
  // the picked horse's name padded to 24 characters, or nothing. A store error shows
  // its message and the window does not open.
  std::optional<std::string> FindByPart();
  // What an opening does before the window shows: the names read anew, the text
  // emptied, the list filled. False (after the message) on a store error.
  bool Prepare();

  void reject() override { done(kNoPick); }

 private:
  static constexpr int kPicked = 1;
  static constexpr int kNoPick = 2;

  bool eventFilter(QObject* watched, QEvent* event) override;
  // The typed or pasted text through the name field's character filter, then the list.
  void TextEdited();
  void Refresh();

  RacingStores& stores_;
  QWidget* main_window_;
  HorseNameSearch search_;
  QLineEdit* edit_;
  QLabel* count_;
  QListWidget* list_;
};

}  // namespace turfbook

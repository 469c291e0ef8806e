// SPDX-License-Identifier: MIT
// The list of the trainer and jockey pickers: 15 rows of a near-name table of the
// registry, moved by the keys, with type-ahead.
#pragma once

#include <QObject>
#include <QColor>
#include <optional>

#include "sidewindows/near_names.h"
#include "sidewindows/person_pick.h"

class QDialog;
class QKeyEvent;
class QListWidget;

namespace turfbook {

class PersonListView : public QObject {
  Q_OBJECT
 public:
  // Puts the list box (named list_name, width pixels wide) into window, which it fills.
  PersonListView(QDialog* window, const Registry& registry, const QString& list_name,
                 const QColor& background, int width);

  // Centres the list on that person, shows the window modally and gives the person
  // picked, or nothing. A failed store read shows a message and picks nothing.
  std::optional<PersonPick> Pick(uint16_t current_number, QWidget* main_window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowRows();
  bool KeyPress(QKeyEvent* event);

  QDialog* window_;
  NearPersonList list_;
  QListWidget* box_;
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// The trainer and jockey pickers: one registry's names in name order, 15 rows of a
// near-name table moved by the keys, with type-ahead.
#pragma once

#include <QColor>
#include <cstdint>
#include <optional>

#include "logic/near_names.h"
#include "logic/person_pick.h"
#include "sidewindows/pick_list.h"

class QListWidget;

namespace turfbook {

class PersonIndex : public PickList {
  Q_OBJECT
 public:
  ~PersonIndex() override;

  // Centres the list on that person and shows it modally. The person picked, or
  // nothing. A failed store read shows a message and picks nothing.
  std::optional<PersonPick> Pick(uint16_t current_number);

 protected:
  // The window titled caption, filled by the list box list_name on background.
  PersonIndex(const Registry& registry, QWidget* main_window, const QString& caption,
              const QString& list_name, const QColor& background);

 private:
  bool ListKey(QKeyEvent* event) override;
  void RowPressed(int row) override;

  NearPersonList list_;
  QListWidget* box_;
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "sidewindows/person_index.h"

#include <QKeyEvent>
#include <QListWidget>

#include "sidewindows/list_box.h"
#include "store/store_error.h"

namespace turfbook {

namespace {
// Runs a modal picker over the names of one registry, moved by navigation keys and by typing. Pick
// centres list_ on a person, fills box_ from it and, after a pick, returns the row selected in
// list_. ListKey changes list_ first and then redraws box_ from it, so list_ holds the state and
// box_ only shows it.
constexpr int kWidth = 559;
}  // namespace

PersonIndex::PersonIndex(const Registry& registry, QWidget* main_window, const QString& caption,
                         const QString& list_name, const QColor& background)
    : PickList(main_window), list_(registry) {
  setWindowTitle(caption);
  box_ = MakeNearNameBox(this, list_name, background, kWidth);
  WatchList(box_);
}

PersonIndex::~PersonIndex() = default;

std::optional<PersonPick> PersonIndex::Pick(uint16_t current_number) {
  try {
    list_.Open(current_number);
  } catch (const StoreError& e) {
    // The picker is not on screen yet, so the message belongs to the main window; in ListKey it
    // belongs to the picker.
    ShowStoreError(MainWindow(), e);
    return std::nullopt;
  }
  ShowNearRows(box_, list_.ShownRows(), list_.Window());
  if (!RunPick(Placement::kCentredOnScreen)) return std::nullopt;
  return list_.Picked();
}

bool PersonIndex::ListKey(QKeyEvent* event) {
  if (std::optional<NearKey> key = NavigationKey(event)) {
    // The list's own handling of other keys may have moved the selection.
    list_.Window().Select(box_->currentRow());
    list_.Press(*key);
    ShowNearRows(box_, list_.ShownRows(), list_.Window());
    return true;
  }
  if (event->key() == Qt::Key_Backspace) {
    // This drops the whole prefix, not one character. Rows and selection stay, so the box needs no
    // refilling.
    list_.Type(8);
    return true;
  }
  const QString text = event->text();
  if (text.size() != 1 || (event->modifiers() & Qt::ControlModifier)) return false;
  const char16_t ch = text.at(0).unicode();
  // The range is checked before the cast to uint8_t, which would turn the character 0x141 into
  // 0x41, an "A".
  if (ch < 32 || ch > 127) return false;
  try {
    list_.Type(static_cast<uint8_t>(ch));
  } catch (const StoreError& e) {
    ShowStoreError(this, e);
    done(kNoPick);
    return true;
  }
  ShowNearRows(box_, list_.ShownRows(), list_.Window());
  return true;
}

void PersonIndex::RowPressed(int row) {
  // Pick reads its result from this window, so the pressed row is stored before the base class
  // acts on it.
  list_.Window().Select(row);
  PickList::RowPressed(row);
}

}  // namespace turfbook

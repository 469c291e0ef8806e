// SPDX-License-Identifier: MIT
#include "sidewindows/person_list_view.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>

#include "platform/windows.h"
#include "sidewindows/list_box.h"
#include "store/store_error.h"

namespace turfbook {

namespace {
// Runs a modal name list inside a dialog it is given: Pick opens the near-name table at a number,
// fills the box and waits for the dialog to close. The event filter gets the box's keys and the
// viewport's presses before Qt handles them, passes them to the table, and ends the dialog with 1
// for a pick or 2 for leaving. The table holds the rows and the selection, and ShowRows copies
// both into the box.
constexpr int kRowHeight = 37;
}  // namespace

PersonListView::PersonListView(QDialog* window, const Registry& registry, const QString& list_name,
                               const QColor& background, int width)
    : QObject(window), window_(window), list_(registry) {
  box_ = MakeListBox(window, list_name, platform::FixedFont("Lucida Console", kRowHeight, true),
                     kRowHeight, QColor(255, 255, 0), background, false);
  box_->setGeometry(0, 0, width, kNearShownRows * kRowHeight);
  window->setFixedSize(width, kNearShownRows * kRowHeight);
  box_->installEventFilter(this);
  // Keys arrive at the box itself but mouse presses at its viewport, so the filter has to sit on
  // both.
  box_->viewport()->installEventFilter(this);
  platform::InstallCopyShortcut(window, [this] { return ListText(box_); });
}

void PersonListView::ShowRows() {
  SetListRows(box_, list_.ShownRows());
  box_->setCurrentRow(list_.Window().Selected());
}

std::optional<PersonPick> PersonListView::Pick(uint16_t current_number, QWidget* main_window) {
  try {
    list_.Open(current_number);
  } catch (const StoreError& e) {
    ShowStoreError(main_window, e);
    return std::nullopt;
  }
  ShowRows();
  // Centred on the screen, 24 pixels below the main window's top edge.
  const QScreen* screen = main_window ? main_window->screen() : QGuiApplication::primaryScreen();
  // center() counts from the desktop's origin, so this also holds on a second monitor: a screen
  // 1920 wide at x 0 centres on 959, and a 400-pixel window goes to 759.
  const int left = screen ? screen->geometry().center().x() - window_->width() / 2 : window_->x();
  window_->move(left, main_window ? main_window->y() + 24 : window_->y());
  if (platform::RunModal(window_, box_) != 1) return std::nullopt;
  return list_.Picked();
}

bool PersonListView::KeyPress(QKeyEvent* event) {
  if (IsEscKey(event)) {
    window_->done(2);
    return true;
  }
  if (IsEnterKey(event)) {
    window_->done(1);
    return true;
  }
  if (std::optional<NearKey> key = NavigationKey(event)) {
    // The list's own handling of other keys may have moved the selection.
    list_.Window().Select(box_->currentRow());
    list_.Press(*key);
    ShowRows();
    return true;
  }
  if (event->key() == Qt::Key_Backspace) {
    list_.Type(8);
    return true;
  }
  const QString text = event->text();
  if (text.size() == 1 && !(event->modifiers() & Qt::ControlModifier)) {
    const char16_t ch = text.at(0).unicode();
    // Characters below 32 or above 127 fall through to the final return false, which leaves the
    // key to the box.
    if (ch >= 32 && ch <= 127) {
      try {
        list_.Type(static_cast<uint8_t>(ch));
      } catch (const StoreError& e) {
        ShowStoreError(window_, e);
        window_->done(2);
        return true;
      }
      ShowRows();
      return true;
    }
  }
  return false;
}

bool PersonListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && event->type() == QEvent::KeyPress)
    return KeyPress(static_cast<QKeyEvent*>(event));
  if (watched == box_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const int row = RowUnder(box_, mouse);
      // The table has to learn the row before the dialog ends, since Pick takes its answer from
      // the table and not from the box.
      list_.Window().Select(row);
      if (row >= 0) box_->setCurrentRow(row);
    }
    window_->done(1);
    return true;
  }
  if (watched == box_->viewport() && event->type() == QEvent::MouseButtonDblClick) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace turfbook

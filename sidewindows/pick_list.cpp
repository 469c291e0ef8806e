// SPDX-License-Identifier: MIT
#include "sidewindows/pick_list.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>

#include "platform/windows.h"
#include "sidewindows/list_box.h"

namespace turfbook {

namespace {
// Places the side windows relative to the main one and turns keys, presses and focus changes on a
// list into the dialog results kPicked and kNoPick. A subclass builds its list, hands it to
// WatchList and then calls RunPick, which blocks until something calls done(). Subclasses can
// change the treatment of other keys and of left presses through ListKey and RowPressed.
constexpr int kBelowMainTop = 24;
constexpr int kRightOfMainLeft = 4;
}  // namespace

void PlaceSideWindow(QWidget* window, const QWidget* main_window, Placement placement) {
  if (placement == Placement::kCentredOnScreen) {
    const QScreen* screen = main_window ? main_window->screen() : QGuiApplication::primaryScreen();
    const int left = screen ? screen->geometry().center().x() - window->width() / 2 : window->x();
    window->move(left, main_window ? main_window->y() + kBelowMainTop : window->y());
    return;
  }
  // The placements below all measure from the main window; the one that can do without it has
  // returned above.
  if (!main_window) return;
  // A top-level window's x() and y() are those of its frame.
  const QRect main = main_window->frameGeometry();
  const int top = main.y() + kBelowMainTop;
  switch (placement) {
    case Placement::kBesideMain:
      window->move(main.x() + kRightOfMainLeft, top);
      break;
    case Placement::kCentredOnMain:
      window->move(main.center().x() - window->frameGeometry().width() / 2, top);
      break;
    case Placement::kMiddleOfMain:
      // The window's centre in its own coordinates is taken off the main window's centre: a main
      // frame of 800 by 600 at (100, 100) centres on (499, 399), so a 440 by 151 window moves to
      // (280, 324).
      window->move(main.center() - window->rect().center());
      break;
    case Placement::kCentredOnScreen:
      break;
  }
}

PickList::PickList(QWidget* main_window) : QDialog(nullptr), main_window_(main_window) {}

void PickList::WatchList(QListWidget* list, bool leave_on_focus_loss) {
  list_ = list;
  leave_on_focus_loss_ = leave_on_focus_loss;
  list->installEventFilter(this);
  list->viewport()->installEventFilter(this);
  platform::InstallCopyShortcut(this, [list] { return ListText(list); });
}

bool PickList::RunPick(Placement placement) {
  PlaceSideWindow(this, main_window_, placement);
  // The close box counts as no pick here, since reject() ends with kNoPick as Esc does.
  return platform::RunModal(this, list_) == kPicked;
}

bool PickList::ListKey(QKeyEvent*) { return false; }

void PickList::RowPressed(int row) {
  if (row >= 0) list_->setCurrentRow(row);
}

bool PickList::eventFilter(QObject* watched, QEvent* event) {
  // Everything below uses list_, which is null until WatchList has run.
  if (!list_) return QDialog::eventFilter(watched, event);
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEscKey(key)) {
      done(kNoPick);
      return true;
    }
    if (IsEnterKey(key)) {
      done(kPicked);
      return true;
    }
    return ListKey(key);
  }
  // The focus moving to another control; the window losing activation is no exit.
  if (leave_on_focus_loss_ && watched == list_ && event->type() == QEvent::FocusOut && isVisible()) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) done(kNoPick);
    return false;
  }
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) RowPressed(RowUnder(list_, mouse));
    // A press of another button ends the window too, but leaves the current row as it was.
    done(kPicked);
    return true;
  }
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace turfbook

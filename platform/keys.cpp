// SPDX-License-Identifier: MIT
#include "platform/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWidget>
#include <deque>

namespace turfbook::platform {

namespace {

QString KeyText(Qt::Key key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return QStringLiteral("\r");
  return {};
}

// The widget with the keyboard focus, unless it is in a window that has just gone
// (until the window system has activated another one).
QWidget* Target() {
  QWidget* focus = QApplication::focusWidget();
  return focus && focus->isVisible() ? focus : nullptr;
}

struct Stroke {
  Qt::Key key;
  QEvent::Type type;
};

std::deque<Stroke>& Pending() {
  static std::deque<Stroke> pending;
  return pending;
}

void DeliverNext();

// Delivered one event-loop turn after another: a press is handled in full, with
// whatever it opens, before the release arrives (inside that window's loop, when the
// press opened a modal window).
void ScheduleNext() {
  QMetaObject::invokeMethod(qApp, &DeliverNext, Qt::QueuedConnection);
}

// Like keys typed while no window has the keyboard, a stroke waits until a shown
// widget has the focus: without a window manager a window that is to get it back may be
// activated only after the window on top of it has gone.
void WaitForFocus() {
  static QMetaObject::Connection waiting;
  if (waiting) return;
  waiting = QObject::connect(qApp, &QApplication::focusChanged, qApp, [] {
    if (!Target()) return;
    QObject::disconnect(waiting);
    waiting = QMetaObject::Connection();
    ScheduleNext();
  });
}

void DeliverNext() {
  if (Pending().empty()) return;
  QWidget* target = Target();
  if (!target) {
    WaitForFocus();
    return;
  }
  const Stroke stroke = Pending().front();
  Pending().pop_front();
  if (!Pending().empty()) ScheduleNext();
  QKeyEvent event(stroke.type, stroke.key, Qt::NoModifier, KeyText(stroke.key));
  QApplication::sendEvent(target, &event);
}

}  // namespace

void PostKeyStroke(Qt::Key key) {
  const bool idle = Pending().empty();
  Pending().push_back({key, QEvent::KeyPress});
  Pending().push_back({key, QEvent::KeyRelease});
  if (idle) ScheduleNext();
}

}  // namespace turfbook::platform

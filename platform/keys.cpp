#include "platform/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QWidget>

namespace turfbook::platform {

namespace {

QString KeyText(Qt::Key key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return QStringLiteral("\r");
  return {};
}

// The widget a keystroke goes to when it is delivered.
QWidget* KeyTarget() {
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return nullptr;
}

void Deliver(Qt::Key key, QEvent::Type type) {
  QWidget* target = KeyTarget();
  if (!target) return;
  QKeyEvent event(type, key, Qt::NoModifier, KeyText(key));
  QApplication::sendEvent(target, &event);
}

}  // namespace

void PostKeyStroke(Qt::Key key) {
  // Queued one after the other: the press is handled in full, with whatever it opens,
  // before the release is delivered.
  QMetaObject::invokeMethod(
      qApp, [key] { Deliver(key, QEvent::KeyPress); }, Qt::QueuedConnection);
  QMetaObject::invokeMethod(
      qApp, [key] { Deliver(key, QEvent::KeyRelease); }, Qt::QueuedConnection);
}

}  // namespace turfbook::platform

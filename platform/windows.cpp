// SPDX-License-Identifier: MIT
#include "platform/windows.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace turfbook::platform {

void InstallCopyShortcut(QWidget* window, std::function<QString()> text) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), window);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, window, [text = std::move(text)] {
    QApplication::clipboard()->setText(text(), QClipboard::Clipboard);
    if (QApplication::clipboard()->supportsSelection())
      QApplication::clipboard()->setText(text(), QClipboard::Selection);
  });
}

void TakeFocus(QWidget* window, QWidget* focus) {
  QPointer<QWidget> w = window;
  QPointer<QWidget> f = focus ? focus : window;
  if (!w || !w->isVisible()) return;
  w->raise();
  w->activateWindow();
  if (f) f->setFocus(Qt::ActiveWindowFocusReason);
  // Without a window manager the window is mapped, and can be activated, only after
  // this returns: activate it again then. The focus is given again only where no
  // handler has moved it meanwhile. A modal window opened since then keeps the
  // keyboard: activating this window again would take it from under the modal.
  auto again = [w, f] {
    if (!w || !w->isVisible()) return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != w) return;
    w->raise();
    w->activateWindow();
    QWidget* now = w->focusWidget();
    if (f && (!now || now == f)) f->setFocus(Qt::ActiveWindowFocusReason);
  };
  QTimer::singleShot(0, window, again);
  QTimer::singleShot(50, window, again);
}

namespace {
QPointer<QWidget>& MainWindow() {
  static QPointer<QWidget> main;
  return main;
}
}  // namespace

void SetMainWindow(QWidget* window) { MainWindow() = window; }

namespace {

// Undoes a minimise of the modal window it watches.
class StayShown : public QObject {
 public:
  explicit StayShown(QDialog* dialog) : QObject(dialog), dialog_(dialog) { dialog->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == dialog_ && event->type() == QEvent::WindowStateChange && dialog_->isMinimized()) {
      QPointer<QDialog> d = dialog_;
      QTimer::singleShot(0, dialog_, [d] {
        if (!d || !d->isVisible()) return;
        d->showNormal();
        TakeFocus(d);
      });
    }
    return false;
  }

 private:
  QDialog* dialog_;
};

void MakeModalWindowOf(QDialog* dialog, QWidget* opener) {
  const Qt::WindowFlags flags = dialog->windowFlags();
  const Qt::WindowFlags wanted =
      (flags & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowType_Mask)) |
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (wanted != flags) dialog->setWindowFlags(wanted);
  if (opener && opener->window() != dialog) {
    dialog->winId();
    if (QWindow* own = dialog->windowHandle()) own->setTransientParent(opener->window()->windowHandle());
  }
}

}  // namespace

void CentreFrameOn(QWidget* window, const QRect& area) {
  QPointer<QWidget> w = window;
  auto centre = [w, area] {
    if (!w) return;
    const QSize outer = w->frameGeometry().size().expandedTo(w->size());
    w->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
  };
  centre();
  QTimer::singleShot(0, window, centre);
  QTimer::singleShot(50, window, centre);
}

int RunModal(QDialog* dialog, QWidget* focus) {
  // Without a window manager the window system may not yet know that the window
  // opened just before this one has gone: QApplication's active window can then be
  // that hidden window, or none.
  QPointer<QWidget> before = QApplication::activeWindow();
  if (before == dialog || (before && !before->isVisible())) before = nullptr;
  QPointer<QWidget> before_focus = before ? before->focusWidget() : nullptr;
  QPointer<QWidget> f = focus;
  MakeModalWindowOf(dialog, before ? before.data() : MainWindow().data());
  StayShown stay(dialog);
  QTimer::singleShot(0, dialog, [dialog, f] { TakeFocus(dialog, f); });
  const int result = dialog->exec();
  dialog->removeEventFilter(&stay);
  QPointer<QWidget> back = before ? before : MainWindow();
  if (back == dialog) back = nullptr;
  if (back && back->isVisible()) {
    if (!before_focus) before_focus = back->focusWidget();
    TakeFocus(back, before_focus);
  }
  return result;
}

QFont FixedFont(const QString& family, int pixel_size, bool bold) {
  QFont font(family);
  font.setStyleHint(QFont::Monospace, QFont::PreferMatch);
  font.setFixedPitch(true);
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  if (!QFontInfo(font).fixedPitch()) {
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    if (!QFontInfo(font).fixedPitch()) {
      QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      font.setFamily(system.family());
    }
  }
  return font;
}

}  // namespace turfbook::platform

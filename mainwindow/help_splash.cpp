// SPDX-License-Identifier: MIT
#include "mainwindow/help_splash.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include "platform/windows.h"

namespace turfbook {

// Two fixed-size caption windows. HelpSplash, while shown, filters the events of the whole
// application: ShowHelp installs the filter, eventFilter calls CloseHelp on a button release or
// key press, and CloseHelp removes the filter again. Splash places itself when built and is
// painted on demand by ShowNow.
HelpSplash::HelpSplash(QWidget* main_window)
    // A caption and no border icons: a tool window has none to minimise or maximise.
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      main_window_(main_window) {
  setObjectName("HelpForm");
  setWindowTitle("HELP");
  setFixedSize(384, 262);
  test_label_ = new QLabel("HELP", this);
  test_label_->setObjectName("TESTLABEL");
  test_label_->setGeometry(80, 80, 232, 96);
  test_label_->setFont(platform::FixedFont("Lucida Console", 96));
  QPalette p = test_label_->palette();
  p.setColor(QPalette::WindowText, QColor(128, 0, 0));
  test_label_->setPalette(p);
}

void HelpSplash::ShowHelp() {
  // Installed on the application because the release may go to another widget. Qt does not add the
  // same filter twice, so a repeated ShowHelp needs one CloseHelp.
  qApp->installEventFilter(this);
  setWindowTitle("HELP");
  // Centred on the screen, like the start-up window, wherever the main window stands.
  const QScreen* screen = main_window_->screen() ? main_window_->screen() : QApplication::primaryScreen();
  platform::CentreFrameOn(this, screen ? screen->availableGeometry() : main_window_->frameGeometry());
  show();
  platform::TakeFocus(this);
}

void HelpSplash::CloseHelp() {
  qApp->removeEventFilter(this);
  setWindowTitle("OKAY");
  hide();
}

bool HelpSplash::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::MouseButtonRelease || type == QEvent::KeyPress) && isVisible()) {
    CloseHelp();
    // The window is already hidden here, so the callback can give the focus elsewhere.
    if (on_closed_by_release) on_closed_by_release();
  }
  // The event is not consumed: its own widget still receives it.
  return QWidget::eventFilter(watched, event);
}

Splash::Splash() : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("Splash");
  setWindowTitle("    initializing...");
  setFixedSize(384, 262);
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    platform::CentreFrameOn(this, area);
  }
}

void Splash::ShowNow() {
  show();
  // Paints now instead of queuing; user input stays queued meanwhile.
  repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace turfbook

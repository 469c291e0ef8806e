// SPDX-License-Identifier: MIT
#include "mainwindow/help_splash.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include "platform/windows.h"

namespace turfbook {

HelpSplash::HelpSplash(QWidget* main_window)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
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
  setWindowTitle("HELP");
  const QRect main = main_window_->geometry();
  move(main.x() + (main.width() - width()) / 2, main.y() + (main.height() - height()) / 2);
  show();
  platform::TakeFocus(this);
}

void HelpSplash::CloseHelp() {
  setWindowTitle("OKAY");
  hide();
}

Splash::Splash() : QWidget(nullptr, Qt::Window) {
  setObjectName("Splash");
  setWindowTitle("    initializing...");
  setFixedSize(384, 262);
  if (const QScreen* screen = QApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

void Splash::ShowNow() {
  show();
  repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace turfbook

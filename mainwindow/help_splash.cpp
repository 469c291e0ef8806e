// SPDX-License-Identifier: MIT
#include "mainwindow/help_splash.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include "logic/key_table.h"
#include "platform/windows.h"

namespace turfbook {

namespace {

// Shows the table of keys while a mouse button is held, and the start-up window. The constructor
// reads the table from the README resource and keeps it both as rich text in a label and as plain
// text for copying. ShowWhenHeld starts a single-shot timer; on its timeout ShowHelp runs if a
// button is still down and puts an event filter on the whole application. The release or key press
// that the filter sees leads to CloseHelp, which takes the filter out again.
constexpr int kMargin = 12;
constexpr int kLargestPixels = 16;
constexpr int kSmallestPixels = 8;
constexpr int kWidestTable = 960;

// The README built into the program holds the table.
std::vector<KeyTableRow> KeyRows() {
  QFile readme(QStringLiteral(":/turfbook/README.md"));
  // A resource that cannot be opened gives no rows; the constructor then shows a sentence in place
  // of the table.
  if (!readme.open(QIODevice::ReadOnly)) return {};
  return KeyTableFromMarkdown(readme.readAll().toStdString());
}

bool IsModifier(int key) {
  return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr;
}

}  // namespace

HelpSplash::HelpSplash(QWidget* main_window)
    // A caption and no border icons: a tool window has none to minimise or maximise.
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      main_window_(main_window) {
  setObjectName("HelpForm");
  setWindowTitle("HELP");
  const std::vector<KeyTableRow> rows = KeyRows();
  text_ = QString::fromStdString(KeyTableText(rows));
  table_ = new QLabel(this);
  table_->setObjectName("KeyTable");
  table_->setTextFormat(Qt::RichText);
  table_->setWordWrap(true);
  table_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  table_->setText(rows.empty() ? QStringLiteral("The table of keys is missing from this build.")
                               : QString::fromStdString(KeyTableHtml(rows)));
  QPalette p = table_->palette();
  p.setColor(QPalette::WindowText, QColor(128, 0, 0));
  table_->setPalette(p);
  platform::InstallCopyShortcut(this, [this] { return text_; });

  hold_.setSingleShot(true);
  hold_.setInterval(kHoldMs);
  connect(&hold_, &QTimer::timeout, this, [this] {
    // A press that is over by now (its release went to a window that opened
    // meanwhile) shows nothing.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) ShowHelp();
  });
  FitToScreen();
}

// Tries font sizes from 16 pixels down to 8 and stops at the first whose wrapped height fits. On
// an available area of 1024 by 768 the label is 960 wide (1024 - 24 - 40) and may be 684 high (768
// - 24 - 60). When not even 8 pixels fit, that size stays and the window is higher than the room.
void HelpSplash::FitToScreen() {
  const QScreen* screen = main_window_ && main_window_->screen() ? main_window_->screen() : QApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // Room for the window's frame and caption.
  const int width = std::min(kWidestTable, area.width() - 2 * kMargin - 40);
  const int room = area.height() - 2 * kMargin - 60;
  QFont font = table_->font();
  int height = 0;
  for (int pixels = kLargestPixels; pixels >= kSmallestPixels; --pixels) {
    font.setPixelSize(pixels);
    table_->setFont(font);
    height = table_->heightForWidth(width);
    if (height <= room) break;
  }
  table_->setGeometry(kMargin, kMargin, width, height);
  setFixedSize(width + 2 * kMargin, height + 2 * kMargin);
}

void HelpSplash::ShowWhenHeld() { hold_.start(); }

void HelpSplash::ShowHelp() {
  hold_.stop();
  qApp->installEventFilter(this);
  setWindowTitle("HELP");
  FitToScreen();
  // Centred on the screen, like the start-up window, wherever the main window stands.
  const QScreen* screen = main_window_->screen() ? main_window_->screen() : QApplication::primaryScreen();
  platform::CentreFrameOn(this, screen ? screen->availableGeometry() : main_window_->frameGeometry());
  show();
  platform::TakeFocus(this);
}

void HelpSplash::CloseHelp() {
  // Also ends a press shorter than the hold: the timer stops before the window was ever shown, and
  // the lines below then change only the caption.
  hold_.stop();
  qApp->removeEventFilter(this);
  setWindowTitle("OKAY");
  hide();
}

bool HelpSplash::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool closes = type == QEvent::MouseButtonRelease ||
                      (type == QEvent::KeyPress && !IsModifier(static_cast<QKeyEvent*>(event)->key()));
  // One release can pass the filter more than once on its way to a widget; the window is hidden
  // after the first, so the callback runs once. The event itself is not swallowed and still
  // reaches its target.
  if (closes && isVisible()) {
    CloseHelp();
    if (on_closed_by_release) on_closed_by_release();
  }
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
  repaint();
  // Lets the window system's own events through so that the window appears, while clicks and keys
  // stay queued until the normal event loop runs.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace turfbook

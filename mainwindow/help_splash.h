// SPDX-License-Identifier: MIT
// THelpForm: the "HELP" window with the table of keys, shown while a mouse button is
// held on GLASS.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;

namespace turfbook {

class HelpSplash : public QWidget {
  Q_OBJECT
 public:
  // How long a press on GLASS is held before the window shows: a click shows nothing.
  static constexpr int kHoldMs = 400;

  explicit HelpSplash(QWidget* main_window);

  // Shows the window once the press that calls this has been held for kHoldMs.
  void ShowWhenHeld();
  bool HoldPending() const { return hold_.isActive(); }
  // Caption "HELP", sized to fit the table on the screen, centred there, shown (not
  // modal).
  void ShowHelp();
  // Caption "OKAY", hidden; a show still waiting for its hold is called off.
  void CloseHelp();

  // The table as text, as Ctrl+Shift+C copies it.
  const QString& TableText() const { return text_; }

  // Runs when the window closes because a button was released elsewhere than over
  // the display (or the release went to a window that opened meanwhile).
  std::function<void()> on_closed_by_release;

 protected:
  // While the window is shown, any button release or key press (but a modifier's)
  // in the program closes it: the press it was shown for is over.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The table's font made as small as it needs to be for the screen, and the window
  // as large as the table.
  void FitToScreen();

  QWidget* main_window_;
  QLabel* table_;
  QString text_;
  QTimer hold_;
};

// The start-up window: a caption and nothing else.
class Splash : public QWidget {
  Q_OBJECT
 public:
  Splash();
  // Shows the window and paints it at once, before the windows are created.
  void ShowNow();
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// THelpForm: the "HELP" window shown while a mouse button is held on GLASS.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace turfbook {

class HelpSplash : public QWidget {
  Q_OBJECT
 public:
  explicit HelpSplash(QWidget* main_window);

  // Caption "HELP", centred on the main window, shown (not modal).
  void ShowHelp();
  // Caption "OKAY", hidden.
  void CloseHelp();

  // Runs when the window closes because a button was released elsewhere than over
  // the display (or the release went to a window that opened meanwhile).
  std::function<void()> on_closed_by_release;

 protected:
  // While the window is shown, any button release or key press in the program
  // closes it: the press it was shown for is over.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* main_window_;
  QLabel* test_label_;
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

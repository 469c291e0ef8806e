// SPDX-License-Identifier: MIT
// THelpForm: the "HELP" window shown while a mouse button is held on GLASS.
#pragma once

#include <QWidget>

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

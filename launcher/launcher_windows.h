// SPDX-License-Identifier: MIT
// The launcher's two windows: the start-up window and the small main window whose
// timer starts the main program and then ends the launcher.
#pragma once

#include <QTimer>
#include <QWidget>
#include <string>

#include "launcher/launcher.h"

namespace turfbook::launcher {

class Splash : public QWidget {
  Q_OBJECT

 public:
  Splash();
};

class MainForm : public QWidget {
  Q_OBJECT

 public:
  // The creation steps run here: caption, working folder, shortcuts. A working folder
  // that cannot be entered is reported in a message box; Failed() is then true and
  // the timer is stopped.
  MainForm(Launcher& launcher, const std::string& desktop_folder);

  bool Failed() const { return failed_; }

 private:
  void FormCreate(const std::string& desktop_folder);
  void Timer1Timer();
  void Fail(const std::string& message);

  Launcher& launcher_;
  QTimer* timer1_;
  bool failed_ = false;
};

}  // namespace turfbook::launcher

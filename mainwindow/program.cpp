// SPDX-License-Identifier: MIT
#include "mainwindow/program.h"

#include <QApplication>

#include "mainwindow/main_form.h"
#include "mainwindow/side_windows.h"
#include "logic/startup.h"
#include "logic/user_folders.h"
#include "logic/welcome_page.h"
#include "platform/dialogs.h"
#include "platform/identity.h"
#include "platform/instance_lock.h"
#include "platform/termination.h"
#include "platform/windows.h"
#include "store/no_database.h"
#include "store/store_error.h"

namespace turfbook {

Program::Program(UserEnvironment env) : env_(std::move(env)) {
  updated_through_ = OpenStoresAtStartup(env_, stores_, state_);
}

Program::~Program() = default;

HorseHistory& Program::History() { return side_->history; }
HelpSplash& Program::Help() { return side_->help; }

void Program::CreateWindows() {
  PrepareUserFolders(env_);
  main_ = std::make_unique<MainForm>(env_, stores_, state_, page_, updated_through_);
  side_ = std::make_unique<SideWindows>(env_, stores_, state_, main_.get());
  windows_ = {main_.get()};
  windows_.insert(windows_.end(), side_->All().begin(), side_->All().end());
  main_->SetSideWindows(*side_);
}

int RunTurfbook(int argc, char** argv) {
  // Before anything writes a file (the font cache included).
  platform::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  platform::SetMessageTitle("Turfbook32");
  platform::SetProgramIdentity();
  const UserEnvironment env = ReadUserEnvironment();

  // The store opens before the one-copy check: a second copy on a broken data folder
  // reports the file.
  std::unique_ptr<Program> program;
  try {
    program = std::make_unique<Program>(env);
  } catch (const StoreError& e) {
    // A data folder with no database at all also gets the commands that make one.
    const std::string advice = NoDatabaseAdvice(env.DataFolder());
    platform::ShowMessage(nullptr, QString::fromLocal8Bit(e.what()) +
                                       (advice.empty() ? QString() : "\n\n" + QString::fromLocal8Bit(advice).trimmed()));
    return 1;
  }

  // Held until the process ends.
  static platform::InstanceLock lock(kInstanceLockName);
  if (!lock.Acquire(0)) {
    platform::ShowMessage(nullptr, lock.Problem().empty()
                                       ? QString(kSecondCopyMessage)
                                       : QString::fromLocal8Bit(lock.NoLockMessage("Turfbook32")));
    return 1;
  }

  {
    Splash splash;
    splash.ShowNow();
    program->CreateWindows();
    splash.close();
  }
  MainForm& main = program->Main();
  // The program ends with its main window, not with the last window shown.
  app.setQuitOnLastWindowClosed(false);
  QObject::connect(&main, &MainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  main.CentreOnScreen();
  main.show();
  platform::SetMainWindow(&main);
  platform::TakeFocus(&main, main.findChild<QWidget*>("NameEdit"));
  platform::CloseOnTerminationSignals(&main);
  const int code = app.exec();
  program.reset();
  return code;
}

}  // namespace turfbook

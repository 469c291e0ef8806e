// SPDX-License-Identifier: MIT
// Turfbook16: keeps one launcher running, puts the desktop shortcuts in place, starts
// the main program about a second after its window appears and ends a second later.
#include <QApplication>

#include "launcher/launcher.h"
#include "launcher/launcher_windows.h"
#include "platform/command_line.h"
#include "platform/dialogs.h"
#include "platform/identity.h"
#include "platform/folders.h"
#include "platform/instance_lock.h"
#include "platform/system64.h"
#include "platform/windows.h"
#include "store/environ.h"

int main(int argc, char** argv) {
  using namespace turfbook;
  if (const auto exit_code = platform::EarlyCommandLine(
          argc, argv, {"Turfbook16", "Starts Turfbook32, the racing database's main program."}))
    return *exit_code;
  const UserEnvironment environment = ReadUserEnvironment();

  // The message box of the single-copy check needs the application object; no window
  // is shown before the check.
  QApplication app(argc, argv);
  platform::SetMessageTitle(QStringLiteral("Turfbook16"));
  platform::SetProgramIdentity();

  platform::InstanceLock lock(launcher::kLockName);
  if (!lock.Acquire(launcher::kLockWaitMs)) {
    platform::ShowMessage(nullptr, lock.Problem().empty()
                                       ? QString::fromLatin1(launcher::kOnlyOneMessage)
                                       : QString::fromLocal8Bit(lock.NoLockMessage("Turfbook16")));
    return 1;
  }

  launcher::Splash splash;
  splash.show();
  QApplication::processEvents();  // lets the window appear before it is painted
  splash.repaint();

  launcher::Launcher plan(platform::OwnProgramPath(), environment.home, platform::Is64BitSystem());
  launcher::MainForm form(plan, platform::DesktopFolder(environment.home));
  splash.close();
  if (form.Failed()) return 1;

  form.show();
  platform::TakeFocus(&form);
  return app.exec();
}

// SPDX-License-Identifier: MIT
#include "launcher/launcher_windows.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>

#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/windows.h"

namespace turfbook::launcher {

namespace {
// Runs the launcher's two windows, of which the second is driven by a one-second timer. The main
// form starts that timer before FormCreate runs the launcher's Create step, so that a failure
// there can stop it again through Fail. Each timeout asks Launcher::Tick whether to end; if not,
// it enters the installation folder again and starts the program that Launcher::Start describes.
constexpr int kWidth = 336;
constexpr int kHeight = 278;
}  // namespace

Splash::Splash() {
  setObjectName(QStringLiteral("Splash"));
  setWindowTitle(QString::fromLatin1(kSplashCaption));
  setGeometry(720, 240, kWidth, kHeight);
  platform::InstallCopyShortcut(this, [this] { return windowTitle() + "\n"; });
}

MainForm::MainForm(Launcher& launcher, const std::string& desktop_folder)
    : launcher_(launcher), timer1_(new QTimer(this)) {
  setObjectName(QStringLiteral("MainForm"));
  resize(kWidth, kHeight);
  // The available area need not begin at 0,0, so the frame is centred on it rather than on the
  // screen size. On an area of 1920 x 1040 at the origin the window lands at 792, 381. With no
  // screen the position is left alone.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  platform::InstallCopyShortcut(this, [this] { return windowTitle() + "\n"; });

  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(1000);
  connect(timer1_, &QTimer::timeout, this, &MainForm::Timer1Timer);
  timer1_->start();

  FormCreate(desktop_folder);
}

void MainForm::FormCreate(const std::string& desktop_folder) {
  setWindowTitle(QString::fromStdString(launcher_.Caption()));
  std::string message;
  if (!launcher_.Create(desktop_folder, &message)) Fail(message);
}

void MainForm::Timer1Timer() {
  if (launcher_.Tick() == Launcher::TickAction::kEnd) {
    QApplication::quit();
    return;
  }
  // The folder may have gone since the window was created.
  std::string message;
  if (!launcher_.EnterInstallationFolder(&message)) {
    Fail(message);
    QApplication::exit(1);
    return;
  }
  const ProgramStart start = launcher_.Start();
  QStringList arguments;
  for (const std::string& argument : start.arguments) arguments << QString::fromStdString(argument);
  // A program that is not there is not reported: the launcher ends at the next tick.
  platform::StartDetached(QString::fromStdString(start.program), arguments,
                          QString::fromStdString(start.working_folder));
}

void MainForm::Fail(const std::string& message) {
  failed_ = true;
  // Stopped before the message, so that no tick can follow a failure while the box is open.
  timer1_->stop();
  // During construction the form is not shown yet, so the box gets no parent.
  platform::ShowMessage(isVisible() ? this : nullptr, QString::fromStdString(message));
}

}  // namespace turfbook::launcher

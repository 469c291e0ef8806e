// SPDX-License-Identifier: MIT
#include "launcher/launcher_windows.h"

#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/dialogs.h"
#include "platform/windows.h"
#include "support/temp_dir.h"

namespace turfbook::launcher {
namespace {

namespace fs = std::filesystem;

// These tests build the launcher's windows inside the test process under one QApplication shared
// by the suite. MainForm changes the working folder of the whole process, and messages arrive
// through a global hook, so the constructor saves or sets both and the destructor puts them back
// for the next test.
class LauncherWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "launcher_window_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  static void TearDownTestSuite() { app_.reset(); }

  LauncherWindowTest() : old_folder_(fs::current_path()) {
    fs::create_directories(desktop_);
    platform::SetMessageHook([this](const QString& text) { messages_ << text; });
  }
  ~LauncherWindowTest() override {
    // The hook holds a pointer to this fixture and must be gone before the fixture is.
    platform::SetMessageHook({});
    // Done before the members are destroyed, so the process has left the temporary folder by the
    // time home_ goes.
    fs::current_path(old_folder_);
  }

  static std::unique_ptr<QApplication> app_;
  testing::TempDir home_;
  fs::path install_ = home_.path() / "AshbyDaleData" / "Turfbook";
  fs::path desktop_ = home_.path() / "Desktop";
  fs::path old_folder_;
  QStringList messages_;
};

std::unique_ptr<QApplication> LauncherWindowTest::app_;

TEST_F(LauncherWindowTest, SplashShowsItsCaptionAtItsPlace) {
  Splash splash;
  EXPECT_EQ(splash.windowTitle(), "    initializing...");
  EXPECT_EQ(splash.geometry(), QRect(720, 240, 336, 278));
}

TEST_F(LauncherWindowTest, MainWindowEntersTheInstallationAndCopiesItsCaption) {
  // The folder must exist before the form is built, since the constructor enters it.
  fs::create_directories(install_);
  const std::string own = (install_ / "Turfbook16").string();
  Launcher plan(own, home_.path().string(), true);
  MainForm form(plan, desktop_.string());

  EXPECT_FALSE(form.Failed());
  EXPECT_EQ(form.windowTitle().toStdString(), own);
  EXPECT_EQ(form.size(), QSize(336, 278));
  const QTimer* timer = form.findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);
  // current_path gives the resolved path, so the expected one is resolved too.
  EXPECT_EQ(fs::current_path(), fs::canonical(install_));
  EXPECT_TRUE(fs::exists(desktop_ / "Ashby Dale TURFBOOK-32.desktop"));
  EXPECT_FALSE(fs::exists(desktop_ / "Ashby Dale TURFBOOK-16.desktop"));
  EXPECT_TRUE(messages_.isEmpty());

  form.show();
  // The key press below is meant for the active window, so the form takes the focus first.
  platform::TakeFocus(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), own + "\n");
}

TEST_F(LauncherWindowTest, MissingInstallationStopsTheWindowWithAMessage) {
  Launcher plan((home_.path() / "Turfbook16").string(), home_.path().string(), false);
  MainForm form(plan, desktop_.string());

  EXPECT_TRUE(form.Failed());
  // The timer object exists even after a failure but must not run, or its tick would go on to
  // start a program.
  EXPECT_FALSE(form.findChild<QTimer*>("Timer1")->isActive());
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QString::fromStdString(install_.string()))) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].contains("No such file or directory")) << messages_[0].toStdString();
  EXPECT_TRUE(fs::is_empty(desktop_));
  EXPECT_EQ(fs::current_path(), old_folder_);
}

}  // namespace
}  // namespace turfbook::launcher

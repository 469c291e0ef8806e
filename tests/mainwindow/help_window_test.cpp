// SPDX-License-Identifier: MIT
// The help window and the end of the program, with mouse and key events delivered as
// the window system delivers them (through the main window's window).
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "main_window_fixture.h"
#include "mainwindow/help_splash.h"

namespace turfbook {
namespace {

using namespace testing;

class HelpWindowTest : public MainWindowTest {
 protected:
  QPoint GlassPoint() { return Glass()->mapTo(&Main(), QPoint(100, 100)); }
  void Press() { QTest::mousePress(Main().windowHandle(), Qt::LeftButton, {}, GlassPoint()); }
  void Release() { QTest::mouseRelease(Main().windowHandle(), Qt::LeftButton, {}, GlassPoint()); }
};

TEST_F(HelpWindowTest, APressWhoseReleaseWentToTheNotFoundListShowsNoHelp) {
  HelpSplash& help = program_->Help();
  Type("eagle walk");
  // The press leaves the field, whose exit opens the not-found list; the button is
  // released while the list is open, then Esc leaves the list.
  QString title;
  QTimer poll;
  int tries = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // However long the list takes to open; after 20 s it is closed, and the test fails.
    if (!modal && ++tries < 2000) return;
    poll.stop();
    if (!modal) return;
    title = modal->windowTitle();
    Release();
    QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
    if (modal->isVisible()) modal->close();
  });
  poll.start(10);
  Press();
  Settle();
  QTest::qWait(80);
  Settle();
  EXPECT_EQ(title, "NoSuchHORSE");
  EXPECT_FALSE(help.isVisible()) << "the press was over before its handler ran";
  EXPECT_EQ(QApplication::focusWidget(), Field());
  Type("sample name");
  Enter();
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME")) << "typed names work";
}

TEST_F(HelpWindowTest, AKeyWhileTheHelpWindowIsUpClosesItAndTheFieldHasTheKeyboardAgain) {
  HelpSplash& help = program_->Help();
  Press();
  Settle();
  ASSERT_TRUE(help.isVisible());
  QTest::keyClick(help.windowHandle(), Qt::Key_A);
  Settle();
  EXPECT_FALSE(help.isVisible());
  EXPECT_EQ(help.windowTitle(), "OKAY");
  QTest::qWait(80);
  EXPECT_EQ(QApplication::focusWidget(), Field());
  Release();
  Settle();
  EXPECT_FALSE(help.isVisible());
}

TEST_F(HelpWindowTest, ClosingTheMainWindowClosesTheHelpWindowAndEndsTheProgram) {
  HelpSplash& help = program_->Help();
  bool closed = false;
  QObject::connect(&Main(), &MainForm::Closed, [&closed] { closed = true; });
  Press();
  Settle();
  ASSERT_TRUE(help.isVisible());
  Main().close();
  Settle();
  EXPECT_TRUE(closed) << "the program's loop ends on this signal";
  EXPECT_FALSE(help.isVisible());
  EXPECT_TRUE(Main().StoresClosed());
}

}  // namespace
}  // namespace turfbook

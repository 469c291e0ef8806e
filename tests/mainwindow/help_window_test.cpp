// SPDX-License-Identifier: MIT
// The help window and the end of the program, with mouse and key events delivered as
// the window system delivers them (through the main window's window).
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>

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
  EXPECT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty() && QApplication::focusWidget() == Field(); }));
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
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Field(); }));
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

// A modal side window offers no minimise box, belongs to the main window for the
// window manager, and comes back at once when it is minimised all the same.
TEST_F(MainWindowTest, AModalWindowCannotBeLeftMinimised) {
  Qt::WindowFlags flags;
  bool transient = false;
  bool back = false;
  WhenModalOpens([&](QWidget* modal) {
    flags = modal->windowFlags();
    transient = modal->windowHandle() && modal->windowHandle()->transientParent() == Main().windowHandle();
    modal->showMinimized();
    QTimer::singleShot(100, modal, [&, modal] {
      back = modal->isVisible() && !modal->isMinimized();
      QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
      if (modal->isVisible()) modal->close();
    });
  });
  Key(Qt::Key_F9);
  Settle();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "the window manager is told, not left to its defaults";
  EXPECT_TRUE(transient);
  EXPECT_TRUE(back) << "the minimised window was shown again";
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Field(); }));
  EXPECT_EQ(QApplication::focusWidget(), Field());
}

// The help window has a caption and no box to minimise, maximise or close it.
TEST_F(HelpWindowTest, TheHelpWindowHasNoBorderIcons) {
  HelpSplash& help = program_->Help();
  Press();
  Settle();
  ASSERT_TRUE(help.isVisible());
  const Qt::WindowFlags flags = help.windowFlags();
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                        Qt::WindowSystemMenuHint));
  EXPECT_EQ((flags & Qt::WindowType_Mask), Qt::Tool) << "a window of the program's, with no entry of its own";
  Release();
  Settle();
}

TEST_F(HelpWindowTest, TheHelpWindowStandsInTheMiddleOfTheScreenWhereverTheMainWindowIs) {
  HelpSplash& help = program_->Help();
  Main().move(Main().pos() + QPoint(120, 60));
  Settle();
  Press();
  Settle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return help.isVisible(); }));
  ASSERT_TRUE(help.isVisible());
  const QRect screen = Main().screen()->availableGeometry();
  const QRect frame = help.frameGeometry();
  EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1) << frame.x() << " in " << screen.width();
  EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1) << frame.y() << " in " << screen.height();
  Release();
  Settle();
  EXPECT_FALSE(help.isVisible());
}

}  // namespace
}  // namespace turfbook

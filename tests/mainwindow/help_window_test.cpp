// SPDX-License-Identifier: MIT
// The help window and the end of the program, with mouse and key events delivered as
// the window system delivers them (through the main window's window).
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <QClipboard>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "main_window_fixture.h"
#include "logic/key_table.h"
#include "mainwindow/help_splash.h"

namespace turfbook {
namespace {

using namespace testing;

// The events go to the main window's QWindow rather than to a widget, so Qt itself finds the
// widget under the pointer. A test holds the button down with PressAndHold, checks the help
// window, and in the usual case ends with Release.
class HelpWindowTest : public MainWindowTest {
 protected:
  // Mouse positions are given in the main window's coordinates, so the point (100, 100) of the
  // glass has to be mapped to them.
  QPoint GlassPoint() { return Glass()->mapTo(&Main(), QPoint(100, 100)); }
  void Press() { QTest::mousePress(Main().windowHandle(), Qt::LeftButton, {}, GlassPoint()); }
  // The window shows once the press has been held.
  void PressAndHold() {
    Press();
    // Polls until the window shows. On a timeout the macro returns from this method only, and the
    // test goes on; tests that rely on the window therefore assert isVisible() again.
    QTRY_VERIFY(program_->Help().isVisible());
    Settle();
  }
  void Release() { QTest::mouseRelease(Main().windowHandle(), Qt::LeftButton, {}, GlassPoint()); }
};

// The table of keys is the README's, kept there once; the window is as large as the
// table and fits on the screen.
TEST_F(HelpWindowTest, TheHelpWindowShowsTheReadmesTableOfKeysAndFitsOnTheScreen) {
  std::ifstream file(TURFBOOK_README);
  ASSERT_TRUE(file) << TURFBOOK_README;
  const std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::vector<KeyTableRow> rows = KeyTableFromMarkdown(readme);
  ASSERT_GE(rows.size(), 10u) << "the README's table of keys";
  EXPECT_EQ(rows.front().keys, "Down, Up");
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const KeyTableRow& r) { return r.keys == "Esc"; }));

  HelpSplash& help = program_->Help();
  // Compares the whole text, so a row changed in the README or in the program alone fails here.
  EXPECT_EQ(help.TableText().toStdString(), KeyTableText(rows)) << "the table built in is the README's";
  PressAndHold();
  EXPECT_EQ(help.windowTitle(), "HELP");
  auto* table = help.findChild<QLabel*>("KeyTable");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->text().contains("Esc"));
  // heightForWidth() is the height the text needs at the label's present width; a smaller label
  // would hide its last rows.
  EXPECT_GE(table->height(), table->heightForWidth(table->width())) << "no row cut off";
  EXPECT_TRUE(help.rect().contains(table->geometry()));
  const QRect screen = Main().screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(help.frameGeometry())) << help.frameGeometry().width() << "x"
                                                      << help.frameGeometry().height();
  // Emptied first, so that text left from an earlier copy cannot satisfy the comparison below.
  QApplication::clipboard()->clear();
  QTest::keyClick(&help, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(QApplication::clipboard()->text(), help.TableText());
  Release();
  Settle();
  EXPECT_FALSE(help.isVisible());
}

TEST_F(HelpWindowTest, AKeyWhileTheHelpWindowIsUpClosesItAndTheFieldHasTheKeyboardAgain) {
  HelpSplash& help = program_->Help();
  PressAndHold();
  ASSERT_TRUE(help.isVisible());
  QTest::keyClick(help.windowHandle(), Qt::Key_A);
  Settle();
  EXPECT_FALSE(help.isVisible());
  EXPECT_EQ(help.windowTitle(), "OKAY");
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Field(); }));
  EXPECT_EQ(QApplication::focusWidget(), Field());
  // The button is still down when the key closes the window. Letting it go afterwards must not
  // bring the window back.
  Release();
  Settle();
  EXPECT_FALSE(help.isVisible());
}

TEST_F(HelpWindowTest, ClosingTheMainWindowClosesTheHelpWindowAndEndsTheProgram) {
  HelpSplash& help = program_->Help();
  bool closed = false;
  QObject::connect(&Main(), &MainForm::Closed, [&closed] { closed = true; });
  PressAndHold();
  ASSERT_TRUE(help.isVisible());
  // The main window is closed with the button still held, so the help window has to go without a
  // release.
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
    // The pause gives the program time to show the window again before it is looked at. With modal
    // as the context object, the timer does not fire once that window is destroyed.
    QTimer::singleShot(100, modal, [&, modal] {
      back = modal->isVisible() && !modal->isMinimized();
      QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
      // If Esc did not close the window, this does; otherwise the F9 press below would not return.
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
  PressAndHold();
  ASSERT_TRUE(help.isVisible());
  const Qt::WindowFlags flags = help.windowFlags();
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  // The four flags are tested as one mask, so a single one of them that is set makes the check
  // fail.
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                        Qt::WindowSystemMenuHint));
  // The window type has to be compared as a whole. Qt::Tool shares bits with Qt::Dialog and
  // Qt::Popup, so a plain test with & would accept those too.
  EXPECT_EQ((flags & Qt::WindowType_Mask), Qt::Tool) << "a window of the program's, with no entry of its own";
  Release();
  Settle();
}

TEST_F(HelpWindowTest, TheHelpWindowStandsInTheMiddleOfTheScreenWhereverTheMainWindowIs) {
  HelpSplash& help = program_->Help();
  // Moves the main window away first, so that a help window centred on it would not pass for one
  // centred on the screen.
  Main().move(Main().pos() + QPoint(120, 60));
  Settle();
  PressAndHold();
  ASSERT_TRUE(help.isVisible());
  const QRect screen = Main().screen()->availableGeometry();
  const QRect frame = help.frameGeometry();
  // One pixel is allowed because center() rounds to whole pixels. On a screen 1280 wide the centre
  // is 639; a frame 401 wide has its centre at 639 when placed at 439 and at 640 when placed at
  // 440.
  EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1) << frame.x() << " in " << screen.width();
  EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1) << frame.y() << " in " << screen.height();
  Release();
  Settle();
  EXPECT_FALSE(help.isVisible());
}

}  // namespace
}  // namespace turfbook

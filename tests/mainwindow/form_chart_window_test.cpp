// SPDX-License-Identifier: MIT
// F4 in the real main window: the form chart window of the horse shown, driven with
// real keys and mouse clicks under the offscreen platform.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QStandardPaths>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "main_window_fixture.h"
#include "mainwindow/glass_display.h"
#include "mainwindow/hard_copy.h"
#include "mainwindow/main_form.h"
#include "mainwindow/program.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "sidewindows/form_chart_drawing.h"
#include "sidewindows/form_chart_window.h"
#include "support/modal_window.h"

namespace turfbook {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Gives the first n bytes of a file, or fewer when the file is shorter, because gcount() says how
// many were really read. A file that cannot be opened gives an empty string, so a comparison with
// a file signature fails as an ordinary expectation and not as an exception.
std::string Head(const fs::path& file, size_t n) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// The tests put a horse in the main window first, then hand WithFormChart the steps to take while
// the chart is open, and check the main window afterwards. Inside the chart keys go through KeyIn,
// straight to the control given.
class FormChartWindowTest : public MainWindowTest {
 protected:
  // The hook is set on the class, not on an object of this test, so it would still answer for the
  // tests that follow. It is cleared here for each test, whether or not the test set one.
  void TearDown() override {
    HardCopyPrinter::SetPrinterCheckHook({});
    MainWindowTest::TearDown();
  }

  // A key for a control of the chart's window.
  void KeyIn(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(control, key, modifiers);
    Settle();
  }
  void LookUp(const char* name) {
    QTest::keyClicks(Field(), name);
    Key(Qt::Key_Return);
  }

  // Presses F4 and runs `inside` on the form chart window while it is open; gives the
  // window's title, or nothing when no window opened.
  std::optional<QString> WithFormChart(std::function<void(QDialog*, FormChartView*)> inside) {
    // Filled only by the callback below, so it is still empty when no window came up. That is how
    // NoStartsNoWindow and the damaged file test see that nothing opened.
    std::optional<QString> title;
    // Ends the looks for the window when this returns.
    QObject looking;
    // A window left open would hold F4's key press for ever: the test fails instead.
    QTimer watchdog;
    // Fires once, after 20 seconds. It runs inside the modal window's own event loop and ends that
    // loop with done(2), which is neither QDialog::Accepted (1) nor QDialog::Rejected (0).
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "the window was still open: " << open->windowTitle().toStdString();
        open->done(2);
      }
    });
    watchdog.start(20000);
    // Must be arranged before F4 is pressed: the key press does not return while the window is
    // open, so code after it could not reach the window.
    WhenModalOpens([&](QWidget* modal) {
      title = modal->windowTitle();
      auto* dialog = qobject_cast<QDialog*>(modal);
      auto* view = modal->findChild<FormChartView*>("FormChart");
      EXPECT_EQ(QApplication::focusWidget(), view) << "the chart has the keyboard";
      inside(dialog, view);
      // Steps such as Esc close the window themselves; others, such as copying, may leave it open.
      // Without this the F4 press would wait until the watchdog ends it.
      if (modal->isVisible()) dialog->done(2);
    }, 20000, &looking);
    Key(Qt::Key_F4);
    // Allows up to 40 waits of 5 ms, about 200 ms, for the modal window to go, and stops early
    // once none is active.
    for (int i = 0; i < 40 && QApplication::activeModalWidget(); ++i) QTest::qWait(5);
    Settle();
    return title;
  }

};

TEST_F(FormChartWindowTest, F4OpensTheHorsesFormAndEscGivesTheFieldBack) {
  LookUp("sample name");
  const std::vector<std::string> before = Shown();
  // Starts as true so that the check below fails if the callback never ran.
  bool visible = true;
  const std::optional<QString> title = WithFormChart([&](QDialog* dialog, FormChartView* view) {
    EXPECT_GE(dialog->width(), 900);
    EXPECT_GE(dialog->height(), 420);
    KeyIn(view, Qt::Key_Escape);
    visible = dialog->isVisible();
  });
  ASSERT_TRUE(title);
  EXPECT_EQ(*title, "Form  SAMPLE NAME");
  EXPECT_FALSE(visible);
  // The focus may come back only after more events have been handled, so this polls for it. The
  // comparison after it repeats the check to print the widget that has the focus when it is the
  // wrong one.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Field(); }));
  EXPECT_EQ(QApplication::focusWidget(), Field());
  EXPECT_EQ(Shown(), before) << "nothing is shown after Esc";
  EXPECT_TRUE(messages_.empty());
}

// The chart counts its points from the oldest start, 0 to 2, while the start list counts from the
// newest, 1 to 3. The keys move the point 2, 2 (Right at the end), 1, 0, 0 (Left at the end), 1,
// and Enter on point 1 selects entry 3 - 1 = 2.
TEST_F(FormChartWindowTest, LeftRightAndEnterShowThatRaceAndMoveTheSelection) {
  LookUp("sample name");
  Key(Qt::Key_Down);  // the chart of the latest start: F4 works from a race chart too
  ASSERT_TRUE(ShowsRace(7));
  WithFormChart([&](QDialog*, FormChartView* view) {
    EXPECT_EQ(view->Selected(), 2u) << "the newest start";
    KeyIn(view, Qt::Key_Right);
    EXPECT_EQ(view->Selected(), 2u) << "stays at the newest";
    KeyIn(view, Qt::Key_Left);
    KeyIn(view, Qt::Key_Left);
    KeyIn(view, Qt::Key_Left);
    EXPECT_EQ(view->Selected(), 0u) << "stays at the oldest";
    KeyIn(view, Qt::Key_Right);
    KeyIn(view, Qt::Key_Return);
  });
  // The middle start: 15Dec19 Aqu race 4, entry 2 of the start list.
  EXPECT_TRUE(ShowsRace(4));
  EXPECT_EQ(State().start_list.selected, 2);
  EXPECT_EQ(QApplication::focusWidget(), Field());
  // One entry further down the list is the oldest start, race 2.
  Key(Qt::Key_Down);
  EXPECT_TRUE(ShowsRace(2)) << "Down goes on from there";
}

// The ring of the selected point is told apart from the off track's orange border.
TEST_F(FormChartWindowTest, TheSelectionRingIsNotTheOffTracksOrange) {
  LookUp("sample name");
  QColor ring;
  WithFormChart([&](QDialog*, FormChartView* view) {
    const QImage image = view->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    // Takes one pixel straight above the centre of the selected point. The offset is in the
    // widget's units but the image is in device pixels, hence the scaling: at a ratio of 2, the
    // place (100, 50) is pixel (200, 100).
    const QPointF on_ring = view->PointCentre(*view->Selected()) + QPointF(0, -(kMarkRadius + 7));
    ring = image.pixelColor((on_ring * scale).toPoint());
  });
  const QColor off(245, 150, 0);  // the legend's "off"
  // The distance is the sum of the differences in red, green and blue, from 0 to 765.
  const int distance = std::abs(ring.red() - off.red()) + std::abs(ring.green() - off.green()) +
                       std::abs(ring.blue() - off.blue());
  EXPECT_GT(distance, 250) << ring.name().toStdString();
  // Needed beside the distance: white is 10 + 105 + 255 = 370 away from the orange, so a sample
  // that missed the ring and hit a white background would pass the check above.
  EXPECT_NE(ring, QColor(Qt::white)) << "the sample is on the ring";
}

// A click does in one step what the arrow keys and Enter do. Point 0 is the oldest start, so it is
// the last of the three entries in the start list.
TEST_F(FormChartWindowTest, AClickOnAPointShowsItsRace) {
  LookUp("sample name");
  WithFormChart([&](QDialog*, FormChartView* view) {
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->PointCentre(0).toPoint());
  });
  EXPECT_TRUE(ShowsRace(2));
  EXPECT_EQ(State().start_list.selected, 3);
}

TEST_F(FormChartWindowTest, HoveringAPointShowsItsStartLine) {
  LookUp("sample name");
  const std::vector<std::string> shown = Shown();
  // The last 24 lines shown are the current page, which the row numbers below count from 0.
  // Shown() must hold at least 24 lines for this. The points run from oldest to newest and the
  // page the other way, so point 0 belongs to row 9.
  const std::vector<std::string> page(shown.end() - 24, shown.end());
  // Rows of the page: the newest start under the header, the middle one after a
  // trainer change, the oldest after two layoff lines and another trainer change.
  const int rows[] = {9, 5, 3};
  WithFormChart([&](QDialog*, FormChartView* view) {
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(view->ToolTipAt(view->PointCentre(i)).toStdString(), page[rows[i]]) << i;
    const QPoint at = view->PointCentre(0).toPoint();
    // The event is built and sent by hand, so the test does not depend on the pointer resting long
    // enough for a tooltip. It needs both the view's own coordinates and the screen's.
    QHelpEvent hover(QEvent::ToolTip, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &hover);
    // The pre element keeps the runs of spaces that line up the columns, and the escaping keeps
    // characters of the line from being read as markup.
    EXPECT_EQ(QToolTip::text(), "<pre>" + QString::fromStdString(page[9]).toHtmlEscaped() + "</pre>");
    EXPECT_TRUE(view->ToolTipAt(QPointF(1, 1)).isEmpty()) << "no point there";
  });
}

TEST_F(FormChartWindowTest, CopyGivesTheChartsDataAsTabSeparatedRows) {
  LookUp("sample name");
  WithFormChart([&](QDialog*, FormChartView* view) {
    KeyIn(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  });
  // The rows run from the oldest start to the newest. The first has no previous start, so its last
  // column is empty and the line ends in a tab. The others count calendar days: 13 October to 15
  // December is 18 + 30 + 15 = 63, and on to 5 January is 16 + 5 = 21.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "date\ttrack\trace\tfurlongs\tsurface\tcondition\tfinish\tmargin\tfigure\tpar\tdays since previous\n"
            "2019-10-13\tBel\t2\t6.0\tdirt\tfast\t2\t-0.0\t20\t20\t\n"
            "2019-12-15\tAqu\t4\t6.0\tdirt\tfast\t1\t+0.0\t20\t20\t63\n"
            "2020-01-05\tAqu\t7\t6.0\tdirt\tfast\t1\t+0.0\t20\t20\t21\n");
}

TEST_F(FormChartWindowTest, SaveWritesAPngOrAPdfAndOffersOneInResources) {
  LookUp("sample name");
  // The three names cover the choice of format: .png, .PDF in capitals, which must still give a
  // PDF, and no ending at all, which must give a PNG with .png added.
  const fs::path png = home_->Home() + "/chart.png";
  const fs::path pdf = home_->Home() + "/chart.PDF";
  const fs::path bare = home_->Home() + "/chart";
  std::optional<QString> offered;
  WithFormChart([&](QDialog*, FormChartView* view) {
    // Each answer is queued before the key that asks for it and serves one save. After the four
    // queued answers are used up, the fifth Ctrl+S opens the real file dialog.
    platform::QueueAnswer(QString::fromStdString(png.string()));
    KeyIn(view, Qt::Key_S, Qt::ControlModifier);
    platform::QueueAnswer(QString::fromStdString(pdf.string()));
    KeyIn(view, Qt::Key_S, Qt::ControlModifier);
    platform::QueueAnswer(QString::fromStdString(bare.string()));
    KeyIn(view, Qt::Key_S, Qt::ControlModifier);
    platform::QueueAnswer(std::nullopt);  // cancelled: nothing is written
    KeyIn(view, Qt::Key_S, Qt::ControlModifier);
    // The file dialog itself, answered with what it offers.
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
      // value(0) gives an empty string when the dialog offers no file, where indexing would be out
      // of range.
      offered = dialog->selectedFiles().value(0);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    KeyIn(view, Qt::Key_S, Qt::ControlModifier);
  });
  EXPECT_EQ(Head(png, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_GT(fs::file_size(png), 1000u);
  EXPECT_EQ(Head(pdf, 5), "%PDF-");
  EXPECT_GT(fs::file_size(pdf), 1000u);
  EXPECT_EQ(Head(fs::path(bare.string() + ".png"), 4), "\x89PNG");
  ASSERT_TRUE(offered);
  const std::string resources_png = home_->ResourcesFolder() + "/SAMPLE NAME form.png";
  EXPECT_EQ(offered->toStdString(), resources_png);
  // Return accepted the offer unchanged, so the chart must also have been written under that name.
  EXPECT_EQ(Head(resources_png, 4), "\x89PNG");
  // The text after << is evaluated only when the check fails, so messages_[0] is read only when
  // there is a message.
  EXPECT_TRUE(messages_.empty()) << messages_[0];
  // The file dialog keeps its history in the toolkit's settings, which land in the
  // test's own config folder, not the real one.
  const std::string config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
  const char* tests = std::getenv("TURFBOOK_TEST_TMP");
  ASSERT_TRUE(tests && *tests);
  // A search from the end limited to position 0 finds the text only at the start, so this asks
  // whether the config path begins with the tests' folder.
  EXPECT_EQ(config.rfind(tests, 0), 0u) << config;
  EXPECT_TRUE(fs::is_regular_file(fs::path(config) / "QtProject.conf")) << config;
}

TEST_F(FormChartWindowTest, ASaveThatCannotBeWrittenNamesTheFile) {
  LookUp("sample name");
  // The missing folder makes the write fail whatever the rights of the user running the test.
  const std::string path = home_->Home() + "/no such folder/chart.png";
  WithFormChart([&](QDialog*, FormChartView* view) {
    platform::QueueAnswer(QString::fromStdString(path));
    KeyIn(view, Qt::Key_S, Qt::ControlModifier);
  });
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find(path), std::string::npos) << messages_[0];
}

TEST_F(FormChartWindowTest, PrintWithoutAPrinterWritesAPdfIntoPrints) {
  // Makes the program find no printer, so the result is the same on machines that have one.
  HardCopyPrinter::SetPrinterCheckHook([] { return false; });
  LookUp("sample name");
  WithFormChart([&](QDialog*, FormChartView* view) { KeyIn(view, Qt::Key_P, Qt::ControlModifier); });
  std::vector<fs::path> prints;
  std::error_code ec;
  // With an error code the iterator is simply at its end when the folder does not exist. The count
  // below then fails instead of an exception ending the test.
  for (const auto& e : fs::directory_iterator(home_->Home() + "/AshbyDaleData/Turfbook/Prints", ec))
    prints.push_back(e.path());
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(Head(prints[0], 5), "%PDF-");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "No printer is installed: the print was written to the file " + prints[0].string() + ".");
}

TEST_F(FormChartWindowTest, NoStartsNoWindow) {
  // The welcome page, then a horse that never ran.
  for (const char* name : {"", "new horse"}) {
    if (*name) LookUp(name);
    // Cleared just before F4, so that the one message expected below can come only from F4 and not
    // from the lookup or the round before.
    messages_.clear();
    EXPECT_FALSE(WithFormChart([](QDialog*, FormChartView*) {})) << name;
    EXPECT_EQ(messages_, std::vector<std::string>{"no starts to chart"}) << name;
    EXPECT_EQ(QApplication::focusWidget(), Field());
  }
}

TEST_F(FormChartWindowTest, ADamagedChartFileIsReportedAndNoWindowOpens) {
  LookUp("sample name");
  // The file is cut only after the lookup has succeeded, so the damage is met by F4 and not by the
  // search for the horse.
  fs::resize_file(home_->DataFolder() + "CHART.IDX", 64);
  EXPECT_FALSE(WithFormChart([](QDialog*, FormChartView*) {}));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find(home_->DataFolder() + "CHART.IDX"), std::string::npos) << messages_[0];
  EXPECT_EQ(QApplication::focusWidget(), Field());
}

}  // namespace
}  // namespace turfbook

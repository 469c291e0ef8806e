// SPDX-License-Identifier: MIT
// Each side window shown modally under the offscreen platform and driven with real
// key events while it runs.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <functional>

#include "platform/dialogs.h"
#include "reports/horse_page.h"
#include "logic/page_navigation.h"
#include "sidewindows/angles_window.h"
#include "sidewindows/book_directory.h"
#include "sidewindows/chart_viewer.h"
#include "sidewindows/combo_index.h"
#include "logic/combo_list_file.h"
#include "sidewindows/find_horse.h"
#include "sidewindows/horse_index.h"
#include "sidewindows/jockey_index.h"
#include "sidewindows/pick_list.h"
#include "sidewindows/trainer_index.h"
#include "sidewindows/web_links.h"
#include "angle_fixture.h"
#include "find_fixture.h"
#include "side_fixture.h"

namespace turfbook::testing {
namespace {

// Drives modal windows from inside their own event loops and checks what they show and hand back.
// A test builds a fixture database and a window, arms the steps with WhenShown, then makes the
// blocking call; a timer runs the steps while that call waits, and its return value is checked
// afterwards. The arming has to come first, because nothing after the blocking call runs until the
// window closes. The step lambdas refer to the test's locals, which stay alive while the call
// blocks. Tests that expect messages collect them through a hook which they remove again before
// their locals go.
class SideWindows : public ::testing::Test {
 protected:
  // Once the dialog is on screen, runs the steps (key clicks) on it. A dialog the
  // steps leave open is closed, and the test fails.
  static void WhenShown(QDialog* dialog, std::function<void()> steps) {
    // The lambda holds its own copy of the steps, since the caller's temporary is gone when the
    // timer fires. The dialog is the timer's context object, so a dialog destroyed earlier cancels
    // the call.
    QTimer::singleShot(10, dialog, [dialog, steps] {
      // Not on screen yet: arm another 10 ms wait instead of sending keys to a hidden window.
      if (!dialog->isVisible()) return WhenShown(dialog, steps);
      QApplication::processEvents();
      steps();
      // An ASSERT that fails inside the steps leaves only the steps, so control still gets here
      // and the dialog is closed rather than blocking the run.
      if (!dialog->isVisible()) return;
      ADD_FAILURE() << dialog->windowTitle().toStdString() << " was left open";
      // Ends the modal loop with a result that is neither QDialog::Rejected (0) nor
      // QDialog::Accepted (1).
      dialog->done(2);
    });
  }

  // Sends a press and release of each key straight to the target, whichever widget has the focus.
  // A key that closes the window therefore belongs at the end of the list.
  static void Keys(QWidget* target, std::initializer_list<Qt::Key> keys) {
    for (Qt::Key k : keys) QTest::keyClick(target, k);
  }

  template <typename T>
  static T* Find(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(name);
    // EXPECT rather than ASSERT, because GoogleTest's fatal checks cannot be used in a function
    // that returns a value. The name in the message tells which child was not found.
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // The row texts from top to bottom as UTF-8, with their padding kept, so a comparison also
  // checks the column layout.
  static std::vector<std::string> Rows(QListWidget* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
  }

  // Presses Ctrl+Shift+C on the target and returns what reached the clipboard. Clearing first
  // matters: a key press that copies nothing then gives an empty string, not the text of an
  // earlier copy.
  static QString Copied(QWidget* target) {
    QApplication::clipboard()->clear();
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    return QApplication::clipboard()->text();
  }
};

// The horse page's windows with the real not-found list.
class RealWindows : public HorsePageWindows {
 public:
  explicit RealWindows(HorseIndex& index) : index_(index) {}
  std::optional<std::string> ShowNearHorses(int32_t negated_stop_position) override {
    // Noted before the call blocks, so the test can count the openings and see the position each
    // one was given.
    asked.push_back(negated_stop_position);
    return index_.ShowNearHorses(negated_stop_position);
  }
  HistoryList& History() { return history_; }
  std::vector<int32_t> asked;

 private:
  // Held by reference: the index window must outlive this object.
  HorseIndex& index_;
  HistoryList history_;
};

// Opens the not-found list directly for a pick and for Esc, then through ShowHorsePage, where
// picking a filler row has to lead to a second search.
TEST_F(SideWindows, NearHorsesPickCancelAndAFillerRowPicked) {
  ReportDatabase db(SideDraft());
  HorseIndex window(db.stores, nullptr);
  EXPECT_EQ(window.windowTitle(), "NoSuchHORSE");
  QListWidget* list = Find<QListWidget>(&window, "HorseList");

  // Position 1 of the index stands in row 7 and the rows above it are filler. One Down goes to row
  // 8, so Return hands back ALPHA, padded to 24 characters.
  WhenShown(&window, [&] {
    EXPECT_EQ(list->currentRow(), 7);
    EXPECT_EQ(list->item(7)->text().toStdString(), kLongName);
    EXPECT_EQ(list->item(6)->text(), QString(31, QChar(0x2302)));
    Keys(list, {Qt::Key_Down, Qt::Key_Return});
  });
  EXPECT_EQ(window.ShowNearHorses(-1), PadText("ALPHA", 24));

  WhenShown(&window, [&] { Keys(list, {Qt::Key_Escape}); });
  EXPECT_EQ(window.ShowNearHorses(-1), std::nullopt);

  // A filler row is in no run of the index: the list opens again where that search
  // stopped, and Esc there gives up the page.
  RealWindows windows(window);
  WhenShown(&window, [&] {
    Keys(list, {Qt::Key_Home});
    EXPECT_EQ(list->currentRow(), 0);
    // Armed before Return is pressed, because Return ends this showing and the next one opens
    // inside the same ShowHorsePage call, where the test has no other chance to act.
    WhenShown(&window, [&] {
      // The filler sorts after every name: the search stops beyond the last one.
      for (int row = 0; row < 15; ++row) EXPECT_EQ(list->item(row)->text(), QString(31, QChar(0x2302)));
      Keys(list, {Qt::Key_Escape});
    });
    Keys(list, {Qt::Key_Return});
  });
  Page page;
  // AAA is not found, so the page asks for the list; the filler name picked there is not found
  // either, which makes it ask again.
  ShowHorsePage(PadText("AAA", 24), db.stores, db.state, windows.History(), page, windows);
  EXPECT_EQ(windows.asked.size(), 2u);
  // Stop positions are passed negated, so a stop further along the index is a smaller number:
  // "less than" here means beyond RecordCount() + 127.
  EXPECT_LT(windows.asked.at(1), -(db.stores.horses.RecordCount() + 127));
  // After Esc in the second list the page's first row is 80 blanks.
  EXPECT_EQ(page.Row(1), std::string(80, ' '));
}

// Opens the picker at trainer 7, moves by typing letters, and picks the row above the one the
// typing reached.
TEST_F(SideWindows, TrainerPickerTypeAheadAndPick) {
  ReportDatabase db(SideDraft());
  TrainerIndex window(db.stores, nullptr);
  EXPECT_EQ(window.windowTitle(), "NoSuchTRAINER");
  QListWidget* list = Find<QListWidget>(&window, "TrainerList");
  WhenShown(&window, [&] {
    EXPECT_EQ(list->item(7)->text().trimmed(), "GRANT GUS");
    EXPECT_EQ(list->item(0)->text(), QString(16, '@'));
    QTest::keyClick(list, 'Z');
    QTest::keyClick(list, 'Q');
    EXPECT_TRUE(list->item(7)->text().startsWith('Z'));
    QTest::keyClick(list, 'I');
    // The row holds 16 characters, so the name ends at ALBER.
    EXPECT_EQ(list->item(7)->text(), "ZIMMERMANN ALBER");
    // Up goes from row 7 to row 6, ZANE ROY, so the pick is that trainer's number 11 and not the
    // one typed for.
    Keys(list, {Qt::Key_Up, Qt::Key_Return});
  });
  const std::optional<PersonPick> pick = window.PickTrainer(7);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->number, 11);
  EXPECT_EQ(pick->name, PadText("ZANE ROY", 16));

  WhenShown(&window, [&] { Keys(list, {Qt::Key_Escape}); });
  EXPECT_EQ(window.PickTrainer(7), std::nullopt);
}

TEST_F(SideWindows, JockeyPickerMasksTheCurrentNumberAndPicksByClick) {
  ReportDatabase db(SideDraft());
  JockeyIndex window(db.stores, nullptr);
  EXPECT_EQ(window.windowTitle(), "NoSuchJockey");
  QListWidget* list = Find<QListWidget>(&window, "JockeyList");
  WhenShown(&window, [&] {
    EXPECT_EQ(list->item(7)->text().trimmed(), "EVANS PAT");
    const QRect row6 = list->visualItemRect(list->item(6));
    // The click goes to the viewport, because visualItemRect gives viewport coordinates. One click
    // both picks and closes; no Return follows.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row6.center());
  });
  // The high bit is ignored: 0x8000 | 5 opens on jockey 5 in row 7, as plain 5 would. Row 6 above
  // it is jockey 4.
  const std::optional<PersonPick> pick = window.PickJockey(0x8000 | 5);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->number, 4);
}

// Covers where the list opens for the current horse, the two sort orders reached with Backspace,
// and the 24-character name handed back for a line.
TEST_F(SideWindows, CombinationIndexScrollsSortsAndHandsBackTheWholeName) {
  ReportDatabase db(SideDraft());
  ComboIndex window(db.stores, db.state, nullptr);
  QListWidget* list = Find<QListWidget>(&window, "ComboList");
  WhenShown(&window, [&] {
    EXPECT_EQ(window.windowTitle(), "Trainer =  BAKER BEN");
    EXPECT_EQ(Find<QLabel>(&window, "HumanLabel")->text(), "Trainer Combos");
    EXPECT_EQ(Find<QGroupBox>(&window, "RadioSort")->title(), "Sort");
    EXPECT_EQ(list->currentRow(), 23);
    EXPECT_EQ(list->indexAt(QPoint(5, 5)).row(), 8);  // line 23 is the 16th row shown
    Keys(list, {Qt::Key_Escape});
  });
  EXPECT_EQ(window.ShowCombinations(ComboKind::kTrainer, {kSixtyTrainer, "BAKER BEN       "}),
            std::nullopt);

  db.state.current_horse = kFirstOfSixty + 55;  // near the end: as near the 16th row as it goes
  WhenShown(&window, [&] {
    EXPECT_EQ(list->currentRow(), 55);
    EXPECT_EQ(list->indexAt(QPoint(5, 5)).row(), 29);
    Keys(list, {Qt::Key_Escape});
  });
  window.ShowCombinations(ComboKind::kTrainer, {kSixtyTrainer, "BAKER BEN       "});

  db.state.current_horse = kFirstSorted + 2;  // ZULU
  WhenShown(&window, [&] {
    EXPECT_EQ(window.windowTitle(), "Trainer =  DAVIS DAN");
    EXPECT_EQ(list->currentRow(), 2);
    Keys(list, {Qt::Key_Backspace});  // by partner: ZULU (adams) first
    // The selection follows the horse, not the row number: ZULU goes from row 2 to row 0 and, with
    // the second Backspace, to row 5.
    EXPECT_EQ(list->currentRow(), 0);
    // The copy starts with the list's first line, so its first 8 characters show that ZULU now
    // leads: four for the columns before the name, four for the name.
    EXPECT_EQ(Copied(list).toStdString().substr(0, 8), " 3^ ZULU");
    Keys(list, {Qt::Key_Backspace});  // by horse: ZULU last
    EXPECT_EQ(list->currentRow(), 5);
    Keys(list, {Qt::Key_Return});
  });
  EXPECT_EQ(window.ShowCombinations(ComboKind::kTrainer, {kSortTrainer, "DAVIS DAN       "}),
            PadText("ZULU", 24));

  // Return alone picks the line the list opened on. The whole long name must come back, as it is
  // the caller's key to the horse.
  WhenShown(&window, [&] { Keys(list, {Qt::Key_Return}); });
  EXPECT_EQ(window.ShowCombinations(ComboKind::kTrainer, {kLongNameTrainer, "ABBOTT ANN      "}),
            kLongName);
}

// The picker's row holds 16 characters of a name; the window shows all of it.
TEST_F(SideWindows, CombinationIndexShowsThePersonsWholeName) {
  ReportDatabase db(SideDraft());
  ComboIndex window(db.stores, db.state, nullptr);
  QListWidget* list = Find<QListWidget>(&window, "ComboList");
  WhenShown(&window, [&] {
    // The call below passes only the 16 characters ZIMMERMANN ALBER, so the ending TO can come
    // only from the database.
    EXPECT_EQ(window.windowTitle(), "Trainer =  ZIMMERMANN ALBERTO");
    EXPECT_EQ(Find<QLabel>(&window, "HumanName")->text(), "ZIMMERMANN ALBERTO");
    // Choosing a line fills LineStats, so a row is set before the label is read.
    list->setCurrentRow(0);
    const QString stats = Find<QLabel>(&window, "LineStats")->text();
    EXPECT_TRUE(stats.contains("with zimmermann alberto;")) << stats.toStdString();
    const std::pair<const char*, const char*> boxes[] = {
        {"WIN0filter", "Maiden"}, {"WIN1filter", "1 WIN"}, {"WIN2filter", "2  WINS"}, {"WIN3filter", "OPEN"}};
    for (const auto& [box, caption] : boxes) EXPECT_EQ(Find<QCheckBox>(&window, box)->text(), caption) << box;
    Keys(list, {Qt::Key_Escape});
  });
  // The result is not checked: this test is about what the window shows.
  window.ShowCombinations(ComboKind::kTrainer, {kLongPersonTrainer, "ZIMMERMANN ALBER"});
}

// A list height that is not a whole number of rows would show a cut row at the bottom and upset
// the scroll positions checked in the tests above.
TEST_F(SideWindows, CombinationListShowsWholeRowsOnly) {
  ReportDatabase db(SideDraft());
  ComboIndex window(db.stores, db.state, nullptr);
  QListWidget* list = Find<QListWidget>(&window, "ComboList");
  WhenShown(&window, [&] {
    const int row_height = list->visualItemRect(list->item(0)).height();
    // The height sums below rest on this value: 31 rows of 19 pixels make a viewport of 589. A
    // failure leaves the steps, and WhenShown closes the window.
    ASSERT_EQ(row_height, 19);
    EXPECT_EQ(list->viewport()->height(), 31 * row_height) << "31 rows and no part of a 32nd";
    const int top = list->indexAt(QPoint(5, 0)).row();
    // The last pixel, 588, lies in the 31st row (588 / 19 = 30, counted from 0), hence top + 30.
    EXPECT_EQ(list->indexAt(QPoint(5, list->viewport()->height() - 1)).row(), top + 30);
    Keys(list, {Qt::Key_Escape});
  });
  window.ShowCombinations(ComboKind::kTrainer, {kSixtyTrainer, "BAKER BEN       "});
}

// The boxes clicked as a user clicks them: the lines, the statistics, RESET, Save List
// and the pick of a filtered list.
TEST_F(SideWindows, CombinationFiltersClickedStatisticsAndSaveList) {
  ReportDatabase db(filters::Draft());
  db.state.current_horse = filters::kMarked;
  // A fixed day in 2020, the same year that Build is given further down for the expected file.
  db.state.startup_day = k05Jan20;
  TempDir dir;
  ComboIndex window(db.stores, db.state, nullptr);
  window.SetListFolder(dir.path().string());
  QListWidget* list = Find<QListWidget>(&window, "ComboList");
  QLabel* stats = Find<QLabel>(&window, "HumanStats");
  QLabel* line = Find<QLabel>(&window, "LineStats");
  // On the box's mark: a check box takes only clicks on its mark and caption.
  auto click = [&](const char* box) { QTest::mouseClick(Find<QWidget>(&window, box), Qt::LeftButton, {}, QPoint(8, 10)); };
  // The name field starts at character 4 and is 20 wide; trimming its padding lets the checks use
  // bare names.
  auto names = [&] {
    std::vector<std::string> shown;
    for (const std::string& row : Rows(list)) shown.push_back(QString::fromStdString(row.substr(4, 20)).trimmed().toStdString());
    return shown;
  };
  QStringList messages;
  // The hook writes into a local of this test, so it has to be removed before the test returns.
  platform::SetMessageHook([&](const QString& text) { messages << text; });
  const std::string csv = (dir.path() / "fillies.csv").string();
  // A plain file where the second save wants a folder, so that "a file/x.csv" cannot be created.
  std::ofstream(dir.path() / "a file") << "x";
  WhenShown(&window, [&] {
    const std::vector<std::string> all = Rows(list);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(list->currentRow(), 2) << "the marked horse";
    // 2+1+3+3 starts with the trainer, 0+0+2+2 wins, 1+1+2+3 in the first three.
    EXPECT_EQ(stats->text(), "9 starts,  4 wins,  44.4% wins,  77.8% in the money");
    // The same 3 starts and 2 wins that CHARLIE adds to the totals above, followed by the part of
    // them with the jockey as well. The wording follows the count: "2 wins" but "1 win".
    EXPECT_EQ(line->text(), "CHARLIE:  3 starts, 2 wins with trainer one;  2 starts, 1 win with trainer one and jockey one");

    click("FilliesCheckBox");
    EXPECT_EQ(names(), (std::vector<std::string>{"BRAVO", "DELTA"}));
    EXPECT_EQ(list->currentRow(), 0) << "the marked horse is hidden: the first line";
    // BRAVO and DELTA only: 1 + 3 starts, 0 + 2 wins (2 of 4 is 50.0%) and 1 + 3 in the first
    // three (4 of 4 is 100.0%). The totals are those of the lines shown.
    EXPECT_EQ(stats->text(), "4 starts,  2 wins,  50.0% wins,  100.0% in the money");
    EXPECT_EQ(Copied(list), QString::fromStdString(all[1] + "\n" + all[3] + "\n")) << "the lines shown";
    click("TurfCheckBox");  // another group: still both
    EXPECT_EQ(names(), (std::vector<std::string>{"BRAVO", "DELTA"}));
    click("WIN1filter");
    EXPECT_EQ(names(), std::vector<std::string>{"BRAVO"});
    click("WIN1filter");
    click("ColtsCheckBox");  // "or" in the group: every sex again, still turf only
    EXPECT_EQ(names(), (std::vector<std::string>{"BRAVO", "DELTA"}));
    click("Year2CheckBox");  // no turf two-year-old
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(line->text(), "No horse passes the boxes checked: RESET shows them all.");
    // With no starts there is nothing to divide by, so a hyphen stands in place of each
    // percentage.
    EXPECT_EQ(stats->text(), "0 starts,  0 wins,  - wins,  - in the money");
    click("CheckAllButton");
    EXPECT_EQ(Rows(list), all);
    for (const char* box : {"ColtsCheckBox", "FilliesCheckBox", "Year2CheckBox", "TurfCheckBox"})
      EXPECT_FALSE(Find<QCheckBox>(&window, box)->isChecked()) << box;
    // RESET also brings the selection back to the marked horse, which is in the list again.
    EXPECT_EQ(list->currentRow(), 2);

    click("FilliesCheckBox");
    // Save List: the lines shown; a folder that cannot be made names the file.
    platform::QueueAnswer(QString::fromStdString(csv));
    click("SaveButton");
    // An answer is queued before the key or click that asks for the file name, since the question
    // is put while that event is handled.
    platform::QueueAnswer(QString::fromStdString((dir.path() / "a file" / "x.csv").string()));
    QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toStdString(), "The list was written to the file " + csv + ".");
    EXPECT_TRUE(messages[1].contains("a file/x.csv")) << messages[1].toStdString();
    // The pick of a filtered list hands back the line's horse.
    Keys(list, {Qt::Key_Down, Qt::Key_Return});
  });
  // The filtered list is BRAVO, DELTA with row 0 current, so Down and Return pick DELTA. Row 1 of
  // the full list would have been BRAVO.
  EXPECT_EQ(window.ShowCombinations(ComboKind::kTrainer, {filters::kTrainer, "TRAINER ONE     "}), PadText("DELTA", 24));
  platform::SetMessageHook({});

  std::ifstream in(csv, std::ios::binary);
  // Read in binary mode so that the line endings are compared too.
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  ComboTable fillies;
  // The expected file is made apart from the window: the same table is built, filtered to fillies
  // and turned into CSV text.
  fillies.Build(db.stores, ComboKind::kTrainer, filters::kTrainer, 2020, filters::kMarked, db.state.first_chart_date);
  ComboFilter filter;
  filter.fillies = true;
  fillies.Filter(filter);
  EXPECT_EQ(written, ComboCsv(fillies.Rows()));
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
  // directory_iterator promises no order, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"a file", "fillies.csv"})) << "no temporary file is left";

  // The next opening starts with every box unchecked.
  WhenShown(&window, [&] {
    // The last showing closed with the fillies box checked and two lines in view; all five are
    // back.
    EXPECT_EQ(list->count(), 5);
    EXPECT_FALSE(Find<QCheckBox>(&window, "FilliesCheckBox")->isChecked());
    Keys(list, {Qt::Key_Escape});
  });
  window.ShowCombinations(ComboKind::kTrainer, {filters::kTrainer, "TRAINER ONE     "});
}

// The Angles view opened with F7 from a trainer's horses: its rows, copy, Save List,
// the starts behind a row and back, the dates, and a start picked for its chart; then
// the partner box choosing the starts with the marked horse's jockey.
TEST_F(SideWindows, AnglesViewListsTheStartsBehindARowAndPicksOneForItsChart) {
  angle_data::AngleDatabase data;
  ReportDatabase& db = data.db;
  db.state.current_horse = angle_data::kClaimedIn;
  db.state.startup_day = k05Jan20;
  TempDir dir;
  ComboIndex window(db.stores, db.state, nullptr);
  window.SetListFolder(dir.path().string());
  AnglesWindow* angles = nullptr;
  // The angles window is looked for among the application's top-level widgets. It has to exist
  // once ComboIndex is built, because steps are armed on it before F7 first shows it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* a = qobject_cast<AnglesWindow*>(w)) angles = a;
  ASSERT_NE(angles, nullptr);
  QListWidget* list = Find<QListWidget>(&window, "ComboList");
  QListWidget* rows = Find<QListWidget>(angles, "AnglesList");
  const std::vector<HorseStarts> horses = data.Gather();
  AngleScope scope;
  scope.person = angle_data::kTrainer;
  // The expected rows for a scope, computed from the gathered starts without the window. AngleLine
  // gives code page 437 text, so it is converted to UTF-8 to match Rows.
  auto lines = [&](const AngleScope& s) {
    std::vector<std::string> out;
    for (const AngleRow& row : ComputeAngles(horses, s)) out.push_back(Cp437ToUtf8(AngleLine(row)));
    return out;
  };
  QStringList messages;
  platform::SetMessageHook([&](const QString& text) { messages << text; });
  const std::string csv = (dir.path() / "angles.csv").string();
  const PersonPick trainer{angle_data::kTrainer, "ANGLE ANN       "};

  WhenShown(&window, [&] {
    // Armed before F7, since that key click does not return until the angles window has closed.
    WhenShown(angles, [&] {
      EXPECT_EQ(angles->windowTitle(), "Trainer =  ANGLE ANN:  Angles");
      EXPECT_EQ(Rows(rows), lines(scope));
      EXPECT_EQ(rows->currentRow(), 0);
      QString copied = QString::fromStdString(AngleHeading()) + "\n";
      for (const std::string& line : lines(scope)) copied += QString::fromStdString(line) + "\n";
      EXPECT_EQ(Copied(rows), copied);
      platform::QueueAnswer(QString::fromStdString(csv));
      QTest::keyClick(rows, Qt::Key_S, Qt::ControlModifier);
      Keys(rows, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});  // blinkers off
      ASSERT_EQ(rows->count(), 1);
      EXPECT_EQ(rows->item(0)->text().left(18), "25Mar20  Aqu    1 ");
      // While the starts are listed, Esc goes back to the angles, on the row that was opened (3),
      // and leaves the window open.
      Keys(rows, {Qt::Key_Escape});
      EXPECT_EQ(rows->count(), kAngleCount);
      EXPECT_EQ(rows->currentRow(), 3);
      QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
      EXPECT_EQ(rows->count(), 10) << "a double click lists the starts too";
      Keys(rows, {Qt::Key_Escape});
      // The day number is turned into a calendar date for the date box, while the expected scope
      // keeps the number itself.
      const CalendarDate from = DayToDate(angle_data::kBase + 25);
      Find<QDateEdit>(angles, "AnglesFrom")->setDate(QDate(from.year, from.month, from.day));
      AngleScope later = scope;
      later.from = angle_data::kBase + 25;
      EXPECT_EQ(Rows(rows), lines(later));
      Keys(rows, {Qt::Key_Home, Qt::Key_Return});
      // The first row listed 10 starts before; with the later first date three of them drop out.
      EXPECT_EQ(rows->count(), 7);
      Keys(rows, {Qt::Key_Return});  // the newest start
    });
    Keys(list, {Qt::Key_F7});
  });
  // No horse was picked, so the call returns nothing. The start chosen in the angles is fetched
  // separately with TakePickedRace.
  EXPECT_EQ(window.ShowCombinations(ComboKind::kTrainer, trainer), std::nullopt);
  const std::optional<ComboIndex::PickedRace> race = window.TakePickedRace();
  ASSERT_TRUE(race);
  EXPECT_EQ(race->key, WithLineIndex(db.image().RaceKey(11), 6));
  EXPECT_EQ(race->record, db.image().StarterRecordNumber(11, 6));
  // Taking the race empties it, so an old pick cannot turn up after a later showing.
  EXPECT_FALSE(window.TakePickedRace()) << "taken once";
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0].toStdString(), "The list was written to the file " + csv + ".");
  std::ifstream in(csv, std::ios::binary);
  // The file was saved before the date was changed, so it must hold the rows of the whole scope.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), AnglesCsv(ComputeAngles(horses, scope)));

  WhenShown(&window, [&] {
    QTest::mouseClick(Find<QWidget>(&window, "HumanCheckBox"), Qt::LeftButton, {}, QPoint(8, 10));
    WhenShown(angles, [&] {
      EXPECT_EQ(angles->windowTitle(), "Trainer =  ANGLE ANN:  Angles with jockey partner pat");
      AngleScope partner = scope;
      partner.partner = angle_data::kPartner;
      // The scope has no first date again: the date set in the previous showing is not carried
      // over.
      EXPECT_EQ(Rows(rows), lines(partner));
      // Here the angles are listed, not the starts behind one, so Esc closes the window.
      Keys(rows, {Qt::Key_Escape});
    });
    QTest::mouseClick(Find<QWidget>(&window, "AnglesButton"), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible()) << "Esc in the angles goes back to the horses";
    // The focus may come back to the list only after some events have been handled, so wait for it
    // in steps of 5 ms, at most about a second.
    for (int i = 0; i < 200 && QApplication::focusWidget() != list; ++i) QTest::qWait(5);
    EXPECT_EQ(QApplication::focusWidget(), list);
    Keys(list, {Qt::Key_Escape});
  });
  EXPECT_EQ(window.ShowCombinations(ComboKind::kTrainer, trainer), std::nullopt);
  EXPECT_FALSE(window.TakePickedRace());
  platform::SetMessageHook({});
}

// The track list is empty until a day is chosen; then it has 30 rows, with hyphens filling those
// that have no track.
TEST_F(SideWindows, ChartBrowserListsTheTracksOfTheChosenDay) {
  ReportDatabase db(SideDraft());
  ChartViewer window(db.stores, nullptr);
  EXPECT_EQ(window.windowTitle(), "ChartBrowser");
  QListView* dates = Find<QListView>(&window, "DateListBox");
  QListWidget* tracks = Find<QListWidget>(&window, "TrackListBox");
  EXPECT_EQ(Find<QListWidget>(&window, "RaceListBox")->count(), 0);
  WhenShown(&window, [&] {
    EXPECT_EQ(tracks->count(), 0) << "no tracks before a day is chosen";
    Keys(dates, {Qt::Key_Down});
    EXPECT_EQ(tracks->item(0)->text(), "Aqueduct       ");
    EXPECT_EQ(tracks->item(1)->text(), QString(16, '-'));
    // The copy is the day, a blank line and every row: one track and 29 hyphen rows.
    EXPECT_EQ(Copied(dates), "Sun 05-Jan-2020\n\nAqueduct       \n" + QString(16, '-').append('\n').repeated(29));
    Keys(dates, {Qt::Key_Escape});
  });
  EXPECT_EQ(window.Browse(), std::nullopt);
}

// The keyboard alone: Tab from the dates to the tracks to the races, the arrows and
// Home in each list, and Enter on a race hands it back.
TEST_F(SideWindows, ChartBrowserRacesOfTheChosenTrackByKeyboard) {
  ReportDatabase db(BrowserDraft());
  ChartViewer window(db.stores, nullptr);
  QListView* dates = Find<QListView>(&window, "DateListBox");
  QListWidget* tracks = Find<QListWidget>(&window, "TrackListBox");
  QListWidget* races = Find<QListWidget>(&window, "RaceListBox");
  const std::vector<std::string> aqueduct = {
      " 1  6.0f     C0    1 ABCDEFGHIJKLMNOPQRSTUVWX",
      " 2  8.5f     C0    2 ABCDEFGHIJKLMNOPQRSTUVWX",
      " 3  7.5f (T) C0    3 SIXTY A"};
  WhenShown(&window, [&] {
    Keys(dates, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Home});  // 05Jan20, the newest day
    Keys(dates, {Qt::Key_Tab});
    ASSERT_EQ(QApplication::focusWidget(), tracks);
    EXPECT_EQ(races->count(), 0) << "no track chosen yet";
    Keys(tracks, {Qt::Key_Down});
    EXPECT_EQ(Rows(races), aqueduct);
    // Only the end of the copy is compared, so the heading above the blank line is left open.
    EXPECT_EQ(Copied(races).endsWith("\n\n" + QString::fromStdString(aqueduct[0] + "\n" + aqueduct[1] + "\n" +
                                                                    aqueduct[2] + "\n")),
              true);
    Keys(tracks, {Qt::Key_Down});  // Belmont: one race, no starters, no winner
    EXPECT_EQ(Rows(races), std::vector<std::string>{" 5  6.0f     C0    0 "});
    Keys(tracks, {Qt::Key_Down});  // a hyphen row: no track
    EXPECT_EQ(races->count(), 0);
    // Two Ups go from the hyphen row past Belmont to Aqueduct, which fills the races again before
    // Tab moves on to them.
    Keys(tracks, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Tab});
    ASSERT_EQ(QApplication::focusWidget(), races);
    // The first Down selects the first race and the second Down the next, so Return hands back
    // race 2.
    Keys(races, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  });
  const std::optional<CardRaceRow> picked = window.Browse();
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->race, 2);
  EXPECT_EQ(picked->key, MakeChartKey(k05Jan20, kAqu, 2, 1));
  EXPECT_EQ(picked->first_record, db.image().StarterRecordNumber(kBrowserAqueductRace2, 1));

  // Another day clears the races; a click on a track fills them as the keys do.
  WhenShown(&window, [&] {
    EXPECT_EQ(races->count(), 3) << "kept between showings";
    Keys(dates, {Qt::Key_Down});  // 15Dec19
    // The races belonged to a track of the other day, so they go as soon as the day changes.
    EXPECT_EQ(races->count(), 0);
    QTest::mouseClick(tracks->viewport(), Qt::LeftButton, {}, tracks->visualItemRect(tracks->item(0)).center());
    EXPECT_EQ(Rows(races), std::vector<std::string>{" 9  6.5f     C0    1 SIXTY E"});
    QTest::mouseDClick(races->viewport(), Qt::LeftButton, {}, races->visualItemRect(races->item(0)).center());
  });
  const std::optional<CardRaceRow> clicked = window.Browse();
  ASSERT_TRUE(clicked.has_value());
  EXPECT_EQ(clicked->key, MakeChartKey(k15Dec19, kSAx, 9, 1));
}

// A card whose trailer record lies beyond the end of CHART.IDX: the store's message,
// naming the file, and an empty race list; the window goes on.
TEST_F(SideWindows, ChartBrowserDamagedCardGivesTheStoresMessage) {
  DatabaseImage image = DatabaseImage::Build(BrowserDraft());
  // Exactly one record is cut from the end, so only the last block is damaged and the other cards
  // can still be read.
  image.Truncate("CHART.IDX", image.files.at("CHART.IDX").size() - kChartRecordSize);
  ReportDatabase db(std::move(image));
  QStringList messages;
  platform::SetMessageHook([&](const QString& text) { messages << text; });
  ChartViewer window(db.stores, nullptr);
  QListView* dates = Find<QListView>(&window, "DateListBox");
  QListWidget* tracks = Find<QListWidget>(&window, "TrackListBox");
  QListWidget* races = Find<QListWidget>(&window, "RaceListBox");
  WhenShown(&window, [&] {
    Keys(dates, {Qt::Key_Down, Qt::Key_Tab});  // 05Jan20
    Keys(tracks, {Qt::Key_Down});
    EXPECT_EQ(races->count(), 3) << "Aqueduct's blocks are whole";
    Keys(tracks, {Qt::Key_Down});  // Belmont's race is the last block
    EXPECT_EQ(races->count(), 0);
    Keys(tracks, {Qt::Key_Escape});
  });
  window.Browse();
  platform::SetMessageHook({});
  // One failed read gives one message, and the steps above went on to use the window after it.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("CHART.IDX")) << messages[0].toStdString();
}

// The first showing creates the missing folder; files added later appear without a new window
// being built.
TEST_F(SideWindows, PdfListRebuiltAtEveryShowing) {
  TempDir dir;
  const std::filesystem::path resources = dir.path() / "Resources";
  BookDirectory window(resources.string(), nullptr);
  EXPECT_EQ(window.windowTitle(), "Condition Book Resource Files");
  QListWidget* list = Find<QListWidget>(&window, "BookList");

  // With no row to pick, Return closes the window and nothing is handed back.
  WhenShown(&window, [&] { Keys(list, {Qt::Key_Return}); });
  EXPECT_EQ(window.PickBook(), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(resources));

  for (const char* name : {"b.pdf", "A.pdf", "notes.txt"}) std::ofstream(resources / name) << "x";
  WhenShown(&window, [&] {
    // Only the PDF files are listed; notes.txt is left out.
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"A.pdf", "b.pdf"}));
    EXPECT_EQ(list->currentRow(), -1);
    // No row is current at first, so the first Down selects A.pdf and the second b.pdf.
    Keys(list, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  });
  EXPECT_EQ(window.PickBook(), "b.pdf");
}

// One window is shown four times: Return with nothing selected, Return on a row, Return again on
// the kept row, and Esc.
TEST_F(SideWindows, WebLinksRowsAndTheSelectionKeptBetweenShowings) {
  WebLinks window(nullptr);
  EXPECT_EQ(window.windowTitle(), "WebLinkForm");
  EXPECT_EQ(Find<QLabel>(&window, "WebMenu")->text(), "Select Website");
  QListWidget* list = Find<QListWidget>(&window, "WebList");
  EXPECT_EQ(Rows(list), (std::vector<std::string>{"Ashby Dale Data updates", "Equibase Horsemen",
                                                  "Daily Racing Form"}));
  WhenShown(&window, [&] { Keys(list, {Qt::Key_Return}); });
  EXPECT_EQ(window.PickSite(), std::nullopt);
  WhenShown(&window, [&] { Keys(list, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}); });
  EXPECT_EQ(window.PickSite(), 1);
  // No arrow key this time: the row chosen in the last showing is still current, so Return picks 1
  // again.
  WhenShown(&window, [&] { Keys(list, {Qt::Key_Return}); });
  EXPECT_EQ(window.PickSite(), 1);
  // Esc picks nothing even though a row is still selected.
  WhenShown(&window, [&] { Keys(list, {Qt::Key_Escape}); });
  EXPECT_EQ(window.PickSite(), std::nullopt);
}

TEST_F(SideWindows, AFailedStoreReadShowsTheFileAndPicksNothing) {
  ReportDatabase db(SideDraft());
  QStringList messages;
  platform::SetMessageHook([&](const QString& text) { messages << text; });
  // Barn.IDX cut short while the program runs: trainer 6's list can no longer be read.
  std::filesystem::resize_file(db.stores.charts.Folder() + "Barn.IDX", 8);
  db.stores.Revalidate();
  ComboIndex window(db.stores, db.state, nullptr);
  // No steps are armed, because the window must not open: the failed read has to end the call
  // first. A window shown here would wait for input that does not come.
  EXPECT_EQ(window.ShowCombinations(ComboKind::kTrainer, {kManyTrainer, "FOSTER FAY      "}),
            std::nullopt);
  platform::SetMessageHook({});
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Barn.IDX")) << messages[0].toStdString();
}

// Where each window stands when shown, beside a main window at 100,50 of 970 x 557;
// without a main window only the screen-centred ones move, and only across.
TEST_F(SideWindows, PlacementsBesideTheMainWindow) {
  QWidget main;
  main.setGeometry(100, 50, 970, 557);
  QWidget window;
  window.resize(400, 300);
  // Half the window's width of 400 is taken from the middle of the screen; the result depends on
  // the screen, so it is computed and not written as a number.
  const int screen_left = QGuiApplication::primaryScreen()->geometry().center().x() - 200;
  // The offsets follow from the sizes: beside the main window is 4 across and 24 down (100 + 4, 50
  // + 24). In its middle, 970 - 400 = 570 leaves 285 on the left, and 557 - 300 = 257 leaves 129
  // above, rounded up. Centring by the middle pixel gives 584 - 200 = 384, one less than 385.
  const struct {
    Placement placement;
    QPoint with_main;
    QPoint without_main;
  } cases[] = {
      {Placement::kBesideMain, {104, 74}, {7, 9}},
      {Placement::kCentredOnMain, {384, 74}, {7, 9}},
      {Placement::kCentredOnScreen, {screen_left, 74}, {screen_left, 9}},
      {Placement::kMiddleOfMain, {385, 179}, {7, 9}},
  };
  for (const auto& c : cases) {
    // Back to a known place before each call, so a coordinate that is left alone shows up as 7 or
    // 9.
    window.move(7, 9);
    PlaceSideWindow(&window, &main, c.placement);
    EXPECT_EQ(window.pos(), c.with_main) << static_cast<int>(c.placement);
    window.move(7, 9);
    PlaceSideWindow(&window, nullptr, c.placement);
    EXPECT_EQ(window.pos(), c.without_main) << static_cast<int>(c.placement);
  }
}

// Types, pastes and picks in three showings of one window, with the keys going to the text field
// while the list follows.
TEST_F(SideWindows, FindByAnyPartOfANameTypedFilteredPickedAndLeft) {
  ReportDatabase db(FindDraft());
  FindHorse window(db.stores, nullptr);
  EXPECT_EQ(window.windowTitle(), "Find");
  QLineEdit* edit = Find<QLineEdit>(&window, "FindEdit");
  QListWidget* list = Find<QListWidget>(&window, "FindList");
  QLabel* count = Find<QLabel>(&window, "FindCount");

  WhenShown(&window, [&] {
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, "st9orm");
    EXPECT_EQ(edit->text(), "STORM") << "the name field's filter: capitals, no digits";
    // The text matches at the end, after a space or at the start of a name, and the matches come
    // in alphabetical order.
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"BRAINSTORM", "NIGHT STORM", "STORMY NIGHT"}));
    EXPECT_EQ(count->text(), "3 horses");
    EXPECT_EQ(list->currentRow(), 0);
    // From row 0 the keys go to 1, 2 and back to 1, so Return below picks NIGHT STORM.
    Keys(edit, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up});
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), edit) << "the text field keeps the focus";
    EXPECT_EQ(Copied(edit), "BRAINSTORM\nNIGHT STORM\nSTORMY NIGHT\n");
    Keys(edit, {Qt::Key_Return});
  });
  EXPECT_EQ(window.FindByPart(), PadText("NIGHT STORM", 24));

  WhenShown(&window, [&] {
    EXPECT_EQ(edit->text(), "") << "each opening starts empty";
    QTest::keyClicks(edit, "many");
    // The list stops at 500 rows, while the label still gives the full count of 620.
    EXPECT_EQ(list->count(), 500);
    EXPECT_EQ(count->text(), "The first 500 of 620 horses");
    // Typed after the earlier text, so the search is now for MANYQQQ.
    QTest::keyClicks(edit, "qqq");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(count->text(), "No horse's name holds \"MANYQQQ\".");
    Keys(edit, {Qt::Key_Return});
    EXPECT_TRUE(window.isVisible()) << "Enter with no row picks nothing";
    Keys(edit, {Qt::Key_Escape});
  });
  EXPECT_EQ(window.FindByPart(), std::nullopt);

  WhenShown(&window, [&] {
    // Typed and pasted without the apostrophe (a pasted typographic one is dropped).
    QTest::keyClicks(edit, "two phils");
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"TWO PHIL'S"}));
    edit->clear();
    QApplication::clipboard()->setText(QString::fromUtf8("Two Phil\u2019s"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "TWO PHILS");
    // The apostrophe in the stored name is passed over in the match, so PHILS finds PHIL'S.
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"TWO PHIL'S"}));
    edit->clear();
    QApplication::clipboard()->setText("wal7ker");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "WALKER") << "pasted text goes through the filter";
    // ASSERT, because the double click below needs row 1 to exist.
    ASSERT_EQ(Rows(list), (std::vector<std::string>{"SKY WALKER", "WALKER'S WAY", "WALKERVILLE"}));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  });
  // The horse comes back under its stored name, apostrophe included, not as the text that was
  // searched for.
  EXPECT_EQ(window.FindByPart(), PadText("WALKER'S WAY", 24));
}

}  // namespace
}  // namespace turfbook::testing

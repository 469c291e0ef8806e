// SPDX-License-Identifier: MIT
// The real main window on a database written with the writer, driven through its
// controls (found by their names) with real key and mouse events under the offscreen
// platform; modal windows are answered while they are open.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTextBlock>
#include <QUrl>
#include <QListWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

#include "main_window_fixture.h"
#include "mainwindow/glass_display.h"
#include "mainwindow/hard_copy.h"
#include "mainwindow/help_splash.h"
#include "mainwindow/main_form.h"
#include "mainwindow/program.h"
#include "logic/settings.h"
#include "logic/welcome_page.h"
#include "platform/desktop_shortcut.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/shell.h"
#include "platform/windows.h"
#include "reports/race_chart_page.h"
#include "sidewindows/horse_history.h"
#include "support/modal_window.h"

namespace turfbook {
namespace {

using namespace testing;

// ---- start-up ----

TEST_F(MainWindowTest, StartUpShowsTheWelcomePageAndCopiesItToThePage) {
  EXPECT_EQ(Main().windowTitle(), "Turfbook32");
  EXPECT_EQ(Main().size(), QSize(970, 557));
  const std::vector<std::string> welcome = WelcomeLines("Sun 05-Jan-2020");
  ASSERT_EQ(Glass()->Lines().Count(), 24u);
  for (size_t i = 0; i < 24; ++i) EXPECT_EQ(Glass()->Lines().Line(i), welcome[i]) << "line " << i;
  // What is painted: the welcome page in aqua on black.
  const QImage painted = Glass()->viewport()->grab().toImage();
  // Pixels are counted in the exact text colour, so softened edges do not count. The low bound of
  // 100 shows that text was painted without tying the test to a font.
  int aqua = 0;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = 0; x < painted.width(); ++x) aqua += painted.pixelColor(x, y) == QColor(0, 255, 255);
  EXPECT_GT(aqua, 100);
  EXPECT_EQ(painted.pixelColor(0, 0), QColor(0, 0, 0));
  // GLASS counts its lines from 0 and the page its rows from 1. Rows 1 to 23 take the lines of the
  // same number, so the page lacks the first line shown.
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(program_->CurrentPage().Row(row), welcome[row]);
  EXPECT_EQ(program_->CurrentPage().Row(24), "");
  EXPECT_EQ(Glass()->Background(), kGlassBackground);
  EXPECT_EQ(Glass()->TextColour(), kGlassText);
  EXPECT_TRUE(Field()->text().isEmpty());
  EXPECT_TRUE(State().history_mode);
  EXPECT_FALSE(Main().HistoryPrimed());
  // The home fixture makes the data folder and the Desktop but not this one, so finding it shows
  // that start-up created it.
  EXPECT_TRUE(std::filesystem::is_directory(home_->ResourcesFolder()));
  EXPECT_TRUE(messages_.empty());
}

// The order is part of what is checked, as the side windows are built by one sequence in start-up.
// className gives the name with its namespace, hence the prefixes.
TEST_F(MainWindowTest, EveryWindowIsCreatedOnceInTheStartUpOrder) {
  std::vector<std::string> classes;
  for (QWidget* w : program_->Windows()) classes.push_back(w->metaObject()->className());
  const std::vector<std::string> want = {
      "turfbook::MainForm",   "turfbook::ComboIndex",    "turfbook::HorseIndex",
      "turfbook::TrainerIndex", "turfbook::JockeyIndex", "turfbook::HorseHistory",
      "turfbook::BookDirectory", "turfbook::HelpSplash", "turfbook::WebLinks",
      "turfbook::ChartViewer", "turfbook::FormChartWindow", "turfbook::FindHorse",
      "turfbook::CardWindow"};
  EXPECT_EQ(classes, want);
  // Starts at 1 because window 0 is the main form, the one that start-up shows.
  for (size_t i = 1; i < program_->Windows().size(); ++i)
    EXPECT_FALSE(program_->Windows()[i]->isVisible()) << classes[i] << " is shown only on demand";
}

TEST_F(MainWindowTest, ControlsStandAtTheirPlacesInTheWideLayout) {
  struct Place {
    const char* name;
    QRect rect;
    const char* text;
  };
  // Rectangles are left, top, width and height. The key labels lie inside the big ones: f9label
  // spans 522 to 537, the bottom of WebLinkLabel's 477 to 537.
  const Place places[] = {
      {"ORIENT", {444, 4, 180, 45}, "[orient]"},      {"AlternateView", {630, 10, 30, 30}, "0"},
      {"HardCopyLabel", {675, 10, 90, 30}, "PRINT"},  {"WebLinkLabel", {35, 477, 180, 60}, "Web Links"},
      {"f9label", {35, 522, 30, 15}, "F9 "},          {"ChartLabel", {275, 477, 180, 60}, "PDF Resources"},
      {"f10label", {275, 522, 30, 15}, "F10"},        {"TrainerLabel", {515, 477, 180, 60}, "TRAINER"},
      {"f11label", {515, 522, 30, 12}, "F11"},        {"JockeyLabel", {755, 477, 180, 60}, "JOCKEY"},
      {"f12label", {755, 522, 30, 15}, "F12"},
  };
  for (const Place& p : places) {
    QLabel* label = Label(p.name);
    ASSERT_NE(label, nullptr) << p.name;
    EXPECT_EQ(label->geometry(), p.rect) << p.name;
    EXPECT_EQ(label->text(), p.text) << p.name;
  }
  EXPECT_EQ(Field()->geometry(), QRect(4, 4, 440, 43));
  // 24 is also the length of a padded horse name in the history, so a full name fits the field
  // exactly.
  EXPECT_EQ(Field()->maxLength(), 24);
  EXPECT_EQ(Glass()->geometry(), QRect(0, 51, 972, 411));
  EXPECT_EQ(Glass()->focusPolicy(), Qt::NoFocus) << "not a tab stop, and a click leaves the field the keyboard";
  // These buttons exist in the form but must stay hidden and disabled; the labels checked above
  // are the ones in use.
  for (const char* name : {"ChartButton", "TrainerButton", "JockeyButton"}) {
    QWidget* button = Main().findChild<QWidget*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_FALSE(button->isVisible()) << name;
    EXPECT_FALSE(button->isEnabled()) << name;
  }
}

TEST_F(MainWindowTest, TheDesktopShortcutIsValidAndPointsAtTheProgram) {
  const std::string path = platform::DesktopShortcutPath("Ashby Dale TURFBOOK-32", home_->Home() + "/Desktop");
  ASSERT_TRUE(std::filesystem::exists(path));
  QProcess validate;
  // Needs the desktop-file-validate tool on the machine; without it the wait fails and ends the
  // test.
  validate.start("desktop-file-validate", {QString::fromStdString(path)});
  ASSERT_TRUE(validate.waitForFinished(20000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString()
                                    << validate.readAllStandardError().toStdString();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The link gives the real path of the running test binary, which is the program the shortcut has
  // to start. The quotes in Exec keep a path with blanks in one piece.
  const std::string own = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_NE(text.str().find("Exec=\"" + own + "\""), std::string::npos) << text.str();
}

class LauncherShortcut : public MainWindowTest {
 protected:
  // Left empty so that the usual start does not happen first: each test calls StartWith with its
  // own kind of system, and the old shortcut must be there before the program starts.
  void SetUp() override {}
  void StartWith(const char* system64) {
    // Start runs this function after the home folder is made and before the windows are, so
    // start-up finds the shortcut already on the Desktop.
    Start(CardDraft(), system64, [](const TurfbookHome& home) {
      std::ofstream(platform::DesktopShortcutPath("Ashby Dale TURFBOOK-16", home.Home() + "/Desktop")) << "x";
    });
  }
  bool LauncherShortcutThere() {
    return std::filesystem::exists(platform::DesktopShortcutPath("Ashby Dale TURFBOOK-16", home_->Home() + "/Desktop"));
  }
};

TEST_F(LauncherShortcut, RemovedOnA64BitSystem) {
  StartWith("1");
  EXPECT_FALSE(LauncherShortcutThere());
}

TEST_F(LauncherShortcut, KeptOnA32BitSystem) {
  StartWith("0");
  EXPECT_TRUE(LauncherShortcutThere());
}

// ---- the road of a typed name ----

TEST_F(MainWindowTest, TheFilterKeepsCapitalsAndMarksAndRefusesDigits) {
  // The 7 and the comma are refused, which leaves 11 characters. After the Backspace there are 10,
  // so 14 of the 26 letters typed next fit before the field is full at 24.
  Type("sam'p le7.-@,");
  EXPECT_EQ(Field()->text(), "SAM'P LE.-@");
  QTest::keyClick(Field(), Qt::Key_Backspace);
  EXPECT_EQ(Field()->text(), "SAM'P LE.-");
  Type("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(Field()->text().size(), 24) << "the field holds 24 characters";
}

// A horse page goes under the lines already in GLASS: 24 of the welcome page and 24 new ones make
// 48. The state is set along with it, with three starts, none selected yet, and the padded name on
// top of the history.
TEST_F(MainWindowTest, EnterAppendsTheHorsePageBelowWhatIsShown) {
  Type("sample name");
  Enter();
  const std::vector<std::string> lines = Shown();
  ASSERT_EQ(lines.size(), 48u);
  EXPECT_EQ(lines[22], Cp437ToUtf8(WelcomeLines("Sun 05-Jan-2020")[22])) << "the welcome page stays";
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
  EXPECT_NE(LastPage()[2].find("SAMPLE NAME"), std::string::npos);
  EXPECT_TRUE(Field()->text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), Field());
  EXPECT_EQ(State().start_list.count, 3);
  EXPECT_EQ(State().start_list.selected, 0);
  EXPECT_EQ(program_->History().List().Item(0), kSample);
  EXPECT_EQ(State().print_title, kSample);
  // The display scrolls to its end, the new page.
  QScrollBar* bar = Glass()->verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum());
}

// The history holds placeholders at this point, so Enter does not open it and goes on to a page
// without a horse, which is 24 blank lines.
TEST_F(MainWindowTest, EnterOnAnEmptyFieldWithoutHistoryAppendsBlankLines) {
  Enter();
  const std::vector<std::string> lines = Shown();
  ASSERT_EQ(lines.size(), 48u);
  for (size_t i = 24; i < 48; ++i) EXPECT_EQ(lines[i], std::string(80, ' ')) << "line " << i;
  // An open history window would be a top-level widget, so all of those are searched for a visible
  // one.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && qobject_cast<HorseHistory*>(w)) << "no history window";
}

TEST_F(MainWindowTest, DownAndUpWalkTheStartsAndBackToTheHorsePage) {
  // The starts run from the newest back: race 7 of 05Jan20, race 4 of 15Dec19, race 2 of 13Oct19.
  // The race number is therefore enough to tell which start is shown.
  Type("sample name");
  Enter();
  Key(Qt::Key_Down);
  EXPECT_EQ(State().start_list.selected, 1);
  EXPECT_FALSE(State().history_mode);
  EXPECT_TRUE(ShowsRace(7)) << "GLASS is cleared for the chart";
  EXPECT_EQ(Glass()->Background(), kChartBackground);
  EXPECT_EQ(Glass()->TextColour(), kChartText);
  Key(Qt::Key_Down);
  EXPECT_TRUE(ShowsRace(4));
  Key(Qt::Key_Down);
  EXPECT_TRUE(ShowsRace(2));
  Key(Qt::Key_Down);
  EXPECT_TRUE(ShowsRace(2)) << "the last start again";
  EXPECT_EQ(State().start_list.selected, 3);
  // The third Down left start 3 selected although nothing moved, so two Ups lead over start 2 to
  // start 1.
  Key(Qt::Key_Up);
  Key(Qt::Key_Up);
  EXPECT_TRUE(ShowsRace(7));
  EXPECT_EQ(State().start_list.selected, 1);
  // Up from the first start: the horse page of history item 0, appended below.
  Key(Qt::Key_Up);
  EXPECT_TRUE(State().history_mode);
  // A chart replaces what GLASS holds, but a horse page is appended: 24 lines of the chart and 24
  // of the page.
  ASSERT_EQ(Shown().size(), 48u);
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
  EXPECT_EQ(Glass()->Background(), kGlassBackground);
  EXPECT_EQ(Glass()->TextColour(), kGlassText);
  Key(Qt::Key_Up);
  EXPECT_EQ(Shown().size(), 48u) << "Up on the horse page does nothing";
}

// No horse has been looked up yet, so the start list is empty and Down has nothing to show; the
// history mode must not change either.
TEST_F(MainWindowTest, DownOnTheWelcomePageDoesNothing) {
  Key(Qt::Key_Down);
  EXPECT_EQ(Shown().size(), 24u);
  EXPECT_TRUE(State().history_mode);
}

// Right and Left move among races 6, 7 and 8 of the day at Aqueduct and draw the same race again
// at either end. The selected start stays 1 throughout, so Down afterwards shows start 2, race 4.
TEST_F(MainWindowTest, LeftAndRightWalkTheCardAndStopAtItsEnds) {
  Type("sample name");
  Enter();
  Key(Qt::Key_Down);
  ASSERT_TRUE(ShowsRace(7));
  Key(Qt::Key_Right);
  EXPECT_TRUE(ShowsRace(8));
  EXPECT_EQ(State().start_list.selected, 1) << "a neighbour leaves the selected start";
  Key(Qt::Key_Right);
  EXPECT_TRUE(ShowsRace(8)) << "the last race of the card";
  Key(Qt::Key_Left);
  EXPECT_TRUE(ShowsRace(7));
  Key(Qt::Key_Left);
  EXPECT_TRUE(ShowsRace(6));
  Key(Qt::Key_Left);
  EXPECT_TRUE(ShowsRace(6)) << "the first race of the card";
  Key(Qt::Key_Down);
  EXPECT_TRUE(ShowsRace(4)) << "Down goes on from the selected start";
}

TEST_F(MainWindowTest, LeftAndRightCycleTheHistoryAndSetTheSkipMark) {
  Type("other horse");
  Enter();
  Type("sample name");
  Enter();
  HistoryList& history = program_->History().List();
  ASSERT_EQ(history.Item(0), kSample);
  ASSERT_EQ(history.Item(1), kOther);
  // On a horse page Right and Left move through the history instead of the card. The first Right
  // goes from item 0 to item 1 and sets the skip mark, which keeps later lookups from reordering
  // the list.
  Key(Qt::Key_Right);
  EXPECT_EQ(State().cycle_position, 1);
  EXPECT_TRUE(State().history_skip);
  EXPECT_EQ(LastPage(), ExpectedHorsePage("OTHER HORSE"));
  EXPECT_EQ(history.Item(0), kSample) << "the list keeps its order";
  // A typed horse no longer goes to the top, and the cycle position stays.
  Type("new horse");
  Enter();
  EXPECT_EQ(LastPage(), ExpectedHorsePage("NEW HORSE"));
  EXPECT_EQ(history.Item(0), kSample);
  // NEW HORSE was shown without entering the list, so Left still counts from position 1 and comes
  // to item 0.
  EXPECT_EQ(State().cycle_position, 1);
  Key(Qt::Key_Left);
  EXPECT_EQ(State().cycle_position, 0);
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
}

// Empty items hold no horse: Left and Right pass over them, and with none named
// nothing is looked up.
TEST_F(MainWindowTest, LeftAndRightPassOverEmptyItems) {
  bool opened = false;
  QObject looking;  // until the end of the test
  // Watches for the whole test, since no window should open at all. If one does, it is closed with
  // Esc so that the test fails on the flag instead of hanging in a modal loop.
  WhenModalOpens(
      [&](QWidget* modal) {
        opened = true;
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
      },
      20000, &looking);
  // With all thirty items empty the search finds nothing: position 0 stays and no page is added.
  Key(Qt::Key_Left);
  Settle();
  EXPECT_EQ(State().cycle_position, 0);
  EXPECT_EQ(Shown().size(), 24u) << "no page for an empty item";
  EXPECT_TRUE(Field()->text().isEmpty());

  Type("sample name");
  Enter();
  Type("other horse");
  Enter();  // items 0 OTHER HORSE, 1 SAMPLE NAME; 2 to 29 empty
  Key(Qt::Key_Left);
  Settle();
  EXPECT_EQ(State().cycle_position, 1) << "from item 0 past 29 ... 2";
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
  Key(Qt::Key_Right);
  Settle();
  EXPECT_EQ(State().cycle_position, 0) << "from item 1 past 2 ... 29";
  EXPECT_EQ(LastPage(), ExpectedHorsePage("OTHER HORSE"));
  EXPECT_FALSE(opened) << "no not-found list";
}

TEST_F(MainWindowTest, EnterOnAnEmptyFieldOpensTheHistoryAndThenShowsItsFirstItem) {
  Type("sample name");
  Enter();
  ASSERT_EQ(Shown().size(), 48u);
  QString title;
  // Set up before Enter, because the key press does not return while the modal window is open; the
  // answer has to come from inside its event loop.
  WhenModalOpens([&](QWidget* modal) {
    title = modal->windowTitle();
    QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
  });
  Enter();
  Settle();
  EXPECT_EQ(title, "Horse History");
  EXPECT_TRUE(Main().HistoryPrimed());
  // One page, that of item 0, and no blank page before it.
  ASSERT_EQ(Shown().size(), 72u);
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
  EXPECT_EQ(QApplication::focusWidget(), Field());
}

TEST_F(MainWindowTest, APendingNameAndEnterShowThatHorse) {
  // This is the state a side window leaves behind: a name pending and a Return posted to the
  // field. The pending name wins over the SAMPLE typed in the field and is used up by the lookup.
  State().pending_name = "OTHER HORSE";
  State().pending_name_set = true;
  Type("sample");
  platform::PostKeyStroke(Qt::Key_Return);
  Settle();
  EXPECT_EQ(LastPage(), ExpectedHorsePage("OTHER HORSE"));
  EXPECT_FALSE(State().pending_name_set);
  EXPECT_EQ(program_->History().List().Item(0), kOther);
}

// Home shows its message and still moves the cursor to 0. Tab shows its message too but must not
// move the keyboard to another control.
TEST_F(MainWindowTest, HomeAndTabShowTheirMessages) {
  Type("ab");
  Key(Qt::Key_Home);
  EXPECT_EQ(Field()->cursorPosition(), 0) << "the field's own Home follows";
  Key(Qt::Key_Tab);
  EXPECT_EQ(messages_, (std::vector<std::string>{"[HOME]", "TAB"}));
  EXPECT_EQ(QApplication::focusWidget(), Field());
  EXPECT_EQ(Field()->text(), "AB");
}

TEST_F(MainWindowTest, CopyGivesEveryLineOfGlassAsShown) {
  Type("sample name");
  Enter();
  Type("oth");
  // The copy takes all 48 lines, each ended by a newline, blanks at the end included. The C must
  // not arrive in the field as a letter.
  QTest::keyClick(Field(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  std::string want;
  for (const std::string& line : Shown()) want += line + "\n";
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), want);
  EXPECT_EQ(Field()->text(), "OTH") << "nothing else changes";
  EXPECT_EQ(Shown().size(), 48u);
}

// ---- the side windows' commands ----

// Presses keys in whichever modal window is open, one window after another.
void AnswerModals(std::vector<std::pair<QString, std::vector<Qt::Key>>> script, std::vector<QString>* titles) {
  // An empty script ends the chain: each window answered sets up the wait for the next one.
  if (script.empty()) return;
  // The lambda owns its copy of the script and shortens it, hence mutable. The text in each pair
  // is not compared with the window here; the tests check the titles collected.
  WhenModalOpens([script, titles](QWidget* modal) mutable {
    titles->push_back(modal->windowTitle());
    const std::vector<Qt::Key> keys = script.front().second;
    script.erase(script.begin());
    // The next wait is set up before the keys are sent. A key may open the next window from inside
    // the press, which then does not return until that window has closed.
    AnswerModals(script, titles);
    // The focus is looked up again for each key, since a Tab or a list that opens may have moved
    // it in between.
    for (Qt::Key key : keys) QTest::keyClick(QApplication::focusWidget(), key);
  });
}

TEST_F(MainWindowTest, F11PicksATrainerAndAHorseFromTheCombinationsAndShowsIt) {
  // The picker opens on start-up's middle trainer; Enter takes it, then Enter takes
  // the selected horse of the combination index.
  std::vector<QString> titles;
  AnswerModals({{"NoSuchTRAINER", {Qt::Key_Return}}, {"Trainer", {Qt::Key_Return}}}, &titles);
  // Read before the key is pressed, so the later comparison shows that taking the centre row left
  // the current trainer as it was.
  const uint16_t middle = State().current_trainer;
  Key(Qt::Key_F11);
  // The picked horse's page may arrive after the windows have closed, so events are run for up to
  // 200 rounds of 5 ms until the second 24 lines are there.
  for (int i = 0; i < 200 && Shown().size() < 48; ++i) QTest::qWait(5);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], "NoSuchTRAINER");
  EXPECT_TRUE(titles[1].startsWith("Trainer =  ")) << titles[1].toStdString();
  EXPECT_EQ(State().current_trainer, middle) << "the centre row is the current trainer";
  ASSERT_EQ(Shown().size(), 48u) << "the picked horse's page";
  EXPECT_FALSE(State().pending_name_set);
  // Every horse of that trainer has it in its header line.
  const std::string trainer = LowerText(program_->Stores().trainers.PersonNameByNumber(middle)).substr(0, 14);
  EXPECT_NE(LastPage()[2].find(trainer), std::string::npos) << LastPage()[2];
  EXPECT_EQ(QApplication::focusWidget(), Field());
}

// F7 in the combination index opens the trainer's angles; Enter on "All starts" lists
// its starts, Enter on the newest shows that race's chart in the main window.
TEST_F(MainWindowTest, F7InTheCombinationsShowsTheChartOfAStartBehindAnAngle) {
  std::vector<QString> titles;
  AnswerModals({{"NoSuchTRAINER", {Qt::Key_Return}},
                {"Trainer", {Qt::Key_F7}},
                {"Angles", {Qt::Key_Return, Qt::Key_Return}}},
               &titles);
  Key(Qt::Key_F11);
  // The line count alone cannot end the wait, because the welcome page has 24 lines as well; all
  // three windows must have been answered too.
  for (int i = 0; i < 400 && (titles.size() < 3 || Shown().size() != 24); ++i) QTest::qWait(5);
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_TRUE(titles[2].startsWith("Trainer =  ") && titles[2].endsWith(":  Angles")) << titles[2].toStdString();
  ASSERT_EQ(Shown().size(), 24u) << "a race chart page";
  EXPECT_EQ(Shown()[3].rfind(" Race#: ", 0), 0u) << Shown()[3];
  // The keyboard may return to the field a little after the chart is drawn, so this is waited for
  // separately.
  for (int i = 0; i < 200 && QApplication::focusWidget() != Field(); ++i) QTest::qWait(5);
  EXPECT_EQ(QApplication::focusWidget(), Field());
  EXPECT_TRUE(messages_.empty());
}

// Save List to a name ending in .pdf: the lines on a printed page, written as prints
// are; the message names the file.
TEST_F(MainWindowTest, SaveListAsPdfPrintsTheLines) {
  const std::string pdf = home_->Home() + "/trainer list.pdf";
  bool saved = false;
  // The waits are nested because the second window is opened by the Return pressed in the first.
  // The inner one is set up before that key is sent.
  WhenModalOpens([&](QWidget* picker) {
    WhenModalOpens([&](QWidget* combo) {
      // The file name is queued before Ctrl+S, since the save question is asked while that key is
      // being handled.
      platform::QueueAnswer(QString::fromStdString(pdf));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
      // Checked while the list window is still open: the file is complete when the key press
      // returns.
      saved = std::filesystem::exists(pdf);
      QTest::keyClick(combo->focusWidget() ? combo->focusWidget() : combo, Qt::Key_Escape);
    });
    QTest::keyClick(picker->focusWidget() ? picker->focusWidget() : picker, Qt::Key_Return);
  });
  Key(Qt::Key_F11);
  for (int i = 0; i < 200 && !saved; ++i) QTest::qWait(5);
  ASSERT_TRUE(saved);
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  // The end marker is looked for in the last 16 bytes only, so a file cut short does not pass.
  EXPECT_NE(bytes.find("%%EOF", bytes.size() - 16), std::string::npos);
  EXPECT_EQ(messages_, std::vector<std::string>{"The list was written to the file " + pdf + "."});
}

// Esc in the picker must leave the current jockey alone and add no page, so the display keeps its
// 24 lines.
TEST_F(MainWindowTest, F12CancelledChangesNothing) {
  std::vector<QString> titles;
  AnswerModals({{"NoSuchJockey", {Qt::Key_Escape}}}, &titles);
  const uint16_t jockey = State().current_jockey;
  Key(Qt::Key_F12);
  Settle();
  EXPECT_EQ(titles, std::vector<QString>{"NoSuchJockey"});
  EXPECT_EQ(State().current_jockey, jockey);
  EXPECT_EQ(Shown().size(), 24u);
}

class OpenedAddresses : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Addresses are collected instead of being handed to the desktop. Returning true reports them
    // as opened.
    platform::SetOpenHandler([this](const QUrl& url) {
      opened_.push_back(url.toString().toStdString());
      return true;
    });
  }
  void TearDown() override {
    // The handler holds a pointer to this test object, so it is taken out before the rest is torn
    // down and cannot be called later.
    platform::SetOpenHandler({});
    MainWindowTest::TearDown();
  }
  std::vector<std::string> opened_;
};

TEST_F(OpenedAddresses, TheUpdatePageOpensAndTheProgramEndsThreeSecondsLater) {
  std::vector<QString> titles;
  // Down gives the list a current row and Home moves it to the first, so the script picks the
  // update page wherever the list stood.
  AnswerModals({{"WebLinkForm", {Qt::Key_Down, Qt::Key_Home, Qt::Key_Return}}}, &titles);
  Key(Qt::Key_F9);
  Settle();
  ASSERT_EQ(titles, std::vector<QString>{"WebLinkForm"});
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], std::string(settings::kUpdatePageAddress));
  QTimer& wait = Main().UpdatePageTimer();
  ASSERT_TRUE(wait.isActive());
  EXPECT_EQ(wait.interval(), 3000);
  EXPECT_TRUE(Main().isVisible()) << "the program answers while it waits";
  Type("x");
  EXPECT_EQ(Field()->text(), "X");
  EXPECT_TRUE(wait.isActive());
  // Starting the timer again with 0 makes it fire at the next round of events, so the test does
  // not wait the real three seconds.
  wait.start(0);  // the three seconds are over
  // The close goes its normal way: the stores are shut and the history file is written before the
  // checks that follow.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Main().isVisible(); }));
  EXPECT_FALSE(Main().isVisible());
  EXPECT_TRUE(Main().StoresClosed());
  EXPECT_TRUE(std::filesystem::exists(home_->HistoryFile()));
}

TEST_F(OpenedAddresses, AWindowOpenWhenTheThreeSecondsEndIsClosedFirst) {
  std::vector<QString> titles;
  AnswerModals({{"WebLinkForm", {Qt::Key_Down, Qt::Key_Home, Qt::Key_Return}}}, &titles);
  Key(Qt::Key_F9);
  Settle();
  ASSERT_EQ(opened_.size(), 1u);
  QTimer& wait = Main().UpdatePageTimer();
  ASSERT_TRUE(wait.isActive());
  // The chart browser stays open past the three seconds; the stores it shows stay
  // open while it does.
  bool open_at_end = false;
  WhenModalOpens([&](QWidget* modal) {
    // The modal window is the context of both calls, so they go away with it. The look at the
    // state is put off by a zero timer, which lets the form's own handling of the timeout run
    // first.
    QObject::connect(&wait, &QTimer::timeout, modal, [&, modal] {
      QTimer::singleShot(0, modal, [&, modal] {
        // Shows that the timeout alone closed nothing: the form is visible and its stores are open
        // while the browser still uses them.
        open_at_end = Main().isVisible() && !Main().StoresClosed();
        modal->close();
      });
    });
    wait.start(0);  // the three seconds end while it is open
  });
  // Returns only after the browser has closed, so the flag is set by the next line.
  Key(Qt::Key_F5);
  EXPECT_TRUE(open_at_end);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Main().isVisible(); }));
  EXPECT_FALSE(Main().isVisible());
  EXPECT_TRUE(Main().StoresClosed());
}

TEST_F(OpenedAddresses, TheOtherTwoSitesOpenAndTheProgramStays) {
  std::vector<QString> titles;
  // Home and then Down picks the second row. The later script has no Home, so its Down counts from
  // wherever the list stands when it opens again.
  AnswerModals({{"WebLinkForm", {Qt::Key_Down, Qt::Key_Home, Qt::Key_Down, Qt::Key_Return}}}, &titles);
  Click(Label("WebLinkLabel"));
  AnswerModals({{"WebLinkForm", {Qt::Key_Down, Qt::Key_Return}}}, &titles);
  Click(Label("f9label"));
  EXPECT_EQ(opened_, (std::vector<std::string>{std::string(settings::kHorsemenAddress),
                                               std::string(settings::kNewspaperAddress)}));
  // The timed close belongs to the update page alone; opening either of these addresses must not
  // start it.
  EXPECT_FALSE(Main().UpdatePageTimer().isActive()) << "no close is on its way";
  EXPECT_TRUE(Main().isVisible());
}

TEST_F(OpenedAddresses, APdfResourceOpensFromTheResourcesFolder) {
  // b.pdf is written first but stands second in the list, after A.pdf: Home and then Down must
  // reach it, so the order is by name and not by creation.
  std::ofstream(home_->ResourcesFolder() + "/b.pdf") << "%PDF";
  std::ofstream(home_->ResourcesFolder() + "/A.pdf") << "%PDF";
  std::vector<QString> titles;
  AnswerModals({{"Condition Book Resource Files", {Qt::Key_Down, Qt::Key_Home, Qt::Key_Down, Qt::Key_Return}}},
               &titles);
  Key(Qt::Key_F10);
  Settle();
  ASSERT_EQ(titles.size(), 1u);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(QUrl(QString::fromStdString(opened_[0])).toLocalFile().toStdString(),
            home_->ResourcesFolder() + "/b.pdf");
}

// A name that is not UTF-8 reaches the opener as the same bytes, so the file opened
// is the one listed.
TEST_F(OpenedAddresses, APdfNameThatIsNotUtf8OpensThatFile) {
  // The bytes E9 and FF do not form UTF-8 here, and the percent sign would be taken for an escape
  // if it were not encoded itself.
  const std::string name = "R\xe9sum\xe9 \xff%.pdf";
  std::ofstream(home_->ResourcesFolder() + "/" + name) << "%PDF";
  std::vector<QString> titles;
  AnswerModals({{"Condition Book Resource Files", {Qt::Key_Down, Qt::Key_Home, Qt::Key_Return}}}, &titles);
  Key(Qt::Key_F10);
  Settle();
  ASSERT_EQ(opened_.size(), 1u);
  const QUrl url(QString::fromStdString(opened_[0]));
  EXPECT_TRUE(url.isLocalFile()) << opened_[0];
  // The path is compared as bytes taken from its percent-encoded form. Turning it into a QString
  // first would replace the bytes that are not UTF-8 and hide the difference.
  EXPECT_EQ(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString(),
            home_->ResourcesFolder() + "/" + name);
}

TEST_F(MainWindowTest, F5ShowsTheChartBrowser) {
  std::vector<QString> titles;
  WhenModalOpens([&](QWidget* modal) {
    // The title is read before the window is closed; the keyboard must then be back in the field
    // without any key being pressed.
    titles.push_back(modal->windowTitle());
    modal->close();
  });
  Key(Qt::Key_F5);
  Settle();
  EXPECT_EQ(titles, std::vector<QString>{"ChartBrowser"});
  EXPECT_EQ(QApplication::focusWidget(), Field());
}

// The browser by keyboard: the newest day, its first track (Aqueduct), its second race
// (race 7 of the card); Enter shows that race's chart, and Left and Right walk its card.
TEST_F(MainWindowTest, F5PicksARaceWhoseChartIsShownAndItsCardWalked) {
  std::vector<QString> titles;
  // The script goes through three lists with a Tab between them: one Down for the newest day, one
  // for its first track, and two for the second race, which is race 7.
  AnswerModals({{"ChartBrowser",
                 {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}}},
               &titles);
  Key(Qt::Key_F5);
  for (int i = 0; i < 200 && !ShowsRace(7); ++i) QTest::qWait(5);
  EXPECT_EQ(titles, std::vector<QString>{"ChartBrowser"});
  ASSERT_TRUE(ShowsRace(7));
  EXPECT_EQ(Shown()[1].substr(0, 23), "  Date: Sun 05-Jan-2020");
  EXPECT_EQ(Shown()[2].substr(0, 16), " Track: Aqueduct");
  EXPECT_NE(Shown()[9].find("SAMPLE NAME"), std::string::npos) << "the winner's row: " << Shown()[9];
  EXPECT_EQ(QApplication::focusWidget(), Field());
  // The chart came from the browser and not from a horse's starts, yet the card is walked from it
  // in the same way: 7, 8, back over 7 to 6, and 6 again at the end.
  Key(Qt::Key_Right);
  EXPECT_TRUE(ShowsRace(8));
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  EXPECT_TRUE(ShowsRace(6));
  Key(Qt::Key_Left);
  EXPECT_TRUE(ShowsRace(6)) << "the first race of the card";
  EXPECT_TRUE(messages_.empty());
}

// A race picked in the browser belongs to no horse's starts: Up and Down say so and
// leave its chart, whatever horse was shown before; a horse shown afterwards has its
// starts walked again.
TEST_F(MainWindowTest, UpAndDownOnARaceFromTheBrowserSayWhyTheyDoNothing) {
  // A horse with starts of its own is shown first, so that a start list left over from it would be
  // noticed: Down would then show one of OTHER HORSE's races.
  Type("other horse");
  Enter();
  std::vector<QString> titles;
  AnswerModals({{"ChartBrowser",
                 {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}}},
               &titles);
  Key(Qt::Key_F5);
  for (int i = 0; i < 200 && !ShowsRace(7); ++i) QTest::qWait(5);
  ASSERT_TRUE(ShowsRace(7));
  const std::vector<std::string> chart = Shown();
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
    // Cleared for each key so that exactly one message per press can be asked for.
    messages_.clear();
    Key(key);
    EXPECT_EQ(Shown(), chart);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], kBrowsedRaceHasNoStarts);
  }
  Key(Qt::Key_Right);
  ASSERT_TRUE(ShowsRace(8)) << "its card is walked";
  messages_.clear();
  // Stepping along the card does not tie the race to a horse either: Down on race 8 gives the
  // message again and leaves the chart.
  Key(Qt::Key_Down);
  EXPECT_TRUE(ShowsRace(8));
  EXPECT_EQ(messages_.size(), 1u);

  messages_.clear();
  Type("sample name");
  Enter();
  Key(Qt::Key_Down);
  EXPECT_TRUE(ShowsRace(7)) << "the latest start of SAMPLE NAME";
  EXPECT_TRUE(messages_.empty());
}

class Printing : public MainWindowTest {
 protected:
  void TearDown() override {
    // The hooks are set on the class, not on one printer object, so they would stay in force for
    // the next test and use locals that no longer exist.
    HardCopyPrinter::SetPrinterCheckHook({});
    HardCopyPrinter::SetSetupHook({});
    MainWindowTest::TearDown();
  }
  std::vector<std::filesystem::path> Prints() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code a missing folder gives an empty range, so before the first print the
    // list is empty and nothing is thrown.
    for (const auto& e : std::filesystem::directory_iterator(home_->Home() + "/AshbyDaleData/Turfbook/Prints", ec))
      files.push_back(e.path());
    return files;
  }
};

TEST_F(Printing, ThePrintLabelIsTealWhileItPrintsAndF2LeavesItAlone) {
  QLabel* print = Label("HardCopyLabel");
  std::vector<QColor> during;
  // The hook is called in the middle of a print, which is the moment to see the label's colour.
  // Its false sends the sheets to a PDF in the Prints folder.
  HardCopyPrinter::SetPrinterCheckHook([&] {
    during.push_back(print->palette().color(QPalette::Window));
    return false;  // no printer: the sheets go to a PDF file
  });
  Click(print);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0], QColor(0, 128, 128));
  EXPECT_EQ(print->palette().color(QPalette::Window), QColor(192, 220, 192));
  Key(Qt::Key_F2);
  // The second entry comes from F2: the hook ran again, but the label kept its resting colour, as
  // just a click on it turns it teal.
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[1], QColor(192, 220, 192));
  EXPECT_EQ(Prints().size(), 2u);
  EXPECT_EQ(messages_.size(), 2u) << "each print names its file";
}

TEST_F(Printing, F1OpensThePrinterSetUp) {
  int asked = 0;
  // The hook is called in place of a real set-up window, so the test can count the request without
  // having to answer one.
  HardCopyPrinter::SetSetupHook([&](QPrinter&) {
    ++asked;
    return false;
  });
  Key(Qt::Key_F1);
  EXPECT_EQ(asked, 1);
}

// ---- GLASS ----

TEST_F(MainWindowTest, GlassHoldsTheLatestThousandPagesOnScreenToo) {
  // One page array is used again with a new first line each time, so that line tells the pages
  // apart.
  std::vector<std::string> page(24, std::string(80, ' '));
  for (int n = 0; n < 1000; ++n) {
    page[0] = "page " + std::to_string(n);
    Glass()->AppendLines(page);
  }
  // The welcome page and 1000 more are 1001 pages, one over the limit, so the oldest is gone. The
  // horse page then pushes out page 0 in the same way.
  EXPECT_EQ(Glass()->Lines().Count(), 24000u);
  EXPECT_EQ(Glass()->Lines().Line(0), "page 0") << "the welcome page went";
  Type("sample name");
  Enter();
  EXPECT_EQ(Glass()->Lines().Count(), 24000u);
  EXPECT_EQ(Glass()->Lines().Line(0), "page 1");
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
  // The view is at the end: the new page's last lines are in it.
  EXPECT_EQ(Glass()->TopLine() + static_cast<size_t>(Glass()->VisibleLines()), 24000u);
  // The text on screen loses lines at its top when the limit is reached, and the scroll bar must
  // still end up at the bottom after that.
  EXPECT_EQ(Glass()->verticalScrollBar()->value(), Glass()->verticalScrollBar()->maximum());
}

// ---- display options ----

TEST_F(MainWindowTest, OrientSwitchesTheLayoutsBackAndForth) {
  const QRect area = Main().screen()->availableGeometry();
  // The form starts in layout 1, so the first click leads to layout 0 and the second back again.
  Click(Label("ORIENT"));
  EXPECT_EQ(Main().LayoutMode(), 0);
  EXPECT_EQ(Main().size(), QSize(804, 602));
  EXPECT_EQ(Glass()->size(), QSize(806, 456));
  EXPECT_EQ(Glass()->font().pixelSize(), 19);
  // Layout 0 spaces the four labels 200 pixels apart and layout 1 spaces them 240. In both, the
  // key label stands 45 pixels below the top of its big label.
  const int lefts0[] = {12, 212, 412, 612};
  const char* big[] = {"WebLinkLabel", "ChartLabel", "TrainerLabel", "JockeyLabel"};
  const char* keys[] = {"f9label", "f10label", "f11label", "f12label"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Label(big[i])->pos(), QPoint(lefts0[i], 525)) << big[i];
    EXPECT_EQ(Label(keys[i])->pos(), QPoint(lefts0[i], 570)) << keys[i];
  }
  EXPECT_EQ(Main().frameGeometry().top(), area.top()) << "at the top of the screen";
  EXPECT_EQ(Label("ORIENT")->pos(), QPoint(444, 4)) << "other controls keep their places";

  Click(Label("ORIENT"));
  EXPECT_EQ(Main().LayoutMode(), 1);
  EXPECT_EQ(Main().size(), QSize(970, 557));
  EXPECT_EQ(Glass()->size(), QSize(972, 411));
  EXPECT_EQ(Glass()->font().pixelSize(), 16);
  const int lefts1[] = {35, 275, 515, 755};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Label(big[i])->pos(), QPoint(lefts1[i], 477)) << big[i];
    EXPECT_EQ(Label(keys[i])->pos(), QPoint(lefts1[i], 522)) << keys[i];
  }
  // Within the frame's margins, which the platform reports only once it is shown.
  const QSize outer = Main().frameGeometry().size();
  // Centred from left to right, but a quarter of the spare height from the top: with 200 pixels to
  // spare the frame starts 50 down. Up to 4 pixels of difference are allowed for the frame.
  EXPECT_NEAR(Main().frameGeometry().left(), area.left() + (area.width() - outer.width()) / 2, 4);
  EXPECT_NEAR(Main().frameGeometry().top(), area.top() + (area.height() - outer.height()) / 2 / 2, 4);
}

// The horse page shown is drawn anew in the new view; the pages above it stay, and a
// race chart or a blank page is left as it is.
TEST_F(MainWindowTest, AlternateViewRedrawsTheHorsePageShownAtOnce) {
  QLabel* view = Label("AlternateView");
  const std::vector<std::string> welcome = Shown();
  // The view mode goes to 1 although the display stays the same; the horse page drawn next is
  // therefore expected in view 1.
  Click(view);
  EXPECT_EQ(Shown(), welcome) << "the welcome page has no figure box";
  Type("sample name");
  Enter();
  ASSERT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME", 1));
  Click(view);
  const std::vector<std::string> shown = Shown();
  // Still 48 lines: the last 24 are replaced by the page in view 2. Drawing it anew must not
  // disturb the history or the start list, which the next steps check.
  ASSERT_EQ(shown.size(), 48u) << "no page added";
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME", 2));
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 24), welcome);
  EXPECT_EQ(program_->History().List().Item(0), kSample);
  Key(Qt::Key_Down);
  ASSERT_TRUE(ShowsRace(7)) << "the start list is as it was";
  const std::vector<std::string> chart = Shown();
  Click(view);
  EXPECT_EQ(Shown(), chart) << "a race chart has no figure box";
  // The click on the chart changed nothing on screen but did move the mode on to 3, as the page
  // reached by Up shows.
  Key(Qt::Key_Up);
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME", 3));
}

// The label's text and the state go together through 0, 1, 2, 3 and back to 0.
TEST_F(MainWindowTest, AlternateViewCyclesAndTheNextPageUsesIt) {
  QLabel* view = Label("AlternateView");
  Click(view);
  EXPECT_EQ(view->text(), "1");
  EXPECT_EQ(State().view_mode, 1);
  Type("sample name");
  Enter();
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME", 1));
  // Without this, the check above would pass even if the view mode had no effect on the page at
  // all.
  EXPECT_NE(LastPage(), ExpectedHorsePage("SAMPLE NAME", 0)) << "the view mode shows in the page";
  Click(view);
  Click(view);
  EXPECT_EQ(view->text(), "3");
  Click(view);
  EXPECT_EQ(view->text(), "0");
  EXPECT_EQ(State().view_mode, 0);
}

TEST_F(MainWindowTest, TheHelpWindowShowsWhileAButtonIsHeldOnGlass) {
  HelpSplash& help = program_->Help();
  const std::vector<std::string> welcome = Shown();
  QTest::mousePress(Glass()->viewport(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(QApplication::focusWidget(), Field()) << "the press leaves the field the keyboard";
  // The window opens some time after the press and not with it, so the test keeps looking until it
  // is there.
  QTRY_VERIFY(help.isVisible());
  EXPECT_EQ(help.windowTitle(), "HELP");
  EXPECT_EQ(Shown(), welcome) << "no page added";
  QTest::mouseRelease(Glass()->viewport(), Qt::LeftButton);
  Settle();
  EXPECT_FALSE(help.isVisible());
  EXPECT_EQ(help.windowTitle(), "OKAY");
  EXPECT_EQ(Shown(), welcome);
  // Hiding the window gives the keyboard back through later events, so the focus is waited for
  // before it is checked.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Field(); }));
  EXPECT_EQ(QApplication::focusWidget(), Field()) << "the field has the keyboard again";
}

// A click is no press held: the help window does not show, and the page stays, with
// the field empty or holding a name.
TEST_F(MainWindowTest, AClickOnGlassChangesNothing) {
  HelpSplash& help = program_->Help();
  Type("sample name");
  Enter();
  const std::vector<std::string> shown = Shown();
  QTest::mouseClick(Glass()->viewport(), Qt::LeftButton);
  Settle();
  // The press starts a wait for the help window and the release ends it. Left running, the wait
  // would open the window with no button held.
  EXPECT_FALSE(help.HoldPending()) << "the release called the help window off";
  EXPECT_FALSE(help.isVisible());
  EXPECT_EQ(Shown(), shown) << "no blank page";
  Type("other");
  QTest::mouseClick(Glass()->viewport(), Qt::LeftButton);
  Settle();
  EXPECT_EQ(Shown(), shown) << "the name typed is not looked up";
  EXPECT_EQ(Field()->text(), "OTHER");
  EXPECT_EQ(QApplication::focusWidget(), Field());
}

// ---- store errors after start-up ----

TEST_F(MainWindowTest, AStoreCutShortWhileOpenIsReportedAndTheProgramGoesOn) {
  Type("sample name");
  Enter();
  ASSERT_EQ(Shown().size(), 48u);
  // The file shrinks under the open store, so the read for the first start fails. The error must
  // reach the user as one message that names the file, with the 48 lines still in GLASS.
  std::filesystem::resize_file(home_->DataFolder() + "CHART.IDX", 64);
  Key(Qt::Key_Down);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find(home_->DataFolder() + "CHART.IDX"), std::string::npos) << messages_[0];
  EXPECT_EQ(Shown().size(), 48u) << "the display stays";
  Type("other horse");
  Enter();
  // What page the second horse gives is left open; the rule is that the form keeps the keyboard
  // and its stores after the error.
  EXPECT_EQ(QApplication::focusWidget(), Field()) << "still usable";
  EXPECT_FALSE(Main().StoresClosed());
}

// ---- shutdown ----

std::vector<std::string> FileLines(const std::string& path) {
  // Opened as binary so that the CR bytes reach the split below as they are in the file.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines;
  std::string s = text.str();
  size_t at = 0;
  while (at < s.size()) {
    const size_t end = s.find("\r\n", at);
    if (end == std::string::npos) {
      // Text after the last CR LF is marked so that no expected line can match it: "A", CR LF, "B"
      // gives "A" and "B<no CR LF>".
      lines.push_back(s.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(s.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST_F(MainWindowTest, EscClosesTheWindowWritingAllThirtyHistoryItems) {
  Type("sample name");
  Enter();
  Type("other horse");
  Enter();
  // Sent straight to the field and not through Key, whose focus lookup is not needed for the press
  // that closes the form.
  QTest::keyClick(Field(), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(Main().isVisible());
  EXPECT_TRUE(Main().StoresClosed());
  EXPECT_FALSE(program_->Stores().charts.IsOpen());
  EXPECT_FALSE(program_->Stores().jockeys.IsOpen());
  const std::vector<std::string> lines = FileLines(home_->HistoryFile());
  // Exactly thirty lines come back, the latest horse first and a placeholder for each unused item,
  // so the file's length does not depend on how many were named.
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], kOther);
  EXPECT_EQ(lines[1], kSample);
  for (size_t i = 2; i < 30; ++i) EXPECT_EQ(lines[i], "@@@@@@@@@@@@@@@@@@@@") << "line " << i;
  EXPECT_TRUE(messages_.empty());
}

// CLEAR in the history window empties the list; nothing is looked up afterwards and the
// close writes thirty placeholders.
TEST_F(MainWindowTest, ClearedHistoryIsWrittenAtClose) {
  Type("sample name");
  Enter();
  ASSERT_EQ(program_->History().List().Item(0), kSample);
  bool cleared = false;
  WhenModalOpens([&](QWidget* modal) {
    // The answer to the question is queued before the click, because the question is asked while
    // the click is being handled.
    platform::QueueYesNo(true);
    modal->findChild<QPushButton*>("ClearButton")->click();
    cleared = program_->History().List().Item(0) == HistoryList::kPlaceholder;
    QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
  });
  // Counted before Enter. The lookup that normally follows the closed history window must find a
  // placeholder in item 0 and add no page.
  const size_t shown = Shown().size();
  Enter();
  Settle();
  EXPECT_TRUE(cleared);
  EXPECT_EQ(Shown().size(), shown) << "no page for a placeholder";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no not-found list for a placeholder";
  Main().close();
  Settle();
  const std::vector<std::string> lines = FileLines(home_->HistoryFile());
  ASSERT_EQ(lines.size(), 30u);
  for (size_t i = 0; i < 30; ++i) EXPECT_EQ(lines[i], "@@@@@@@@@@@@@@@@@@@@") << "line " << i;
  // The question is the one text that went through the message hook; no not-found or store message
  // follows it.
  EXPECT_EQ(messages_, std::vector<std::string>{"Clear the history list?"});
}

class HistoryAtStartUp : public MainWindowTest {
 protected:
  void SetUp() override {
    // The file is written before start-up reads it. One line ends in CR LF and the other in a bare
    // LF, and both must load without leftovers of their endings.
    Start(CardDraft(), "1", [](const TurfbookHome& home) {
      std::filesystem::create_directories(home.ResourcesFolder());
      std::ofstream(home.HistoryFile(), std::ios::binary) << "OTHER HORSE\r\nSAMPLE NAME\n";
    });
  }
};

TEST_F(HistoryAtStartUp, TheSavedListFillsTheFirstItemsAndIsWrittenBackWhole) {
  HistoryList& history = program_->History().List();
  EXPECT_EQ(history.Item(0), "OTHER HORSE");
  EXPECT_EQ(history.Item(1), "SAMPLE NAME");
  EXPECT_EQ(history.Item(2), "@@@@@@@@@@@@@@@@@@@@");
  // Enter on the empty field goes through the history window to item 0.
  WhenModalOpens([](QWidget* modal) {
    QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
  });
  Enter();
  Settle();
  EXPECT_EQ(LastPage(), ExpectedHorsePage("OTHER HORSE"));
  // The page added the padded 24-character name, which is not the same text as the unpadded item
  // loaded from the file. Both are kept, so OTHER HORSE appears twice in the file.
  Main().close();
  Settle();
  const std::vector<std::string> lines = FileLines(home_->HistoryFile());
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], kOther) << "the page put the padded name on top";
  EXPECT_EQ(lines[1], "OTHER HORSE");
  EXPECT_EQ(lines[2], "SAMPLE NAME");
}

TEST_F(MainWindowTest, AHistoryFileThatCannotBeWrittenIsReportedAndTheStoresCloseAnyway) {
  // A folder where the file should be: it cannot be replaced.
  std::filesystem::create_directories(home_->HistoryFile() + "/blocked");
  Main().close();
  Settle();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("History.Lst"), std::string::npos) << messages_[0];
  EXPECT_TRUE(Main().StoresClosed());
  EXPECT_FALSE(program_->Stores().horses.IsOpen());
}

// ---- F3: a horse by any part of its name ----

TEST_F(MainWindowTest, F3FindsByAnyPartOfTheNameAndShowsThePickedHorse) {
  std::string title;
  WhenModalOpens([&title](QWidget* modal) {
    title = modal->windowTitle().toStdString();
    // Both NEW HORSE and OTHER HORSE contain the typed part, so the Down decides between them
    // before Return takes the row.
    QTest::keyClicks(QApplication::focusWidget(), "horse");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  Key(Qt::Key_F3);
  Settle();
  EXPECT_EQ(title, "Find");
  EXPECT_EQ(QApplication::focusWidget(), Field());
  EXPECT_EQ(LastPage(), ExpectedHorsePage("OTHER HORSE")) << "NEW HORSE and OTHER HORSE hold it";

  const std::vector<std::string> shown = Shown();
  WhenModalOpens([](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
  Key(Qt::Key_F3);
  Settle();
  EXPECT_EQ(Shown(), shown) << "Esc picks nothing";
  EXPECT_EQ(QApplication::focusWidget(), Field());
}

// ---- a race of more than 14 starters ----

// The card of CardDraft with race 7 (won by SAMPLE NAME) run by 18.
class BigFieldTest : public MainWindowTest {
 protected:
  // The race has 3 starters from CardDraft and gets 15 more, which makes 18: one full part of 14
  // and a second one of 4.
  void SetUp() override {
    DatabaseDraft draft = CardDraft();
    AddBackmarkersToRace7(draft);
    Start(draft);
  }
  // Rows count from 1 like those of a page. Anything but a single page in GLASS gives an empty
  // string, so a check on a row fails instead of reading the wrong lines.
  std::string ShownRow(int row) { return Shown().size() == 24 ? Shown()[static_cast<size_t>(row - 1)] : ""; }
  bool ShowsStarter(int row, uint32_t horse) {
    return ShownRow(row).find("BACKMARKER " + Letters(horse)) != std::string::npos;
  }
};

TEST_F(BigFieldTest, PageDownShowsTheRestOfTheFieldAndPageUpGoesBack) {
  Type("sample name");
  Enter();
  const std::vector<std::string> horse_page = Shown();
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Shown(), horse_page) << "Page Down does nothing on a horse page";
  Key(Qt::Key_Down);
  ASSERT_TRUE(ShowsRace(7));
  const std::vector<std::string> first_part = Shown();
  // The first part gives the size of the whole field at column 36 of the last row, which tells the
  // reader that more starters follow.
  EXPECT_EQ(first_part[23].substr(36, 4), "(18)");
  Key(Qt::Key_PageUp);
  EXPECT_EQ(Shown(), first_part) << "Page Up from the first part does nothing";

  Key(Qt::Key_PageDown);
  ASSERT_TRUE(ShowsRace(7)) << "the same race, its header repeated";
  const std::vector<std::string> second_part = Shown();
  // The first nine rows are the header and must be the same in both parts; starters begin at row
  // 10.
  EXPECT_EQ(std::vector<std::string>(second_part.begin(), second_part.begin() + 9),
            std::vector<std::string>(first_part.begin(), first_part.begin() + 9));
  EXPECT_TRUE(ShowsStarter(10, 31)) << ShownRow(10);  // 15th: the 12th backmarker
  // The backmarkers start at the fourth place with number 20, so place 18 is number 34, in the
  // fourth row of this part.
  EXPECT_TRUE(ShowsStarter(13, 34)) << ShownRow(13);
  EXPECT_EQ(ShownRow(14), std::string(80, ' '));
  EXPECT_EQ(ShownRow(24), std::string(36, ' ') + "(15-18 of 18)" + std::string(31, ' '));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Shown(), second_part) << "Page Down from the last part does nothing";

  // For a chart the copy takes the part on screen and not the whole field, as the expected text is
  // built from the second part alone.
  QTest::keyClick(Field(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  std::string want;
  for (const std::string& line : second_part) want += line + "\n";
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), want);

  Key(Qt::Key_PageUp);
  EXPECT_EQ(Shown(), first_part);
}

TEST_F(BigFieldTest, TheArrowsGoOnFromTheRaceAfterPageDown) {
  Type("sample name");
  Enter();
  Key(Qt::Key_Down);
  Key(Qt::Key_PageDown);
  // Right leads to the race after the one shown, whichever part of it is on screen, and the new
  // chart opens at its first part.
  Key(Qt::Key_Right);
  EXPECT_TRUE(ShowsRace(8));
  EXPECT_EQ(ShownRow(24), std::string(80, ' '));
  Key(Qt::Key_PageDown);
  EXPECT_TRUE(ShowsRace(8)) << "a field of four has no further part";
  EXPECT_EQ(ShownRow(10).find("BACKMARKER"), std::string::npos);

  Key(Qt::Key_Left);
  ASSERT_TRUE(ShowsRace(7));
  EXPECT_EQ(ShownRow(24).substr(36, 4), "(18)") << "the first part again";
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Left);
  EXPECT_TRUE(ShowsRace(6));

  // Back to race 7 by way of the card, then to its second part. Down must still count from
  // selected start 1 and show start 2, race 4.
  Key(Qt::Key_Right);
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Down);
  EXPECT_TRUE(ShowsRace(4)) << "Down goes on from the selected start";
  Key(Qt::Key_Up);
  ASSERT_TRUE(ShowsRace(7));
  Key(Qt::Key_PageDown);
  Key(Qt::Key_Up);
  EXPECT_TRUE(State().history_mode) << "Up from the first start: the horse page";
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME"));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(LastPage(), ExpectedHorsePage("SAMPLE NAME")) << "nothing on the horse page";
}

TEST_F(MainWindowTest, PagesFitTheDisplayWithoutAHorizontalScrollBarInBothLayouts) {
  // Layout 1 comes first because the form starts in it, so the first round needs no click on the
  // label.
  for (int layout : {1, 0}) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    if (Main().LayoutMode() != layout) Click(Label("ORIENT"));
    ASSERT_EQ(Main().LayoutMode(), layout);
    Type("sample name");
    Enter();
    EXPECT_EQ(Glass()->horizontalScrollBar()->maximum(), 0) << "a horse page";
    Key(Qt::Key_Down);
    ASSERT_TRUE(ShowsRace(7));
    EXPECT_EQ(Glass()->horizontalScrollBar()->maximum(), 0) << "a race chart";
    EXPECT_FALSE(Glass()->horizontalScrollBar()->isVisible());
    // A row is taken to be as high as the font's pixel size: 24 rows need 384 pixels at size 16
    // and 456 at size 19.
    const int rows = Glass()->viewport()->height() / Glass()->font().pixelSize();
    EXPECT_GE(rows, 24) << "every row of the chart in view";
  }
}

}  // namespace
}  // namespace turfbook

namespace turfbook::testing {
namespace {

// ---- F7: the details ----

// The card of CardDraft with race 7 run by 18 that all have details.
class DetailsTest : public Printing {
 protected:
  void SetUp() override {
    DatabaseDraft draft = CardDraft();
    // A reference into the draft's list of races. Nothing is added to that list afterwards, so the
    // details assigned through it below end up in the draft that is started.
    RaceDraft& race = AddBackmarkersToRace7(draft);
    RaceDetails d;
    d.race_type = "Allowance";
    d.footnotes = "THE FOOTNOTES of the race.";
    for (size_t i = 0; i < race.starters.size(); ++i) {
      StartDetails s;
      s.line = static_cast<uint8_t>(i + 1);
      s.program = std::to_string(i + 1);
      // Odds are stored in hundredths: the first starter has 150, shown as 1.50, and the eleventh
      // has 150 + 1000 = 1150, shown as 11.50.
      s.odds = static_cast<uint32_t>(150 + 100 * i);
      s.favourite = i == 0;
      s.medication = "L";
      s.comment = "trip of starter " + std::to_string(i + 1);
      d.starters.push_back(s);
    }
    race.details = d;
    Start(draft);
  }
  // Finds the text anywhere in a line, so "trip of starter 1" is also found in the line of starter
  // 10 or 18.
  bool ShowsText(const std::string& text) {
    for (const std::string& line : Shown())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DetailsTest, F7ShowsTheFullChartPagedPrintedAndCopiedAndF7GoesBack) {
  Type("sample name");
  Enter();
  Key(Qt::Key_Down);
  ASSERT_TRUE(ShowsRace(7));
  const std::vector<std::string> chart = Shown();
  Key(Qt::Key_F7);
  const std::vector<std::string> first = Shown();
  ASSERT_EQ(first.size(), 24u);
  EXPECT_EQ(first[3], chart[3]) << "the chart's header stays on top";
  EXPECT_TRUE(ShowsText("  Allowance"));
  EXPECT_TRUE(ShowsText("trip of starter 1"));
  EXPECT_FALSE(ShowsText("trip of starter 18"));
  // Page Down to the end, Page Up back to the start.
  std::vector<std::string> last = first;
  // The number of parts is not fixed here: Page Down is pressed until the display no longer
  // changes, at most ten times.
  for (int i = 0; i < 10; ++i) {
    Key(Qt::Key_PageDown);
    if (Shown() == last) break;
    last = Shown();
  }
  EXPECT_TRUE(ShowsText("THE FOOTNOTES of the race.")) << "the last part";
  EXPECT_NE(last, first);
  // Presses beyond the first part do nothing, so ten of them reach it from wherever the loop above
  // stopped.
  for (int i = 0; i < 10; ++i) Key(Qt::Key_PageUp);
  EXPECT_EQ(Shown(), first);

  // The copy holds every starter whatever part is shown.
  QTest::keyClick(Field(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  const std::string copied = QApplication::clipboard()->text().toStdString();
  // The newline in the search text ends the number, so starter 1 is not taken as found because of
  // 10 to 18.
  for (int n = 1; n <= 18; ++n)
    EXPECT_NE(copied.find("trip of starter " + std::to_string(n) + "\n"), std::string::npos) << n;
  EXPECT_NE(copied.find("THE FOOTNOTES"), std::string::npos);

  // F2 prints all of it: every starter reaches the PDF.
  HardCopyPrinter::SetPrinterCheckHook([] { return false; });
  Key(Qt::Key_F2);
  ASSERT_EQ(Prints().size(), 1u);
  QProcess pdftotext;
  // Reads the text back out of the PDF with the pdftotext tool, which must be installed; the dash
  // sends the result to standard output.
  pdftotext.start(QStringLiteral("pdftotext"), {"-layout", QString::fromStdString(Prints()[0].string()), "-"});
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  const std::string printed = pdftotext.readAllStandardOutput().toStdString();
  EXPECT_NE(printed.find("trip of starter 18"), std::string::npos) << printed;
  EXPECT_NE(printed.find("THE FOOTNOTES"), std::string::npos);

  Key(Qt::Key_F7);
  EXPECT_EQ(Shown(), chart) << "F7 again: the chart as it was";
  // The chart's own second part appears, so paging through the details left no position behind
  // that would mix with the chart's.
  Key(Qt::Key_PageDown);
  EXPECT_TRUE(ShowsText("(15-18 of 18)")) << "its own paging again";
}

// The eleventh starter has i = 10, which gives the odds of 11.50 and the trip text. The stored
// medication "L" is shown as Lasix.
TEST_F(DetailsTest, F7OnAHorsePagePutsTheDetailsUnderItsStartsAndGoesBack) {
  Type("backmarker bb");  // number 27, the 11th of race 7: its one start
  Enter();
  const std::vector<std::string> page = LastPage();
  Key(Qt::Key_F7);
  EXPECT_TRUE(ShowsText("       odds 11.50  Lasix"));
  EXPECT_TRUE(ShowsText("       trip: trip of starter 11"));
  Key(Qt::Key_F7);
  EXPECT_EQ(LastPage(), page);
  // The page was first appended under the welcome page, but after the details it stands alone: 24
  // lines and not 48.
  EXPECT_EQ(Shown().size(), 24u);
}

}  // namespace
}  // namespace turfbook::testing

// SPDX-License-Identifier: MIT
#include "sidewindows/horse_history.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/dialogs.h"
#include "logic/named_lists.h"
#include "support/modal_window.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

// Differs from the results the tests expect of the window (1, 2 and -2), so a window that had to
// be closed by force shows up as a failed comparison.
constexpr int kStillOpen = 99;

// Pads as the list's names are held. The text may have at most 24 characters: the subtraction is
// unsigned, and a longer text would ask for a huge string and throw.
std::string Name(const std::string& text) { return text + std::string(24 - text.size(), ' '); }

class HorseHistoryTest : public ::testing::Test {
 protected:
  // The hook captures this fixture, so it has to go before messages_ is destroyed; a message from
  // a later test would otherwise write into a dead object.
  ~HorseHistoryTest() override { platform::SetMessageHook({}); }
  HorseHistoryTest() {
    // Records the questions as well as the plain messages, which is why the tests can count both
    // in messages_.
    platform::SetMessageHook([this](const QString& text) { messages_ << text; });
    main_.setWindowTitle("Turfbook32");
    // A known position for the main window, since the history window's x is checked against it.
    main_.setGeometry(200, 120, 970, 557);
    main_.show();
  }

  // Writes to the list alone and not to the rows on screen; those catch up when the window is
  // shown. Slots from named on keep what they held, which is the placeholder in a new window.
  void Fill(int named) {
    for (int i = 0; i < named; ++i) window_.List().SetItem(i, Name("HORSE " + std::to_string(i)));
  }
  QListWidget* Menu() { return window_.findChild<QListWidget*>("HorseHistoryMenu"); }
  QPushButton* Button(const char* name) { return window_.findChild<QPushButton*>(name); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Menu(), key, modifiers);
  }
  // The item's rectangle is in viewport coordinates, and the viewport is the widget that receives
  // a list's mouse events, so the click is sent there and not to the list itself.
  void Click(int row, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(Menu()->viewport(), button, {}, Menu()->visualItemRect(Menu()->item(row)).center());
  }

  // ShowHistory, with drive run once the window is up and its list has the focus.
  // A window that drive leaves open is closed with kStillOpen.
  int Show(const std::function<void()>& drive) {
    // ShowHistory does not return until the window closes, so drive has to run from inside its
    // event loop. The timer is the way in.
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!window_.isVisible()) return;
      // Waits for the focus for up to 200 ticks of 5 ms, about a second. After that drive runs
      // anyway and focused_ stays false, so a missing focus fails a check instead of hanging the
      // test.
      if (QApplication::focusWidget() != Menu() && ++tries < 200) return;
      // Stopped before drive runs: a dialog opened by drive has an event loop of its own, in which
      // another tick would start drive a second time.
      poll.stop();
      focused_ = QApplication::focusWidget() == Menu();
      drive();
      // Without this a drive that fails to close the window would leave ShowHistory waiting for
      // good.
      if (window_.isVisible()) window_.done(kStillOpen);
    });
    poll.start(5);
    return window_.ShowHistory();
  }

  // The fixture does not create this folder, so a test can take its absence as proof that nothing
  // was saved.
  std::string Lists() const { return dir_.path().string() + "/Resources"; }
  // The bytes of a file, or "missing".
  static std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "missing";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Click on a button while the window shows; answers given to its dialogs in advance.
  void Press(const char* button) {
    // The result of Show is dropped because the window is left with Esc here. Answers have to be
    // queued before the call, as click() returns after the button's dialogs are done.
    Show([&] {
      Button(button)->click();
      EXPECT_TRUE(window_.isVisible()) << button;
      Key(Qt::Key_Escape);
    });
  }
  // Copies the items, so the result can be compared after the list has changed.
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    for (int i = 0; i < 30; ++i) items.push_back(window_.List().Item(i));
    return items;
  }

  // The order of these members matters. The initializer of window_ calls Lists(), which reads
  // dir_, and takes main_ as its parent, so both must exist first. Destruction runs backwards, so
  // window_ leaves its parent before main_ goes and is not deleted by it.
  testing::TempDir dir_;
  QWidget main_;
  HorseHistory window_{Lists(), &main_};
  QStringList messages_;
  // Set by Show just before drive runs: whether the list had the keyboard focus by then.
  bool focused_ = false;
};

TEST_F(HorseHistoryTest, ThirtyBlankRowsAboveThreeButtons) {
  EXPECT_EQ(window_.windowTitle(), "Horse History");
  EXPECT_EQ(window_.size(), QSize(270, 664));
  ASSERT_NE(Menu(), nullptr);
  EXPECT_EQ(Menu()->geometry(), QRect(0, 0, 270, 634));
  EXPECT_EQ(Menu()->count(), 30);
  const struct {
    const char* name;
    const char* caption;
    QRect place;
  } buttons[] = {{"SaveButton", "SAVE", {1, 634, 88, 32}},
                 {"LoadButton", "LOAD", {90, 634, 88, 32}},
                 {"ClearButton", "CLEAR", {179, 634, 88, 32}}};
  for (const auto& b : buttons) {
    ASSERT_NE(Button(b.name), nullptr) << b.name;
    EXPECT_EQ(Button(b.name)->text(), b.caption);
    EXPECT_EQ(Button(b.name)->geometry(), b.place);
  }
  // The list holds placeholders of '@' here, but the rows show them as empty text.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(Menu()->item(i)->text(), "") << "row " << i;
}

TEST_F(HorseHistoryTest, ShowingSelectsItemZeroBesideTheMainWindow) {
  Fill(3);
  // Something other than 0, so that the return to row 0 on showing can be seen.
  window_.List().Select(2);
  // Prime leaves the window hidden. The change made to item 1 after it must still appear, so the
  // rows have to be filled again on showing.
  window_.Prime();
  EXPECT_FALSE(window_.isVisible());

  window_.List().SetItem(1, Name("CHANGED"));  // shown as the list now stands
  const int result = Show([&] {
    EXPECT_EQ(Menu()->currentRow(), 0);
    EXPECT_EQ(Menu()->item(1)->text().toStdString(), "CHANGED") << "shown without the padding";
    EXPECT_EQ(Menu()->palette().color(QPalette::Base), QColor(64, 64, 64));
    EXPECT_EQ(Menu()->palette().color(QPalette::Text), QColor(0, 255, 255));
    EXPECT_EQ(window_.x(), main_.x() + 4);
    // Thirty rows of 21 pixels take 630 of the list's 634, so the last row starts at 609 and is in
    // view without scrolling.
    EXPECT_EQ(Menu()->visualItemRect(Menu()->item(29)), QRect(0, 29 * 21, 270, 21));
    EXPECT_EQ(Menu()->font().pixelSize(), 21);
    Key(Qt::Key_Escape);
  });
  // Checked after Show has returned, because a drive run without the focus would make the key
  // presses mean little.
  EXPECT_TRUE(focused_) << "the list did not get the keyboard focus";
  EXPECT_EQ(result, 2);
}

TEST_F(HorseHistoryTest, PickingMovesThePickedItemToTheTop) {
  Fill(10);
  const int result = Show([&] {
    // Showing starts at row 0, so five steps down reach row 5, which holds "HORSE 5".
    for (int i = 0; i < 5; ++i) Key(Qt::Key_Down);
    Key(Qt::Key_Return);
  });
  // 1 is the result of a pick; leaving by Esc gives 2.
  EXPECT_EQ(result, 1);
  HistoryList& list = window_.List();
  EXPECT_EQ(list.Item(0), Name("HORSE 5"));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(list.Item(i), Name("HORSE " + std::to_string(i - 1))) << i;
  for (int i = 6; i < 10; ++i) EXPECT_EQ(list.Item(i), Name("HORSE " + std::to_string(i))) << i;
  for (int i = 10; i < 30; ++i) EXPECT_EQ(list.Item(i), HistoryList::kPlaceholder) << i;
  EXPECT_EQ(list.Selected(), 0);
  // The row on screen follows the move as well as the list behind it.
  EXPECT_EQ(Menu()->item(0)->text().toStdString(), "HORSE 5");
}

TEST_F(HorseHistoryTest, MousePicks) {
  Fill(10);
  // A left press picks the row under the pointer.
  EXPECT_EQ(Show([&] { Click(3); }), 1);
  // The items now run 3, 0, 1, 2, 4 and on, which the second pick below starts from.
  EXPECT_EQ(window_.List().Item(0), Name("HORSE 3"));
  EXPECT_EQ(window_.List().Item(1), Name("HORSE 0"));

  // Any other button picks the selected row, wherever the pointer is.
  EXPECT_EQ(Show([&] {
              // Two steps down from row 0 select row 2, which holds "HORSE 1" after the first
              // pick. The pointer is over row 7, "HORSE 7", so the item that comes to the top
              // tells which of the two rows was used.
              Key(Qt::Key_Down);
              Key(Qt::Key_Down);
              Click(7, Qt::RightButton);
            }),
            1);
  EXPECT_EQ(window_.List().Item(0), Name("HORSE 1"));
  EXPECT_EQ(window_.List().Item(1), Name("HORSE 3"));
}

TEST_F(HorseHistoryTest, PlaceholdersCannotBePicked) {
  Fill(2);
  // A copy and not a reference, so it keeps the state from before the attempts.
  const HistoryList before = window_.List();
  const int result = Show([&] {
    // The click does select the placeholder, which makes the Return that follows a second attempt
    // on the same row.
    Click(6);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(Menu()->currentRow(), 6);
    Key(Qt::Key_Return);
    EXPECT_TRUE(window_.isVisible());
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(result, 2);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(window_.List().Item(i), before.Item(i));
}

TEST_F(HorseHistoryTest, EscAndTheCloseBoxLeaveWithoutAPick) {
  Fill(4);
  EXPECT_EQ(Show([&] {
              Key(Qt::Key_Down);
              Key(Qt::Key_Escape);
            }),
            2);
  // Moving the selection before Esc must not reorder the items.
  EXPECT_EQ(window_.List().Item(0), Name("HORSE 0"));
  EXPECT_EQ(Show([&] { window_.close(); }), 2);
}

TEST_F(HorseHistoryTest, DownStopsBeforeAPlaceholder) {
  Fill(2);  // items 0 and 1 named, 2 a placeholder
  Show([&] {
    Key(Qt::Key_Down);
    EXPECT_EQ(Menu()->currentRow(), 1);
    // Row 2 is a placeholder, so the selection has to stay at 1.
    Key(Qt::Key_Down);
    EXPECT_EQ(Menu()->currentRow(), 1);
    Key(Qt::Key_Escape);
  });

  // From item 0 the selection still moves onto a placeholder.
  window_.List().SetItem(1, HistoryList::kPlaceholder);
  // With item 1 blanked, item 0 is the one name left, yet Down still leaves it. The stop tested
  // above is for a step from row 1.
  Show([&] {
    Key(Qt::Key_Down);
    EXPECT_EQ(Menu()->currentRow(), 1);
    Key(Qt::Key_Escape);
  });
}

TEST_F(HorseHistoryTest, ListLosingTheFocusToAButtonCloses) {
  Fill(3);
  // The focus leaves while the window is up, and the window closes itself with -2, distinct from
  // the 2 of Esc. Were it still open when drive returned, the result would be kStillOpen.
  EXPECT_EQ(Show([&] { Button("ClearButton")->setFocus(Qt::TabFocusReason); }), -2);
  EXPECT_EQ(window_.List().Item(0), Name("HORSE 0"));
}

// A mouse click on SAVE leaves the focus in the list: the dialog opens and the window
// stays open.
TEST_F(HorseHistoryTest, MouseClickOnSaveAsksAndKeepsTheWindow) {
  Fill(3);
  // Answers the name question in advance, so no real dialog waits for input.
  platform::QueueAnswer(QStringLiteral("UNUSED"));
  const int result = Show([&] {
    QTest::mouseClick(Button("SaveButton"), Qt::LeftButton);
    EXPECT_TRUE(window_.isVisible());
    // The focus has to stay in the list, since losing it to a button closes the window.
    EXPECT_TRUE(Menu()->hasFocus());
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(result, 2);
  // Shows that the click used up its answer: had "UNUSED" still been queued, it would come out
  // ahead of "SENTINEL". Asking here also empties the queue for the tests that follow.
  platform::QueueAnswer(QStringLiteral("SENTINEL"));
  EXPECT_EQ(platform::AskText(nullptr, "", "", ""), std::optional<QString>("SENTINEL"))
      << "the click did not take its answer";
}

TEST_F(HorseHistoryTest, SaveAndLoadAskForAListName) {
  Fill(3);
  const struct {
    const char* button;
    const char* caption;
  } cases[] = {{"SaveButton", "SAVE name: "}, {"LoadButton", "LOAD name"}};
  for (const auto& c : cases) {
    // The checks inside the callback run just when a dialog opens, so this flag catches the case
    // in which none did.
    bool asked = false;
    // No answer is queued here, so the button opens the real dialog. The callback has to be set up
    // before the click, because click() does not return while the dialog is open.
    const int result = Show([&] {
      ::turfbook::testing::WhenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        asked = true;
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(dialog->labelText(), "list name: ");
        EXPECT_EQ(dialog->textValue(), "");
        // Ends the dialog's event loop as Cancel would, which lets click() return.
        dialog->reject();
      });
      Button(c.button)->click();
      EXPECT_TRUE(window_.isVisible()) << "the dialog closed the history window";
      Key(Qt::Key_Escape);
    });
    EXPECT_TRUE(asked) << c.button;
    EXPECT_EQ(result, 2) << c.button;
  }

}

TEST_F(HorseHistoryTest, SaveLoadRoundTripAndClear) {
  Fill(3);
  // Bytes outside ASCII and without padding to 24, so a save or load that converted or padded the
  // text would change them.
  window_.List().SetItem(3, "\xC9\xCD NOT A NAME");  // bytes kept as held
  const std::vector<std::string> saved = Items();
  platform::QueueAnswer(QStringLiteral("Barn 2"));
  Press("SaveButton");
  std::string want;
  // The file holds thirty lines, each ended by CR LF, with the placeholders written out like
  // names.
  for (const std::string& item : saved) want += item + "\r\n";
  EXPECT_EQ(FileBytes(Lists() + "/Barn 2.Lst"), want);

  // Queued before the press, since the question comes up during the click.
  platform::QueueYesNo(false);
  Press("ClearButton");
  EXPECT_EQ(Items(), saved) << "No keeps the list";
  platform::QueueYesNo(true);
  Press("ClearButton");
  for (int i = 0; i < 30; ++i) EXPECT_EQ(window_.List().Item(i), HistoryList::kPlaceholder) << i;
  for (int i = 0; i < 30; ++i) EXPECT_EQ(Menu()->item(i)->text(), "") << "an empty slot is a blank row: " << i;

  // LOAD offers the saved lists in its dialog.
  QStringList offered;
  // Handles the real dialog in place of a queued answer, because the names it offers can be read
  // from the dialog alone.
  Show([&] {
    ::turfbook::testing::WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QInputDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      offered = dialog->comboBoxItems();
      dialog->setTextValue(QStringLiteral("Barn 2"));
      dialog->accept();
    });
    Button("LoadButton")->click();
    Key(Qt::Key_Escape);
  });
  // The saved list is offered by its name without the folder or ".Lst".
  EXPECT_EQ(offered, QStringList{"Barn 2"});
  EXPECT_EQ(Items(), saved);
  EXPECT_EQ(Menu()->item(1)->text().toStdString(), "HORSE 1");  // shown without its padding
  // The two questions, and nothing else.
  EXPECT_EQ(messages_, QStringList({"Clear the history list?", "Clear the history list?"}));
}

TEST_F(HorseHistoryTest, RefusedListNamesWriteNothing) {
  Fill(2);
  // 31 characters is the longest name accepted; the last entry of the loop below has 32 and is
  // refused.
  const std::string longest(31, 'n');
  for (const std::string& name : {std::string(), std::string("a/b"), std::string("a\\b"), std::string(".hidden"),
                                  std::string(".."), longest + "n"}) {
    messages_.clear();
    // Queued again for each press, as the press takes its answer. Each refusal adds one message,
    // so the count is 1 after SAVE and 2 after LOAD.
    platform::QueueAnswer(QString::fromStdString(name));
    Press("SaveButton");
    EXPECT_EQ(messages_.size(), 1) << "'" << name << "'";
    platform::QueueAnswer(QString::fromStdString(name));
    Press("LoadButton");
    EXPECT_EQ(messages_.size(), 2) << "'" << name << "'";
  }
  // Even the folder must not be created for a refused name.
  EXPECT_FALSE(std::filesystem::exists(Lists())) << "nothing was written";
  EXPECT_EQ(window_.List().Item(0), Name("HORSE 0"));

  // 31 characters, counted as characters: accepted.
  messages_.clear();
  // Thirty letters and U+00E9 are 31 characters but 32 bytes in UTF-8, so a limit counted in bytes
  // would refuse this name.
  const QString accented = QString::fromStdString(std::string(30, 'e')) + QChar(0xE9);
  for (const QString& name : {QString::fromStdString(longest), accented}) {
    platform::QueueAnswer(name);
    Press("SaveButton");
  }
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
  EXPECT_NE(FileBytes(Lists() + "/" + longest + ".Lst"), "missing");
  EXPECT_NE(FileBytes(Lists() + "/" + accented.toStdString() + ".Lst"), "missing");
}

TEST_F(HorseHistoryTest, AnExistingListIsReplacedOnlyAfterTheQuestion) {
  // An output stream does not create folders, so this has to come before the file is written.
  std::filesystem::create_directories(Lists());
  const std::string path = Lists() + "/Mine.Lst";
  std::ofstream(path, std::ios::binary) << "OLD\r\n";
  Fill(1);
  platform::QueueAnswer(QStringLiteral("Mine"));
  // The name is asked for first and the replacement after it, so both answers have to be waiting
  // before the one press.
  platform::QueueYesNo(false);
  Press("SaveButton");
  EXPECT_EQ(FileBytes(path), "OLD\r\n");
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].toStdString(), "Replace the saved list " + path + "?");
  platform::QueueAnswer(QStringLiteral("Mine"));
  platform::QueueYesNo(true);
  Press("SaveButton");
  // 26 bytes are the padded name of 24 and its CR LF.
  EXPECT_EQ(FileBytes(path).substr(0, 26), Name("HORSE 0") + "\r\n");
  // No temporary file is left beside it.
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(Lists())) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"Mine.Lst"});
}

// A saved list written by other means is read by History.Lst's reading rules; one
// that is missing or cannot be read is named in a message and the list stays.
TEST_F(HorseHistoryTest, DamagedMissingAndUnreadableSavedLists) {
  std::filesystem::create_directories(Lists());
  // Tries line ends of LF, CR CR LF and CR LF, an empty line, a line over 31 characters, and the
  // byte 1A, which ends the reading so that "AFTER" is not taken in. The literal is split after
  // \x1A because the A and F that follow are hex digits and would join the escape.
  std::ofstream(Lists() + "/Odd.Lst", std::ios::binary)
      << "FIRST\nSECOND\r\r\n\nTHIS LINE IS FAR LONGER THAN THIRTY-ONE CHARACTERS\r\nLAST\x1A" "AFTER\r\n";
  // A folder under a list's name exists but cannot be read as a file; "Nowhere" does not exist at
  // all.
  std::filesystem::create_directory(Lists() + "/Folder.Lst");
  Fill(4);
  const std::vector<std::string> before = Items();

  for (const char* name : {"Folder", "Nowhere"}) {
    messages_.clear();
    platform::QueueAnswer(QString::fromLatin1(name));
    Press("LoadButton");
    ASSERT_EQ(messages_.size(), 1) << name;
    EXPECT_TRUE(messages_[0].contains(QString::fromStdString(Lists() + "/" + name + ".Lst")))
        << messages_[0].toStdString();
    EXPECT_EQ(Items(), before) << name;
  }

  platform::QueueAnswer(QStringLiteral("Odd"));
  Press("LoadButton");
  std::vector<std::string> want = {"FIRST", "SECOND", "", "THIS LINE IS FAR LONGER THAN TH", "LAST"};
  // Five lines were read, so the other 25 slots become placeholders. Nothing of the four names
  // held before the load remains.
  want.resize(30, std::string(HistoryList::kPlaceholder));
  EXPECT_EQ(Items(), want);
  EXPECT_EQ(SavedListNames(Lists()), std::vector<std::string>{"Odd"}) << "a folder is no saved list";
}

TEST_F(HorseHistoryTest, CopyShortcutGivesTheThirtyRows) {
  Fill(2);
  // The bytes C9 and CD should come out as U+2554 and U+2550.
  window_.List().SetItem(2, "\xC9\xCD");  // code page 437 shown as its characters
  // Emptied first, so text left from before cannot satisfy the check.
  QApplication::clipboard()->clear();
  Show([&] {
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_Escape);
  });
  QString expected = QString::fromStdString("HORSE 0\nHORSE 1\n") +
                     QString::fromUtf8("\u2554\u2550\n");
  // Rows 3 to 29 give 27 empty lines. Blank rows are copied too, and the last row also ends in a
  // line break.
  for (int i = 3; i < 30; ++i) expected += "\n";
  EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

TEST_F(HorseHistoryTest, NamesShowWholeWithoutTheirPadding) {
  // 18 characters, with 6 spaces added by Name.
  window_.List().SetItem(0, Name("EIGHTEEN LETTERS X"));  // as long as a horse name is
  window_.List().SetItem(1, Name("SHORT"));
  Show([&] {
    EXPECT_EQ(Menu()->textElideMode(), Qt::ElideNone);
    const QFontMetrics metrics(Menu()->font());
    // The long name, the short name and, in row 2, a placeholder.
    for (int row : {0, 1, 2}) {
      const QString text = Menu()->item(row)->text();
      EXPECT_FALSE(text.endsWith(' ')) << row;
      // Eliding changes what is painted and not the item's text, so the width is measured with the
      // list's own font.
      EXPECT_LE(metrics.horizontalAdvance(text), Menu()->visualItemRect(Menu()->item(row)).width())
          << text.toStdString() << " does not fit its row";
    }
    EXPECT_EQ(Menu()->item(0)->text(), "EIGHTEEN LETTERS X");
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(window_.List().Item(0), Name("EIGHTEEN LETTERS X")) << "the list keeps the padded name";
}

}  // namespace
}  // namespace turfbook

// SPDX-License-Identifier: MIT
// Each side window shown modally under the offscreen platform and driven with real
// key events while it runs.
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/dialogs.h"
#include "reports/horse_page.h"
#include "sidewindows/book_directory.h"
#include "sidewindows/chart_viewer.h"
#include "sidewindows/combo_index.h"
#include "sidewindows/find_horse.h"
#include "sidewindows/horse_index.h"
#include "sidewindows/jockey_index.h"
#include "sidewindows/trainer_index.h"
#include "sidewindows/web_links.h"
#include "find_fixture.h"
#include "side_fixture.h"

namespace turfbook::testing {
namespace {

class SideWindows : public ::testing::Test {
 protected:
  // Once the dialog is on screen, runs the steps (key clicks) on it. A dialog the
  // steps leave open is closed, and the test fails.
  static void WhenShown(QDialog* dialog, std::function<void()> steps) {
    QTimer::singleShot(10, dialog, [dialog, steps] {
      if (!dialog->isVisible()) return WhenShown(dialog, steps);
      QApplication::processEvents();
      steps();
      if (!dialog->isVisible()) return;
      ADD_FAILURE() << dialog->windowTitle().toStdString() << " was left open";
      dialog->done(2);
    });
  }

  static void Keys(QWidget* target, std::initializer_list<Qt::Key> keys) {
    for (Qt::Key k : keys) QTest::keyClick(target, k);
  }

  template <typename T>
  static T* Find(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  static std::vector<std::string> Rows(QListWidget* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
  }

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
    asked.push_back(negated_stop_position);
    return index_.ShowNearHorses(negated_stop_position);
  }
  HistoryList& History() override { return history_; }
  std::vector<int32_t> asked;

 private:
  HorseIndex& index_;
  HistoryList history_;
};

TEST_F(SideWindows, NearHorsesPickCancelAndAFillerRowPicked) {
  ReportDatabase db(SideDraft());
  HorseIndex window(db.stores, nullptr);
  EXPECT_EQ(window.windowTitle(), "NoSuchHORSE");
  QListWidget* list = Find<QListWidget>(&window, "HorseList");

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
    WhenShown(&window, [&] {
      // The filler sorts after every name: the search stops beyond the last one.
      for (int row = 0; row < 15; ++row) EXPECT_EQ(list->item(row)->text(), QString(31, QChar(0x2302)));
      Keys(list, {Qt::Key_Escape});
    });
    Keys(list, {Qt::Key_Return});
  });
  Page page;
  BuildHorsePage(PadText("AAA", 24), db.stores, db.state, page, windows);
  EXPECT_EQ(windows.asked.size(), 2u);
  EXPECT_LT(windows.asked.at(1), -(db.stores.horses.RecordCount() + 127));
  EXPECT_EQ(page.Row(1), std::string(80, ' '));
}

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
    EXPECT_EQ(list->item(7)->text(), "ZIMMERMANN ALBER");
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
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row6.center());
  });
  const std::optional<PersonPick> pick = window.PickJockey(0x8000 | 5);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->number, 4);
}

TEST_F(SideWindows, CombinationIndexScrollsSortsAndHandsBackTheWholeName) {
  ReportDatabase db(SideDraft());
  ComboIndex window(db.stores, db.state, nullptr);
  QListWidget* list = Find<QListWidget>(&window, "ComboList");
  WhenShown(&window, [&] {
    EXPECT_EQ(window.windowTitle(), "Trainer =  BAKER BEN       ");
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
    EXPECT_EQ(window.windowTitle(), "Trainer =  DAVIS DAN       ");
    EXPECT_EQ(list->currentRow(), 2);
    Keys(list, {Qt::Key_Backspace});  // by partner: ZULU (adams) first
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(Copied(list).toStdString().substr(0, 8), " 3^ ZULU");
    Keys(list, {Qt::Key_Backspace});  // by horse: ZULU last
    EXPECT_EQ(list->currentRow(), 5);
    Keys(list, {Qt::Key_Return});
  });
  EXPECT_EQ(window.ShowCombinations(ComboKind::kTrainer, {kSortTrainer, "DAVIS DAN       "}),
            PadText("ZULU", 24));

  WhenShown(&window, [&] { Keys(list, {Qt::Key_Return}); });
  EXPECT_EQ(window.ShowCombinations(ComboKind::kTrainer, {kLongNameTrainer, "ABBOTT ANN      "}),
            kLongName);
}

TEST_F(SideWindows, ChartBrowserListsTheTracksOfTheChosenDay) {
  ReportDatabase db(SideDraft());
  ChartViewer window(db.stores.calendar, nullptr);
  EXPECT_EQ(window.windowTitle(), "ChartBrowser");
  QListWidget* dates = Find<QListWidget>(&window, "DateListBox");
  QListWidget* tracks = Find<QListWidget>(&window, "TrackListBox");
  EXPECT_EQ(Find<QListWidget>(&window, "RaceListBox")->count(), 0);
  WhenShown(&window, [&] {
    EXPECT_EQ(tracks->item(0)->text(), "1");
    Keys(dates, {Qt::Key_Down});
    EXPECT_EQ(tracks->item(0)->text(), "Aqueduct       ");
    EXPECT_EQ(tracks->item(1)->text(), QString(16, '-'));
    EXPECT_EQ(Copied(dates), "Sun 05-Jan-2020\n\nAqueduct       \n" + QString(16, '-').append('\n').repeated(29));
    Keys(dates, {Qt::Key_Escape});
  });
  window.Browse();
}

TEST_F(SideWindows, PdfListRebuiltAtEveryShowing) {
  TempDir dir;
  const std::filesystem::path resources = dir.path() / "Resources";
  BookDirectory window(resources.string(), nullptr);
  EXPECT_EQ(window.windowTitle(), "Condition Book Resource Files");
  QListWidget* list = Find<QListWidget>(&window, "BookList");

  WhenShown(&window, [&] { Keys(list, {Qt::Key_Return}); });
  EXPECT_EQ(window.PickBook(), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(resources));

  for (const char* name : {"b.pdf", "A.pdf", "notes.txt"}) std::ofstream(resources / name) << "x";
  WhenShown(&window, [&] {
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"A.pdf", "b.pdf"}));
    EXPECT_EQ(list->currentRow(), -1);
    Keys(list, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  });
  EXPECT_EQ(window.PickBook(), "b.pdf");
}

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
  WhenShown(&window, [&] { Keys(list, {Qt::Key_Return}); });
  EXPECT_EQ(window.PickSite(), 1);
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
  EXPECT_EQ(window.ShowCombinations(ComboKind::kTrainer, {kManyTrainer, "FOSTER FAY      "}),
            std::nullopt);
  platform::SetMessageHook({});
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Barn.IDX")) << messages[0].toStdString();
}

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
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"BRAINSTORM", "NIGHT STORM", "STORMY NIGHT"}));
    EXPECT_EQ(count->text(), "3 horses");
    EXPECT_EQ(list->currentRow(), 0);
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
    EXPECT_EQ(list->count(), 500);
    EXPECT_EQ(count->text(), "The first 500 of 620 horses");
    QTest::keyClicks(edit, "qqq");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(count->text(), "No horse's name holds \"MANYQQQ\".");
    Keys(edit, {Qt::Key_Return});
    EXPECT_TRUE(window.isVisible()) << "Enter with no row picks nothing";
    Keys(edit, {Qt::Key_Escape});
  });
  EXPECT_EQ(window.FindByPart(), std::nullopt);

  WhenShown(&window, [&] {
    QApplication::clipboard()->setText("wal7ker");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "WALKER") << "pasted text goes through the filter";
    ASSERT_EQ(Rows(list), (std::vector<std::string>{"SKY WALKER", "WALKER'S WAY", "WALKERVILLE"}));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  });
  EXPECT_EQ(window.FindByPart(), PadText("WALKER'S WAY", 24));
}

}  // namespace
}  // namespace turfbook::testing

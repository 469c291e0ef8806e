// SPDX-License-Identifier: MIT
// The card window in the real main window, under the offscreen platform, on a database
// written with the writer and cards written with EncodeCard.
#include <QClipboard>
#include <QListWidget>
#include <QProcess>
#include <filesystem>
#include <fstream>

#include "card_fixture.h"
#include "mainwindow/hard_copy.h"
#include "mainwindow/main_window_fixture.h"
#include "mainwindow/side_windows.h"
#include "sidewindows/card_window.h"

namespace turfbook {
namespace {

using namespace testing;

class CardWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    Start(FiguresDraft(), "1", [this](const TurfbookHome& home) {
      WriteCard(home.DataFolder(), TestCard());
      Card older = TestCard();
      older.track_code = "BEL";
      older.track_name = "Belmont Park";
      older.day = k26Jan20 - 1;
      older.races.resize(1);
      WriteCard(home.DataFolder(), older);
      damaged_ = home.DataFolder() + CardFileName("SA", k26Jan20 - 2);
      std::ofstream(damaged_) << "not a card";
    });
  }
  void TearDown() override {
    HardCopyPrinter::SetPrinterCheckHook({});
    MainWindowTest::TearDown();
  }

  CardWindow& Window() { return program_->Side().card; }
  QListWidget* List() { return Window().findChild<QListWidget*>("CardList"); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < List()->count(); ++i) rows.push_back(List()->item(i)->text().toStdString());
    return rows;
  }
  void ListKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(List(), key, modifiers);
  }
  // F6, then `answer` in the window once it has the keyboard.
  void InCardWindow(const std::function<void()>& answer) {
    bool answered = false;
    WhenModalOpens([&](QWidget* modal) {
      answered = true;
      EXPECT_EQ(modal, &Window());
      EXPECT_EQ(modal->windowTitle(), "Card");
      EXPECT_EQ(QApplication::focusWidget(), List());
      answer();
      if (Window().isVisible()) Window().done(2);
    });
    Key(Qt::Key_F6);
    EXPECT_TRUE(answered);
  }
  // Waits until GLASS's last page is that horse's page.
  bool ShowsHorse(const std::string& name) {
    const std::vector<std::string> want = ExpectedHorsePage(PadText(name, 24));
    for (int i = 0; i < 400; ++i) {
      if (LastPage() == want) return true;
      QTest::qWait(5);
    }
    return false;
  }

  std::string damaged_;
};

TEST_F(CardWindowTest, CardsRacesAndEntrantsOpenWithEnterAndCloseWithEsc) {
  InCardWindow([&] {
    std::vector<std::string> cards = Rows();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0], "AQU  Sun 26Jan20   2 races");
    EXPECT_EQ(cards[1], "BEL  Sat 25Jan20   1 race");
    EXPECT_NE(cards[2].find("damaged"), std::string::npos) << cards[2];
    ListKey(Qt::Key_Return);
    EXPECT_EQ(Window().CurrentLevel(), CardWindow::Level::kRaces);
    EXPECT_EQ(Rows(), (std::vector<std::string>{CardRaceListLine(TestCard().races[0]),
                                                CardRaceListLine(TestCard().races[1])}));
    ListKey(Qt::Key_Return);
    EXPECT_EQ(Window().CurrentLevel(), CardWindow::Level::kEntrants);
    const std::vector<std::string> entrants = Rows();
    ASSERT_EQ(entrants.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
      EXPECT_NE(entrants[i].find(std::vector<std::string>{"SAMPLE NAME", "OTHER HORSE", "NEW HORSE", "STRANGER"}[i]),
                std::string::npos)
          << entrants[i];
    EXPECT_EQ(entrants[0].substr(entrants[0].size() - 12), "  21  20  25") << entrants[0];

    QApplication::clipboard()->clear();
    ListKey(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), RaceCopyText(TestCard().races[0]));

    ListKey(Qt::Key_C);
    EXPECT_NE(Window().DetailText().toStdString().find("NEVER WON TWO RACES"), std::string::npos);
    ListKey(Qt::Key_Escape);
    EXPECT_EQ(Window().DetailText(), "") << "Esc first puts the detail away";
    EXPECT_EQ(Window().CurrentLevel(), CardWindow::Level::kEntrants);
    ListKey(Qt::Key_Down);
    ListKey(Qt::Key_W);
    EXPECT_NE(Window().DetailText().toStdString().find("03Jan20  4F(FT)WORK2:48.20B  2/30"), std::string::npos)
        << Window().DetailText().toStdString();
    ListKey(Qt::Key_Escape);
    ListKey(Qt::Key_Escape);
    EXPECT_EQ(Window().CurrentLevel(), CardWindow::Level::kRaces);
    ListKey(Qt::Key_Down);
    ListKey(Qt::Key_Return);
    EXPECT_EQ(Rows().size(), 1u) << "race 2";
    ListKey(Qt::Key_Escape);
    EXPECT_EQ(List()->currentRow(), 1) << "back on race 2";
    ListKey(Qt::Key_Escape);
    EXPECT_EQ(Window().CurrentLevel(), CardWindow::Level::kCards);
    ListKey(Qt::Key_Escape);
    EXPECT_FALSE(Window().isVisible());
  });
  EXPECT_EQ(QApplication::focusWidget(), Field());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CardWindowTest, AnotherViewsColumnStandsAtTheEndOfEachEntrantLine) {
  Window().SetEntrantColumn("Angle", [](const Card&, const CardRace& race, const CardEntrant& e) {
    return "R" + std::to_string(race.number) + "P" + e.program;
  });
  InCardWindow([&] {
    ListKey(Qt::Key_Return);
    ListKey(Qt::Key_Return);
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].substr(rows[1].size() - 10), " 20  R1P1A") << rows[1];
    const std::string heading = Window().findChild<QLabel*>("CardHeading")->text().toStdString();
    EXPECT_EQ(heading.substr(heading.size() - 10), "Bst  Angle") << heading;
  });
}

// A long heading (the angles' title over long entrant lines) never widens the window
// past the screen: it keeps the width it opened with.
TEST_F(CardWindowTest, ALongHeadingLeavesTheWindowItsWidth) {
  Window().SetEntrantColumn(std::string(300, 'T'), [](const Card&, const CardRace&, const CardEntrant&) {
    return std::string(300, 'A');
  });
  InCardWindow([&] {
    const int width = Window().width();
    ListKey(Qt::Key_Return);
    ListKey(Qt::Key_Return);
    ASSERT_EQ(Window().CurrentLevel(), CardWindow::Level::kEntrants);
    QApplication::processEvents();
    EXPECT_EQ(Window().width(), width);
    EXPECT_LE(Window().minimumSizeHint().width(), width);
  });
}

TEST_F(CardWindowTest, ADamagedCardNamesItsFileAndTheOthersStillOpen) {
  InCardWindow([&] {
    ListKey(Qt::Key_End);
    ListKey(Qt::Key_Return);
    EXPECT_EQ(Window().CurrentLevel(), CardWindow::Level::kCards);
    ListKey(Qt::Key_Home);
    ListKey(Qt::Key_Return);
    EXPECT_EQ(Window().CurrentLevel(), CardWindow::Level::kRaces);
  });
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find(damaged_), std::string::npos) << messages_[0];
}

// Enter on an entrant shows its page; Left and Right walk the race's entrants that the
// database knows (STRANGER is not in it) until another name is typed; Down and Up
// still open its races.
TEST_F(CardWindowTest, AnEntrantsPageThenLeftAndRightWalkItsRace) {
  InCardWindow([&] {
    ListKey(Qt::Key_Return);
    ListKey(Qt::Key_Return);
    ListKey(Qt::Key_Down);
    ListKey(Qt::Key_Return);
  });
  ASSERT_TRUE(ShowsHorse("OTHER HORSE"));
  Key(Qt::Key_Right);
  ASSERT_TRUE(ShowsHorse("NEW HORSE"));
  Key(Qt::Key_Right);
  Settle();
  EXPECT_TRUE(ShowsHorse("NEW HORSE")) << "the last entrant the database knows";
  Key(Qt::Key_Left);
  ASSERT_TRUE(ShowsHorse("OTHER HORSE"));
  Key(Qt::Key_Left);
  ASSERT_TRUE(ShowsHorse("SAMPLE NAME"));
  Key(Qt::Key_Down);
  EXPECT_TRUE(ShowsRace(7)) << "its latest start";
  Key(Qt::Key_Up);
  ASSERT_TRUE(ShowsHorse("SAMPLE NAME"));
  Key(Qt::Key_Right);
  ASSERT_TRUE(ShowsHorse("OTHER HORSE"));

  // Another name typed: Left and Right walk the history list again.
  Type("new horse");
  Enter();
  ASSERT_TRUE(ShowsHorse("NEW HORSE"));
  Key(Qt::Key_Right);
  EXPECT_TRUE(ShowsHorse("OTHER HORSE")) << "history item 1";
  EXPECT_TRUE(messages_.empty());

  // The window opens again at the race it showed.
  InCardWindow([&] {
    EXPECT_EQ(Window().CurrentLevel(), CardWindow::Level::kEntrants);
    EXPECT_EQ(List()->currentRow(), 1);
  });
}

TEST_F(CardWindowTest, ADoubleClickOnAnEntrantShowsItsPage) {
  InCardWindow([&] {
    ListKey(Qt::Key_Return);
    ListKey(Qt::Key_Return);
    const QRect row = List()->visualItemRect(List()->item(2));
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  });
  ASSERT_TRUE(ShowsHorse("NEW HORSE"));
  Key(Qt::Key_Left);
  EXPECT_TRUE(ShowsHorse("OTHER HORSE"));
}

TEST_F(CardWindowTest, AnEntrantOutsideTheDatabaseIsSaidSo) {
  InCardWindow([&] {
    ListKey(Qt::Key_Return);
    ListKey(Qt::Key_Return);
    ListKey(Qt::Key_End);
    ListKey(Qt::Key_Return);
  });
  Settle();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("STRANGER (IRE) is not in the racing database"), std::string::npos) << messages_[0];
}

// An entrant whose trainer the registry holds shows the angles it fits today with that
// trainer's figures at the end of its line: SAMPLE NAME's first-time Lasix and blinkers
// on as the card marks them, NEW HORSE's first start by its lifetime record.
TEST_F(CardWindowTest, EntrantsShowTheAnglesTheyFitForTheirTrainer) {
  Card card = TestCard();
  card.day = k26Jan20 + 1;
  card.races.resize(1);
  for (CardEntrant& e : card.races[0].entrants) e.trainer = "Cccccc Dddddd";
  card.races[0].entrants[2].splits = {{"Lifetime", {}}};
  WriteCard(home_->DataFolder(), card);
  InCardWindow([&] {
    ListKey(Qt::Key_Return);
    ListKey(Qt::Key_Return);
    const std::vector<std::string> entrants = Rows();
    ASSERT_EQ(entrants.size(), 4u);
    auto ends_with = [](const std::string& line, const std::string& end) {
      return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
    };
    // Two starts for the trainer in the database: the first of SAMPLE NAME's career
    // (second), and its latest (a win), neither with a price.
    EXPECT_TRUE(ends_with(entrants[0], "  22  20  25  1st Lasix: 0 starts; Blinkers on: 0 starts")) << entrants[0];
    EXPECT_TRUE(ends_with(entrants[2], "  Debut: 1 start 0%")) << entrants[2];
    EXPECT_TRUE(ends_with(entrants[3], "  -")) << "a horse outside the database, in no angle: " << entrants[3];
    const std::string heading = Window().findChild<QLabel*>("CardHeading")->text().toStdString();
    EXPECT_TRUE(ends_with(heading, "Bst  Trainer's angles: starts, win %, ROI")) << heading;
  });
}

std::vector<std::string> PdfPages(const std::filesystem::path& pdf) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {"-layout", QString::fromStdString(pdf.string()), "-"});
  EXPECT_TRUE(pdftotext.waitForFinished(30000));
  const std::string text = pdftotext.readAllStandardOutput().toStdString();
  std::vector<std::string> pages;
  size_t from = 0;
  for (size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', from = ff + 1))
    pages.push_back(text.substr(from, ff - from));
  if (from < text.size() && text.find_first_not_of(" \n", from) != std::string::npos) pages.push_back(text.substr(from));
  return pages;
}

std::vector<std::filesystem::path> Files(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) files.push_back(e.path());
  return files;
}

// F2 prints the race, Shift+F2 the whole card; with no printer installed each goes to
// a PDF file in the prints folder. Each entrant's block stands on one sheet.
TEST_F(CardWindowTest, TheRaceAndTheWholeCardPrintWithEveryEntrant) {
  HardCopyPrinter::SetPrinterCheckHook([] { return false; });
  const std::string prints = home_->Home() + "/AshbyDaleData/Turfbook/Prints";
  InCardWindow([&] {
    ListKey(Qt::Key_Return);
    ListKey(Qt::Key_Return);
    ListKey(Qt::Key_F2);
    ASSERT_EQ(Files(prints).size(), 1u);
    const std::vector<std::string> race = PdfPages(Files(prints)[0]);
    ASSERT_EQ(race.size(), 1u);
    EXPECT_NE(race[0].find("Aqueduct"), std::string::npos) << race[0];
    EXPECT_NE(race[0].find("Race 1"), std::string::npos) << race[0];
    EXPECT_EQ(race[0].find("Race 2"), std::string::npos);
    for (int post = 1; post <= 4; ++post) {
      EXPECT_NE(race[0].find("WORK" + std::to_string(post)), std::string::npos) << race[0];
    }
    std::filesystem::remove(Files(prints)[0]);
    ListKey(Qt::Key_F2, Qt::ShiftModifier);
  });
  ASSERT_EQ(Files(prints).size(), 1u);
  const std::vector<std::string> card = PdfPages(Files(prints)[0]);
  ASSERT_EQ(card.size(), 2u) << "each race begins a sheet";
  EXPECT_NE(card[1].find("Race 2"), std::string::npos);
  EXPECT_NE(card[1].find("OTHER HORSE"), std::string::npos);
  // SAMPLE NAME's block: its name, its start lines and its workout on one sheet.
  EXPECT_NE(card[0].find("SAMPLE NAME"), std::string::npos);
  EXPECT_NE(card[0].find("05Jan20- 7Aqu"), std::string::npos) << card[0];
  EXPECT_NE(card[0].find("13Oct19- 2Bel"), std::string::npos) << card[0];
  EXPECT_EQ(messages_.size(), 2u) << "each print names its file";
}

}  // namespace
}  // namespace turfbook

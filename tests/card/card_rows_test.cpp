// SPDX-License-Identifier: MIT
// The card window's rows and the card's print, without a window: on databases written
// with the writer and cards built in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "card_fixture.h"
#include "logic/card_rows.h"
#include "reports/card_print.h"
#include "reports/horse_page.h"

namespace turfbook {
namespace {

using namespace testing;

const CardEntrant& Named(const CardRace& race, const std::string& name) {
  return *std::find_if(race.entrants.begin(), race.entrants.end(),
                       [&](const CardEntrant& e) { return e.name == name; });
}

TEST(CardRows, EntrantFactsComeFromTheHorsesStartsAtTodaysSurfaceAndDistance) {
  ReportDatabase db(FiguresDraft());
  const Card card = TestCard();
  CardRace turf_sprint = card.races[0];
  turf_sprint.surface = 1;
  CardRace dirt_route = card.races[0];
  dirt_route.distance = 1870;
  struct Case {
    const CardRace* race;
    std::string name;
    bool in_database;
    std::optional<int> days, last, best;
  } cases[] = {
      {&card.races[0], "SAMPLE NAME", true, 21, 20, 25},   // the turf 30 is another surface
      {&turf_sprint, "SAMPLE NAME", true, 21, 20, 30},
      {&dirt_route, "SAMPLE NAME", true, 21, 20, std::nullopt},
      {&card.races[0], "OTHER HORSE", true, 21, 20, 20},
      {&card.races[0], "NEW HORSE", true, std::nullopt, std::nullopt, std::nullopt},
      {&card.races[0], "STRANGER (IRE)", false, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const EntrantFacts f =
        ReadEntrantFacts(db.stores, db.state.first_chart_date, *c.race, card.day, Named(card.races[0], c.name));
    SCOPED_TRACE(c.name + " at " + std::to_string(c.race->distance) + " surface " + std::to_string(c.race->surface));
    EXPECT_EQ(f.in_database, c.in_database);
    EXPECT_EQ(f.days, c.days);
    EXPECT_EQ(f.last_figure, c.last);
    EXPECT_EQ(f.best_figure, c.best);
  }
}

TEST(CardRows, EntrantsStandInProgramOrderAndTheCopyHoldsProgramNameAndMorningLine) {
  const CardRace race = TestCard().races[0];
  std::vector<std::string> programs;
  for (size_t i : ProgramOrder(race)) programs.push_back(race.entrants[i].program);
  EXPECT_EQ(programs, (std::vector<std::string>{"1", "1A", "2", "10"}));
  EXPECT_EQ(RaceCopyText(race),
            "1  SAMPLE NAME  4/1\n1A  OTHER HORSE  5/2\n2  NEW HORSE  9/5\n10  STRANGER (IRE)  20/1\n");
}

TEST(CardRows, EntrantLineHoldsEveryColumnAndRoomForAnotherViewsColumn) {
  const CardEntrant e = Named(TestCard().races[0], "SAMPLE NAME");
  EntrantFacts f;
  f.in_database = true;
  f.days = 21;
  f.last_figure = 20;
  f.best_figure = 25;
  const std::string line = CardEntrantLine(e, f);
  const std::string heading = CardEntrantHeading();
  EXPECT_EQ(line.size(), heading.size()) << line;
  // Each value stands in its column of the heading.
  for (const auto& [title, value] : std::vector<std::pair<std::string, std::string>>{
           {"Pgm", "  1"}, {"PP", " 1"}, {"Horse", "SAMPLE NAME"}, {"ML", "4/1"}, {"Jockey", "Rider Number1"},
           {"Trainer", "Trainer Number1"}, {"Wgt", "121"}, {"Med/Eq", "L 1stL b+"}, {"Days", "  21"},
           {"Lst", " 20"}, {"Bst", " 25"}}) {
    const size_t column = heading.find(title);
    ASSERT_NE(column, std::string::npos) << title;
    EXPECT_EQ(line.substr(column, value.size()), value) << title << " in |" << line << "|";
  }
  EXPECT_EQ(CardEntrantLine(e, EntrantFacts{}).substr(heading.find("Days")), "   -   -   -");
  EXPECT_EQ(CardEntrantLine(e, f, "ANGLE"), line + "  ANGLE");
}

TEST(CardRows, TheFilesOwnCodesOfAChangeShowOnlyAsItsMark) {
  struct Case {
    std::string medication, equipment;
    bool first_lasix;
    CardChange blinkers;
    std::string shown;
  } cases[] = {
      {"1", "", true, CardChange::kNone, "1stL"},      // the code the file gives for 1st-time Lasix
      {"N", "ON", false, CardChange::kOn, "N b+"},     // blinkers on, said as a word
      {"N", "off", false, CardChange::kOff, "N b-"},
      {"L", "bf", true, CardChange::kOn, "L 1stL fb+"},
      {"N", "OFF", false, CardChange::kNone, "N OFF"},  // no change marked: the file's text as it is
  };
  for (const Case& c : cases) {
    CardEntrant e;
    e.medication = c.medication;
    e.equipment = c.equipment;
    e.first_lasix = c.first_lasix;
    e.blinkers = c.blinkers;
    EXPECT_EQ(MedicationEquipmentText(e), c.shown) << c.medication << " " << c.equipment;
  }
}

TEST(CardRows, CardsAndRacesAreListedWithTheirFigures) {
  CardListing listing;
  listing.track_code = "CD";
  listing.day = DateToDay(2025, 4, 26);
  listing.races = 10;
  EXPECT_EQ(CardListLine(listing), "CD   Sat 26Apr25  10 races");
  listing.error = "the card file /d/CD-20250426.card is cut short";
  EXPECT_EQ(CardListLine(listing), "CD   Sat 26Apr25  damaged: the card file /d/CD-20250426.card is cut short");
  EXPECT_EQ(CardRaceListLine(TestCard().races[0]), " 1  12:50PM  6F       Dirt  CLM 25000         $40,000   4");
  EXPECT_EQ(CardRaceListLine(TestCard().races[1]), " 2   1:20PM  1M       Turf  MSW               $60,000   1");
}

TEST(CardRows, EntrantWalkStepsThroughTheRaceAndStopsAtItsEnds) {
  EntrantWalk walk;
  EXPECT_FALSE(walk.Step(true));
  walk.Start({"A", "B", "C"}, 1);
  EXPECT_EQ(walk.Step(true), "C");
  EXPECT_EQ(walk.Step(true), std::nullopt);
  EXPECT_EQ(*walk.Current(), "C");
  EXPECT_EQ(walk.Step(false), "B");
  EXPECT_EQ(walk.Step(false), "A");
  EXPECT_EQ(walk.Step(false), std::nullopt);
  walk.Stop();
  EXPECT_FALSE(walk.Active());
  EXPECT_EQ(walk.Current(), nullptr);
}

TEST(CardPrint, BlocksNeverSplitAcrossSheetsAndHoldTheHorsePagesStartLines) {
  ReportDatabase db(ManyStartsDraft());
  const Card card = ManyStartsCard();
  const CardPrint print = LayCardPrint(db.stores, db.state.first_chart_date, 0, card, std::nullopt, 48);
  EXPECT_EQ(print.title, "Aqueduct  Sun 26Jan20");
  ASSERT_EQ(print.blocks.size(), 28u);
  size_t race_sheet = 0;
  for (size_t i = 0; i < print.blocks.size(); ++i) {
    const CardPrint::Block& b = print.blocks[i];
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.first / 48, b.last / 48) << "rows " << b.first << ".." << b.last;
    // Program order: program 1 is RUNNER O (k = 14).
    EXPECT_EQ(b.name, "RUNNER " + Letters(static_cast<uint32_t>(14 - i % 14)));
    if (i % 14 == 0) {
      // A race begins a sheet with its header.
      EXPECT_GT(b.first / 48 + 1, race_sheet);
      race_sheet = b.first / 48 + 1;
      EXPECT_EQ(print.rows[(b.first / 48) * 48].rfind("Race " + std::to_string(i / 14 + 1), 0), 0u);
    }
  }
  // Every start line of a horse's page, and all its older starts up to 12, in order.
  for (const CardPrint::Block& b : print.blocks) {
    HorseRecord horse;
    ASSERT_GT(db.stores.horses.FindHorseName(PadText(b.name, 24), horse), 0);
    const std::vector<std::string> lines =
        HorseStartLines(horse, db.stores, db.state.first_chart_date, 0, 12, false);
    std::vector<std::string> block(print.rows.begin() + static_cast<long>(b.first),
                                   print.rows.begin() + static_cast<long>(b.last) + 1);
    size_t at = 0;
    for (const std::string& row : block)
      if (at < lines.size() && row == lines[at]) ++at;
    EXPECT_EQ(at, lines.size()) << b.name;
    EXPECT_GE(lines.size(), 8u);
  }
  // A block that fits keeps the horse page's layoff lines.
  const auto with_layoffs = std::count_if(print.rows.begin(), print.rows.end(), [](const std::string& r) {
    return r.size() > 8 && r[7] == '+';
  });
  EXPECT_GT(with_layoffs, 0);

  const CardPrint one = LayCardPrint(db.stores, db.state.first_chart_date, 0, card, 2, 48);
  EXPECT_EQ(one.title, "Aqueduct  Sun 26Jan20  Race 2");
  EXPECT_EQ(one.blocks.size(), 14u);
  EXPECT_EQ(one.rows[0].rfind("Race 2", 0), 0u);
}

TEST(CardPrint, RaceHeaderAndEntrantBlockHoldWhatTheCardGives) {
  ReportDatabase db(FiguresDraft());
  const CardPrint print = LayCardPrint(db.stores, db.state.first_chart_date, 0, TestCard(), 1, 48);
  ASSERT_GE(print.rows.size(), 4u);
  EXPECT_EQ(print.rows[0], "Race 1   Post 12:50PM   6F Dirt   CLM 25000   Purse $40,000");
  EXPECT_EQ(print.rows[1], "    FOR FOUR YEAR OLDS AND UPWARD WHICH HAVE NEVER WON TWO RACES.");
  ASSERT_EQ(print.blocks.size(), 4u);
  const CardPrint::Block& sample = print.blocks[0];
  EXPECT_EQ(print.rows[sample.first], "  1  PP  1  SAMPLE NAME               ML 4/1    Wgt 121  L 1stL b+");
  EXPECT_EQ(print.rows[sample.first + 1], "    Jockey Rider Number1   Trainer Trainer Number1");
  EXPECT_EQ(print.rows[sample.last], "    Works 03Jan20 4F(FT)WORK1:48.20B 1/30");
  EXPECT_EQ(print.rows[print.blocks[3].first + 2], "    not in the racing database");
  EXPECT_EQ(print.rows[print.blocks[2].first + 2], "    no starts in the data");
}

// Workouts go onto at most three rows, none broken across two; what is left is cut.
TEST(CardPrint, WorkoutsAreNeverBrokenAcrossRows) {
  ReportDatabase db(FiguresDraft());
  Card card = TestCard();
  std::vector<CardWorkout>& works = card.races[0].entrants[3].workouts;
  for (int w = 0; w < 12; ++w) {
    CardWorkout work;
    work.day = static_cast<DayNumber>(k26Jan20 - 7 * (w + 1));
    work.text = "5E(FT)TP :102.2B";
    works.push_back(work);
  }
  const CardPrint print = LayCardPrint(db.stores, db.state.first_chart_date, 0, card, 1, 48);
  const CardPrint::Block& sample = print.blocks[0];
  ASSERT_EQ(print.rows[sample.last - 2].rfind("    Works ", 0), 0u) << print.rows[sample.last - 2];
  auto count = [](const std::string& row, const std::string& part) {
    int n = 0;
    for (size_t at = row.find(part); at != std::string::npos; at = row.find(part, at + 1)) ++n;
    return n;
  };
  for (size_t r = sample.last - 2; r <= sample.last; ++r) {
    const std::string& row = print.rows[r];
    EXPECT_LE(row.size(), 80u) << row;
    EXPECT_EQ(count(row, "5E(FT)TP"), count(row, "TP :102.2B")) << row;
  }
  EXPECT_EQ(print.rows[sample.last].substr(print.rows[sample.last].size() - 3), "...");
}

}  // namespace
}  // namespace turfbook

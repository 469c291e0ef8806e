#include "sidewindows/combo_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "side_fixture.h"

namespace turfbook::testing {
namespace {

constexpr int kYear = 2020;

ComboTable Built(ReportDatabase& db, ComboKind kind, uint16_t person, uint32_t marked = 0) {
  ComboTable table;
  table.Build(db.stores, kind, person, kYear, marked);
  return table;
}

// The horse names (columns 5-24, blanks dropped) in list order.
std::vector<std::string> Names(const ComboTable& table) {
  std::vector<std::string> names;
  for (const ComboRow& row : table.Rows()) {
    std::string name = row.line.substr(4, 20);
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

TEST(ComboTable, LineWithAMissingPartnerAndAOneDigitPlace) {
  ReportDatabase db(SideDraft());
  ComboTable table = Built(db, ComboKind::kTrainer, kLongNameTrainer);
  ASSERT_EQ(table.Count(), 1);
  const std::string want = " 3+ ABCDEFGHIJKLMNOPQRST  " + std::string(16, '\x7F') + "  05Jan20- 5Aqu  3";
  EXPECT_TRUE(SameRow(table.Rows()[0].line, want));
  EXPECT_EQ(table.Rows()[0].line.size(), 60u);
  // The whole name is handed back, not the 20 characters the line shows.
  EXPECT_EQ(table.Rows()[0].name, kLongName);
}

TEST(ComboTable, AHorseWithoutAStartShowsNoDateRaceOrPlace) {
  HorseRecord horse;
  const std::vector<uint8_t> packed = PackName("FIRST TIMER", kHorseNameBytes);
  std::copy(packed.begin(), packed.end(), horse.packed_name.begin());
  horse.foaling = 38;
  ASSERT_EQ(horse.latest_start, kNoStart);
  const std::string line = ComboLine(horse, PadText("SMITH JOHN", 48), kYear);
  EXPECT_TRUE(SameRow(line, " 2^ FIRST TIMER           smith john        " + std::string(16, ' ')));
  EXPECT_EQ(line.size(), 60u);
}

TEST(ComboTable, JockeyCombinationsNameTheTrainer) {
  ReportDatabase db(SideDraft());
  ComboTable table = Built(db, ComboKind::kJockey, kBrownJockey);
  ASSERT_EQ(table.Count(), 2);
  EXPECT_TRUE(SameRow(table.Rows()[0].line, " 3^ SAMENAMEA             davis dan         08Dec19- 1Bel  2"));
}

TEST(ComboTable, InitialSelection) {
  ReportDatabase db(SideDraft());
  EXPECT_EQ(Built(db, ComboKind::kTrainer, kSixtyTrainer).InitialSelection(), 23);
  EXPECT_EQ(Built(db, ComboKind::kTrainer, kNineTrainer).InitialSelection(), 4);
  EXPECT_EQ(Built(db, ComboKind::kTrainer, kSixtyTrainer, kFirstOfSixty + 41).InitialSelection(), 41);
  EXPECT_EQ(Built(db, ComboKind::kTrainer, 7).InitialSelection(), -1);
}

TEST(ComboTable, HorsesTheIndexDoesNotHoldAreLeftOutAndLongListsShowEveryHorse) {
  ReportDatabase db(SideDraft());
  ComboTable gaps = Built(db, ComboKind::kTrainer, kGapTrainer, kFirstOfSixty + 8);
  EXPECT_EQ(gaps.Count(), 9);
  EXPECT_EQ(gaps.InitialSelection(), 8);
  EXPECT_EQ(Built(db, ComboKind::kTrainer, kGapTrainer).InitialSelection(), 4);
  ComboTable many = Built(db, ComboKind::kTrainer, kManyTrainer);
  EXPECT_EQ(many.Count(), 300);
  EXPECT_EQ(Names(many).back(), "MANY " + Letters(299));
}

TEST(ComboTable, SortsByEachKeyWithTheExchangeSort) {
  ReportDatabase db(SideDraft());
  struct Case {
    int sort;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {kSortHorse, {"ALPHA", "BRAVO", "MIKE", "SAMENAMEA", "SAMENAMEB", "ZULU"}},
      // Partners adams, brown, brown, cruz, cruz, diaz; the SAMENAM pair is equal in
      // its key and ends as the exchange sort leaves it, B before A.
      {kSortPartner, {"ZULU", "SAMENAMEB", "SAMENAMEA", "ALPHA", "BRAVO", "MIKE"}},
      {kSortTrack, {"BRAVO", "MIKE", "SAMENAMEB", "ALPHA", "SAMENAMEA", "ZULU"}},
      // Newest first; equal dates in descending name order.
      {kSortDate, {"BRAVO", "ALPHA", "SAMENAMEB", "ZULU", "SAMENAMEA", "MIKE"}},
  };
  for (const Case& c : cases) {
    ComboTable table = Built(db, ComboKind::kTrainer, kSortTrainer);
    table.SortBy(c.sort, 0);
    EXPECT_EQ(Names(table), c.names) << "sort " << c.sort;
    EXPECT_EQ(table.SortState(), c.sort);
  }
}

// Beyond the exchange sort's length the list still ends in key order, with equal keys
// in their earlier order, and the selection follows the marked horse.
TEST(ComboTable, AListLongerThanTheExchangeSortTakesIsSortedStably) {
  constexpr uint32_t kCount = ComboTable::kExchangeSortLimit + 10;
  DatabaseDraft d;
  RaceDraft race;
  race.day = k05Jan20;
  race.track = kAqu;
  race.race = 1;
  race.starters = {Starter(1, 1, 1)};
  d.races.push_back(race);
  PersonDraft trainer = Person(1, "LONG LISTER");
  PersonDraft jockey = Person(1, "SOME RIDER");
  for (uint32_t i = 0; i < kCount; ++i) {
    const uint32_t number = kCount - i;  // listed newest first: names descend
    // Two days, so that the date sort meets many equal days.
    const DayNumber day = i % 2 ? k05Jan20 : k15Dec19;
    d.horses.push_back(Horse(number, "H " + Letters(number), 1, 1, MakeChartKey(day, kAqu, 1, 1)));
    trainer.horses.push_back(static_cast<int32_t>(number));
  }
  d.trainers = {trainer};
  d.jockeys = {jockey};
  ReportDatabase db(d);
  const uint32_t marked = 7;
  ComboTable table = Built(db, ComboKind::kTrainer, 1, marked);
  ASSERT_EQ(table.Count(), static_cast<int>(kCount));

  int selected = table.SortBy(kSortHorse, 0);
  std::vector<std::string> names = Names(table);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  ASSERT_GE(selected, 0);
  EXPECT_EQ(table.Rows()[selected].horse, marked);

  selected = table.SortBy(kSortDate, selected);
  const auto& rows = table.Rows();
  for (size_t i = 1; i < rows.size(); ++i) {
    const DayNumber before = KeyDay(rows[i - 1].race_stamp), now = KeyDay(rows[i].race_stamp);
    ASSERT_GE(before, now) << i;
    // Equal days: descending names, as the date key holds the name after the day.
    if (before == now) {
      ASSERT_GT(rows[i - 1].line.substr(4, 20), rows[i].line.substr(4, 20)) << i;
    }
  }
  EXPECT_EQ(rows[selected].horse, marked);
}

TEST(ComboTable, TheSelectionFollowsTheMarkedHorseWhenItMoves) {
  ReportDatabase db(SideDraft());
  // ZULU (list line 2) moves to the end in the horse sort.
  ComboTable table = Built(db, ComboKind::kTrainer, kSortTrainer, kFirstSorted + 2);
  EXPECT_EQ(table.InitialSelection(), 2);
  EXPECT_EQ(table.SortBy(kSortHorse, 2), 5);
  // In the track sort ZULU (SAx) stays last: the selection stays where the user put it.
  EXPECT_EQ(table.SortBy(kSortTrack, 1), 1);
  EXPECT_EQ(Names(table).back(), "ZULU");
}

TEST(ComboTable, BackspaceAlternatesHorseAndPartner) {
  ReportDatabase db(SideDraft());
  ComboTable table = Built(db, ComboKind::kTrainer, kSortTrainer);
  table.SortNext(0);
  EXPECT_EQ(table.SortState(), kSortPartner);
  EXPECT_EQ(Names(table).front(), "ZULU");
  table.SortNext(0);
  EXPECT_EQ(table.SortState(), kSortHorse);
  EXPECT_EQ(Names(table).front(), "ALPHA");
  table.SortBy(kSortDate, 0);
  table.SortNext(0);
  EXPECT_EQ(table.SortState(), kSortHorse);
  EXPECT_EQ(Names(table).front(), "ALPHA");

  ComboTable empty = Built(db, ComboKind::kTrainer, 7);
  EXPECT_EQ(empty.SortNext(-1), -1);
  EXPECT_EQ(empty.SortState(), kSortHorse);
}

TEST(ComboTable, TheSelectedLineIsBroughtToTheSixteenthOfThirtyOneRows) {
  struct Case {
    int selected, count, top;
  };
  for (const Case& c : std::vector<Case>{{23, 60, 8}, {4, 60, 0}, {15, 60, 0}, {16, 60, 1},
                                         {55, 60, 29}, {4, 9, 0}, {40, 40, 9}})
    EXPECT_EQ(ComboTable::TopRowFor(c.selected, c.count), c.top)
        << c.selected << " of " << c.count;
}

}  // namespace
}  // namespace turfbook::testing

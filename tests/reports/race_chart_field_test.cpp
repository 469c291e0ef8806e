// SPDX-License-Identifier: MIT
// Race charts of more than 14 starters: the screen's rows as for any race, the rest of
// the field on the page's rows 25 on, and the parts the display shows them in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reports/race_chart_page.h"
#include "report_fixture.h"

namespace turfbook {
namespace {

using namespace testing;

// Field sizes of races 1 to 4, read as kFields[race - 1]. They sit on the edges of the 14-starter
// parts: 15 is the first to need a second part, 28 fills two exactly and 29 needs a third.
constexpr int kFields[] = {15, 18, 28, 29};

// Starter i of race r (both from 1) is horse 100 r + i.
std::string RunnerName(int race, int i) { return "RUNNER " + Letters(race) + " " + Letters(i); }

// The chart line of starter i of a field whose starter i is beaten i - 1 lengths.
std::string StarterLine(int race, int i, int starters) {
  // The name column is exactly 18 wide: padding first and cutting after handles short and long
  // names alike, so the columns behind it stay in place.
  const std::string name = (RunnerName(race, i) + std::string(18, ' ')).substr(0, 18);
  char margin[8];
  // The winner's row carries the runner-up's margin, 1.0 here, since the winner is beaten by
  // nobody. The page writes quarter lengths after the point, so "%.1f" matches it just for whole
  // lengths, which is all that the draft below uses.
  std::snprintf(margin, sizeof margin, "%4.1f", i == 1 ? (starters > 1 ? 1.0 : 0.0) : i - 1.0);
  char position[8];
  // A plus marks the winner of a field with more than one starter; a lone starter gets the minus
  // that the beaten horses have.
  std::snprintf(position, sizeof position, "%3d%c", i, i == 1 && starters > 1 ? '+' : '-');
  return "       -        5^" + name + position + margin + "  20  tttt            xxxx";
}

std::string At37(const std::string& text) { return std::string(36, ' ') + text; }

class RaceChartField : public ::testing::Test {
 protected:
  // Horse numbers 100 r + i stay distinct because no field reaches 100 starters. The races go in
  // by number, so race r is entry r - 1 of the draft, which Build relies on.
  static DatabaseDraft Draft() {
    DatabaseDraft draft;
    draft.jockeys = {Person(4, "XXXX")};
    draft.trainers = {Person(4, "TTTT")};
    for (int r = 1; r <= 4; ++r) {
      RaceDraft race = RaceOn(k05Jan20, kSAx, r);
      for (int i = 1; i <= kFields[r - 1]; ++i) {
        const uint32_t horse = static_cast<uint32_t>(100 * r + i);
        draft.horses.push_back({horse, RunnerName(r, i), 4, 4, 35, {}});
        race.starters.push_back(Starter(horse, 4, 4));
        // Margins are stored in quarter lengths, 4 for each length. The largest, 4 * 28 = 112,
        // fits the byte and stays clear of 255, which the chart shows as a missing margin.
        race.starters.back().margin = static_cast<uint8_t>(4 * (i - 1));
      }
      draft.races.push_back(race);
    }
    return draft;
  }

  // Race 1..4 as the selected start, and its page built.
  void Build(int race) {
    // Races count from 1 here and from 0 in the draft. page_ is not cleared between calls, so a
    // second Build in one test draws over the first chart.
    db_.SelectFirstStarter(static_cast<size_t>(race - 1));
    const RaceChartResult result = ShowRaceChartPage(db_.stores, db_.state, page_);
    ASSERT_TRUE(result.redrawn);
    EXPECT_EQ(result.starters, kFields[race - 1]);
  }

  ReportDatabase db_{Draft()};
  Page page_;
};

TEST_F(RaceChartField, TheScreenRowsShowTheFirstFourteenAndTheFieldSize) {
  for (int race = 1; race <= 4; ++race) {
    SCOPED_TRACE("race " + std::to_string(race));
    Build(race);
    std::vector<std::string> screen;
    for (int i = 1; i <= 14; ++i) screen.push_back(StarterLine(race, i, kFields[race - 1]));
    // The field size stands on row 24, right below the fourteen starters of rows 10 to 23.
    screen.push_back(At37("(" + std::to_string(kFields[race - 1]) + ")"));
    ExpectRows(page_, 10, screen);
    EXPECT_TRUE(SameRow(page_.Row(3), Row80(" Track: Santa Anita           Distance-Surface:  6.0f")));
  }
}

TEST_F(RaceChartField, TheRestOfTheFieldFollowsFromRowTwentyFiveInFinishOrder) {
  for (int race = 1; race <= 4; ++race) {
    SCOPED_TRACE("race " + std::to_string(race));
    Build(race);
    const int n = kFields[race - 1];
    std::vector<std::string> rest;
    // Starter i stands on row i + 10, as row 24 is taken by the field size. The last is on row n +
    // 10, so the rows from n + 11 on must be empty strings, not blanks.
    for (int i = 15; i <= n; ++i) rest.push_back(StarterLine(race, i, n));
    ExpectRows(page_, 25, rest);
    for (int row = n + 11; row < kPageRows; ++row) EXPECT_EQ(page_.Row(row), "") << "row " << row;
  }
}

// Race 4 fills rows 25 to 39 with its starters 15 to 29. Race 1 needs row 25 alone, so the other
// fourteen must be emptied by the second build.
TEST_F(RaceChartField, ASmallerFieldAfterABigOneLeavesNoStartersBehind) {
  Build(4);
  Build(1);
  ExpectRows(page_, 25, {StarterLine(1, 15, 15)});
  for (int row = 26; row < kPageRows; ++row) EXPECT_EQ(page_.Row(row), "") << "row " << row;
}

// An empty field still has one part, and the count stops at four: 50 starters need four parts, and
// 200 get no more.
TEST(RaceChartParts, OnePartForFourteenAndAnotherForEachFurtherFourteen) {
  const std::pair<int, int> cases[] = {{0, 1},  {1, 1},  {14, 1}, {15, 2}, {18, 2},
                                       {28, 2}, {29, 3}, {31, 3}, {50, 4}, {200, 4}};
  for (const auto& [starters, parts] : cases) EXPECT_EQ(RaceChartParts(starters), parts) << starters;
}

TEST_F(RaceChartField, EachFurtherPartRepeatsTheHeaderAndShowsTheNextStarters) {
  struct Case {
    int race, part, first, last;
  };
  // Part p begins at starter 14 p + 1 and ends at 14 p + 14 or the last of the field, so part 2 of
  // 29 starters holds number 29 alone.
  const Case cases[] = {{1, 1, 15, 15}, {2, 1, 15, 18}, {3, 1, 15, 28}, {4, 1, 15, 28}, {4, 2, 29, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE("race " + std::to_string(c.race) + " part " + std::to_string(c.part));
    Build(c.race);
    const int n = kFields[c.race - 1];
    const std::vector<std::string> rows = RaceChartPartRows(page_, n, c.part);
    ASSERT_EQ(rows.size(), 24u);
    // The returned rows count from 0 and the page's from 1, hence r - 1. Rows 1 to 9 are the
    // chart's header.
    for (int r = 1; r <= 9; ++r) EXPECT_TRUE(SameRow(rows[r - 1], page_.Row(r))) << "row " << r;
    for (int r = 10; r <= 23; ++r) {
      // Row 10 holds the part's first starter. Rows past its last are 80 blanks, unlike the empty
      // strings that the page has below its own last starter.
      const int starter = c.first + r - 10;
      EXPECT_TRUE(SameRow(rows[r - 1], Row80(starter <= c.last ? StarterLine(c.race, starter, n) : "")))
          << "row " << r;
    }
    // The last row names the range even for a single starter, as in "(15-15 of 15)".
    EXPECT_TRUE(SameRow(rows[23], Row80(At37("(" + std::to_string(c.first) + "-" + std::to_string(c.last) +
                                             " of " + std::to_string(n) + ")"))));
  }
}

// A field of 18 has parts 0 and 1, so 2 is the first number past the end. Such numbers fall back
// to the page's rows 1 to 24 rather than to an empty list.
TEST_F(RaceChartField, PartZeroAndPartsOutOfRangeAreTheScreenRows) {
  Build(2);
  for (int part : {0, -1, 2, 7}) {
    const std::vector<std::string> rows = RaceChartPartRows(page_, 18, part);
    ASSERT_EQ(rows.size(), 24u);
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(rows[r - 1], page_.Row(r)) << "part " << part << " row " << r;
  }
}

}  // namespace
}  // namespace turfbook

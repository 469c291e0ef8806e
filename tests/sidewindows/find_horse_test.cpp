// SPDX-License-Identifier: MIT
// The horses whose names hold a text anywhere, from both runs of the index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "find_fixture.h"
#include "logic/horse_name_search.h"

namespace turfbook {
namespace {

using namespace testing;

// Checks a search that finds a text at any place in a horse's name. The fixture builds a small
// database and loads its horse names into the search; the tests then compare the names shown,
// their order and the total count, which can exceed the number shown. Names copies the shown
// entries into strings so that they compare with plain lists.
std::vector<std::string> Names(const HorseNameSearch::Matches& m) {
  return std::vector<std::string>(m.shown.begin(), m.shown.end());
}

class HorseNameSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without names in the second run the cases for WALKERVILLE and BRAINSTORM would prove nothing
    // about reading both runs, so the test stops before loading.
    ASSERT_GT(db_.stores.horses.Runs().second, 0) << "the fixture puts names into the second run";
    search_.Load(db_.stores.horses);
  }
  ReportDatabase db_{FindDraft()};
  HorseNameSearch search_;
};

TEST_F(HorseNameSearchTest, TheTextAnywhereInTheNameFromBothRunsInNameOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"WALKER", {"SKY WALKER", "WALKER'S WAY", "WALKERVILLE"}},  // end, start, start
      {"STORM", {"BRAINSTORM", "NIGHT STORM", "STORMY NIGHT"}},   // end (second run), end, start
      {"AINS", {"BRAINSTORM"}},                                   // the middle
      {"MY N", {"STORMY NIGHT"}},                                 // a blank inside
      {"'S", {"TWO PHIL'S", "WALKER'S WAY"}},
      {"QQQ", {}},
      {"BRAINSTORMX", {}},
  };
  for (const Case& c : cases) {
    const HorseNameSearch::Matches m = search_.Find(c.text);
    EXPECT_EQ(Names(m), c.names) << c.text;
    EXPECT_EQ(m.count, c.names.size()) << c.text;
  }
}

// A text without marks also finds the names that hold it once their apostrophes and
// periods are left out and their hyphens read as blanks; one with a mark is taken as
// typed. The real names are shown.
TEST_F(HorseNameSearchTest, MarksInNamesNeedNotBeTyped) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"TWO PHILS", {"TWO PHIL'S"}},
      {"PHILS", {"TWO PHIL'S"}},
      {"PHIL'S", {"TWO PHIL'S"}},
      {"WALKERS WAY", {"WALKER'S WAY"}},
      {"ST ELMO BAY", {"ST. ELMO-BAY"}},
      {"ELMO-BAY", {"ST. ELMO-BAY"}},
      {"ST. E", {"ST. ELMO-BAY"}},
      {"'S", {"TWO PHIL'S", "WALKER'S WAY"}},  // as typed, not every name with an S
      {"PHIL S", {}},
  };
  for (const Case& c : cases) {
    const HorseNameSearch::Matches m = search_.Find(c.text);
    EXPECT_EQ(Names(m), c.names) << c.text;
    EXPECT_EQ(m.count, c.names.size()) << c.text;
  }
}

TEST_F(HorseNameSearchTest, AMatchNeverRunsIntoTheNextName) {
  // SKY WALKER's padding followed by STORMY NIGHT's start.
  EXPECT_EQ(search_.Find("R STORMY").count, 0u);
  // The same two names as they would meet if the padding were dropped.
  EXPECT_EQ(search_.Find("RSTORMY").count, 0u);
}

TEST_F(HorseNameSearchTest, MoreThanFiveHundredShowTheFirstFiveHundredAndCountThemAll) {
  const HorseNameSearch::Matches m = search_.Find("MANY");
  EXPECT_EQ(m.count, kManyHorses);
  ASSERT_EQ(m.shown.size(), HorseNameSearch::kShownMatches);
  EXPECT_EQ(m.shown.front(), "MANY " + Letters(0));
  // Strictly rising order also rules out a name shown twice.
  for (size_t i = 1; i < m.shown.size(); ++i) EXPECT_LT(m.shown[i - 1], m.shown[i]) << i;

  const HorseNameSearch::Matches all = search_.Find("");
  EXPECT_EQ(all.count, search_.NameCount());
  EXPECT_EQ(all.count, db_.stores.horses.RecordCount());
  // BRAINSTORM is in the second run, so coming first shows that the runs are merged by name, not
  // appended.
  EXPECT_EQ(all.shown.front(), "BRAINSTORM");
}

}  // namespace
}  // namespace turfbook

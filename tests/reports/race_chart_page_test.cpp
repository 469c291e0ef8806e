// SPDX-License-Identifier: MIT
#include "reports/race_chart_page.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "report_fixture.h"

namespace turfbook {
namespace {

using namespace testing;

// Each line character takes several bytes in UTF-8 but one in code page 437, so this must pass
// through Row80 before it is compared with a page row.
const char kRule[] =
    "────────────────────────────────────────────────────────────────────────────────";
const char kTitles[] = "   last race      horse               finish  ##  trainer         jockey";

// The example chart: three starters, a first-time starter among them; the winner's
// earlier races make its horse page list two starts.
class RaceChartExample : public ::testing::Test {
 protected:
  static DatabaseDraft Draft() {
    DatabaseDraft draft;
    draft.jockeys = {Person(1, "AAAAAAA BBBBBB"), Person(2, "GGGGGG HHHHH"),
                    Person(3, "KKKKK LLLLLL"), Person(4, "XXXX")};
    draft.trainers = {Person(1, "CCCCCC DDDDDD"), Person(2, "EEEEEE FFFF"), Person(3, "IIIIII JJJJ"),
                     Person(4, "TTTT")};
    // The last number but one gives the age shown: with 2020 as the current year, 37 reads as 3
    // and 38 as 2. The high bit turns the mark after the age from "^" into "+", as on SAMPLE NAME
    // THREE's row.
    draft.horses = {{1, "SAMPLE NAME ONE", 1, 1, 37, {}},
                   {2, "SAMPLE NAME TWO", 2, 2, 38, {}},
                   {3, "SAMPLE NAME THREE", 3, 3, 0x80 | 37, {}}};
    // Fillers take the places ahead of horses 1 and 3 in the earlier races, because a starter's
    // position in the list is its finish.
    for (uint32_t n = 10; n < 18; ++n)
      draft.horses.push_back({n, "FILLER " + Letters(n), 4, 4, 35, {}});

    // Four fillers come in first, so the January chart lists this race for horse 1 as "15Dec19-
    // 4Aqu5": date, race number, track and finish.
    RaceDraft december = RaceOn(k15Dec19, kAqu, 4);  // horse 1 fifth
    for (uint32_t n = 10; n < 14; ++n) december.starters.push_back(Starter(n, 4, 4));
    december.starters.push_back(Starter(1, 1, 1));

    RaceDraft october = RaceOn(k13Oct19, kBel, 2);  // horse 3 ninth
    for (uint32_t n = 10; n < 18; ++n) october.starters.push_back(Starter(n, 4, 4));
    october.starters.push_back(Starter(3, 3, 3));

    RaceDraft chart = RaceOn(k05Jan20, kAqu, 7);
    // Variants are stored in quarter points around 120: 111 is 9 below, and 9 / 4 is cut to 2,
    // shown as "2-fast".
    chart.variant = 111;
    // Hundredths of a second: 70.45 seconds, shown as 1:10.45.
    chart.final_time = 7045;
    // The expected figures fit 20 + (figure - 120) / 4 + (par - 120) / 4. The par of 220 adds 25,
    // so the winner's 148 gives 20 + 7 + 25 = 52, and the others' 128 and 104 give 47 and 41.
    chart.par = {220, 120, 120};
    chart.class_flags = 0x09;
    chart.starters = {Starter(1, 1, 1), Starter(2, 2, 2), Starter(3, 3, 3)};
    chart.starters[0].final_figure = 148;
    chart.starters[1].final_figure = 128;
    // The digit after the point counts quarters and is not a decimal: 14 quarters are 3 lengths
    // and 2 quarters, "3.2", and the 21 below is "5.1". The winner's row repeats the runner-up's
    // 3.2.
    chart.starters[1].margin = 14;
    chart.starters[2].final_figure = 104;
    chart.starters[2].margin = 21;

    draft.races = {december, october, chart};
    return draft;
  }

  // The horse page fills the start list that the chart then reads, so it has to run first. It also
  // leaves its own rows on page_, which the chart must replace completely. No answers are
  // scripted, so a name that is not found fails the test.
  void SetUp() override {
    ShowHorsePage("SAMPLE NAME ONE", db_.stores, db_.state, windows_.History(), page_, windows_);
    ASSERT_EQ(db_.state.start_list.count, 2);
  }

  ReportDatabase db_{Draft()};
  ScriptedWindows windows_;
  Page page_;
};

// The start list runs from the latest race back, so start 1 is the January race and start 2 the
// December one.
TEST_F(RaceChartExample, SelectedStartOneShowsTheLatestRace) {
  db_.state.start_list.selected = 1;
  const RaceChartResult result = ShowRaceChartPage(db_.stores, db_.state, page_);
  EXPECT_TRUE(result.redrawn);
  EXPECT_EQ(result.background, 0x303030u);
  EXPECT_EQ(result.text, 0xFFFF00u);
  // SAMPLE NAME TWO has no earlier race in the database, so its last-race column holds just the
  // dash.
  ExpectRows(page_, 1,
             {
                 "",
                 "  Date: Sun 05-Jan-2020        Race Conditions: MSW",
                 " Track: Aqueduct              Distance-Surface:  6.0f",
                 " Race#:  7                     Track Condition:  2-fast",
                 "                                    Final Time: 1:10.45",
                 "",
                 kRule,
                 kTitles,
                 kRule,
                 "15Dec19- 4Aqu5  3^SAMPLE NAME ONE     1+ 3.2  52  cccccc dddddd   aaaaaaa bbbbbb",
                 "       -        2^SAMPLE NAME TWO     2- 3.2  47  eeeeee ffff     gggggg hhhhh",
                 "13Oct19- 2Bel9  3+SAMPLE NAME THREE   3- 5.1  41  iiiiii jjjj     kkkkk llllll",
             });
  ExpectBlankFrom(page_, 13);

  // Building the chart copies the selected start, key and record number, into entry 0 and leaves
  // the selection itself as it was.
  const StartList& starts = db_.state.start_list;
  EXPECT_EQ(starts.selected, 1);
  EXPECT_EQ(starts.keys[0], starts.keys[1]);
  EXPECT_EQ(starts.records[0], starts.records[1]);
  EXPECT_FALSE(db_.state.history_mode);
}

TEST_F(RaceChartExample, SelectedLastStartShowsTheOldestListedRace) {
  db_.state.start_list.selected = 2;
  ASSERT_TRUE(ShowRaceChartPage(db_.stores, db_.state, page_).redrawn);
  ExpectRows(page_, 2,
             {"  Date: Sun 15-Dec-2019        Race Conditions: C0",
              " Track: Aqueduct              Distance-Surface:  6.0f",
              " Race#:  4                     Track Condition:  0+fast"});
  // Horse 1 finished fifth and so stands on row 14. Its January race is later than this chart and
  // is not given as its last race. The age is 3 here too, though the race was run in the year
  // before.
  EXPECT_TRUE(SameRow(
      page_.Row(14),
      Row80("       -        3^SAMPLE NAME ONE     5- 0.0  20  cccccc dddddd   aaaaaaa bbbbbb")));
  ExpectBlankFrom(page_, 15);
  EXPECT_EQ(db_.state.start_list.selected, 2);
  EXPECT_EQ(db_.state.start_list.keys[0], db_.state.start_list.keys[2]);
}

// Races of one card at Tampa Bay and further races, each looked at through the start
// list as the arrow keys leave it.
class RaceChartCases : public ::testing::Test {
 protected:
  // Indexes into draft.races, so the order must match the list in Draft. kSurfaces is the first of
  // six races, and kSurfaces + i picks the others.
  enum Race : size_t { kSolo, kDuo, kSixteen, kLate, kSurfaces };

  static DatabaseDraft Draft() {
    DatabaseDraft draft;
    draft.jockeys = {Person(4, "XXXX")};
    draft.trainers = {Person(4, "TTTT")};
    draft.horses = {{1, "SOLO", 4, 4, 35, {}},
                   {2, "DUO A", 4, 4, 35, {}},
                   {3, "DUO B", 4, 4, 35, {}},
                   {4, "SURFACER", 4, 4, 35, {}}};

    // The default variant reads as "0+fast": zero takes the plus sign.
    RaceDraft solo = RaceOn(k05Jan20, 9, 1);  // a field of one, 58.12 seconds, variant 0
    solo.final_time = 5812;
    solo.starters = {Starter(1, 4, 4)};
    solo.starters[0].margin = 5;

    RaceDraft duo = RaceOn(k05Jan20, 9, 2);  // the next race of the card; the winner's figure is missing
    // 250 as a par, 255 as a figure and 255 as a margin all stand for missing values. A missing
    // par adds nothing, so the second horse's 140 gives 20 + 20 / 4 = 25.
    duo.par = {250, 120, 120};
    duo.starters = {Starter(2, 4, 4), Starter(3, 4, 4)};
    duo.starters[0].final_figure = 255;
    duo.starters[1].final_figure = 140;
    duo.starters[1].margin = 255;

    RaceDraft sixteen = RaceOn(k05Jan20, kSAx, 1);
    for (uint32_t i = 1; i <= 16; ++i) {
      draft.horses.push_back(
          {100 + i, "RUNNER " + std::string(1, static_cast<char>('A' + i - 1)), 4, 4, 35, {}});
      sixteen.starters.push_back(Starter(100 + i, 4, 4));
      // Whole lengths only, four quarters each; the last starter's 60 reads as 15.0.
      sixteen.starters.back().margin = static_cast<uint8_t>(4 * (i - 1));
    }

    // ReportDatabase sets the start-up day to 26 January 2020, so this race lies one day past the
    // last date that a chart is drawn for.
    RaceDraft late = RaceOn(k26Jan20 + 1, 9, 1, {Starter(1, 4, 4)});  // after the start-up day

    draft.races = {solo, duo, sixteen, late};
    // Surface tags and variants, at Belmont on 5 January.
    const std::array<std::pair<uint8_t, uint8_t>, 6> surfaces = {
        {{0x00, 120}, {0x01 | (3 << 2), 111}, {0x02, 160}, {0x03, 79}, {0x20, 250}, {0x01, 241}}};
    for (size_t i = 0; i < surfaces.size(); ++i) {
      RaceDraft r = RaceOn(k05Jan20, kBel, static_cast<int>(i + 1));
      // Yards: 1870 / 220 is 8.5 furlongs.
      r.distance = 1870;
      // The low two bits choose the tag after the distance, and 0x20 brings the star mark. The 3
      // placed above those two bits changes the going from "firm" to "soft" and leaves the "(T)"
      // as it is.
      r.surface = surfaces[i].first;
      // With 120 as zero and four steps to a point, 160 gives 10+ and 79, which is 41 below, is
      // cut to 10-. Both 250 and 241 come out as "--", so 250 is not the only value taken as
      // missing.
      r.variant = surfaces[i].second;
      r.starters = {Starter(4, 4, 4)};
      draft.races.push_back(r);
    }
    return draft;
  }

  // As the arrow keys leave the start list: the race's first starter as start 1.
  void Select(size_t race) { db_.SelectFirstStarter(race); }

  RaceChartResult Build() { return ShowRaceChartPage(db_.stores, db_.state, page_); }

  ReportDatabase db_{Draft()};
  Page page_;
};

// With no runner-up to take a margin from, the lone starter shows its own: 5 quarters, "1.1". A
// time below a minute leaves the minute blank but keeps the colon.
TEST_F(RaceChartCases, FieldOfOneAndTimeUnderAMinute) {
  Select(kSolo);
  ASSERT_TRUE(Build().redrawn);
  ExpectRows(page_, 1,
             {
                 "",
                 "  Date: Sun 05-Jan-2020        Race Conditions: C0",
                 " Track: Tampa Bay             Distance-Surface:  6.0f",
                 " Race#:  1                     Track Condition:  0+fast",
                 "                                    Final Time:  :58.12",
                 "",
                 kRule,
                 kTitles,
                 kRule,
                 "       -        5^SOLO                1- 1.1  20  tttt            xxxx",
             });
  ExpectBlankFrom(page_, 11);
}

// Both rows lack a margin because the winner's is taken from the runner-up, whose own is missing.
// A missing figure shows as "--".
TEST_F(RaceChartCases, MissingFigureAndMissingParAndMissingRunnerUpMargin) {
  Select(kDuo);
  ASSERT_TRUE(Build().redrawn);
  ExpectRows(page_, 10,
             {
                 "       -        5^DUO A               1+  -   --  tttt            xxxx",
                 "       -        5^DUO B               2-  -   25  tttt            xxxx",
             });
}

TEST_F(RaceChartCases, SixteenStartersShowFourteenTheFieldSizeAndThenTheRest) {
  Select(kSixteen);
  ASSERT_TRUE(Build().redrawn);
  // One list covers both stretches of the page: row 24 with the field size lies between the
  // fourteenth starter on row 23 and the fifteenth on row 25.
  ExpectRows(page_, 10,
             {
                 "       -        5^RUNNER A            1+ 1.0  20  tttt            xxxx",
                 "       -        5^RUNNER B            2- 1.0  20  tttt            xxxx",
                 "       -        5^RUNNER C            3- 2.0  20  tttt            xxxx",
                 "       -        5^RUNNER D            4- 3.0  20  tttt            xxxx",
                 "       -        5^RUNNER E            5- 4.0  20  tttt            xxxx",
                 "       -        5^RUNNER F            6- 5.0  20  tttt            xxxx",
                 "       -        5^RUNNER G            7- 6.0  20  tttt            xxxx",
                 "       -        5^RUNNER H            8- 7.0  20  tttt            xxxx",
                 "       -        5^RUNNER I            9- 8.0  20  tttt            xxxx",
                 "       -        5^RUNNER J           10- 9.0  20  tttt            xxxx",
                 "       -        5^RUNNER K           11-10.0  20  tttt            xxxx",
                 "       -        5^RUNNER L           12-11.0  20  tttt            xxxx",
                 "       -        5^RUNNER M           13-12.0  20  tttt            xxxx",
                 "       -        5^RUNNER N           14-13.0  20  tttt            xxxx",
                 "                                    (16)",
                 "       -        5^RUNNER O           15-14.0  20  tttt            xxxx",
                 "       -        5^RUNNER P           16-15.0  20  tttt            xxxx",
             });
}

TEST_F(RaceChartCases, SurfaceTagsAndVariants) {
  struct Case {
    const char* distance_surface;  // row 3 from column 49
    const char* condition;         // row 4 from column 49
  };
  const Case cases[] = {
      {" 8.5f    ", " 0+fast"},  // dirt, variant 0
      {" 8.5f (T)", " 2-soft"},  // turf, variant -9
      {" 8.5f [i]", "10+fast"},  // artificial dirt, variant +40
      {" 8.5f (t)", "10-firm"},  // second turf course, variant -41
      {" 8.5f -*-", "-- fast"},  // star mark, variant missing
      {" 8.5f (T)", "-- firm"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Select(kSurfaces + i);
    ASSERT_TRUE(Build().redrawn);
    // Offset 48 is column 49, and the 32 characters from there reach the end of the 80-column row.
    // The expected text is padded and cut to the same 32, so stray characters behind the tag would
    // fail as well.
    EXPECT_TRUE(SameRow(page_.Row(3).substr(48), Row80(cases[i].distance_surface).substr(0, 32)))
        << i;
    EXPECT_TRUE(SameRow(page_.Row(4).substr(48), Row80(cases[i].condition).substr(0, 32))) << i;
  }
}

TEST_F(RaceChartCases, DateOutsideTheRangeRedrawsNothing) {
  Select(kSolo);
  ASSERT_TRUE(Build().redrawn);
  // A copy of the drawn chart. The three refused builds below are each compared with it over all
  // rows, the empty ones included.
  const Page shown = page_;
  auto expect_unchanged = [&](const char* what) {
    for (int r = 0; r < kPageRows; ++r)
      EXPECT_EQ(page_.Row(r), shown.Row(r)) << what << " row " << r;
  };

  Select(kLate);  // one day after the start-up day
  // Set beforehand to show that a refused build still turns history mode off. It also still copies
  // the selected key into entry 0, as checked below.
  db_.state.history_mode = true;
  EXPECT_FALSE(Build().redrawn);
  expect_unchanged("after the start-up day");
  EXPECT_FALSE(db_.state.history_mode);
  EXPECT_EQ(db_.state.start_list.selected, 1);
  EXPECT_EQ(db_.state.start_list.keys[0], WithLineIndex(db_.image().RaceKey(kSolo), 1));

  Select(kSolo);
  // Moves the lower bound to the day after the race, so the same start that was drawn above is now
  // too early.
  db_.state.first_chart_date = k05Jan20 + 1;
  EXPECT_FALSE(Build().redrawn);
  expect_unchanged("before the first chart date");
  // Put back so that the last refusal comes from the missing start and not from this bound.
  db_.state.first_chart_date = db_.stores.dates.first;

  Select(kSolo);
  // SelectFirstStarter has just filled this entry, so the key has to be overwritten after it; the
  // selection still points at start 1.
  db_.state.start_list.keys[1] = kNoStart;
  EXPECT_FALSE(Build().redrawn);
  expect_unchanged("no date");
}

TEST_F(RaceChartCases, NeighbourRaceShowsEntryZeroAndKeepsTheSelectedStart) {
  Select(kSolo);
  ASSERT_TRUE(Build().redrawn);

  StartList& starts = db_.state.start_list;
  const ChartKey next = WithLineIndex(db_.image().RaceKey(kDuo), 1);
  const auto next_record = static_cast<int32_t>(db_.image().StarterRecordNumber(kDuo, 1));
  // With neighbour_race set, the chart is built from entry 0 as the caller filled it, instead of
  // entry 0 being overwritten from the selected start. The key and the record number must both
  // belong to the new race.
  starts.keys[0] = next;
  starts.records[0] = next_record;
  db_.state.neighbour_race = true;
  ASSERT_TRUE(Build().redrawn);
  EXPECT_TRUE(
      SameRow(page_.Row(4), Row80(" Race#:  2                     Track Condition:  0+fast")));
  // The flag serves one build and is cleared by it, shown or not. The selection stays on start 1
  // although the page now shows race 2.
  EXPECT_FALSE(db_.state.neighbour_race);
  EXPECT_EQ(starts.selected, 1);
  EXPECT_EQ(starts.keys[0], next);
  EXPECT_EQ(starts.records[0], next_record);

  // A neighbour that is not shown leaves the selected start at 0.
  starts.keys[0] = WithLineIndex(db_.image().RaceKey(kLate), 1);
  // The flag has to be set again, since the build above cleared it. The race in entry 0 is dated
  // after the start-up day, so it is refused and the page keeps race 2.
  db_.state.neighbour_race = true;
  EXPECT_FALSE(Build().redrawn);
  EXPECT_FALSE(db_.state.neighbour_race);
  EXPECT_EQ(starts.selected, 0);
  EXPECT_TRUE(
      SameRow(page_.Row(4), Row80(" Race#:  2                     Track Condition:  0+fast")));
}

TEST(RaceChart, StarterWithoutAHorseRecordShowsNoAgeOrName) {
  DatabaseDraft draft;
  draft.jockeys = {Person(4, "XXXX")};
  draft.trainers = {Person(4, "TTTT")};
  draft.horses = {{1, "GHOST", 4, 4, 35, {}}};
  RaceDraft race = RaceOn(k05Jan20, 9, 1, {Starter(1, 4, 4)});
  draft.races = {race};
  DatabaseImage image = DatabaseImage::Build(draft);
  // The image is built with a valid horse first and its bytes in HORSE.MAP are zeroed afterwards,
  // before ReportDatabase writes the files and opens them.
  for (size_t b = 0; b < 4; ++b) image.SetByte("HORSE.MAP", 1, 4, b, 0);
  ReportDatabase db(std::move(image));

  StartList& starts = db.state.start_list;
  // Entry 1 is filled by hand, key and record number together, as the chart takes both from the
  // selected start.
  starts.keys[1] = WithLineIndex(db.image().RaceKey(0), 1);
  starts.records[1] = static_cast<int32_t>(db.image().StarterRecordNumber(0, 1));
  starts.selected = 1;
  Page page;
  ASSERT_TRUE(ShowRaceChartPage(db.stores, db.state, page).redrawn);
  // Finish, margin, figure, trainer and jockey still appear, so they do not depend on the horse's
  // record. The age and name columns are blank, and their width is kept.
  EXPECT_TRUE(
      SameRow(page.Row(10),
              Row80("       -                              1- 0.0  20  tttt            xxxx")));
}

}  // namespace
}  // namespace turfbook

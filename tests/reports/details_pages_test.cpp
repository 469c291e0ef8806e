// SPDX-License-Identifier: MIT
// The F7 views: the full chart and the horse page with each start's details, the dead
// heat and disqualification marks on the pages, a database without details and one
// whose details file is damaged.
#include "reports/details_pages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "report_fixture.h"
#include "reports/figures.h"
#include "reports/race_chart_page.h"

namespace turfbook::testing {
namespace {

StartDetails Start(int line, const char* program, uint32_t odds, const char* meds, const char* equip) {
  StartDetails s;
  s.line = static_cast<uint8_t>(line);
  s.program = program;
  s.post = static_cast<uint8_t>(line);
  s.odds = odds;
  s.weight = static_cast<uint16_t>(118 + line);
  s.medication = meds;
  s.equipment = equip;
  s.crossed = static_cast<uint8_t>(line);
  s.official_finish = static_cast<uint8_t>(line);
  s.calls = {{1, static_cast<uint8_t>(line), 100u * static_cast<uint32_t>(line - 1)},
             {kFinalCall, static_cast<uint8_t>(line), 150u * static_cast<uint32_t>(line - 1)}};
  return s;
}

// FIRST LIGHT's two starts: an older race where it dead-heats for second with blinkers
// and no Lasix, then a win with Lasix for the first time and the blinkers off, claimed
// from it, in a race where BAD MANNERS crossed second and was placed third.
DatabaseDraft Draft(bool with_details) {
  DatabaseDraft d;
  d.trainers = {Person(1, "TRAINER TOM"), Person(2, "NEWMAN NORA")};
  d.jockeys = {Person(1, "RIDER ANN")};
  const char* names[] = {"FIRST LIGHT", "CLEAN TRIP", "BAD MANNERS", "OTHER ONE"};
  for (uint32_t h = 1; h <= 4; ++h) d.horses.push_back({h, names[h - 1], 1, 1, 40, {}});

  RaceDraft older = RaceOn(k15Dec19, kAqu, 4);
  // Pages show a par as (par - 120 + 80) / 4, so this 180 appears as 35.
  older.par = {120 + 60, 120 + 60, 120 + 60};
  older.starters = {Starter(4, 1, 1), Starter(1, 1, 1), Starter(2, 1, 1)};
  // FIRST LIGHT is the second starter here but the first in the newer race. The shared finish goes
  // into the chart data; the dead_heat flags are set with the details further down.
  older.starters[1].finish = 2;
  older.starters[2].finish = 2;
  RaceDraft newer = RaceOn(k05Jan20, kAqu, 7);
  newer.par = {120 + 60, 120 + 60, 120 + 60};
  newer.variant = 120 + 4 * 30;
  newer.final_time = 7045;
  newer.starters = {Starter(1, 1, 1), Starter(2, 1, 1), Starter(3, 1, 1)};
  newer.starters[0].final_figure = 120 + 16;  // (60 + 16 + 80) / 4 = 39
  newer.starters[1].finish = 2;
  newer.starters[2].finish = 3;
  // Margins count quarter lengths: 9 is two lengths and one quarter, printed 2.1. It is stored
  // with the second horse, and the winner's line shows the same value with a plus.
  newer.starters[1].margin = 9;
  if (with_details) {
    RaceDetails o;
    o.starters = {Start(1, "1", 300, "", ""), Start(2, "2", 420, "", "b"), Start(3, "3", 900, "L", "")};
    o.starters[1].dead_heat = o.starters[2].dead_heat = true;
    o.starters[2].official_finish = 2;
    older.details = o;

    RaceDetails n;
    n.race_type = "Claiming";
    n.race_name = "Sample Cup";
    n.grade = 3;
    n.purse = 30000;
    n.age_restrictions = "4U";
    n.conditions = "FOR FOUR YEAR OLDS AND UPWARD. Claiming Price $16,000.";
    n.fractions = {2210, 4530};
    n.final_time = 7045;
    n.par_time = 7012;
    n.variant = 43;
    n.class_rating = 80;
    n.pace_ratings[0] = 90;
    n.pace_ratings[1] = 85;
    n.pace_ratings[2] = 84;
    n.scratches = {{"Stayed Home", "Veterinarian"}};
    n.claims = {{"First Light", 16000, "NEWMAN NORA", "New Owner Stable"}};
    // Stake and payoff are in cents, the pool in whole dollars: 200, 1540 and 50000 print as
    // $2.00, 15.40 and $50,000.
    n.wagers = {{"Exacta", "1A-3", 200, 1540, 50000}};
    n.footnotes = "FIRST LIGHT broke sharply and won. BAD MANNERS bobbled start, checked 3/8.";
    n.starters = {Start(1, "1A", 120, "L", ""), Start(2, "3", 310, "L", ""), Start(3, "2", 575, "", "bf")};
    StartDetails& win = n.starters[0];
    win.horse = "First Light";
    win.favourite = true;
    win.speed_rating = 88;
    win.claimed_price = 16000;
    win.claimed_by = "NEWMAN NORA";
    win.comment = "broke sharply, drew off";
    win.win_payoff = 440;
    win.place_payoff = 300;
    win.show_payoff = 220;
    // CLEAN TRIP crossed third and keeps the official second place that Start gave it. It moved up
    // through the disqualification of BAD MANNERS and carries no flag of its own.
    n.starters[1].crossed = 3;
    n.starters[1].horse = "Clean Trip";
    n.starters[1].place_payoff = 520;
    StartDetails& dq = n.starters[2];
    dq.horse = "Bad Manners";
    dq.crossed = 2;
    dq.official_finish = 3;
    dq.disqualified = true;
    dq.comment = "bobbled start,checked 3/8";
    newer.details = n;
  }
  // The drafts are copied here, so the details have to be assigned before this line.
  d.races = {older, newer};
  return d;
}

std::string Utf8Rows(const std::vector<std::string>& rows) { return DetailsText(rows); }

// Compares whole rows, so a wanted text that is only part of a longer row does not count as found.
bool HasRow(const std::vector<std::string>& rows, const std::string& utf8) {
  const std::string want = Row80(utf8);
  return std::find(rows.begin(), rows.end(), want) != rows.end();
}

// ShowHorsePage has to run first, because selected is an entry of the start list it fills: 1 is
// the newest start, 2 the one before. The function returns void because a failed ASSERT_TRUE
// leaves it with a plain return.
void ShowChart(ReportDatabase& db, Page& page, int selected) {
  db.state.start_list.selected = selected;
  ASSERT_TRUE(ShowRaceChartPage(db.stores, db.state, page).redrawn);
}

TEST(DetailsPages, TheFullChartHoldsEverything) {
  ReportDatabase db(Draft(true));
  ScriptedWindows windows;
  Page page;
  ShowHorsePage("FIRST LIGHT", db.stores, db.state, windows.History(), page, windows);
  ShowChart(db, page, 1);
  const std::vector<std::string> rows = FullChartRows(db.stores, db.state.start_list, page);
  const std::string text = Utf8Rows(rows);
  // The chart page's own header first.
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(rows.at(static_cast<size_t>(r - 1)), page.Row(r));
  // Times are in hundredths of a second, so 7045 becomes 1:10.45, and the star after the odds
  // marks the favourite. The footnotes break at 80 columns and go on indented.
  for (const char* want : {
           "  Claiming  Sample Cup (Grade 3)  Purse $30,000  Ages 4U",
           "  Variant 43  Par 35 (class rating 80)  Pace ratings 90 85 84",
           "  Fractions 22.10 45.30  Final 1:10.45  Par time 1:10.12",
           "  FOR FOUR YEAR OLDS AND UPWARD. Claiming Price $16,000.",
           "pgm pp horse              wt  m/eq   odds  fin margin ## rtg  jockey",
           " 1A  1 FIRST LIGHT        119 L      1.20*   1 + 2.1  39  88  rider ann",
           "       1: 1  fin 1  claimed for $16,000 by newman nora",
           "       trip: broke sharply, drew off",
           "  3  2 CLEAN TRIP         120 L      3.10    2 - 2.1  35      rider ann",
           "  2  3 BAD MANNERS        121  bf    5.75  x 3 - 0.0  35      rider ann",
           "       1: 3/2  fin 3/3  crossed 2nd, placed 3rd",
           "       trip: bobbled start,checked 3/8",
           "                                               par    35  80",
           "Scratched: Stayed Home (Veterinarian)",
           "Claimed: First Light for $16,000 by newman nora for New Owner Stable",
           "Payoffs for $2:             win    place     show",
           "   1A FIRST LIGHT          4.40     3.00     2.20",
           "    3 CLEAN TRIP                    5.20",
           "  $2.00 Exacta 1A-3 paid 15.40 (pool $50,000)",
           "Footnotes: FIRST LIGHT broke sharply and won. BAD MANNERS bobbled start, checked",
           "  3/8.",
       })
    EXPECT_TRUE(HasRow(rows, want)) << want << "\n" << text;
  // The view pages 24 rows at a time; a copy holds every row whatever part is shown.
  EXPECT_EQ(DetailsParts(rows), static_cast<int>((rows.size() + 23) / 24));
  // Parts count from zero, so part 1 begins at index 24. Adding 23 before the division above
  // rounds up: 25 rows make two parts.
  EXPECT_EQ(DetailsPartRows(rows, 1).front(), rows.at(24));
  EXPECT_EQ(DetailsPartRows(rows, 1).size(), 24u);
  EXPECT_NE(text.find("BAD MANNERS"), std::string::npos);
  EXPECT_NE(text.find("Footnotes"), std::string::npos);
}

TEST(DetailsPages, TheChartAndHorsePagesMarkDeadHeatsAndDisqualifications) {
  ReportDatabase db(Draft(true));
  ScriptedWindows windows;
  Page page;
  ShowHorsePage("FIRST LIGHT", db.stores, db.state, windows.History(), page, windows);
  const StartList& starts = db.state.start_list;
  ASSERT_EQ(starts.count, 2);
  // Index 28 is the column before the two-character finish position; page_rows gives the page row
  // on which a start list entry was printed.
  EXPECT_EQ(page.Row(starts.page_rows[1])[28], ' ');  // the win
  EXPECT_EQ(page.Row(starts.page_rows[2])[28], '=');  // the dead heat for second
  ShowChart(db, page, 1);
  // Chart rows 10, 11 and 12 hold the starters in line order. The four characters from index 36
  // are the mark, the two-character position and the sign of the margin.
  EXPECT_EQ(page.Row(12).substr(36, 4), "x 3-");  // placed third after crossing second
  EXPECT_EQ(page.Row(10).substr(36, 4), "  1+");
  ShowChart(db, page, 2);
  EXPECT_EQ(page.Row(11).substr(36, 4), "= 2-");
  EXPECT_EQ(page.Row(12).substr(36, 4), "= 2-");
}

TEST(DetailsPages, TheHorsePageViewPutsEachStartsDetailsUnderItsLine) {
  ReportDatabase db(Draft(true));
  ScriptedWindows windows;
  Page page;
  ShowHorsePage("FIRST LIGHT", db.stores, db.state, windows.History(), page, windows);
  const std::vector<std::string> rows = HorseDetailsRows(db.stores, db.state.start_list, page);
  const int newest = db.state.start_list.page_rows[1];
  const int oldest = db.state.start_list.page_rows[2];
  // The start lines stay as they are, each followed by its details.
  const std::vector<std::string> newest_details = {
      "       odds 1.20*  post 1  119 lb  Lasix 1st time  blinkers off",
      "       claimed for $16,000 by newman nora",
      "       trip: broke sharply, drew off"};
  auto at = std::find(rows.begin(), rows.end(), page.Row(newest));
  ASSERT_NE(at, rows.end());
  // Detail k sits k + 1 rows after the start line. "Lasix 1st time" and "blinkers off" come from
  // comparing with the older start, which had equipment b and no medication L.
  for (size_t k = 0; k < newest_details.size(); ++k)
    EXPECT_TRUE(SameRow(*(at + 1 + static_cast<std::ptrdiff_t>(k)), Row80(newest_details[k])));
  at = std::find(rows.begin(), rows.end(), page.Row(oldest));
  ASSERT_NE(at, rows.end());
  // The oldest start has no start before it with details: nothing is first-time.
  EXPECT_TRUE(SameRow(*(at + 1), Row80("       odds 4.20  post 2  120 lb  blinkers")));
  // The rows of the page up to the one before the cursor, plus three detail rows for the newest
  // start and one for the oldest.
  EXPECT_EQ(rows.size(), static_cast<size_t>(page.CursorRow() - 1) + 4);
}

TEST(DetailsPages, WithoutDetailsThePagesAreAsBeforeAndTheViewsSaySo) {
  ReportDatabase plain(Draft(false));
  ReportDatabase with(Draft(true));
  ScriptedWindows windows;
  Page a, b;
  ShowHorsePage("CLEAN TRIP", plain.stores, plain.state, windows.History(), a, windows);
  ShowHorsePage("CLEAN TRIP", with.stores, with.state, windows.History(), b, windows);
  for (int r = 1; r < kPageRows; ++r) {
    // Entry 2 is the older race, where CLEAN TRIP shared second. The mark comes from the details,
    // so this row differs between the two databases.
    if (r == with.state.start_list.page_rows[2]) continue;  // the dead heat's mark
    EXPECT_TRUE(SameRow(a.Row(r), b.Row(r))) << r;
  }
  EXPECT_TRUE(HasRow(HorseDetailsRows(plain.stores, plain.state.start_list, a), "  No details are kept for these starts."));
  ShowChart(plain, a, 1);
  EXPECT_TRUE(HasRow(FullChartRows(plain.stores, plain.state.start_list, a), "  No details are kept for this race."));
}

TEST(DetailsPages, ADamagedDetailsFileIsNamedAndThePagesStillShow) {
  DatabaseImage image = DatabaseImage::Build(Draft(true));
  // Cuts the end off the details file alone; the other files stay whole, which is why the start
  // list still has both starts.
  image.Truncate(kDetailsFile, image.files[kDetailsFile].size() - 20);
  ReportDatabase db(std::move(image));
  ScriptedWindows windows;
  Page page;
  ShowHorsePage("FIRST LIGHT", db.stores, db.state, windows.History(), page, windows);
  ASSERT_EQ(db.state.start_list.count, 2);
  ShowChart(db, page, 1);
  const std::string text = DetailsText(FullChartRows(db.stores, db.state.start_list, page));
  EXPECT_NE(text.find("No details: " + db.folder() + kDetailsFile), std::string::npos) << text;
}

}  // namespace
}  // namespace turfbook::testing

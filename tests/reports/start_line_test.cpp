// SPDX-License-Identifier: MIT
#include "reports/start_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report_fixture.h"

namespace turfbook {
namespace {

using namespace testing;

// A start line from its three parts: columns 1-37, the inside of the figure box
// (columns 39-59) and columns 61-80; the box sides stand between them.
std::string StartRow(std::string_view left, std::string_view inside, std::string_view right) {
  // The parts are measured after conversion to CP437, where one byte is one column; in UTF-8 a
  // character such as the house sign of the jockey 0 case takes three bytes. The widths 37, 21 and
  // 20 and the two box sides add up to 80. A wrong width is reported with the offending text, and
  // the row is still built and compared.
  EXPECT_EQ(Utf8ToCp437(left).size(), 37u) << left;
  EXPECT_EQ(Utf8ToCp437(inside).size(), 21u) << inside;
  EXPECT_EQ(Utf8ToCp437(right).size(), 20u) << right;
  return Utf8ToCp437(left) + kBoxVertical + Utf8ToCp437(inside) + kBoxVertical + Utf8ToCp437(right);
}

// The two lines shown as examples of the start line.
class StartLineExamples : public ::testing::Test {
 protected:
  // The tests address races by their place in draft.races, counted from 0, and starters by their
  // line, counted from 1. Reordering either list changes what RaceKey(1), RaceKey(3) and the line
  // numbers in the tests point at.
  static DatabaseDraft Draft() {
    DatabaseDraft draft;
    // In both example races the subject has jockey 1 and the other starters jockey 2, so a row
    // built from the wrong starter shows another name.
    draft.jockeys = {Person(1, "AAAAAAA BBBBBB"), Person(2, "XXXX")};
    draft.trainers = {Person(1, "TTTT")};
    for (uint32_t n = 1; n <= 4; ++n)
      draft.horses.push_back({n, "SAMPLE " + std::string(n, 'A'), 1, 1, 37, {}});

    // horse 1's previous start, 28 days before
    RaceDraft earlier = RaceOn(k08Dec19, kBel, 1, {Starter(1, 1, 2)});

    RaceDraft sloppy = RaceOn(k05Jan20, kAqu, 7);  // horse 1 third, 2.1 lengths behind, figure 52
    // The going is stored above the two low bits, and 2 prints as "slop" on dirt. The same value
    // prints as "yldg" once the turf bit 0x01 is set.
    sloppy.surface = 2 << 2;
    // Pars and figures are stored as 120 plus four units a point. The par 220 is therefore 25
    // points, the final figure 148 below is 7, and with the base of 20 the printed figure is 20 +
    // 25 + 7 = 52.
    sloppy.par = {220, 120, 120};
    sloppy.price = 100;
    sloppy.starters = {Starter(2, 1, 2), Starter(3, 1, 2), Starter(1, 1, 1)};
    // Margins count quarter lengths, printed as whole lengths, a dot and the remaining quarters: 9
    // is 2.1, not 2.25.
    sloppy.starters[2].margin = 9;
    sloppy.starters[2].final_figure = 148;

    // horse 4's previous start, 35 days before
    RaceDraft before_turf = RaceOn(16842, kAqu, 3, {Starter(4, 1, 2)});

    RaceDraft turf = RaceOn(k12Feb20, kSAx, 10);  // horse 4 wins on turf by 1.2 lengths
    turf.distance = 1870;
    turf.surface = 0x01;
    turf.par = {220, 120, 120};
    turf.class_flags = 0x28;
    turf.starters = {Starter(4, 1, 1), Starter(2, 1, 2)};
    // With the par of 25 points and the base of 20, these give 20 + 25 + 3 = 48, then 50 and 55.
    // The final figure 168 gives 57 in the same way.
    turf.starters[0].partial = {132, 140, 160};
    turf.starters[0].final_figure = 168;
    // A winner's row shows the margin of the starter behind it, so the 1.2 lengths expected for
    // horse 4 are set on the runner-up: 6 quarters.
    turf.starters[1].margin = 6;

    draft.races = {earlier, sloppy, before_turf, turf};
    return draft;
  }
  // GoogleTest builds a new fixture object for each test, so the two tests do not share a
  // database.
  ReportDatabase db_{Draft()};
};

TEST_F(StartLineExamples, SloppyDirtAtTheReferencePar) {
  const ChartKey key = WithLineIndex(db_.image().RaceKey(1), 3);
  const std::string line = BuildStartLine(
      db_.stores, key, static_cast<int32_t>(db_.image().StarterRecordNumber(1, 3)), 1320, 52, 0);
  EXPECT_TRUE(SameRow(
      line,
      Row80(" 28 05Jan20- 7Aqu slop  6.0   3- 2.1 │       .52           │aaaaaaa bbbbbb  C25 ")));
}

// In view 1 the three partial figures fill the left of the box. The final figure 57 is five above
// the reference par of 52, which would put it one column further right than the limit, so it is
// held at the limit, with the turf dash directly before it.
TEST_F(StartLineExamples, TurfWinInViewOne) {
  const ChartKey key = WithLineIndex(db_.image().RaceKey(3), 1);
  const std::string line = BuildStartLine(
      db_.stores, key, static_cast<int32_t>(db_.image().StarterRecordNumber(3, 1)), 1870, 52, 1);
  EXPECT_TRUE(SameRow(
      line,
      Row80(" 35 12Feb20-10SAx firm  8.5T  1+ 1.2 │48 50 55         -57 │aaaaaaa bbbbbb  A1  ")));
}

// One start per case, each in a race of its own on 5 January 2020 (race number = case
// number + 1, at Aqueduct, then at Santa Anita); the subject's previous start lies `gap`
// days earlier at Belmont. Unless a case says otherwise: fast dirt, 6 furlongs, par 0,
// figure 20 against a reference par of 20, third of three beaten 2.1 lengths, C25.
struct LineCase {
  // Printed when the row differs, as the one thing that tells which case failed. Designated
  // initializers must follow the order of these members, so a new field has to be placed with the
  // existing cases in mind.
  const char* what;
  // In yards; the row prints furlongs of 220 yards with one decimal, so 1320 is 6.0 and 1700 is
  // 7.7.
  uint16_t distance = 1320;
  // Bit 0x01 prints T, 0x02 prints i and 0x20 prints a star after the distance; the going starts
  // at bit 2.
  uint8_t surface = 0;
  uint8_t par = 120;
  // Stored like the par: 120 is zero points, which prints as the base figure 20. The cases use
  // 241, 250 and 255 as missing values.
  uint8_t final_figure = 120;
  std::array<uint8_t, 3> partial{120, 120, 120};
  int starters = 3;
  // Counted from 1 and at most `starters`; with a larger value CasesDraft() would not add the
  // subject to the race.
  int line = 3;
  // Left empty, the position printed is the line number. A given byte is read in its low five
  // bits: 0xE3 gives 3, while 0 and 31 print as two dashes.
  std::optional<uint8_t> finish = std::nullopt;
  uint8_t margin = 9;
  uint8_t next_margin = 14;  // the starter after the subject
  // Empty means no earlier race is drafted, and the row shows a dash in place of the days. Larger
  // gaps print as 999 at most.
  std::optional<int> gap = 14;
  // The class code shows a quarter of this: 100 gives C25, and 5000 gives C1250, which loses its
  // last digit to the four columns.
  uint16_t price = 100;
  uint16_t jockey = 1;
  // The row gets a tilde when one distance is under 1760 yards and the other is not. So 1700
  // against 1760 is marked in either direction, while 1760 against 1800 is not.
  uint16_t reference_distance = 1320;
  int reference_par = 20;
  int view = 0;
  const char* left;
  // In view 0 the figure stands at position 8, counted from 0, plus its difference from the
  // reference par, held between 1 and 18. The "held at" numbers in the case names count the row's
  // columns from 0, and the box's inside starts at 38, so 56 is position 18. In view 1 the par's
  // place is position 14 and the lower limit 10, which is column 48.
  const char* inside;
  const char* right = "aaaaaaa bbbbbb  C25 ";
};

// CasesDraft() and the EdgeCases test both walk this list and must see the same order. A case's
// index also sets the race number and track printed in its `left` text, so a case inserted in the
// middle shifts the expected text of those after it; add new ones at the end.
const std::vector<LineCase>& Cases() {
  static const std::vector<LineCase> cases = {
      {.what = "plain start",
       .left = " 14 05Jan20- 1Aqu fast  6.0   3- 2.1 ",
       .inside = "        20           "},
      {.what = "first career start",
       .gap = std::nullopt,
       .left = "  - 05Jan20- 2Aqu fast  6.0   3- 2.1 ",
       .inside = "        20           "},
      {.what = "gap of 1000 days",
       .gap = 1000,
       .left = "999 05Jan20- 3Aqu fast  6.0   3- 2.1 ",
       .inside = "        20           "},
      {.what = "gap of 999 days",
       .gap = 999,
       .left = "999 05Jan20- 4Aqu fast  6.0   3- 2.1 ",
       .inside = "        20           "},
      {.what = "ten above the par: held at 56",
       .final_figure = 160,
       .left = " 14 05Jan20- 5Aqu fast  6.0   3- 2.1 ",
       .inside = "        |         30 "},
      {.what = "fifteen above the par: held at 56",
       .final_figure = 180,
       .left = " 14 05Jan20- 6Aqu fast  6.0   3- 2.1 ",
       .inside = "        |         35 "},
      {.what = "seven below the par: held at 39",
       .final_figure = 92,
       .left = " 14 05Jan20- 7Aqu fast  6.0   3- 2.1 ",
       .inside = " 13     |            "},
      {.what = "nine below the par: held at 39",
       .final_figure = 84,
       .left = " 14 05Jan20- 8Aqu fast  6.0   3- 2.1 ",
       .inside = " 11     |            "},
      {.what = "one above the par: the divider comes back",
       .final_figure = 124,
       .left = " 14 05Jan20- 9Aqu fast  6.0   3- 2.1 ",
       .inside = "        |21          "},
      {.what = "one above the par on slop: the mark covers the divider",
       .surface = 2 << 2,
       .final_figure = 124,
       .left = " 14 05Jan20-10Aqu slop  6.0   3- 2.1 ",
       .inside = "        .21          "},
      {.what = "winner: the runner-up's margin",
       .line = 1,
       .left = " 14 05Jan20-11Aqu fast  6.0   1+ 3.2 ",
       .inside = "        20           "},
      {.what = "winner whose runner-up has no margin",
       .line = 1,
       .next_margin = 255,
       .left = " 14 05Jan20-12Aqu fast  6.0   1+60.0 ",
       .inside = "        20           "},
      {.what = "beaten without a margin",
       .margin = 250,
       .left = " 14 05Jan20-13Aqu fast  6.0   3-  -  ",
       .inside = "        20           "},
      {.what = "winner of a field of one keeps its own margin",
       .starters = 1,
       .line = 1,
       .margin = 5,
       .left = " 14 05Jan20-14Aqu fast  6.0   1+ 1.1 ",
       .inside = "        20           "},
      {.what = "turf on yielding ground",
       .surface = 0x01 | (2 << 2),
       .left = " 14 05Jan20-15Aqu yldg  6.0T  3- 2.1 ",
       .inside = "       -20           "},
      {.what = "artificial dirt",
       .surface = 0x02,
       .left = " 14 05Jan20- 1SAx fast  6.0i  3- 2.1 ",
       .inside = "       '20           "},
      {.what = "starred muddy dirt",
       .surface = 0x20 | (3 << 2),
       .left = " 14 05Jan20- 2SAx mud   6.0*  3- 2.1 ",
       .inside = "       .20           "},
      {.what = "1760 yards against 1700: tilde",
       .distance = 1760,
       .reference_distance = 1700,
       .left = " 14 05Jan20- 3SAx fast  8.0   3- 2.1 ",
       .inside = "        20~          "},
      {.what = "1700 yards against 1760: tilde",
       .distance = 1700,
       .reference_distance = 1760,
       .left = " 14 05Jan20- 4SAx fast  7.7   3- 2.1 ",
       .inside = "        20~          "},
      {.what = "1760 yards against 1800: no tilde",
       .distance = 1760,
       .reference_distance = 1800,
       .left = " 14 05Jan20- 5SAx fast  8.0   3- 2.1 ",
       .inside = "        20           "},
      {.what = "price word 5000: C1250 cut to C125",
       .price = 5000,
       .left = " 14 05Jan20- 6SAx fast  6.0   3- 2.1 ",
       .inside = "        20           ",
       .right = "aaaaaaa bbbbbb  C125"},
      {.what = "view 2",
       .view = 2,
       .left = " 14 05Jan20- 7SAx fast  6.0   3- 2.1 ",
       .inside = "    80   ~~~~~~~~~~~~"},
      {.what = "view 3",
       .view = 3,
       .left = " 14 05Jan20- 8SAx fast  6.0   3- 2.1 ",
       .inside = "   160   ~~~~~~~~~~~~"},
      {.what = "view 1 with partial figures",
       .final_figure = 124,
       .partial = {132, 140, 160},
       .view = 1,
       .left = " 14 05Jan20- 9SAx fast  6.0   3- 2.1 ",
       .inside = "23 25 30       21    "},
      {.what = "missing figure, view 0: dashes at the par's place",
       .final_figure = 255,
       .reference_par = 30,
       .left = " 14 05Jan20-10SAx fast  6.0   3- 2.1 ",
       .inside = "        --           "},
      {.what = "missing figure, view 1",
       .final_figure = 241,
       .partial = {132, 140, 160},
       .view = 1,
       .left = " 14 05Jan20-11SAx fast  6.0   3- 2.1 ",
       .inside = "23 25 30      --     "},
      {.what = "missing partial figure, view 1",
       .partial = {132, 250, 160},
       .view = 1,
       .left = " 14 05Jan20-12SAx fast  6.0   3- 2.1 ",
       .inside = "23 -- 30      20     "},
      {.what = "missing figure, view 2",
       .final_figure = 255,
       .view = 2,
       .left = " 14 05Jan20-13SAx fast  6.0   3- 2.1 ",
       .inside = "     -   ~~~~~~~~~~~~"},
      {.what = "missing figure, view 3",
       .final_figure = 255,
       .view = 3,
       .left = " 14 05Jan20-14SAx fast  6.0   3- 2.1 ",
       .inside = "     -   ~~~~~~~~~~~~"},
      {.what = "missing par counts as 0",
       .par = 250,
       .final_figure = 140,
       .left = " 14 05Jan20-15SAx fast  6.0   3- 2.1 ",
       .inside = "        |    25      "},
      {.what = "finish position 0",
       .finish = 0,
       .left = " 14 05Jan20- 1Bel fast  6.0   -- 2.1 ",
       .inside = "        20           "},
      {.what = "finish position 31",
       .finish = 31,
       .left = " 14 05Jan20- 2Bel fast  6.0   -- 2.1 ",
       .inside = "        20           "},
      {.what = "high bits of the finish byte are not read",
       .finish = 0xE3,
       .left = " 14 05Jan20- 3Bel fast  6.0   3- 2.1 ",
       .inside = "        20           "},
      {.what = "jockey 0: the registry's placeholder name",
       .jockey = 0,
       .left = " 14 05Jan20- 4Bel fast  6.0   3- 2.1 ",
       .inside = "        20           ",
       .right = "⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂  C25 "},
      {.what = "sloppy artificial dirt: the apostrophe covers the dot",
       .surface = 0x02 | (2 << 2),
       .left = " 14 05Jan20- 5Bel slop  6.0i  3- 2.1 ",
       .inside = "       '20           "},
      {.what = "seven below the par in view 1: held at 48",
       .final_figure = 92,
       .view = 1,
       .left = " 14 05Jan20- 6Bel fast  6.0   3- 2.1 ",
       .inside = "20 20 20  13         "},
  };
  return cases;
}

// Fifteen cases go to each track, so three tracks hold 45 cases; a longer table needs another
// entry.
constexpr int kCaseTracks[] = {kAqu, kSAx, kBel};

DatabaseDraft CasesDraft() {
  DatabaseDraft draft;
  draft.jockeys = {Person(1, "AAAAAAA BBBBBB"), Person(2, "XXXX")};
  draft.trainers = {Person(1, "TTTT")};
  // Subjects are numbered from 100 and fillers from 1000, which keeps the two ranges apart for up
  // to 900 cases.
  uint32_t next_filler = 1000;
  const std::vector<LineCase>& cases = Cases();
  for (size_t k = 0; k < cases.size(); ++k) {
    const LineCase& c = cases[k];
    const uint32_t subject = 100 + static_cast<uint32_t>(k);
    draft.horses.push_back({subject, "SUBJECT " + Letters(static_cast<uint32_t>(k)), 1, 1, 37, {}});
    // Case 17, for example, becomes race 3 at the second track: 17 / 15 = 1 and 17 % 15 + 1 = 3.
    RaceDraft race = RaceOn(k05Jan20, kCaseTracks[k / 15], static_cast<int>(k % 15) + 1);
    race.distance = c.distance;
    race.surface = c.surface;
    race.par = {c.par, 120, 120};
    race.price = c.price;
    for (int line = 1; line <= c.starters; ++line) {
      if (line == c.line) {
        StarterDraft s = Starter(subject, 1, c.jockey);
        s.finish = c.finish;
        s.margin = c.margin;
        s.partial = c.partial;
        s.final_figure = c.final_figure;
        race.starters.push_back(s);
      } else {
        const uint32_t filler = next_filler++;
        draft.horses.push_back({filler, "FILLER " + Letters(filler), 1, 2, 37, {}});
        StarterDraft s = Starter(filler, 1, 2);
        // Just the starter directly behind the subject matters, since a winner's row takes its
        // margin from there.
        s.margin = line == c.line + 1 ? c.next_margin : 40;
        race.starters.push_back(s);
      }
    }
    draft.races.push_back(race);
    if (c.gap) {
      // Many cases share the same earlier day, so the track and race number are taken from k to
      // keep each earlier race's key distinct. This race must follow the subject's own race,
      // because the EdgeCases test steps over it by position.
      draft.races.push_back(RaceOn(static_cast<DayNumber>(k05Jan20 - *c.gap), 9 + static_cast<int>(k / 16),
                                   static_cast<int>(k % 16), {Starter(subject, 1, 2)}));
    }
  }
  return draft;
}

TEST(StartLine, EdgeCases) {
  ReportDatabase db(CasesDraft());
  const std::vector<LineCase>& cases = Cases();
  size_t race_index = 0;
  for (const LineCase& c : cases) {
    const ChartKey key = WithLineIndex(db.image().RaceKey(race_index), c.line);
    const auto record = static_cast<int32_t>(db.image().StarterRecordNumber(race_index, c.line));
    // Mirrors CasesDraft(), which adds one race for the case and a second one when it has a gap.
    // If the two disagree, the later cases read the wrong races.
    race_index += c.gap ? 2 : 1;
    const std::string line =
        BuildStartLine(db.stores, key, record, c.reference_distance, c.reference_par, c.view);
    EXPECT_TRUE(SameRow(line, StartRow(c.left, c.inside, c.right))) << c.what;
  }
}

TEST(StartLine, ReferenceParAndLayoffCounts) {
  RaceHeader header;
  // Par 128 is two points above the zero at 120, hence 20 + 2 = 22.
  header.par = {128, 120, 120};
  EXPECT_EQ(ReferencePar(header), 22);
  header.par[0] = 241;  // missing: counts as 0
  EXPECT_EQ(ReferencePar(header), 20);

  // One line for each full 30 days, with a ceiling of three: 89 days give 2 and 90 give 3. A
  // negative gap counts as none.
  const std::pair<int, int> layoffs[] = {{-5, 0}, {0, 0},  {29, 0}, {30, 1}, {63, 2},
                                         {89, 2}, {90, 3}, {95, 3}, {999, 3}};
  for (auto [days, lines] : layoffs) EXPECT_EQ(LayoffLineCount(days), lines) << days;

  EXPECT_EQ(DayGap(MakeChartKey(100, 2, 1, 1), kNoStart), std::nullopt);
  // The first argument is the day, so the gap is 100 - 72 = 28 although track, race and line
  // differ too. The next check has a gap of 4928 days, cut to 999.
  EXPECT_EQ(DayGap(MakeChartKey(100, 2, 1, 1), MakeChartKey(72, 5, 3, 2)), 28);
  EXPECT_EQ(DayGap(MakeChartKey(5000, 2, 1, 1), MakeChartKey(72, 5, 3, 2)), 999);
}

}  // namespace
}  // namespace turfbook

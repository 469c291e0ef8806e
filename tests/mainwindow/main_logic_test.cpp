// SPDX-License-Identifier: MIT
// What the main window decides without a window: the welcome page, the character
// filter, the history walk, the moves through the starts and the card, GLASS's
// page limit and the start-up values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main_fixture.h"
#include "logic/glass_lines.h"
#include "logic/key_table.h"
#include "logic/navigation.h"
#include "logic/startup.h"
#include "logic/settings.h"
#include "logic/welcome_page.h"
#include "store/store_error.h"

namespace turfbook {
namespace {

using namespace testing;

// Page lines hold one CP437 byte per cell, so they are converted before being compared with the
// UTF-8 box characters in the expected strings below.
std::string Utf8Line(const std::string& cp437) { return Cp437ToUtf8(cp437); }

TEST(WelcomePage, LinesAsTheTableGivesThem) {
  const std::vector<std::string> lines = WelcomeLines("Sun 05-Jan-2020");
  ASSERT_EQ(lines.size(), 24u);
  const std::string b80(80, ' ');
  const std::string b9(9, ' ');
  const std::string b8(8, ' ');
  // Two blanks on each side of this rule fill the box: 2 + 56 + 2 = 60 cells, the same width as
  // the double line below.
  const std::string c4 = "────────────────────────────────────────────────────────";
  const std::string cd = "════════════════════════════════════════════════════════════";
  const std::vector<std::string> want = {
      b80,
      b80,
      b8 + "╔" + cd + "╗" + b9,
      b8 + "║  * IMPORTANT SYMBOL ADJUSTMENT FOR OFF/SYNTHETIC TRACKS *  ║" + b9,
      b8 + "║  " + c4 + "  ║" + b9,
      b8 + "║  The \".\" (period/dot) denotes sloppy/muddy dirt surfaces.  ║" + b9,
      b8 + "║  The \"'\" (apostrophe) denotes figures on artificial dirt.  ║" + b9,
      b8 + "║  " + c4 + "  ║" + b9,
      b8 + "║     Please use care not to confuse these new symbols.      ║" + b9,
      b8 + "╚" + cd + "╝" + b9,
      b80,
      b80,
      b9 + "╔" + cd + "╗" + b9,
  };
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(Utf8Line(lines[i]), want[i]) << "line " << i;
  // Each contact line has to be exactly 60 cells wide, because 9 + 1 + 60 + 1 + 9 gives the 80
  // that the size check at the end asks for.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Utf8Line(lines[13 + i]), b9 + "║" + std::string(settings::kContactLines[i]) + "║" + b9);
  EXPECT_EQ(Utf8Line(lines[18]), b9 + "╚" + cd + "╝" + b9);
  for (int i : {19, 20, 21, 23}) EXPECT_EQ(lines[i], b80) << "line " << i;
  // 20 blanks, 19 characters of label, 15 of date and 25 blanks make 79, one short of a full row.
  EXPECT_EQ(lines[22], std::string(20, ' ') + "updated through :  Sun 05-Jan-2020" + std::string(25, ' '));
  EXPECT_EQ(lines[22].size(), 79u);
  // The upper box stands one column further left than the lower one but has the same 9 blanks
  // after it, so its lines come to 8 + 62 + 9 = 79 bytes. Sizes are taken from the CP437 text,
  // where a border character is one byte, not from the UTF-8.
  for (int i = 2; i <= 9; ++i) EXPECT_EQ(lines[i].size(), 79u) << "line " << i;
  for (int i = 12; i <= 18; ++i) EXPECT_EQ(lines[i].size(), 80u) << "line " << i;
}

TEST(WelcomePage, UpdatedThroughLineStaysWithinItsBounds) {
  // The date goes in while the line is within 54 characters, then blanks to 79.
  const std::string line = WelcomeLines(std::string(40, 'X'))[22];
  // Blanks and label take 39 characters, so 15 of the 40 X's fit before the limit of 54; the other
  // 25 are cut off.
  EXPECT_EQ(line, std::string(20, ' ') + "updated through :  " + std::string(15, 'X') +
                      std::string(25, ' '));
  // The 25 closing blanks are a fixed run and not a fill to a width: with no date the line is 20 +
  // 19 + 25 = 64 characters long.
  EXPECT_EQ(WelcomeLines("")[22], std::string(20, ' ') + "updated through :  " + std::string(25, ' '));
  EXPECT_EQ(UpdatedThroughText(k05Jan20), "Sun 05-Jan-2020");
}

TEST(WelcomePage, PageRowsAreDisplayLinesOneOnAndRow24Empty) {
  const std::vector<std::string> lines = WelcomeLines("Sun 05-Jan-2020");
  Page page;
  // StartPage comes first because the last check needs row 25 to hold the blanks of a fresh page,
  // which the copy must leave alone.
  page.StartPage();
  CopyDisplayToPage(lines, page);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(page.Row(row), lines[row]) << "row " << row;
  EXPECT_EQ(page.Row(24), "");
  EXPECT_EQ(page.Row(25), std::string(80, ' ')) << "rows past 24 are not touched";
}

// Small letters come out as capitals. Code 8 has to pass like a letter, or Backspace could not
// delete in the field, while Enter, Esc and Tab are told apart so that the window can act on them.
TEST(NameCharFilter, KeepsCapitalsAndTheFewMarks) {
  struct Case {
    char32_t in;
    NameCharAction action;
    char32_t out;
  };
  const Case cases[] = {
      {U'a', NameCharAction::kPass, U'A'},  {U'z', NameCharAction::kPass, U'Z'},
      {U'Q', NameCharAction::kPass, U'Q'},  {U'\'', NameCharAction::kPass, U'\''},
      {U' ', NameCharAction::kPass, U' '},  {U'-', NameCharAction::kPass, U'-'},
      {U'.', NameCharAction::kPass, U'.'},  {U'@', NameCharAction::kPass, U'@'},
      {U'7', NameCharAction::kDrop, 0},     {U',', NameCharAction::kDrop, 0},
      {U'~', NameCharAction::kDrop, 0},     {127, NameCharAction::kDrop, 0},
      {128, NameCharAction::kDrop, 0},      {U'é', NameCharAction::kDrop, 0},
      {13, NameCharAction::kEnter, 0},      {27, NameCharAction::kEscape, 0},
      {9, NameCharAction::kTab, 9},         {8, NameCharAction::kPass, 8},
  };
  for (const Case& c : cases) {
    const FilteredChar f = FilterNameChar(c.in);
    EXPECT_EQ(f.action, c.action) << "code " << static_cast<int>(c.in);
    // The character returned is compared just for kPass and kTab; for dropped characters, Enter
    // and Esc the action alone is the contract.
    if (c.action == NameCharAction::kPass || c.action == NameCharAction::kTab) {
      EXPECT_EQ(f.ch, c.out) << "code " << static_cast<int>(c.in);
    }
  }
}

// Positions run from 0 to count - 1: with 30 items, back from 0 gives 29 and forward from 29 gives
// 0.
TEST(HistoryWalk, WrapsAtBothEnds) {
  EXPECT_EQ(CycleBack(0, 30), 29);
  EXPECT_EQ(CycleBack(5, 30), 4);
  EXPECT_EQ(CycleForward(29, 30), 0);
  EXPECT_EQ(CycleForward(0, 30), 1);
}

// The arguments are whether a name is pending, the list, and whether the field is empty. A new
// list starts with placeholders, which count as unnamed, so the first call is refused even though
// the field is empty.
TEST(HistoryWalk, EnterOpensTheHistoryOnlyForAnEmptyFieldAndANamedFirstItem) {
  HistoryList list;
  EXPECT_FALSE(EnterOpensHistory(false, list, true)) << "placeholder first";
  list.SetItem(0, "SAMPLE NAME             ");
  EXPECT_TRUE(EnterOpensHistory(false, list, true));
  EXPECT_FALSE(EnterOpensHistory(false, list, false)) << "a name typed";
  EXPECT_FALSE(EnterOpensHistory(true, list, true)) << "a pending name";
  list.SetItem(0, "");
  EXPECT_FALSE(EnterOpensHistory(false, list, true))
      << "an empty first item would open the window again after every close";
}

// Selected 0 stands for the horse page and 1 to count for the starts. Up therefore leaves start 1
// for the horse page and start 2 for the start before it.
TEST(StartMoves, UpAndDownFollowTheSelectedStart) {
  StartList starts;
  EXPECT_EQ(DecideUp(starts), UpMove::kNothing);
  EXPECT_FALSE(MoveDown(starts)) << "no starts";
  starts.count = 2;
  EXPECT_TRUE(MoveDown(starts));
  EXPECT_EQ(starts.selected, 1);
  EXPECT_EQ(DecideUp(starts), UpMove::kHorsePage);
  EXPECT_TRUE(MoveDown(starts));
  EXPECT_EQ(starts.selected, 2);
  EXPECT_EQ(DecideUp(starts), UpMove::kPreviousStart);
  // At the last start MoveDown still returns true without moving, so the caller draws the same
  // chart again; false is kept for a list with no starts.
  EXPECT_TRUE(MoveDown(starts)) << "the last start is shown again";
  EXPECT_EQ(starts.selected, 2);
}

class CardNeighbours : public ::testing::Test {
 protected:
  NeighbourRace First(size_t race) const {
    return {db_.image().RaceKey(race) | 1, static_cast<int32_t>(db_.image().StarterRecordNumber(race, 1))};
  }
  // Steps from any starter of a race, giving both the key and the record number of that starter,
  // as FindCardNeighbour needs the two to agree.
  std::optional<NeighbourRace> From(size_t race, int line, CardSide side) const {
    const ChartKey key = db_.image().RaceKey(race) | static_cast<ChartKey>(line);
    return FindCardNeighbour(db_.stores.charts, key,
                             static_cast<int32_t>(db_.image().StarterRecordNumber(race, line)), side);
  }
  ReportDatabase db_{CardDraft()};
};

// Races of CardDraft: 0 Bel 13Oct19, 1 Aqu 15Dec19, 2..4 the Aqu card of 05Jan20
// (races 6, 7, 8), 5 Bel 05Jan20.
TEST_F(CardNeighbours, StepToTheFirstStarterOfTheRaceBeforeOrAfter) {
  struct Case {
    size_t race;
    int line;
    CardSide side;
    std::optional<size_t> want;
  };
  const Case cases[] = {
      {3, 1, CardSide::kNext, 4},       {3, 3, CardSide::kNext, 4},
      {3, 2, CardSide::kPrevious, 2},   {4, 4, CardSide::kPrevious, 3},
      {2, 1, CardSide::kNext, 3},
      {4, 1, CardSide::kNext, {}},      // Belmont's race of the day is another card
      {2, 2, CardSide::kPrevious, {}},  // the race before is another day
      {0, 1, CardSide::kPrevious, {}},  // before the first record of the file
      {5, 1, CardSide::kNext, {}},      // after the last record of the file
  };
  for (const Case& c : cases) {
    const std::optional<NeighbourRace> got = From(c.race, c.line, c.side);
    // An empty want means no neighbour; the loop goes on to the next case, since dereferencing it
    // further down would be undefined.
    if (!c.want) {
      EXPECT_FALSE(got) << "race " << c.race;
      continue;
    }
    ASSERT_TRUE(got) << "race " << c.race;
    EXPECT_EQ(got->key, First(*c.want).key) << "race " << c.race;
    EXPECT_EQ(got->record, First(*c.want).record) << "race " << c.race;
  }
}

// Race 7 has a neighbour on both sides, so an empty result here comes from the record number and
// not from the key. The numbers tried are the record count itself, 0 with a step back, and a
// negative one.
TEST_F(CardNeighbours, RecordsOutsideTheFileAreNotRead) {
  const int32_t beyond = static_cast<int32_t>(db_.stores.charts.ChartFile().RecordCount());
  EXPECT_FALSE(FindCardNeighbour(db_.stores.charts, db_.image().RaceKey(3), beyond, CardSide::kNext));
  EXPECT_FALSE(FindCardNeighbour(db_.stores.charts, db_.image().RaceKey(3), 0, CardSide::kPrevious));
  EXPECT_FALSE(FindCardNeighbour(db_.stores.charts, db_.image().RaceKey(3), -5, CardSide::kNext));
}

// Each line names its page and its place in it, so a single line read back shows exactly which
// lines were dropped.
std::vector<std::string> PageOf(int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < 24; ++i) lines.push_back("page " + std::to_string(n) + " line " + std::to_string(i));
  return lines;
}

// Append returns how many lines it removed from the front. 1000 pages of 24 make 24000 lines, so
// pages 0 to 999 remove nothing and the next one removes the 24 lines of page 0.
TEST(GlassText, KeepsTheLatestThousandPages) {
  GlassLines glass;
  EXPECT_EQ(glass.Append(PageOf(0)), 0u);
  for (int n = 1; n < 1000; ++n) ASSERT_EQ(glass.Append(PageOf(n)), 0u);
  EXPECT_EQ(glass.Count(), 24000u);
  EXPECT_EQ(glass.Append(PageOf(1000)), 24u) << "the oldest page goes";
  EXPECT_EQ(glass.Count(), 24000u);
  EXPECT_EQ(glass.Line(0), "page 1 line 0");
  EXPECT_EQ(glass.Line(23999), "page 1000 line 23");
  glass.Clear();
  EXPECT_EQ(glass.Count(), 0u);
}

TEST(GlassText, CopiedAsShownWithTrailingBlanks) {
  GlassLines glass;
  // The three bytes are the CP437 codes of the upper corners and the double line. The blanks
  // around them and the empty line must survive, and the last line ends in a newline too.
  glass.Append({"  \xC9\xCD\xBB  ", "", "A"});
  EXPECT_EQ(glass.Utf8Text(), "  ╔═╗  \n\nA\n");
}

class StartupValues : public ::testing::Test {
 protected:
  // A fourth trainer and jockey, and second runs that are not empty, so that the middle record has
  // to be worked out from both runs together and not from the first alone.
  static DatabaseDraft Draft() {
    DatabaseDraft draft = CardDraft();
    draft.trainers.push_back(Person(4, "ZZTRAINER"));
    draft.jockeys.push_back(Person(4, "ZZJOCKEY"));
    draft.second_run_horses = 2;
    draft.second_run_races = 1;
    return draft;
  }
  // The start-up day comes from this variable instead of the clock, which keeps the day and year
  // checks independent of when the test runs.
  void SetUp() override { ::setenv("TURFBOOK_TODAY", "2020-01-26", 1); }
  void TearDown() override { ::unsetenv("TURFBOOK_TODAY"); }
};

TEST_F(StartupValues, MiddleRecordsGiveTheCurrentNumbers) {
  TurfbookHome home(Draft());
  RacingStores stores;
  ProgramState state;
  const std::string updated = OpenStoresAtStartup(home.Environment(), stores, state);

  const RunCounts h = stores.horses.Runs();
  // The middle is half the sum of both runs, rounded down, plus one: with 5 and 2 records it would
  // be record 4.
  EXPECT_EQ(state.current_horse, stores.horses.ReadHorseRecord((h.first + h.second) / 2 + 1).number);
  // Registry records carry other bits above the number, so they are masked before the comparison:
  // 15 bits are kept for a trainer and 14 for a jockey.
  const RunCounts t = stores.trainers.Runs();
  EXPECT_EQ(state.current_trainer,
            stores.trainers.ReadRegistryRecord(static_cast<uint32_t>((t.first + t.second) / 2 + 1)) & 0x7FFF);
  const RunCounts j = stores.jockeys.Runs();
  EXPECT_EQ(state.current_jockey,
            stores.jockeys.ReadRegistryRecord(static_cast<uint32_t>((j.first + j.second) / 2 + 1)) & 0x3FFF);
  EXPECT_EQ(state.startup_day, k26Jan20);
  EXPECT_EQ(state.current_year, 2020);
  EXPECT_EQ(state.first_chart_date, k13Oct19);
  EXPECT_EQ(state.view_mode, 0);
  // The last race of the second run is the newest.
  EXPECT_EQ(updated, "Sun 05-Jan-2020");
}

TEST_F(StartupValues, TheNewestRaceGivesTheUpdatedDateInEitherRun) {
  // The newest race in the first run, or alone in the second.
  DatabaseDraft draft = CardDraft();
  RaceDraft late = RaceOn(k12Feb20, kAqu, 1, {Starter(13, 3, 3)});
  draft.races.push_back(late);
  // With 0 the late race is the last of the first run; with 1 it is the whole second run. The date
  // must be the same either way.
  for (int64_t second : {0, 1}) {
    draft.second_run_races = second;
    TurfbookHome home(draft);
    RacingStores stores;
    ProgramState state;
    EXPECT_EQ(OpenStoresAtStartup(home.Environment(), stores, state), "Wed 12-Feb-2020")
        << "second run " << second;
  }
}

TEST_F(StartupValues, ASecondRunEndingEarlierLeavesTheFirstRunsDate) {
  DatabaseDraft draft = CardDraft();
  RaceDraft late = RaceOn(k12Feb20, kAqu, 1, {Starter(13, 3, 3)});
  draft.races.push_back(late);
  draft.second_run_races = 1;
  DatabaseImage image = DatabaseImage::Build(draft);
  // The second run's one entry (CHART.MAP record c1 + c2) moved back to 15Dec19.
  const int64_t last = static_cast<int64_t>(image.files.at("CHART.MAP").size() / kChartMapEntrySize) - 1;
  // The day takes the first two bytes of a map entry, high byte first. Changing the built image is
  // the way to get a second run that ends before the first, since the late race is the newest in
  // the draft.
  image.SetByte("CHART.MAP", last, kChartMapEntrySize, 0, static_cast<uint8_t>(k15Dec19 >> 8));
  image.SetByte("CHART.MAP", last, kChartMapEntrySize, 1, static_cast<uint8_t>(k15Dec19 & 0xFF));
  TurfbookHome home(std::move(image));
  RacingStores stores;
  ProgramState state;
  // The first run ends on 05Jan20 and the second now on 15Dec19; the later of the two dates is
  // given, not that of the last run.
  EXPECT_EQ(OpenStoresAtStartup(home.Environment(), stores, state), "Sun 05-Jan-2020");
}

TEST_F(StartupValues, AMissingFileNamesItself) {
  TurfbookHome home(CardDraft());
  std::filesystem::remove(home.DataFolder() + "trainer.IDX");
  RacingStores stores;
  ProgramState state;
  // Caught by hand because the text of the error matters: it must hold the full path of the file.
  // FAIL covers the case that nothing is thrown.
  try {
    OpenStoresAtStartup(home.Environment(), stores, state);
    FAIL() << "no error";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find(home.DataFolder() + "trainer.IDX"), std::string::npos) << e.what();
  }
}

// ---- the table of keys ----

TEST(KeyTable, TheRowsOfTheFirstKeyTableAndNothingAfterIt) {
  // The first table has another header and must be passed over. The rows cover a CR LF ending,
  // extra blanks around the cells and characters that HTML must escape, and the F9 row after the
  // plain line lies outside the table.
  const std::string markdown =
      "# Title\n\n| Other | Table |\n|---|---|\n| x | y |\n\n"
      "Text.\n\n| Key | What it does |\n|---|:---|\n"
      "| F1 | printer set-up |\n"
      "| F2 or PRINT | print to `Prints/` when a < b & c |\r\n"
      "|  Esc  |  quit  |\n"
      "A line after the table.\n| F9 | not in the table |\n";
  const std::vector<KeyTableRow> rows = KeyTableFromMarkdown(markdown);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].keys, "F1");
  EXPECT_EQ(rows[1].what, "print to `Prints/` when a < b & c");
  EXPECT_EQ(rows[2].keys, "Esc");
  EXPECT_EQ(rows[2].what, "quit");
  // The plain text has a tab between the keys and their meaning and loses the backquotes, which
  // the HTML turns into tt tags instead.
  EXPECT_EQ(KeyTableText(rows), "F1\tprinter set-up\nF2 or PRINT\tprint to Prints/ when a < b & c\nEsc\tquit\n");
  const std::string html = KeyTableHtml(rows);
  EXPECT_NE(html.find("<b>F2 or PRINT</b>"), std::string::npos) << html;
  EXPECT_NE(html.find("print to <tt>Prints/</tt> when a &lt; b &amp; c"), std::string::npos) << html;

  // A header without the separator row under it does not start a table, so its row is not taken
  // either.
  EXPECT_TRUE(KeyTableFromMarkdown("| Key | What it does |\n| F1 | no separator |\n").empty());
  EXPECT_TRUE(KeyTableFromMarkdown("no table").empty());
}

}  // namespace
}  // namespace turfbook

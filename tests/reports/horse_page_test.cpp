// SPDX-License-Identifier: MIT
#include "reports/horse_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.h"
#include "reports/start_line.h"

namespace turfbook {
namespace {

using namespace testing;

// Rows that recur in the expected pages: the first closes the graph below the last start line, the
// second fills a long gap between starts. The tests expect no such filler for 29 days, two for 63
// and three for 95.
const std::string kClosing = "                                     └────────┴────────────┘";
const std::string kLayoff = "       +                             ├        +            ┤";

// The example page: a three-year-old with three starts, a trainer change between its
// second and first start and 63 days between the oldest two.
class HorsePageExample : public ::testing::Test {
 protected:
  static DatabaseDraft Draft() {
    DatabaseDraft draft;
    draft.jockeys = {Person(1, "AAAAAAA BBBBBB"), Person(2, "XXXX")};
    draft.trainers = {Person(1, "CCCCCC DDDDDD"), Person(2, "EEEEEE FFFF"), Person(3, "TTTT")};
    // After the name come the trainer, the jockey and the foaling year counted from 1980: 37 is
    // 2017, so the horse is 3 in 2020.
    draft.horses = {{1, "SAMPLE NAME", 1, 1, 37, {}},
                   {2, "FILLER A", 3, 2, 35, {}},
                   {3, "FILLER B", 3, 2, 35, {}}};

    RaceDraft oldest = RaceOn(k13Oct19, kBel, 2);  // a route on turf, ninth
    oldest.distance = 1760;
    oldest.surface = 0x01;
    // With a final figure that adds nothing, the start line shows (196 - 120 + 80) / 4 = 39.
    oldest.par = {196, 120, 120};
    oldest.class_flags = 0x09;
    oldest.starters = {Starter(2, 3, 2), Starter(1, 2, 1)};
    oldest.starters[1].finish = 9;
    oldest.starters[1].margin = 48;

    RaceDraft sloppy = RaceOn(k15Dec19, kAqu, 4);  // fifth on slop
    sloppy.distance = 1430;
    sloppy.surface = 2 << 2;
    sloppy.par = {220, 120, 120};
    sloppy.class_flags = 0x09;
    sloppy.starters = {Starter(3, 3, 2), Starter(1, 2, 1)};
    sloppy.starters[1].finish = 5;
    sloppy.starters[1].margin = 18;

    RaceDraft latest = RaceOn(k05Jan20, kAqu, 7);  // a win by 3.2 lengths at the reference par
    latest.par = {232, 120, 120};
    latest.class_flags = 0x09;
    latest.starters = {Starter(1, 1, 1), Starter(2, 3, 2)};
    latest.starters[1].margin = 14;

    // Races in the image are numbered in this order, so index 2 is the latest; the start list test
    // counts on it.
    draft.races = {oldest, sloppy, latest};
    return draft;
  }
  ReportDatabase db_{Draft()};
  ScriptedWindows windows_;
  Page page_;
};

TEST_F(HorsePageExample, ReproducesTheExamplePage) {
  ShowHorsePage("SAMPLE NAME", db_.stores, db_.state, windows_.History(), page_, windows_);
  // The number at the left of a start is the days since the one before: 21 from 15Dec19 to
  // 05Jan20, 63 from 13Oct19 to 15Dec19, and a dash for the oldest. The header's own 21 runs from
  // the latest start to the page's date, 26Jan20. The two filler rows stand for the 63 days.
  ExpectRows(page_, 1,
             {
                 "",
                 "",
                 " 21       3^SAMPLE NAME              ┌────────┬───────cccccc dddddd",
                 " 21 05Jan20- 7Aqu fast  6.0   1+ 3.2 │        48           │aaaaaaa bbbbbb  MSW",
                 "       -                             │        |       eeeeee ffff",
                 " 63 15Dec19- 4Aqu slop  6.5   5- 4.2 │    .45 |            │aaaaaaa bbbbbb  MSW",
                 "       +                             ├        +            ┤",
                 "       +                             ├        +            ┤",
                 "  - 13Oct19- 2Bel firm  8.0T  9-12.0 │-39~    |            │aaaaaaa bbbbbb  MSW",
                 "                                     └────────┴────────────┘",
             });
  ExpectBlankFrom(page_, 11);
  EXPECT_EQ(page_.Row(0), "");
  // The name was found, so the list of names was not opened.
  EXPECT_TRUE(windows_.asked.empty());
}

TEST_F(HorsePageExample, LeavesTheStartListAndTheCurrentHorse) {
  // Leftover values that differ from the expected ones, so the checks below prove that the page
  // wrote these four fields.
  db_.state.cycle_position = 4;
  db_.state.history_mode = false;
  db_.state.start_list.selected = 2;
  db_.state.start_list.count = 9;
  ShowHorsePage("SAMPLE NAME", db_.stores, db_.state, windows_.History(), page_, windows_);

  const DatabaseImage& image = db_.image();
  const StartList& starts = db_.state.start_list;
  EXPECT_EQ(starts.count, 3);
  EXPECT_EQ(starts.selected, 0);
  // Entry 0 is the horse itself, under its horse number and horse record. The starts follow from
  // entry 1, newest first, under the race key combined with the starter's line.
  EXPECT_EQ(starts.keys[0], 1u);
  EXPECT_EQ(starts.records[0], image.HorseRecordNumber(1));
  const std::pair<size_t, int> starts_at[] = {{2, 1}, {1, 2}, {0, 2}};  // race, line
  for (int i = 1; i <= 3; ++i) {
    auto [race, line] = starts_at[i - 1];
    EXPECT_EQ(starts.keys[i], WithLineIndex(image.RaceKey(race), line)) << i;
    EXPECT_EQ(starts.records[i], image.StarterRecordNumber(race, line)) << i;
  }
  for (int i = 4; i < kStartListEntries; ++i) {
    EXPECT_EQ(starts.keys[i], kNoStart) << i;
    EXPECT_EQ(starts.records[i], 0) << i;
  }

  const std::string name = PadText("SAMPLE NAME", 24);
  EXPECT_EQ(db_.state.print_title, name);
  EXPECT_EQ(db_.state.cycle_position, 0);
  EXPECT_TRUE(db_.state.history_mode);
  EXPECT_EQ(db_.state.current_horse, 1u);
  EXPECT_EQ(db_.state.current_trainer, 1);
  EXPECT_EQ(db_.state.current_jockey, 1);
  EXPECT_EQ(windows_.history.Item(0), name);
  EXPECT_EQ(windows_.history.Item(1), HistoryList::kPlaceholder);
}

TEST_F(HorsePageExample, TakesTheNameInAnyCase) {
  ShowHorsePage("sample name", db_.stores, db_.state, windows_.History(), page_, windows_);
  EXPECT_TRUE(SameRow(
      page_.Row(3), Row80(" 21       3^SAMPLE NAME              ┌────────┬───────cccccc dddddd")));
  EXPECT_EQ(db_.state.start_list.count, 3);
}

// Horses with starts at different tracks, so that no two races share a key.
class HorsePageCases : public ::testing::Test {
 protected:
  static constexpr uint32_t kNine = 10, kMany = 11, kLong = 12, kShort = 13, kNever = 14,
                            kWanderer = 15;

  static void AddRace(DatabaseDraft& draft, DayNumber day, int track, StarterDraft starter) {
    // The race number is 1 throughout, so day and track alone tell two races apart; a horse added
    // at a track already in use needs days of its own.
    RaceDraft race = RaceOn(day, track, 1, {starter});
    draft.races.push_back(race);
  }

  static DatabaseDraft Draft() {
    DatabaseDraft draft;
    draft.jockeys = {Person(1, "AAAAAAA BBBBBB"), Person(2, "XXXX")};
    draft.trainers = {Person(1, "TTTTTT UUUU")};
    // Letters counts from zero, so trainer 2 is TRAINER C and trainer 8 is TRAINER I.
    for (uint16_t t = 2; t <= 8; ++t) draft.trainers.push_back(Person(t, "TRAINER " + Letters(t)));
    draft.horses = {
        {kNine, "NINE STARTS", 1, 1, 35, {}}, {kMany, "MANY STARTS", 1, 1, 35, {}},
        {kLong, "LONG REST", 1, 1, 35, {}},   {kShort, "SHORT REST", 1, 1, 35, {}},
        {kNever, "NEVER RAN", 1, 2, 35, {}},  {kWanderer, "WANDERER", 1, 2, 35, {}},
    };
    // The latest start is 10 days before the page's date, the others two weeks apart. That is too
    // short for layoff lines, so the starts fill adjacent rows.
    for (int j = 0; j < 9; ++j)
      AddRace(draft, static_cast<DayNumber>(k26Jan20 - 10 - 14 * j), kAqu, Starter(kNine, 1, 1));
    for (int j = 0; j < 32; ++j)
      AddRace(draft, static_cast<DayNumber>(k26Jan20 - 7 - 7 * j), kBel, Starter(kMany, 1, 1));
    AddRace(draft, k26Jan20 - 95, 9, Starter(kLong, 1, 1));
    AddRace(draft, k26Jan20 - 29, 9, Starter(kShort, 1, 1));
    // A new trainer at every start, 100 days apart.
    for (int j = 0; j < 7; ++j)
      AddRace(draft, static_cast<DayNumber>(k26Jan20 - 100 - 100 * j), 13,
              Starter(kWanderer, static_cast<uint16_t>(2 + j), 1));
    return draft;
  }

  // Page and windows are reused, so a second Build in a test also shows that nothing of the first
  // page stays behind.
  void Build(std::string_view name) {
    ShowHorsePage(name, db_.stores, db_.state, windows_.History(), page_, windows_);
  }

  ReportDatabase db_{Draft()};
  ScriptedWindows windows_;
  Page page_;
};

TEST_F(HorsePageCases, MoreThanSevenStartsShowSevenLinesAndListNine) {
  Build("NINE STARTS");
  ExpectRows(page_, 1,
             {
                 "",
                 "",
                 " 10   5^NINE STARTS                  ┌────────┬───────tttttt uuuu",
                 " 14 16Jan20- 1Aqu fast  6.0   1+ 0.0 │        20           │aaaaaaa bbbbbb  C0  ",
                 " 14 02Jan20- 1Aqu fast  6.0   1+ 0.0 │        20           │aaaaaaa bbbbbb  C0  ",
                 " 14 19Dec19- 1Aqu fast  6.0   1+ 0.0 │        20           │aaaaaaa bbbbbb  C0  ",
                 " 14 05Dec19- 1Aqu fast  6.0   1+ 0.0 │        20           │aaaaaaa bbbbbb  C0  ",
                 " 14 21Nov19- 1Aqu fast  6.0   1+ 0.0 │        20           │aaaaaaa bbbbbb  C0  ",
                 " 14 07Nov19- 1Aqu fast  6.0   1+ 0.0 │        20           │aaaaaaa bbbbbb  C0  ",
                 " 14 24Oct19- 1Aqu fast  6.0   1+ 0.0 │        20           │aaaaaaa bbbbbb  C0  ",
                 kClosing,
             });
  ExpectBlankFrom(page_, 12);
  const StartList& starts = db_.state.start_list;
  // The page stops at seven lines, the list does not: the two oldest starts have keys and records
  // but no row.
  EXPECT_EQ(starts.count, 9);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(KeyDay(starts.keys[i]), k26Jan20 - 10 - 14 * (i - 1)) << i;
    EXPECT_GT(starts.records[i], 0) << i;
  }
  EXPECT_EQ(starts.keys[10], kNoStart);  // the oldest start's previous-start key
  EXPECT_EQ(starts.records[10], 0);
}

TEST_F(HorsePageCases, TheStartListHoldsThirtyStartsAtMost) {
  Build("MANY STARTS");
  const StartList& starts = db_.state.start_list;
  EXPECT_EQ(starts.count, 30);
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(KeyDay(starts.keys[i]), k26Jan20 - 7 * i) << i;
  // Entry 31 holds the previous-start key of the 30th start, not looked up.
  EXPECT_EQ(KeyDay(starts.keys[31]), k26Jan20 - 7 * 31);
  EXPECT_EQ(starts.records[31], 0);
  EXPECT_TRUE(SameRow(page_.Row(11), Row80(kClosing)));
}

TEST_F(HorsePageCases, TheListStopsAtTheFirstChartDate) {
  // The limit is inclusive: a start on that very day is still listed. The fourth start's key,
  // known from the third start, stays in entry 4, but its record is not looked up.
  db_.state.first_chart_date = static_cast<DayNumber>(k26Jan20 - 10 - 14 * 2);  // the third start
  Build("NINE STARTS");
  const StartList& starts = db_.state.start_list;
  EXPECT_EQ(starts.count, 3);
  EXPECT_EQ(KeyDay(starts.keys[4]), k26Jan20 - 10 - 14 * 3);
  EXPECT_EQ(starts.records[4], 0);
  EXPECT_TRUE(SameRow(page_.Row(7), Row80(kClosing)));
  ExpectBlankFrom(page_, 8);
}

TEST_F(HorsePageCases, LayoffLinesUnderTheHeader) {
  Build("LONG REST");  // 95 days
  ExpectRows(page_, 3,
             {
                 " 95   5^LONG REST                    ┌────────┬───────tttttt uuuu",
                 kLayoff,
                 kLayoff,
                 kLayoff,
                 "  - 23Oct19- 1Tam fast  6.0   1+ 0.0 │        20           │aaaaaaa bbbbbb  C0  ",
                 kClosing,
             });
  ExpectBlankFrom(page_, 9);

  // The shorter page replaces the longer one; the blank check from row 6 would catch rows left
  // from LONG REST, which reached row 8.
  Build("SHORT REST");  // 29 days
  ExpectRows(page_, 3,
             {
                 " 29   5^SHORT REST                   ┌────────┬───────tttttt uuuu",
                 "  - 28Dec19- 1Tam fast  6.0   1+ 0.0 │        20           │aaaaaaa bbbbbb  C0  ",
                 kClosing,
             });
  ExpectBlankFrom(page_, 6);
}

TEST_F(HorsePageCases, AHorseWithoutStartsListsNone) {
  // Fills the list first, so the zero count and the empty entry 1 below come from the second page
  // and not from a fresh state.
  Build("NINE STARTS");
  ASSERT_EQ(db_.state.start_list.count, 9);
  Build("NEVER RAN");
  ExpectRows(page_, 1,
             {
                 "",
                 "",
                 "  -   5^NEVER RAN                    ┌────────┬───────tttttt uuuu",
                 kClosing,
             });
  ExpectBlankFrom(page_, 5);
  EXPECT_EQ(db_.state.start_list.count, 0);
  EXPECT_EQ(db_.state.start_list.keys[1], kNoStart);
  // Without a start the horse record's jockey stays the current jockey.
  EXPECT_EQ(db_.state.current_jockey, 2);
}

TEST_F(HorsePageCases, LinesBeyondRowTwentyFiveAreLost) {
  Build("WANDERER");
  // Running out of rows does not shorten the list: the last three starts have no line on the page
  // and are still listed.
  EXPECT_EQ(db_.state.start_list.count, 7);
  // Header and three layoff lines, then per start a trainer-change line, the start line
  // and three layoff lines: the fourth start's line is row 23.
  ExpectRows(page_, 3,
             {"100   5^WANDERER                     ┌────────┬───────tttttt uuuu", kLayoff, kLayoff,
              kLayoff, "       -                             │        |       trainer c"});
  ExpectRows(page_, 22,
             {
                 "       -                             │        |       trainer f",
                 "100 22Dec18- 1Dmr fast  6.0   1+ 0.0 │        20           │aaaaaaa bbbbbb  C0  ",
                 kLayoff,
                 kLayoff,
             });
  // The fourth start's block needs rows 22 to 26, so its third layoff line is the first row
  // dropped.
  for (int row = 26; row < kPageRows; ++row) EXPECT_EQ(page_.Row(row), "") << row;
  EXPECT_EQ(db_.state.current_trainer, 1);  // the horse's trainer, whatever the starts say
  EXPECT_EQ(db_.state.current_jockey, 1);   // the latest start's jockey
}

TEST_F(HorsePageCases, EmptyNameLeavesABlankPageAndTheStartListAsItWas) {
  Build("NINE STARTS");
  const ProgramState before = db_.state;
  // A marker: an empty name must not put anything into the history list either.
  windows_.history.SetItem(0, "SOMEONE");

  Build("");
  ExpectBlankFrom(page_, 1);
  EXPECT_EQ(db_.state.start_list.keys, before.start_list.keys);
  EXPECT_EQ(db_.state.start_list.records, before.start_list.records);
  EXPECT_EQ(db_.state.start_list.count, 9);
  EXPECT_EQ(db_.state.print_title, before.print_title);
  EXPECT_EQ(windows_.history.Item(0), "SOMEONE");

  // The pending name replaces the typed one even when it is empty.
  db_.state.pending_name = "";
  // The flag, not the text, decides that the pending name is taken, and the call clears it even
  // when the page stays blank.
  db_.state.pending_name_set = true;
  Build("NINE STARTS");
  EXPECT_FALSE(db_.state.pending_name_set);
  ExpectBlankFrom(page_, 1);
  EXPECT_EQ(db_.state.start_list.count, 9);
  EXPECT_EQ(db_.state.start_list.keys, before.start_list.keys);
}

TEST_F(HorsePageCases, PendingNameIsUsedOnceInsteadOfTheTypedName) {
  db_.state.pending_name = "SHORT REST";
  db_.state.pending_name_set = true;
  Build("NINE STARTS");
  EXPECT_FALSE(db_.state.pending_name_set);
  EXPECT_EQ(db_.state.print_title, PadText("SHORT REST", 24));
  EXPECT_EQ(db_.state.start_list.count, 1);

  // The same typed name again: the pending one is used up, so now the typed name counts.
  Build("NINE STARTS");
  EXPECT_EQ(db_.state.print_title, PadText("NINE STARTS", 24));
}

TEST_F(HorsePageCases, HeaderIndentByAge) {
  struct Case {
    uint8_t foaling;
    int current_year;
    const char* header;
  };
  // The low seven bits are the year from 1980, and the top bit swaps ^ for +. Byte 38 in 2020
  // gives age 2, as does 65 in 2047. The indent shrinks by two columns a year from age 2 to 5 and
  // then stays. With zero year bits the age is left out, where the subtraction would give 2025 -
  // 1980 = 45.
  const Case cases[] = {
      {38, 2020, "  -         2^NEVER RAN              ┌────────┬───────tttttt uuuu"},
      {39, 2020, "  -         1^NEVER RAN              ┌────────┬───────tttttt uuuu"},
      {37, 2020, "  -       3^NEVER RAN                ┌────────┬───────tttttt uuuu"},
      {36, 2020, "  -     4^NEVER RAN                  ┌────────┬───────tttttt uuuu"},
      {35, 2020, "  -   5^NEVER RAN                    ┌────────┬───────tttttt uuuu"},
      {34, 2020, "  -   6^NEVER RAN                    ┌────────┬───────tttttt uuuu"},
      {0x80 | 34, 2020, "  -   6+NEVER RAN                    ┌────────┬───────tttttt uuuu"},
      // Foaled 2045: the year needs seven bits.
      {65, 2047, "  -         2^NEVER RAN              ┌────────┬───────tttttt uuuu"},
      // No foaling year (a horse known only from past-performance lines): no age.
      {0x80, 2025, "  -    +NEVER RAN                    ┌────────┬───────tttttt uuuu"},
      {0, 2025, "  -    ^NEVER RAN                    ┌────────┬───────tttttt uuuu"},
  };
  for (const Case& c : cases) {
    DatabaseDraft draft;
    draft.trainers = {Person(1, "TTTTTT UUUU")};
    draft.jockeys = {Person(1, "AAAAAAA BBBBBB")};
    // The foaling byte lies in the horse record, so each case builds a database of its own. The
    // one start belongs to RACER, which leaves NEVER RAN with a dash for the days.
    draft.horses = {{1, "NEVER RAN", 1, 1, c.foaling, {}}, {2, "RACER", 1, 1, 35, {}}};
    RaceDraft race;
    race.day = k05Jan20;
    race.track = kAqu;
    race.starters = {Starter(2, 1, 1)};
    draft.races = {race};
    ReportDatabase db(draft);
    db.state.current_year = c.current_year;
    ShowHorsePage("NEVER RAN", db.stores, db.state, windows_.History(), page_, windows_);
    EXPECT_TRUE(SameRow(page_.Row(3), Row80(c.header))) << "foaling byte " << int(c.foaling);
  }
}

TEST_F(HorsePageCases, NotFoundNamePickedFromTheList) {
  HorseRecord record;
  // The same look-up done directly: its negative result is the number that the window must be
  // asked with.
  const int32_t miss = db_.stores.horses.FindHorseName(PadText("NINE STARTZ", 24), record);
  ASSERT_LT(miss, 0);

  windows_.answers = {PadText("NINE STARTS", 24)};
  Build("NINE STARTZ");
  EXPECT_EQ(windows_.asked, std::vector<int32_t>{miss});
  EXPECT_EQ(db_.state.start_list.count, 9);
  EXPECT_EQ(db_.state.print_title, PadText("NINE STARTS", 24));
  EXPECT_TRUE(SameRow(page_.Row(3),
                      Row80(" 10   5^NINE STARTS                  ┌────────┬───────tttttt uuuu")));
  // The picked name goes into the history, not the mistyped one.
  EXPECT_EQ(windows_.history.Item(0), PadText("NINE STARTS", 24));
}

TEST_F(HorsePageCases, NotFoundPickThatIsMissingTooAsksAgain) {
  // A pick beyond the end of the index is a row of characters 127.
  windows_.answers = {std::string(31, '\x7f'), PadText("LONG REST", 24)};
  Build("ZZZ");
  // A picked name goes through the same look-up as a typed one, so a pick that misses opens the
  // list again.
  ASSERT_EQ(windows_.asked.size(), 2u);
  EXPECT_LT(windows_.asked[1], 0);
  EXPECT_EQ(db_.state.print_title, PadText("LONG REST", 24));
}

TEST_F(HorsePageCases, NotFoundListCancelledLeavesABlankPage) {
  Build("NINE STARTS");
  const ProgramState before = db_.state;
  windows_.answers = {std::nullopt};
  Build("NINE STARTZ");
  EXPECT_EQ(windows_.asked.size(), 1u);
  ExpectBlankFrom(page_, 1);
  // Title, current horse and history are written only once a name is found, so after a cancelled
  // list they keep the values of the earlier page.
  EXPECT_EQ(db_.state.print_title, before.print_title);
  EXPECT_EQ(db_.state.current_horse, before.current_horse);
  // The look-up reset the start list before the list was shown.
  EXPECT_EQ(db_.state.start_list.count, 0);
  for (int i = 0; i < kStartListEntries; ++i)
    EXPECT_EQ(db_.state.start_list.keys[i], kNoStart) << i;
  EXPECT_EQ(windows_.history.Item(0), PadText("NINE STARTS", 24));
  EXPECT_EQ(windows_.history.Item(1), HistoryList::kPlaceholder);
}

TEST_F(HorsePageCases, HistoryListOrder) {
  for (int i = 0; i < 30; ++i)
    windows_.history.SetItem(i, PadText("OLD " + Letters(static_cast<uint32_t>(i)), 24));
  // Takes the place of OLD F, which is why item 6 is still OLD G after the first five items have
  // moved down.
  windows_.history.SetItem(5, PadText("SHORT REST", 24));
  windows_.history.Select(9);

  Build("SHORT REST");  // found at item 5: items 0..4 move down
  EXPECT_EQ(windows_.history.Item(0), PadText("SHORT REST", 24));
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(windows_.history.Item(i), PadText("OLD " + Letters(static_cast<uint32_t>(i - 1)), 24))
        << i;
  EXPECT_EQ(windows_.history.Item(6), PadText("OLD G", 24));
  // The selection goes to the top together with the name. When the name is already first, as in
  // the next call, it stays where it was.
  EXPECT_EQ(windows_.history.Selected(), 0);

  windows_.history.Select(3);
  Build("SHORT REST");  // already first: nothing changes
  EXPECT_EQ(windows_.history.Item(0), PadText("SHORT REST", 24));
  EXPECT_EQ(windows_.history.Item(1), PadText("OLD A", 24));
  EXPECT_EQ(windows_.history.Selected(), 3);

  Build("LONG REST");  // new: the 30th drops out
  EXPECT_EQ(windows_.history.Item(0), PadText("LONG REST", 24));
  EXPECT_EQ(windows_.history.Item(1), PadText("SHORT REST", 24));
  // The insertion pushes the rest down by one. Letters writes in base 26, so OLD BC is number 1 *
  // 26 + 2 = 28, and number 29 has fallen off the end.
  EXPECT_EQ(windows_.history.Item(29), PadText("OLD BC", 24));
}

TEST_F(HorsePageCases, HistorySkipMarkKeepsTheListAndTheCyclePosition) {
  windows_.history.SetItem(0, PadText("NINE STARTS", 24));
  windows_.history.SetItem(1, PadText("SHORT REST", 24));
  // With the mark set, SHORT REST is neither moved up from item 1 nor added again, and
  // cycle_position is not set back to 0; the page itself is shown as usual.
  db_.state.history_skip = true;
  db_.state.cycle_position = 17;
  Build("SHORT REST");
  EXPECT_EQ(windows_.history.Item(0), PadText("NINE STARTS", 24));
  EXPECT_EQ(windows_.history.Item(1), PadText("SHORT REST", 24));
  EXPECT_EQ(windows_.history.Item(2), HistoryList::kPlaceholder);
  EXPECT_EQ(db_.state.cycle_position, 17);
  EXPECT_EQ(db_.state.print_title, PadText("SHORT REST", 24));

  db_.state.history_skip = false;
  Build("LONG REST");
  EXPECT_EQ(db_.state.cycle_position, 0);
  EXPECT_EQ(windows_.history.Item(0), PadText("LONG REST", 24));
}

TEST_F(HorsePageCases, ViewModeReachesTheStartLines) {
  // Mode 2 changes what the start line shows in the graph: 80 and tildes here, against the plain
  // 20 that the same start has in the layoff test.
  db_.state.view_mode = 2;
  Build("SHORT REST");
  EXPECT_TRUE(SameRow(
      page_.Row(4),
      Row80("  - 28Dec19- 1Tam fast  6.0   1+ 0.0 │    80   ~~~~~~~~~~~~│aaaaaaa bbbbbb  C0  ")));
}

}  // namespace
}  // namespace turfbook

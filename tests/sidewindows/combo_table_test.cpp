// SPDX-License-Identifier: MIT
#include "logic/combo_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "side_fixture.h"
#include "logic/combo_list_file.h"

namespace turfbook::testing {
namespace {

// Builds racing databases from drafts, makes a ComboTable for one trainer or jockey out of their
// stores and compares its rows with lines and names written out by hand. Sorting and filtering
// change the table in place and return the line to select, which can follow a marked horse, so
// later calls in a test depend on earlier ones. The filter and statistics tests use a second draft
// whose starts are also counted by a model, independently of the table. The closing test turns
// rows into CSV text, reads that back and checks the fields, the printed rows and the file name.
constexpr int kYear = 2020;

// The marked horse is given by its number. The default 0 belongs to no horse in the drafts, so
// such a table opens on a fallback line instead of a marked one.
ComboTable Built(ReportDatabase& db, ComboKind kind, uint16_t person, uint32_t marked = 0) {
  ComboTable table;
  table.Build(db.stores, kind, person, kYear, marked);
  return table;
}

// The horse names (columns 5-24, blanks dropped) in list order.
std::vector<std::string> Names(const ComboTable& table) {
  // Reads the name out of the formatted line, so a name of more than 20 characters comes back cut.
  // Tests that need the whole name must take row.name.
  std::vector<std::string> names;
  for (const ComboRow& row : table.Rows()) names.emplace_back(TrimmedRight(row.line.substr(4, 20)));
  return names;
}

TEST(ComboTable, LineWithAMissingPartnerAndAOneDigitPlace) {
  ReportDatabase db(SideDraft());
  ComboTable table = Built(db, ComboKind::kTrainer, kLongNameTrainer);
  ASSERT_EQ(table.Count(), 1);
  // The widths add up to 60: 4 for age and sex, 20 for the name, 2 blanks, 16 for the partner and
  // 18 for date, race, track and place. The horse has jockey 0, so the partner's 16 places hold
  // the filler 0x7F. Foaling is 0x80 | 37: 1980 + 37 = 2017 gives age 3, and the high bit gives
  // the plus sign.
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
  // The record's latest start was not set above, so the test rests on the default being kNoStart.
  // The check stops here if that default changes.
  ASSERT_EQ(horse.latest_start, kNoStart);
  // ComboLine works from a bare record, without a database. The 48-character partner name is put
  // in lower case and cut to the line's 16 places, and the last 16 columns stay blank but present,
  // so the length is still 60.
  const std::string line = ComboLine(horse, PadText("SMITH JOHN", 48), kYear);
  EXPECT_TRUE(SameRow(line, " 2^ FIRST TIMER           smith john        " + std::string(16, ' ')));
  EXPECT_EQ(line.size(), 60u);
}

TEST(ComboTable, JockeyCombinationsNameTheTrainer) {
  ReportDatabase db(SideDraft());
  ComboTable table = Built(db, ComboKind::kJockey, kBrownJockey);
  ASSERT_EQ(table.Count(), 2);
  // In a jockey's list the partner is the horse's trainer, here number 4, DAVIS DAN. The draft
  // gives this horse race 1 and place 2 in its latest start, which are the two numbers around the
  // track code.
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
  // Checking the last name as well as the count shows that the list's tail was read and not cut or
  // repeated.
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
    // A new table for each case, because the order of equal keys depends on the order the sort
    // starts from. Sorting one table again and again would make the results depend on the order of
    // the cases.
    ComboTable table = Built(db, ComboKind::kTrainer, kSortTrainer);
    table.SortBy(c.sort, 0);
    EXPECT_EQ(Names(table), c.names) << "sort " << c.sort;
    EXPECT_EQ(table.SortState(), c.sort);
  }
}

// Beyond the exchange sort's length the list still ends in key order, with equal keys
// in their earlier order, and the selection follows the marked horse.
TEST(ComboTable, AListLongerThanTheExchangeSortTakesIsSortedStably) {
  // Derived from the limit, so the list stays ten rows too long for the exchange sort if the limit
  // is changed.
  constexpr uint32_t kCount = ComboTable::kExchangeSortLimit + 10;
  DatabaseDraft d;
  RaceDraft race = RaceOn(k05Jan20, kAqu, 1, {Starter(1, 1, 1)});
  d.races.push_back(race);
  PersonDraft trainer = Person(1, "LONG LISTER");
  PersonDraft jockey = Person(1, "SOME RIDER");
  for (uint32_t i = 0; i < kCount; ++i) {
    // Numbers run from kCount down to 1, so none is 0 and the list starts in the reverse of name
    // order. The horse sort therefore has to move rows to pass.
    const uint32_t number = kCount - i;  // listed newest first: names descend
    // Two days, so that the date sort meets many equal days.
    const DayNumber day = i % 2 ? k05Jan20 : k15Dec19;
    d.horses.push_back(Horse(number, "H " + Letters(number), 1, 1, MakeChartKey(day, kAqu, 1, 1)));
    trainer.horses.push_back(static_cast<int32_t>(number));
  }
  // The draft takes a copy of the trainer, so this has to come after the loop that fills the
  // trainer's horse list.
  d.trainers = {trainer};
  d.jockeys = {jockey};
  ReportDatabase db(d);
  const uint32_t marked = 7;
  ComboTable table = Built(db, ComboKind::kTrainer, 1, marked);
  ASSERT_EQ(table.Count(), static_cast<int>(kCount));

  int selected = table.SortBy(kSortHorse, 0);
  std::vector<std::string> names = Names(table);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Stops before the indexing below, where a selection of -1 would turn into a huge index.
  ASSERT_GE(selected, 0);
  EXPECT_EQ(table.Rows()[selected].horse, marked);

  // Passes on the selection from the horse sort, as a window would, so the marked horse has to be
  // followed through two sorts in a row.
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
  // Starting from the built list, the first step goes to the partner sort and not to the horse
  // sort, so the table counts as sorted by horse before a sort has been run.
  table.SortNext(0);
  EXPECT_EQ(table.SortState(), kSortPartner);
  EXPECT_EQ(Names(table).front(), "ZULU");
  table.SortNext(0);
  EXPECT_EQ(table.SortState(), kSortHorse);
  EXPECT_EQ(Names(table).front(), "ALPHA");
  // From a sort outside the pair, the next step leads to the horse sort, not to the partner sort.
  table.SortBy(kSortDate, 0);
  table.SortNext(0);
  EXPECT_EQ(table.SortState(), kSortHorse);
  EXPECT_EQ(Names(table).front(), "ALPHA");

  ComboTable empty = Built(db, ComboKind::kTrainer, 7);
  // With no rows there is no line to select, and the sort state stays at kSortHorse, where a table
  // with rows would have moved on to kSortPartner.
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


// ---- filters and statistics ----

ComboTable BuiltForFilters(ReportDatabase& db) {
  // Unlike Built, this also hands Build the database's first chart date. The tests that check wins
  // and starts use tables made here, with CHARLIE as the marked horse.
  ComboTable table;
  table.Build(db.stores, ComboKind::kTrainer, filters::kTrainer, kYear, filters::kMarked, db.state.first_chart_date);
  return table;
}

TEST(ComboFilters, EachGroupOrInsideAndAcrossGroupsAndReset) {
  ReportDatabase db(filters::Draft());
  ComboTable table = BuiltForFilters(db);
  ASSERT_EQ(table.Count(), 5);
  struct Case {
    const char* what;
    ComboFilter filter;
    std::vector<std::string> names;
  };
  // Makes a filter with just the named boxes set and the rest at their defaults, so a case shows
  // nothing but what it turns on.
  auto with = [](auto set) {
    ComboFilter f;
    set(f);
    return f;
  };
  // Distance, surface and track go by the latest start: CHARLIE ran 1430 and 1540 yards before,
  // but the last race at 1760 makes it long, and BRAVO's earlier start at Aqueduct does not count
  // for the track. Wins count under either trainer, as BRAVO's one win came with the other one.
  const std::vector<Case> cases = {
      {"colts", with([](ComboFilter& f) { f.colts = true; }), {"ALPHA", "CHARLIE", "ECHO"}},
      {"fillies", with([](ComboFilter& f) { f.fillies = true; }), {"BRAVO", "DELTA"}},
      {"both sexes", with([](ComboFilter& f) { f.colts = f.fillies = true; }), {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"}},
      {"2 yr-old", with([](ComboFilter& f) { f.age2 = true; }), {"ALPHA"}},
      {"2 or 3", with([](ComboFilter& f) { f.age2 = f.age3 = true; }), {"ALPHA", "BRAVO", "ECHO"}},
      {"4 and up", with([](ComboFilter& f) { f.age4_up = true; }), {"CHARLIE", "DELTA"}},
      {"dirt", with([](ComboFilter& f) { f.dirt = true; }), {"ALPHA", "CHARLIE"}},
      {"turf", with([](ComboFilter& f) { f.turf = true; }), {"BRAVO", "DELTA"}},
      {"dirt or turf: not the horse without a start", with([](ComboFilter& f) { f.dirt = f.turf = true; }),
       {"ALPHA", "BRAVO", "CHARLIE", "DELTA"}},
      {"short", with([](ComboFilter& f) { f.sprint = true; }), {"ALPHA", "DELTA"}},
      {"long: a mile is long", with([](ComboFilter& f) { f.route = true; }), {"BRAVO", "CHARLIE"}},
      {"maiden", with([](ComboFilter& f) { f.win0 = true; }), {"ALPHA", "ECHO"}},
      {"1 win", with([](ComboFilter& f) { f.win1 = true; }), {"BRAVO"}},
      {"2 wins", with([](ComboFilter& f) { f.win2 = true; }), {"CHARLIE"}},
      {"open", with([](ComboFilter& f) { f.win3_up = true; }), {"DELTA"}},
      {"track", with([](ComboFilter& f) { f.same_track = true; }), {"ALPHA", "CHARLIE"}},
      {"partner", with([](ComboFilter& f) { f.same_partner = true; }), {"ALPHA", "CHARLIE", "ECHO"}},
      {"fillies and long", with([](ComboFilter& f) { f.fillies = f.route = true; }), {"BRAVO"}},
      {"colts and turf: none", with([](ComboFilter& f) { f.colts = f.turf = true; }), {}},
      {"reset", ComboFilter{}, {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"}},
  };
  // One table goes through the whole list, so each filter must start again from the five built
  // rows. If it narrowed the rows left by the case before, fillies after colts would come out
  // empty.
  for (const Case& c : cases) {
    const int selected = table.Filter(c.filter);
    EXPECT_EQ(Names(table), c.names) << c.what;
    EXPECT_EQ(table.BuiltCount(), 5) << c.what;
    // The marked horse while shown, else the first line; none in an empty list.
    const auto marked = std::find(c.names.begin(), c.names.end(), "CHARLIE");
    // For colts CHARLIE is the second name, so 1 is wanted; for fillies it is hidden, so 0; for
    // colts on turf the list is empty, so -1.
    const int want = c.names.empty() ? -1 : marked != c.names.end() ? static_cast<int>(marked - c.names.begin()) : 0;
    EXPECT_EQ(selected, want) << c.what;
  }
}

TEST(ComboFilters, TheLinesStayByteIdenticalAndTheSortsWorkOnTheLinesShown) {
  ReportDatabase db(filters::Draft());
  ComboTable table = BuiltForFilters(db);
  // Kept from before the first filter, as the reference for the comparisons below. Its indexes
  // follow the built order, ALPHA to ECHO.
  const std::vector<std::string> lines = table.Lines();
  // CHARLIE's latest start is the tenth in the model. The races are a day apart from 13Oct19,
  // which gives 22Oct19, and four fillers ahead of the horse make it fifth.
  EXPECT_TRUE(SameRow(lines[2], " 4+ CHARLIE               jockey one        22Oct19- 1Aqu  5"));

  ComboFilter colts;
  colts.colts = true;
  table.Filter(colts);
  EXPECT_EQ(table.Lines(), (std::vector<std::string>{lines[0], lines[2], lines[4]}));
  // Newest first; the horse without a start has the end marker's day, above all.
  int selected = table.SortBy(kSortDate, 1);
  EXPECT_EQ(Names(table), (std::vector<std::string>{"ECHO", "CHARLIE", "ALPHA"}));
  EXPECT_EQ(table.Rows()[static_cast<size_t>(selected)].horse, filters::kMarked);
  // A filter change keeps the sort chosen.
  ComboFilter three_and_up;
  three_and_up.age3 = three_and_up.age4_up = true;
  selected = table.Filter(three_and_up);
  EXPECT_EQ(Names(table), (std::vector<std::string>{"ECHO", "DELTA", "CHARLIE", "BRAVO"}));
  EXPECT_EQ(selected, 2);
  selected = table.SortNext(selected);  // Backspace after the date sort: by horse
  EXPECT_EQ(Names(table), (std::vector<std::string>{"BRAVO", "CHARLIE", "DELTA", "ECHO"}));
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(table.Rows()[3].line, lines[4]);
}

TEST(ComboFilters, StatisticsAgainstTheModel) {
  ReportDatabase db(filters::Draft());
  ComboTable table = BuiltForFilters(db);
  ComboTotals all;
  for (const ComboRow& row : table.Rows()) {
    // The wanted values come from the model's list of starts, not from the table. DELTA tells the
    // counts apart: three starts and two wins with the trainer, but two starts and one win with
    // the pair.
    const ComboFacts want = filters::ModelCounts(row.horse);
    EXPECT_EQ(row.facts.wins, want.wins) << row.name;
    EXPECT_EQ(row.facts.starts_with_person, want.starts_with_person) << row.name;
    EXPECT_EQ(row.facts.wins_with_person, want.wins_with_person) << row.name;
    EXPECT_EQ(row.facts.top_three_with_person, want.top_three_with_person) << row.name;
    EXPECT_EQ(row.facts.starts_with_pair, want.starts_with_pair) << row.name;
    EXPECT_EQ(row.facts.wins_with_pair, want.wins_with_pair) << row.name;
    all.starts += want.starts_with_person;
    all.wins += want.wins_with_person;
    all.top_three += want.top_three_with_person;
  }
  EXPECT_EQ(table.PersonTotals().starts, all.starts);
  EXPECT_EQ(table.PersonTotals().wins, all.wins);
  EXPECT_EQ(table.PersonTotals().top_three, all.top_three);
  // Without this, the totals could agree simply because both are zero. The model gives 9 starts, 4
  // wins and 7 places in the first three.
  ASSERT_GT(all.starts, 0);

  // A filter change adds up the lines shown only.
  ComboFilter fillies;
  fillies.fillies = true;
  table.Filter(fillies);
  const ComboFacts bravo = filters::ModelCounts(2), delta = filters::ModelCounts(4);
  // BRAVO's one start with the trainer and DELTA's three make 4; the wins are 0 and 2.
  EXPECT_EQ(table.PersonTotals().starts, bravo.starts_with_person + delta.starts_with_person);
  EXPECT_EQ(table.PersonTotals().wins, bravo.wins_with_person + delta.wins_with_person);
}

// ---- Save List ----

// Reads RFC 4180 text back: records of fields.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // Begins with one record holding one empty field, so that back().back() below is valid from the
  // first character.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Taken anew for each character, because adding a field or record can move the strings and
    // leave an older reference dangling.
    std::string& field = records.back().back();
    if (quoted) {
      if (c != '"') field += c;
      else if (i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      // The 1 makes a record with one empty field, which the next character needs in place. Line
      // breaks inside quotes do not get here; they are kept as part of the field.
      records.emplace_back(1);
    } else {
      field += c;
    }
  }
  // A closing line break has already opened a further record, which is dropped here. Text that
  // ends without a line break keeps its last record.
  if (records.back() == std::vector<std::string>(1)) records.pop_back();
  return records;
}

TEST(ComboSaveList, CsvReadsBackWithQuotesCommasAndCodePage437) {
  ReportDatabase db(filters::Draft());
  ComboTable table = BuiltForFilters(db);
  // A copy, so the names changed below do not reach the table, whose own rows are printed further
  // down.
  std::vector<ComboRow> rows = table.Rows();
  // Names the packed format cannot hold, to see them quoted.
  rows[0].name = PadText("O'NEIL, \"THE\" \x81", 24);
  rows[1].partner_name = PadText("SMITH, JO\r\nHN", 48);
  const std::vector<std::vector<std::string>> csv = ReadCsv(ComboCsv(rows));
  ASSERT_EQ(csv.size(), 6u);
  EXPECT_EQ(csv[0], (std::vector<std::string>{"age", "sex", "horse", "partner", "date", "race", "track", "finish",
                                               "starts", "wins", "pair starts", "pair wins"}));
  // Byte 0x81 is the u with diaeresis in code page 437 and must come out as U+00FC. The padding to
  // 24 characters is gone and the doubled quotes are single again.
  EXPECT_EQ(csv[1][2], "O'NEIL, \"THE\" \u00FC");
  EXPECT_EQ(csv[2][3], "smith, jo\r\nhn");
  const ComboFacts charlie = filters::ModelCounts(filters::kMarked);
  EXPECT_EQ(csv[3], (std::vector<std::string>{"4", "+", "CHARLIE", "jockey one", "2019-10-22", "1", "Aqu", "5",
                                               std::to_string(charlie.starts_with_person),
                                               std::to_string(charlie.wins_with_person),
                                               std::to_string(charlie.starts_with_pair),
                                               std::to_string(charlie.wins_with_pair)}));
  // No start: no date, race, track or place.
  EXPECT_EQ(csv[5], (std::vector<std::string>{"3", "+", "ECHO", "jockey one", "", "", "", "", "0", "0", "0", "0"}));

  const std::vector<std::string> printed = ComboPrintRows(table.Rows());
  ASSERT_EQ(printed.size(), 6u);
  // Printed row 3 is table row 2, as one line stands ahead of the rows. The comparison takes 60
  // characters because a printed row may go on after the list line.
  EXPECT_EQ(printed[3].substr(0, 60), table.Rows()[2].line);
  // The slash, which a file name cannot hold, becomes an underscore, and the padding blanks are
  // dropped before the date is added.
  EXPECT_EQ(ComboListFileName("ABBOTT/ANN      ", k05Jan20), "ABBOTT_ANN 2020-01-05.csv");
}

}  // namespace
}  // namespace turfbook::testing

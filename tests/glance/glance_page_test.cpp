// SPDX-License-Identifier: MIT
// The console look-up's pages, shown by running the built program on databases
// made with the writer; today is 26 January 2020 in every run.
#include <gtest/gtest.h>

#include <functional>

#include "glance_fixture.h"
#include "glance_process.h"
#include "support/temp_dir.h"

namespace turfbook::testing {
namespace {

// Writes the database files first, since the program reads them from disk, then runs it with the
// typed input. The caller owns the directory and must keep it alive until the run is over. Without
// arguments of its own, a test passes the directory's prefix as the one argument.
ProcessResult RunOn(const DatabaseImage& image, const TempDir& dir, const std::string& input,
                    std::vector<std::string> args = {}) {
  image.WriteTo(dir.path().string());
  ProcessOptions options;
  options.args = args.empty() ? std::vector<std::string>{dir.prefix()} : args;
  return RunGlance(options, input);
}

// The second line break in the input is the empty answer that ends the session. The expected text
// is turned into code page 437 before comparing, because a box character takes three bytes in
// UTF-8 but one in the output.
TEST(GlanceExample, PageByteForByte) {
  TempDir dir;
  const ProcessResult r = RunOn(ExampleFixture().Build(), dir, "SAMPLE NAME\n\n");
  ExpectCleanExit(r);
  ExpectSameOutput(ToCp437(Session("Sun 05-Jan-2020", {Page(ExamplePageLines())})), r.out);
}

TEST(GlanceExample, LinesAreAsWideAsTheirLayouts) {
  TempDir dir;
  const ProcessResult r = RunOn(ExampleFixture().Build(), dir, "SAMPLE NAME\n\n");
  ExpectCleanExit(r);
  // Header and trainer-change lines end with the trainer's 24-character field, start
  // lines with the class code: 78 and 90 characters of one byte each.
  const std::vector<size_t> widths = {78, 90, 78, 90, 60, 60, 90, 60};
  // The input is not echoed, so the prompt's "Horse:  " (8 characters) is followed at once by the
  // page's two empty lines. Adding 10 therefore lands on the first character of the header line.
  const size_t page = r.out.find("Horse:  \n\n") + 10;
  std::vector<size_t> got;
  // Measures from one line break to the next and stops after eight lines, the length of the
  // example page, so that the closing prompt is not measured too.
  for (size_t at = page, nl; (nl = r.out.find('\n', at)) != std::string::npos && got.size() < 8;
       at = nl + 1)
    got.push_back(nl - at);
  EXPECT_EQ(widths, got);
}

// ---- sessions: what comes out for each kind of answer ----

Fixture SessionFixture() {
  // Keeps the example horse and adds two more, so one database serves all the session cases. No
  // race is newer than the example's, and the start-up date stays at 5 January 2020.
  Fixture f = ExampleFixture();
  // Gets no race through AddStart; its latest start is only a key set by hand below, which points
  // at a day the database has no chart for. The look-up then prints no page.
  const uint32_t old = f.AddHorse("OLD TIMER", 30);
  // A latest start from before the first chart date (13 October 2019).
  f.Horse(old).latest_start = MakeChartKey(DateToDay(2019, 1, 1), 2, 1, 1);
  // 38 stands for 2018, which makes the horse two in 2020. Its header shows "+" after the age,
  // where the horses without the mark bit show "^".
  f.AddHorse("NEVER RAN", 0x80 | 38);  // no start at all; the mark bit set
  return f;
}

// With no start there are no days to count, so the header begins with "-" and the closing line
// follows directly.
const std::string kNeverRanPage = Page({
    Padded("  -       2+NEVER RAN                ┌────────┬───────cccccc dddddd", kHeaderWidth),
    "                                     └────────┴────────────┘",
});

// An empty string in the list of pages still stands for one answer: Session then writes the prompt
// and a line break with nothing between them. The last prompt, for the empty answer or the end of
// input, is added by Session and must not be listed.
struct SessionCase {
  const char* what;
  std::string input;
  std::vector<std::string> pages;  // one per answer before the end: a page or ""
};

TEST(GlanceSession, EachKindOfAnswer) {
  const std::string example = Page(ExamplePageLines());
  // The end of input acts like an empty answer, so the first two cases expect the same output. The
  // overlong name has 13 blanks after SAMPLE NAME, which puts TRAILING past character 24; what is
  // left is the example horse's padded name. A few blanks are looked up as a name and not found,
  // and do not end the session.
  const std::vector<SessionCase> cases = {
      {"an empty first answer", "\n", {}},
      {"the end of input at once", "", {}},
      {"a name, then the end of input without a line break", "SAMPLE NAME", {example}},
      {"a name in lower case", "sample name\n\n", {example}},
      {"a name not found", "NO SUCH HORSE\n\n", {""}},
      {"a horse whose latest start is older than the data", "OLD TIMER\n\n", {""}},
      {"a horse with no start at all", "NEVER RAN\n\n", {kNeverRanPage}},
      {"several names in a row", "SAMPLE NAME\nNO SUCH HORSE\nnever ran\n\n",
       {example, "", kNeverRanPage}},
      {"a line ended by a carriage return", "SAMPLE NAME\r\n\n", {example}},
      {"a name longer than 24 characters, cut", "SAMPLE NAME             TRAILING\n\n", {example}},
      {"a name of blanks is a name, not an empty answer", "   \n\n", {""}},
      {"nothing is read after the empty answer", "\nSAMPLE NAME\n", {}},
  };
  // The database is written once, ahead of the loop, and shared by the cases.
  TempDir dir;
  SessionFixture().Build().WriteTo(dir.path().string());
  for (const SessionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new process for each case, so that nothing read or printed for one answer list can carry
    // over into the next.
    const ProcessResult r = RunGlance(Args({dir.prefix()}), c.input);
    ExpectCleanExit(r);
    ExpectSameOutput(ToCp437(Session("Sun 05-Jan-2020", c.pages)), r.out);
  }
}

// ---- pages: the rules of the page, one horse each ----

struct PageCase {
  // Also becomes the last part of the test's name, so it must be unique in the list and made of
  // letters and digits, as GoogleTest requires.
  const char* name;
  // A function rather than a finished image: the database is built when its test runs.
  std::function<DatabaseImage()> build;
  std::string typed;
  // The date of the newest race in the database, which need not be near today: BusyTrainers last
  // ran 100 days before 26 January 2020 and shows 18 October 2019.
  std::string latest_date;  // the start-up line
  std::vector<std::string> lines;
};

// The program writes each line at its full width, so the trailing blanks belong to the expected
// bytes. Padding here keeps them out of the literals, where a lost blank would be hard to see.
std::string Start(const std::string& line) { return Padded(line, kStartWidth); }
// The age moves the name: ages two and three stand after seven blanks, four after five, and five
// after three. The box still begins in the same column, so a literal must take from the blanks
// behind the name what it adds before it.
std::string Header(const std::string& line) { return Padded(line, kHeaderWidth); }
std::string Change(const std::string& line) { return Padded(line, kTrainerChangeWidth); }
// One such line stands for each full 30 days of a break: 28 days give none, 30 and 45 give one, 60
// and 63 two, 95 and 100 three. It is 60 characters long as written, like the closing line, and
// needs no padding.
const std::string kLayoff = "       +                             ├        +            ┤";
const std::string kClosing = "                                     └────────┴────────────┘";
// Must be the same day the program is run with, since the days in the header count from the latest
// start to today. Fixtures that place their starts relative to it depend on that.
const DayNumber kToday = DateToDay(2020, 1, 26);

// Nine starts, of which the page shows seven. With one layoff line and seven start lines the count
// is far below 20, so it is the limit on starts that ends this page.
DatabaseImage NineStarts() {
  Fixture f;
  const uint32_t horse = f.AddHorse("NINE STARTS", 35);
  // Weekly from 15 November; the seventh line shown is 45 days after the start
  // before it, yet no layoff line follows the seventh.
  for (int i = 0; i < 9; ++i) {
    StartDraft s;
    // The last start, i = 8, falls 56 days after 1 November, on 27 December. That is exactly 30
    // days before today, so one layoff line follows the header.
    s.on = static_cast<DayNumber>(DateToDay(2019, 11, 1) + 7 * i);
    // The eighth start back is not printed, yet it is needed for the seventh line, which shows the
    // 45 days from 1 October to 15 November.
    if (i == 1) s.on = DateToDay(2019, 10, 1);
    if (i == 0) s.on = DateToDay(2019, 9, 1);
    s.class_flags = 0, s.price = 100;  // C25
    f.AddStart(horse, s);
  }
  return f.Build();
}

// At fifteen the header leaves both the age and the mark after it blank, and the name stands where
// a five-year-old's would.
DatabaseImage AgeFifteen() {
  Fixture f;
  const uint32_t horse = f.AddHorse("OLD CAMPAIGNER", 25);  // foaled 2005
  StartDraft s;
  s.year = 2020, s.month = 1, s.day = 5;
  f.AddStart(horse, s);
  return f.Build();
}

// A trainer change before every start and 100 days between starts: the line that
// brings the counter to 20 is the fourth start line.
DatabaseImage BusyTrainers() {
  Fixture f;
  const uint32_t horse = f.AddHorse("BUSY TRAINERS", 36);
  // Runs from the oldest start, 500 days ago, to the latest, 100 days ago. Each start shown takes
  // three layoff lines, a trainer line and its own line; four times five makes 20, with the header
  // not counted. The fifth start is left out although the limit of seven is not reached.
  for (int k = 5; k >= 1; --k) {
    StartDraft s;
    s.on = static_cast<DayNumber>(kToday - 100 * k);
    // Neighbouring starts get different trainers, and the horse's present trainer is neither of
    // the two, so even the latest start has a change line above it.
    s.trainer = k % 2 ? kTrainerE : kTrainerG;
    f.AddStart(horse, s);
  }
  return f.Build();
}

// 60 days since the latest start and 95 between starts: the counter reaches 20 on
// the first layoff line after the fifth start line.
DatabaseImage LongBreaks() {
  Fixture f;
  const uint32_t horse = f.AddHorse("LONG BREAKS", 35);
  for (int k = 5; k >= 0; --k) {
    StartDraft s;
    // Two layoff lines and the latest start make 3; four more starts with three layoff lines each
    // bring the count to 19. The next layoff line is the twentieth, so the other two of that break
    // and the sixth start are not printed.
    s.on = static_cast<DayNumber>(kToday - 60 - 95 * k);
    f.AddStart(horse, s);
  }
  return f.Build();
}

DatabaseImage WinnerAlone() {
  Fixture f;
  const uint32_t horse = f.AddHorse("WALKOVER", 36);
  StartDraft pair;  // won by 3 3/4 over the runner-up
  pair.year = 2019, pair.month = 12, pair.day = 29;
  // A winner shows the margin of the runner-up, here 14, and not its own 9. The byte counts
  // quarter lengths and prints as whole lengths and quarters: 14 is 3 times 4 plus 2, shown as
  // "3.2".
  pair.place = 1, pair.field = 2, pair.margin = 9, pair.runner_up_margin = 14;
  f.AddStart(horse, pair);
  StartDraft alone;  // the only starter: keeps its own margin byte
  alone.year = 2020, alone.month = 1, alone.day = 5;
  // Place 2 does not exist in a field of one, so the horse's own byte is used: 9 is 2 times 4 plus
  // 1, shown as "2.1".
  alone.place = 1, alone.field = 1, alone.margin = 9;
  f.AddStart(horse, alone);
  return f.Build();
}

// Unlike the start lines of the main window, a winner whose runner-up has no margin
// shows "  - " like any other start, and a line index above 30 shows no place.
DatabaseImage NoPlacesOrMargins() {
  Fixture f;
  const uint32_t horse = f.AddHorse("NO MARGINS", 35);
  StartDraft last;  // 31st of 31
  last.year = 2019, last.month = 12, last.day = 22;
  // The two place columns stay blank, but the margin is still printed: 120 quarters are 30
  // lengths, "30.0".
  last.place = 31, last.field = 31, last.margin = 120;
  f.AddStart(horse, last);
  StartDraft beaten;  // second, without a margin of its own
  beaten.year = 2019, beaten.month = 12, beaten.day = 29;
  // 250 is no number of quarters but a missing margin, shown as a dash.
  beaten.margin = 250;
  f.AddStart(horse, beaten);
  StartDraft won;  // won; the runner-up has no margin
  won.year = 2020, won.month = 1, won.day = 5;
  // The default field of three provides the filler in second place that carries the missing
  // margin.
  won.place = 1, won.runner_up_margin = 250;
  f.AddStart(horse, won);
  return f.Build();
}

DatabaseImage RoadTrip() {
  Fixture f;
  const uint32_t horse = f.AddHorse("ROAD TRIP", 35);
  // Tracks 100, 127 and 64 need a seventh bit: cut to six bits, 64 would turn into 0 and print
  // another track's code. Races 10, 12 and 15 fill both columns of the race number, while 3 and 5
  // leave a blank before the digit.
  const std::vector<std::array<int, 3>> starts = {
      // day of December 2019 (or 36 for 5 January 2020), track, race
      {8, 100, 12}, {15, 40, 10}, {22, 3, 3}, {29, 127, 15}, {36, 64, 5}};
  for (const auto& [day, track, race] : starts) {
    StartDraft s;
    // Day 36 runs past the end of December: 1 December plus 35 days is 5 January. The starts are a
    // week apart, too close for layoff lines.
    s.on = static_cast<DayNumber>(DateToDay(2019, 12, 1) + day - 1);
    s.track = track, s.race = race;
    f.AddStart(horse, s);
  }
  return f.Build();
}

DatabaseImage MarkedCards() {
  Fixture f;
  const uint32_t horse = f.AddHorse("MARKED CARDS", 35);
  // The low bits of the surface byte choose the surface and the bits from the third on its
  // condition. The same condition 2 prints "slop" on dirt and "yldg" on turf; turf adds "T" to the
  // distance, the artificial surface "i" and 0x20 a star.
  struct Row {
    int day;  // of December 2019, 36 for 5 January 2020
    uint8_t surface;
    uint16_t distance;
    uint8_t final_figure;
    uint16_t jockey;
  };
  // With the default par of raw 112, a figure is 20 + (112 + byte - 120) / 4: byte 120 gives 48,
  // 60 gives 33 and 160 gives 58. The figure's value is printed in full even where its column is
  // held at a limit. The three newest starts are sprints, which makes the 1870-yard race the odd
  // one. Jockey 0 prints as 24 house signs.
  const std::vector<Row> rows = {
      {8, 0x00, 1870, 120, kJockeyA},   // a route against sprints: "~"
      {15, 0x20, 1320, 60, 0},          // star surface, far below par (held at 39), no jockey
      {22, 3 << 2, 1320, 160, kJockeyA},  // muddy dirt, 10 above par (held at 56)
      {29, 0x01 | 2 << 2, 1320, 250, kJockeyA},  // yielding turf, no final figure
      {36, 0x02 | 2 << 2, 1320, 120, kJockeyA},  // sloppy artificial dirt
  };
  for (const Row& row : rows) {
    StartDraft s;
    s.on = static_cast<DayNumber>(DateToDay(2019, 12, 1) + row.day - 1);
    s.surface = row.surface, s.distance = row.distance, s.final_figure = row.final_figure;
    s.jockey = row.jockey;
    f.AddStart(horse, s);
  }
  return f.Build();
}

// The chain links its starts out of date order (as a damaged or patched database
// may): the page sorts them newest first.
DatabaseImage Shuffled() {
  // The chain is made to run from 29 December to 5 January and then to 22 December. The rows come
  // out by date, but the days on each row still follow the chain: 5 January shows 14, counted to
  // 22 December, and 29 December shows -7, counted to 5 January.
  Fixture f;
  const uint32_t horse = f.AddHorse("SHUFFLED", 35);
  std::vector<size_t> races;
  for (int i = 0; i < 3; ++i) {
    StartDraft s;
    s.on = static_cast<DayNumber>(DateToDay(2019, 12, 22) + 7 * i);
    s.race = i + 1;
    races.push_back(f.AddStart(horse, s));
  }
  const DayNumber d1 = DateToDay(2019, 12, 22);
  // The last argument is the starter's place, 2 by default in StartDraft. The day, track and race
  // must repeat what the loop above used, or the links would point at no record.
  const ChartKey k1 = MakeChartKey(d1, 2, 1, 2);
  const ChartKey k2 = MakeChartKey(static_cast<DayNumber>(d1 + 7), 2, 2, 2);
  const ChartKey k3 = MakeChartKey(static_cast<DayNumber>(d1 + 14), 2, 3, 2);
  // Set in the draft, before Build, while the links between starts are changed in the finished
  // image. The header counts its 28 days from this key, although a newer start exists.
  f.Horse(horse).latest_start = k2;
  DatabaseImage image = f.Build();
  // Overwrites the previous-start key in the horse's starter record, bytes 4 to 7, with the high
  // byte first.
  auto link = [&](size_t race, ChartKey previous) {
    const int64_t record = image.StarterRecordNumber(race, 2);
    for (int b = 0; b < 4; ++b)
      image.SetByte("CHART.IDX", record, 32, 4 + b, static_cast<uint8_t>(previous >> (24 - 8 * b)));
  };
  link(races[1], k3);  // the middle start names the newest as its previous
  // The oldest start is left as it was built and ends the chain.
  link(races[2], k1);
  return image;
}

// Two par bytes of 115 and 116 (one missing) average 115.5, which goes to 116: a
// reference par of 49, so a figure of 48 stands one column left of the divider. Two
// routes among three races make the typical distance a mile.
DatabaseImage HalfPoint() {
  Fixture f;
  const uint32_t horse = f.AddHorse("HALF POINT", 35);
  StartDraft route2;
  route2.year = 2019, route2.month = 12, route2.day = 22;
  // All three par bytes are missing in both routes, so the average rests on the sprint's two bytes
  // alone. The routes' own figures come out as 20, held at the left edge of the cell.
  route2.distance = 1870, route2.par = {250, 250, 250};
  f.AddStart(horse, route2);
  StartDraft route1 = route2;
  route1.day = 29, route1.distance = 1760;
  f.AddStart(horse, route1);
  StartDraft sprint;
  sprint.year = 2020, sprint.month = 1, sprint.day = 5;
  // With a mile as the typical distance, it is this sprint that gets the "~", and the two routes
  // go unmarked.
  sprint.par = {235, 236, 250};
  f.AddStart(horse, sprint);
  return f.Build();
}

// A starter record that names itself as its previous start: the chain loops.
DatabaseImage Looping() {
  Fixture f;
  const uint32_t horse = f.AddHorse("ROUND AGAIN", 35);
  StartDraft s;
  s.year = 2020, s.month = 1, s.day = 5;
  const size_t race = f.AddStart(horse, s);
  DatabaseImage image = f.Build();
  // The race's key with the starter's number put in; 2 is the horse's default place. It must match
  // the record patched below, or the start would name another one.
  const ChartKey own = image.RaceKey(race) | 2;
  for (int b = 0; b < 4; ++b)
    image.SetByte("CHART.IDX", image.StarterRecordNumber(race, 2), 32, 4 + b,
                  static_cast<uint8_t>(own >> (24 - 8 * b)));
  return image;
}

// A figure of 48 with a reference par of 48 starts in the divider's own column and takes the place
// of the "|". The class code is left off, since the cases add their own.
const std::string kPlain = "│        48           │aaaaaaa bbbbbb            ";

// GoogleTest finds this by the namespace of PageCase and uses it to show the parameter; without it
// the failure text would hold the raw bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class GlancePage : public ::testing::TestWithParam<PageCase> {};

TEST_P(GlancePage, IsWrittenAsItsLayoutSays) {
  const PageCase& c = GetParam();
  TempDir dir;
  const ProcessResult r = RunOn(c.build(), dir, c.typed + "\n\n");
  ExpectCleanExit(r);
  ExpectSameOutput(ToCp437(Session(c.latest_date, {Page(c.lines)})), r.out);
  // The same page in UTF-8, which the page writer writes as such.
  const ProcessResult utf8 = RunOn(c.build(), dir, c.typed + "\n\n", {"--utf8", dir.prefix()});
  ExpectCleanExit(utf8);
  ExpectSameOutput(Session(c.latest_date, {Page(c.lines)}), utf8.out, false);
}

// In the expected lines, the number at the left of the header is the days from the latest start to
// today, and on a start line the days back to the start before it, or "-" when there is none.
// Layoff lines stand below the line whose number they illustrate. A trainer line stands above the
// start it belongs to and names the trainer of that start. In the looping case each start is its
// own predecessor, hence the 0 days, and the limit of seven ends the page.
INSTANTIATE_TEST_SUITE_P(
    Pages, GlancePage,
    ::testing::Values(
        PageCase{"NineStartsPrintSeven", NineStarts, "NINE STARTS", "Fri 27-Dec-2019",
                 {Header(" 30   5^NINE STARTS                  ┌────────┬───────cccccc dddddd"),
                  kLayoff,
                  Start("  7 27Dec19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "C25"),
                  Start("  7 20Dec19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "C25"),
                  Start("  7 13Dec19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "C25"),
                  Start("  7 06Dec19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "C25"),
                  Start("  7 29Nov19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "C25"),
                  Start("  7 22Nov19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "C25"),
                  Start(" 45 15Nov19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "C25"),
                  kClosing}},
        PageCase{"AgeFifteenShowsNoAge", AgeFifteen, "OLD CAMPAIGNER", "Sun 05-Jan-2020",
                 {Header(" 21     OLD CAMPAIGNER               ┌────────┬───────cccccc dddddd"),
                  Start("  - 05Jan20- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kClosing}},
        PageCase{"LineCounterStopsAtTwentyOnAStartLine", BusyTrainers, "BUSY TRAINERS",
                 "Fri 18-Oct-2019",
                 {Header("100     4^BUSY TRAINERS              ┌────────┬───────cccccc dddddd"),
                  kLayoff, kLayoff, kLayoff,
                  Change("                                     │        |       eeeeee ffff"),
                  Start("100 18Oct19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kLayoff, kLayoff, kLayoff,
                  Change("                                     │        |       ggg hhhhhhhh"),
                  Start("100 10Jul19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kLayoff, kLayoff, kLayoff,
                  Change("                                     │        |       eeeeee ffff"),
                  Start("100 01Apr19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kLayoff, kLayoff, kLayoff,
                  Change("                                     │        |       ggg hhhhhhhh"),
                  Start("100 22Dec18- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kClosing}},
        PageCase{"LineCounterStopsAtTwentyInsideLayoffs", LongBreaks, "LONG BREAKS",
                 "Wed 27-Nov-2019",
                 {Header(" 60   5^LONG BREAKS                  ┌────────┬───────cccccc dddddd"),
                  kLayoff, kLayoff,
                  Start(" 95 27Nov19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kLayoff, kLayoff, kLayoff,
                  Start(" 95 24Aug19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kLayoff, kLayoff, kLayoff,
                  Start(" 95 21May19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kLayoff, kLayoff, kLayoff,
                  Start(" 95 15Feb19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kLayoff, kLayoff, kLayoff,
                  Start(" 95 12Nov18- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kLayoff,
                  kClosing}},
        PageCase{"WinnerInAFieldOfOneKeepsItsMargin", WinnerAlone, "WALKOVER", "Sun 05-Jan-2020",
                 {Header(" 21     4^WALKOVER                   ┌────────┬───────cccccc dddddd"),
                  Start("  7 05Jan20- 1Aqu fast  6.0   1+ 2.1 " + kPlain + "MSW"),
                  Start("  - 29Dec19- 1Aqu fast  6.0   1+ 3.2 " + kPlain + "MSW"),
                  kClosing}},
        PageCase{"FinishAboveThirtyAndMissingMargins", NoPlacesOrMargins, "NO MARGINS",
                 "Sun 05-Jan-2020",
                 {Header(" 21   5^NO MARGINS                   ┌────────┬───────cccccc dddddd"),
                  Start("  7 05Jan20- 1Aqu fast  6.0   1+  -  " + kPlain + "MSW"),
                  Start("  7 29Dec19- 1Aqu fast  6.0   2-  -  " + kPlain + "MSW"),
                  Start("  - 22Dec19- 1Aqu fast  6.0    -30.0 " + kPlain + "MSW"),
                  kClosing}},
        PageCase{"TracksSixtyFourAndAbove", RoadTrip, "ROAD TRIP", "Sun 05-Jan-2020",
                 {Header(" 21   5^ROAD TRIP                    ┌────────┬───────cccccc dddddd"),
                  Start("  7 05Jan20- 5Ril fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  7 29Dec19-15Aik fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  7 22Dec19- 3HPx fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  7 15Dec19-10FPk fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  - 08Dec19-12PoD fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kClosing}},
        PageCase{"FigureCellMarksAndLimits", MarkedCards, "MARKED CARDS", "Sun 05-Jan-2020",
                 {Header(" 21   5^MARKED CARDS                 ┌────────┬───────cccccc dddddd"),
                  Start("  7 05Jan20- 1Aqu slop  6.0i  2- 1.0 │       .48           │aaaaaaa bbbbbb            MSW"),
                  Start("  7 29Dec19- 1Aqu yldg  6.0T  2- 1.0 │       ---           │aaaaaaa bbbbbb            MSW"),
                  Start("  7 22Dec19- 1Aqu mud   6.0   2- 1.0 │        |        .58 │aaaaaaa bbbbbb            MSW"),
                  Start("  7 15Dec19- 1Aqu fast  6.0*  2- 1.0 │ 33     |            │⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂⌂  MSW"),
                  Start("  - 08Dec19- 1Aqu fast  8.5   2- 1.0 │        48~          │aaaaaaa bbbbbb            MSW"),
                  kClosing}},
        PageCase{"StartsSortedNewestFirst", Shuffled, "SHUFFLED", "Sun 05-Jan-2020",
                 {Header(" 28   5^SHUFFLED                     ┌────────┬───────cccccc dddddd"),
                  Start(" 14 05Jan20- 3Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start(" -7 29Dec19- 2Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  - 22Dec19- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kClosing}},
        PageCase{"ReferenceParHalfToEvenAndTypicalMile", HalfPoint, "HALF POINT", "Sun 05-Jan-2020",
                 {Header(" 21   5^HALF POINT                   ┌────────┬───────cccccc dddddd"),
                  Start("  7 05Jan20- 1Aqu fast  6.0   2- 1.0 │       48~           │aaaaaaa bbbbbb            MSW"),
                  Start("  7 29Dec19- 1Aqu fast  8.0   2- 1.0 │ 20     |            │aaaaaaa bbbbbb            MSW"),
                  Start("  - 22Dec19- 1Aqu fast  8.5   2- 1.0 │ 20     |            │aaaaaaa bbbbbb            MSW"),
                  kClosing}},
        PageCase{"LoopingChainStopsAtSeven", Looping, "ROUND AGAIN", "Sun 05-Jan-2020",
                 {Header(" 21   5^ROUND AGAIN                  ┌────────┬───────cccccc dddddd"),
                  Start("  0 05Jan20- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  0 05Jan20- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  0 05Jan20- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  0 05Jan20- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  0 05Jan20- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  0 05Jan20- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  Start("  0 05Jan20- 1Aqu fast  6.0   2- 1.0 " + kPlain + "MSW"),
                  kClosing}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace turfbook::testing

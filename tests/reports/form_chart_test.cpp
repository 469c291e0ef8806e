// SPDX-License-Identifier: MIT
#include "reports/form_chart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "report_fixture.h"
#include "store/store_error.h"

namespace turfbook {
namespace {

using namespace testing;

constexpr uint32_t kPrairie = 1, kCopyCat = 2, kMany = 3, kSingle = 4, kNever = 5;
// These two run against COPY CAT in its first two races, which gives its margins an opponent.
constexpr uint32_t kWinner = 6, kRunnerUp = 7;

// One start of SIR PRAIRIE as written, and what its point is to hold.
struct PrairieStart {
  // The fields down to finish go into the draft; those from figure on are what the collected point
  // must hold.
  DayNumber day;
  // In yards, 220 to the furlong: 1760 is a mile, and from there on a start is no longer a sprint.
  uint16_t distance;
  // The low two bits pick the surface and the bits from 2 up the condition. The going class
  // depends on both: condition 2 is kWet on dirt and kOff on turf.
  uint8_t surface;
  uint8_t par;
  uint8_t final_figure;
  uint8_t finish;
  // The fraction is cut: a final of 130 with a par of 200 is (10 + 80 + 80) / 4 = 42.5, held as
  // 42. Empty when the final figure is missing, as with 255.
  std::optional<int> figure;
  std::optional<int> par60;
  SurfaceClass surface_class;
  GoingClass going;
  bool sprint;
  // The sum of the drawn gaps up to this start. The 3-day gap counts as 7, so 14 becomes 21, and
  // the 45-day layoff counts as 60, so 65 becomes 125.
  double x;
  bool layoff;
  // Empty for the oldest start, which has none before it. The real number of days is kept even
  // where x uses another width.
  std::optional<int> days;
};

// Oldest first. Figures: (final - 120 + par - 120 + 80) / 4; pars: (par - 120 + 80) / 4.
const std::vector<PrairieStart> kPrairieStarts = {
    {16300, 1320, 0x00, 200, 130, 5, 42, 40, SurfaceClass::kDirt, GoingClass::kFast, true, 0, false,
     std::nullopt},
    {16314, 1760, 0x01, 196, 124, 1, 40, 39, SurfaceClass::kTurf, GoingClass::kFast, false, 14, false,
     14},
    // 3 days: drawn as the shortest gap; a missing par adds nothing to the figure.
    {16317, 1540, 0x02 | 1 << 2, 250, 130, 2, 22, std::nullopt, SurfaceClass::kArtificialDirt,
     GoingClass::kOff, true, 21, false, 3},
    // No figure; one yard under a mile.
    {16361, 1759, 2 << 2, 200, 255, 4, std::nullopt, 40, SurfaceClass::kDirt, GoingClass::kWet, true,
     65, false, 44},
    // Inner turf on yielding ground, after a layoff of exactly 45 days.
    {16406, 1870, 0x03 | 2 << 2, 204, 120, 7, 41, 41, SurfaceClass::kTurf, GoingClass::kOff, false,
     125, true, 45},
    // The star flag on muddy dirt, after 200 days: as wide as the 45-day layoff.
    {16606, 1320, 0x20 | 3 << 2, 208, 128, 2, 44, 42, SurfaceClass::kDirt, GoingClass::kWet, true,
     185, true, 200},
    {16627, 2200, 0x01 | 3 << 2, 200, 140, 1, 45, 40, SurfaceClass::kTurf, GoingClass::kWet, false,
     206, false, 21},
    // Heavy; a finish byte that holds no position.
    {16657, 1320, 6 << 2, 200, 100, 0, 35, 40, SurfaceClass::kDirt, GoingClass::kWet, true, 236,
     false, 30},
    {16685, 1320, 4 << 2, 200, 136, 3, 44, 40, SurfaceClass::kDirt, GoingClass::kOff, true, 264, false,
     28},
};

RaceDraft Race(DayNumber day, int track, int race, std::vector<StarterDraft> starters) {
  RaceDraft r = RaceOn(day, track, race, std::move(starters));
  // On the page scale this par is (200 - 120 + 80) / 4 = 40.
  r.par = {200, 120, 120};
  return r;
}

class FormChartData : public ::testing::Test {
 protected:
  static DatabaseDraft Draft() {
    DatabaseDraft draft;
    draft.jockeys = {Person(1, "AAAAAAA BBBBBB")};
    draft.trainers = {Person(1, "TTTT")};
    draft.horses = {{kPrairie, "SIR PRAIRIE", 1, 1, 36, {}}, {kCopyCat, "COPY CAT", 1, 1, 36, {}},
                    {kMany, "MANY STARTS", 1, 1, 34, {}},  {kSingle, "ONE START", 1, 1, 37, {}},
                    {kNever, "NEVER RAN", 1, 1, 37, {}},   {kWinner, "FILLER WINNER", 1, 1, 35, {}},
                    {kRunnerUp, "FILLER SECOND", 1, 1, 35, {}}};
    // These races share one track and race number, and the days keep their keys apart, so a new
    // entry in the table needs a day of its own.
    for (const PrairieStart& s : kPrairieStarts) {
      RaceDraft race = Race(s.day, kAqu, 1, {Starter(kPrairie, 1, 1)});
      race.distance = s.distance;
      race.surface = s.surface;
      race.par = {s.par, 120, 120};
      race.starters[0].final_figure = s.final_figure;
      race.starters[0].finish = s.finish;
      draft.races.push_back(race);
    }

    // COPY CAT: second by 2.1, a win by 3.2 twenty days later, then a start with no
    // figure, par or margin.
    RaceDraft second = Race(16820, kBel, 3, {Starter(kWinner, 1, 1), Starter(kCopyCat, 1, 1)});
    second.starters[1].margin = 9;
    second.starters[1].final_figure = 130;
    RaceDraft win = Race(16840, kAqu, 7, {Starter(kCopyCat, 1, 1), Starter(kRunnerUp, 1, 1)});
    win.distance = 1760;
    win.surface = 0x01;
    win.starters[0].final_figure = 140;
    // The winning margin is stored with the runner-up: 14 quarter lengths, shown as +3.2 for COPY
    // CAT.
    win.starters[1].margin = 14;
    RaceDraft blank = Race(16850, kBel, 2, {Starter(kCopyCat, 1, 1)});
    // 250 in par, margin and final figure marks the value as missing, and the copied table leaves
    // those cells empty.
    blank.par = {250, 120, 120};
    blank.starters[0].finish = 3;
    blank.starters[0].margin = 250;
    blank.starters[0].final_figure = 250;
    draft.races.insert(draft.races.end(), {second, win, blank});

    for (int j = 0; j < 32; ++j)
      draft.races.push_back(Race(static_cast<DayNumber>(16850 - 7 * j), 9, 1, {Starter(kMany, 1, 1)}));
    draft.races.push_back(Race(16800, 13, 1, {Starter(kSingle, 1, 1)}));
    return draft;
  }

  // Runs the whole path: ShowHorsePage fills the start list and the title in db_.state, then
  // Collect reads them back with the stores. The reference points into chart_, which the next call
  // replaces. View mode and window answers have to be set before the call.
  const FormChart& Chart(const char* name) {
    ShowHorsePage(name, db_.stores, db_.state, windows_.History(), page_, windows_);
    chart_ = FormChart::Collect(db_.stores, db_.state.start_list, db_.state.first_chart_date, db_.state.print_title,
                                db_.state.view_mode);
    return *chart_;
  }

  ReportDatabase db_{Draft()};
  ScriptedWindows windows_;
  Page page_;
  std::optional<FormChart> chart_;
};

TEST_F(FormChartData, EveryStartIsAPointOldestFirst) {
  const FormChart& chart = Chart("SIR PRAIRIE");
  EXPECT_EQ(chart.Caption(), "Form  SIR PRAIRIE");
  const std::vector<FormPoint>& points = chart.Points();
  ASSERT_EQ(points.size(), kPrairieStarts.size());
  const StartList& starts = db_.state.start_list;
  for (size_t i = 0; i < points.size(); ++i) {
    const PrairieStart& want = kPrairieStarts[i];
    const FormPoint& p = points[i];
    SCOPED_TRACE("start " + std::to_string(i));
    // Points run oldest first and the start list newest first, with the horse itself at entry 0:
    // of nine starts, point 0 is entry 9 and point 8 is entry 1.
    EXPECT_EQ(p.entry, static_cast<int>(points.size() - i));
    EXPECT_EQ(p.key, starts.keys[p.entry]);
    EXPECT_EQ(p.starter_record, starts.records[p.entry]);
    EXPECT_EQ(p.day, want.day);
    EXPECT_EQ(p.track, kAqu);
    EXPECT_EQ(p.race, 1);
    EXPECT_EQ(p.distance, want.distance);
    EXPECT_EQ(p.figure, want.figure);
    EXPECT_EQ(p.par, want.par60);
    EXPECT_EQ(p.surface, want.surface_class);
    EXPECT_EQ(p.going, want.going);
    EXPECT_EQ(p.sprint, want.sprint);
    EXPECT_EQ(p.finish, want.finish);
    EXPECT_EQ(p.days, want.days);
    EXPECT_EQ(p.layoff, want.layoff);
    EXPECT_DOUBLE_EQ(p.x, want.x);
  }
  EXPECT_DOUBLE_EQ(chart.Span(), 264);
}

TEST_F(FormChartData, TrendFitsTheNewestSixStartsWithAFigure) {
  const FormChart& chart = Chart("SIR PRAIRIE");
  // The newest six with a figure pass over the start without one.
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  // Index 3 has no figure, so the fit reaches back to index 2 to get six starts; 0 and 1 are too
  // old to count.
  for (size_t i : {2u, 4u, 5u, 6u, 7u, 8u}) {
    const double x = kPrairieStarts[i].x, y = *kPrairieStarts[i].figure;
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  // Ordinary least squares over the drawn x units, not over days, so the widths given to short
  // gaps and layoffs affect the slope.
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  const double intercept = (sy - slope * sx) / n;

  ASSERT_TRUE(chart.Trend());
  const FormTrend& trend = *chart.Trend();
  EXPECT_EQ(trend.starts, 6);
  EXPECT_NEAR(trend.slope, slope, 1e-9);
  EXPECT_NEAR(trend.intercept, intercept, 1e-9);
  // The trend spans just the fitted starts: x 21 is index 2 and x 264 the newest.
  EXPECT_DOUBLE_EQ(trend.from_x, 21);
  EXPECT_DOUBLE_EQ(trend.to_x, 264);
}

TEST(FormChartTrend, NeedsTwoFigures) {
  std::vector<FormPoint> points(3);
  points[0].figure = 40;
  // FromPoints derives x from the days, giving 0, 20 and 40. With figure 40 at x 0 and 30 at x 40
  // the slope is -10 / 40; the middle point adds distance but, without a figure, takes no part in
  // the fit.
  points[1].days = 20;
  points[2].days = 20;
  EXPECT_FALSE(FormChart::FromPoints("X", points, 1320, 40, 0).Trend());
  points[2].figure = 30;
  ASSERT_TRUE(FormChart::FromPoints("X", points, 1320, 40, 0).Trend());
  EXPECT_NEAR(FormChart::FromPoints("X", points, 1320, 40, 0).Trend()->slope, -10.0 / 40, 1e-12);
}

TEST_F(FormChartData, OneStart) {
  const FormChart& chart = Chart("ONE START");
  ASSERT_EQ(chart.Points().size(), 1u);
  const FormPoint& p = chart.Points()[0];
  EXPECT_EQ(p.entry, 1);
  EXPECT_EQ(p.day, 16800);
  EXPECT_EQ(p.track, 13);
  EXPECT_EQ(p.days, std::nullopt);
  EXPECT_FALSE(p.layoff);
  EXPECT_DOUBLE_EQ(p.x, 0);
  EXPECT_FALSE(chart.Trend());
}

TEST_F(FormChartData, ThirtyStartsOfThirtyTwo) {
  const FormChart& chart = Chart("MANY STARTS");
  const StartList& starts = db_.state.start_list;
  ASSERT_EQ(starts.count, 30);
  ASSERT_EQ(chart.Points().size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    const FormPoint& p = chart.Points()[i];
    EXPECT_EQ(p.entry, static_cast<int>(30 - i)) << i;
    EXPECT_EQ(p.key, starts.keys[p.entry]) << i;
    // The two oldest of the 32 starts are cut off, so point 0 lies 29 weeks before day 16850, at
    // 16647.
    EXPECT_EQ(p.day, 16850 - 7 * (29 - static_cast<int>(i))) << i;
    EXPECT_DOUBLE_EQ(p.x, 7.0 * static_cast<double>(i)) << i;
    // The oldest listed start has an earlier one that is not listed.
    EXPECT_EQ(p.days, 7) << i;
  }
  ASSERT_TRUE(chart.Trend());
  EXPECT_EQ(chart.Trend()->starts, 6);
}

TEST_F(FormChartData, NoStartsNoPoints) {
  EXPECT_TRUE(Chart("NEVER RAN").Empty());
  // A name that is not found, cancelled in the list of names around it.
  windows_.answers = {std::nullopt};
  EXPECT_TRUE(Chart("NO SUCH HORSE").Empty());
  // The welcome page: no horse yet.
  ProgramState fresh;
  EXPECT_TRUE(
      FormChart::Collect(db_.stores, fresh.start_list, fresh.first_chart_date, fresh.print_title, fresh.view_mode)
          .Empty());
}

TEST_F(FormChartData, CopyTextHasAHeaderAndOneRowAStart) {
  const FormChart& chart = Chart("COPY CAT");
  // The oldest start has an empty days cell. 1760 yards become 8.0 furlongs, the fast condition
  // reads firm on turf, and a margin of 9 quarters reads 2.1, with a plus for a win and a minus
  // otherwise.
  EXPECT_EQ(chart.CopyText(db_.stores),
            "date\ttrack\trace\tfurlongs\tsurface\tcondition\tfinish\tmargin\tfigure\tpar\tdays since previous\n"
            "2019-12-17\tBel\t3\t6.0\tdirt\tfast\t2\t-2.1\t42\t40\t\n"
            "2020-01-06\tAqu\t7\t8.0\tturf\tfirm\t1\t+3.2\t45\t40\t20\n"
            "2020-01-16\tBel\t2\t6.0\tdirt\tfast\t3\t\t\t\t10\n");
}

TEST_F(FormChartData, StartLinesAreThePageRows) {
  const FormChart& chart = Chart("COPY CAT");
  // The page runs newest first, so point i is on row 6 - i. Gaps of 20 and 10 days bring no layoff
  // lines and the trainer stays the same, which keeps the three rows together.
  ASSERT_EQ(chart.Points().size(), 3u);
  // Rows 4 to 6 hold the starts, newest first, with nothing between them.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(SameRow(chart.StartLine(db_.stores, i), page_.Row(6 - static_cast<int>(i)))) << i;
}

TEST_F(FormChartData, StartLinesFollowTheViewMode) {
  // Set before Chart, because both the page and Collect take it from the state.
  db_.state.view_mode = 2;
  const FormChart& chart = Chart("COPY CAT");
  EXPECT_TRUE(SameRow(chart.StartLine(db_.stores, 2), page_.Row(4)));
}

TEST_F(FormChartData, RecordGoneSinceThePageNamesTheFile) {
  Chart("SIR PRAIRIE");
  // One record is left in the file, while the start list from the page still names starter records
  // beyond it. Collect has to throw an error that carries the path.
  std::filesystem::resize_file(db_.folder() + "CHART.IDX", kChartRecordSize);
  db_.stores.Revalidate();
  try {
    FormChart::Collect(db_.stores, db_.state.start_list, db_.state.first_chart_date, db_.state.print_title,
                       db_.state.view_mode);
    FAIL() << "no error";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::filesystem::path(e.path()).filename(), "CHART.IDX");
  }
}

TEST(FormChartGaps, ShortGapsWidenLayoffsAllDrawnAlike) {
  // Missing, negative and very short gaps get the shortest width, so neighbouring points stay
  // apart. 44 days still have their own width; 45 is the first layoff, and longer ones are no
  // wider.
  const std::pair<std::optional<int>, int> cases[] = {
      {std::nullopt, kShortestGapDays}, {-3, kShortestGapDays}, {0, kShortestGapDays},
      {7, 7},  {8, 8},  {44, 44},  {45, kLayoffGapUnits}, {999, kLayoffGapUnits},
  };
  for (const auto& [days, units] : cases) EXPECT_EQ(GapUnits(days), units) << days.value_or(-1);
}

}  // namespace
}  // namespace turfbook

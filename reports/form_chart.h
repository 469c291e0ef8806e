// SPDX-License-Identifier: MIT
// The form chart of a horse: every start of the start list as a point, oldest on the
// left, spaced by the days between starts, at the height of its figure on the 0-60
// scale, with its race's par, surface, going, sprint or route, finish and a trend
// over the newest starts. A plain class: the window draws it, tests read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/start_list.h"
#include "reports/start_line.h"
#include "store/records.h"
#include "store/stores.h"

namespace turfbook {

// A gap of this many days or more between two starts is a layoff: it is drawn wider
// than any other gap and its day count is written under the axis.
inline constexpr int kLayoffDays = 45;
// Gaps shorter than this are drawn as this many days, so that points never touch.
inline constexpr int kShortestGapDays = 7;
// How wide a layoff is drawn, in days of an ordinary gap.
inline constexpr int kLayoffGapUnits = 60;
// The trend is fitted over this many of the newest starts that have a figure.
inline constexpr int kTrendStarts = 6;
inline constexpr const char* kNoStartsToChart = "no starts to chart";

enum class SurfaceClass { kDirt, kTurf, kArtificialDirt };
// The going: fast or firm; off (good, yielding, slow, frozen, hard-to-name codes);
// wet (sloppy, muddy, soft, heavy, wet fast).
enum class GoingClass { kFast, kOff, kWet };

SurfaceClass SurfaceClassOf(const RaceHeader& header);
GoingClass GoingClassOf(const RaceHeader& header);
// The width of a gap of `days` between two points, in gap units.
int GapUnits(std::optional<int> days);

struct FormPoint {
  int entry = 0;  // the start list entry: 1 is the newest start
  ChartKey key = kNoStart;
  int32_t starter_record = 0;
  DayNumber day = 0;
  int track = 0;
  int race = 0;
  uint16_t distance = 0;  // yards
  bool sprint = false;    // under a mile
  SurfaceClass surface = SurfaceClass::kDirt;
  GoingClass going = GoingClass::kFast;
  std::string condition;      // the condition word of the start line, without its blanks
  int finish = 0;             // 1..30; 0 when the position byte holds none
  std::optional<int> figure;  // the start line's figure on the 0-60 scale
  std::optional<int> par;     // the race's par on the 0-60 scale
  // Days since the previous start, as the start line's first column counts them;
  // nothing for a first start.
  std::optional<int> days;
  bool layoff = false;  // at least kLayoffDays after the point on its left
  double x = 0;         // gap units from the oldest point
};

// A least-squares line of figure over x.
struct FormTrend {
  double slope = 0;
  double intercept = 0;
  double from_x = 0;  // the oldest and the newest of the fitted points
  double to_x = 0;
  int starts = 0;
  double At(double x) const { return intercept + slope * x; }
};

class FormChart {
 public:
  // The starts of the start list's horse (the print title names it): the walk of
  // its chain from the start list's latest start, as many starts as the list holds
  // and none before the first chart date, with one search per start and then its race
  // header. The view mode is the one the tooltips' start lines are written in. Throws
  // StoreError when a record cannot be read.
  static FormChart Collect(RacingStores& stores, const StartList& starts, DayNumber first_chart_date,
                           const std::string& print_title, int view_mode);

  // "Form  " and the horse's name.
  std::string Caption() const;
  const std::string& HorseName() const { return horse_name_; }
  // Oldest first.
  const std::vector<FormPoint>& Points() const { return points_; }
  bool Empty() const { return points_.empty(); }
  // x of the newest point.
  double Span() const { return points_.empty() ? 0 : points_.back().x; }
  // Over the newest kTrendStarts points with a figure; nothing for fewer than two.
  const std::optional<FormTrend>& Trend() const { return trend_; }

  // The start line that the horse page shows for point i (80 characters, code page
  // 437). Reads its records the first time. Throws StoreError.
  std::string StartLine(RacingStores& stores, size_t i) const;
  // Tab-separated, a header row, then one row a start, oldest first: date, track,
  // race, distance, surface, condition, finish, margin, figure, par, days since the
  // previous start. Throws StoreError.
  std::string CopyText(RacingStores& stores) const;

  // For tests and the benchmark: a chart of the given points, as Collect makes it.
  static FormChart FromPoints(std::string horse_name, std::vector<FormPoint> points,
                              uint16_t reference_distance, int reference_par, int view_mode);

 private:
  void Lay();
  const StartFacts& Facts(RacingStores& stores, size_t i) const;

  std::string horse_name_;
  std::vector<FormPoint> points_;
  std::optional<FormTrend> trend_;
  uint16_t reference_distance_ = 0;
  int reference_par_ = 0;
  int view_mode_ = 0;
  // Read when a start line or a margin is first asked for.
  mutable std::vector<std::optional<StartFacts>> facts_;
};

std::string SurfaceWord(SurfaceClass surface);

}  // namespace turfbook

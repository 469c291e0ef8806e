// SPDX-License-Identifier: MIT
#include "reports/form_chart.h"

#include <algorithm>

#include "reports/figures.h"
#include "store/start_walk.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook {

namespace {


// Builds a horse's form chart from its chain of starts and writes it out as start lines or
// tab-separated text. Collect walks the chain from the newest start back, makes a point of each
// start with PointOf, reverses the points and hands them to FromPoints, where Lay sets their x
// positions and fits the trend. StartLine and CopyText both go through Facts, which reads a
// start's records on first use and keeps them in facts_, indexed like points_.
std::string OptionalText(const std::optional<int>& value) {
  return value ? std::to_string(*value) : std::string();
}

// The start line's margin field without its blanks; empty when it shows no amount.
std::string MarginCopyText(const StartFacts& facts) {
  std::string field = MarginField(facts);
  field.erase(std::remove(field.begin(), field.end(), ' '), field.end());
  return field == "--" ? std::string() : field;
}

// Fills all that one start's own records can tell. The x position and the layoff mark depend on
// the neighbouring point and are left to Lay.
FormPoint PointOf(int entry, ChartKey key, int32_t starter_record, const StarterRecord& starter,
                  const RaceHeader& header) {
  FormPoint p;
  p.entry = entry;
  p.key = key;
  p.starter_record = starter_record;
  p.day = KeyDay(key);
  const KeyWordParts parts = SplitKeyWord(KeyLowWord(key));
  p.track = parts.track;
  p.race = parts.race;
  p.distance = header.distance;
  p.sprint = header.distance < kMileYards;
  p.surface = SurfaceClassOf(header);
  p.going = GoingClassOf(header);
  p.condition = std::string(TrimmedRight(ConditionText(header.Turf() ? 1 : 0, header.Condition())));
  const int position = starter.FinishPosition();
  p.finish = position >= 1 && position <= 30 ? position : 0;
  p.figure = ShownFigure(header, starter);
  // ReferencePar gives a plain int, which cannot say that there is no par, so the byte is tested
  // first and p.par stays empty when it is missing.
  if (!IsExcessMissing(header.par[0])) p.par = ReferencePar(header);
  p.days = DayGap(key, starter.previous);
  return p;
}

// Collects pointers from the newest point backwards, so fitted.front() is the newest and
// fitted.back() the oldest. Starts without a figure are passed over and do not use up one of the
// kTrendStarts places.
std::optional<FormTrend> FitTrend(const std::vector<FormPoint>& points) {
  std::vector<const FormPoint*> fitted;
  for (auto it = points.rbegin(); it != points.rend() && fitted.size() < kTrendStarts; ++it)
    if (it->figure) fitted.push_back(&*it);
  // No points would make the means divide by zero, and a single point would leave sxx at 0.
  if (fitted.size() < 2) return std::nullopt;
  const double n = static_cast<double>(fitted.size());
  double mean_x = 0, mean_y = 0;
  for (const FormPoint* p : fitted) {
    mean_x += p->x;
    mean_y += *p->figure;
  }
  mean_x /= n;
  mean_y /= n;
  double sxy = 0, sxx = 0;
  for (const FormPoint* p : fitted) {
    sxy += (p->x - mean_x) * (*p->figure - mean_y);
    sxx += (p->x - mean_x) * (p->x - mean_x);
  }
  // Every gap is at least kShortestGapDays wide, so two points never share an x.
  FormTrend trend;
  // Points at x 0, 10 and 20 with figures 20, 22 and 27 have means 10 and 23, so sxy is 70, sxx
  // 200, the slope 0.35 and the intercept 19.5.
  trend.slope = sxy / sxx;
  trend.intercept = mean_y - trend.slope * mean_x;
  trend.from_x = fitted.back()->x;
  trend.to_x = fitted.front()->x;
  trend.starts = static_cast<int>(fitted.size());
  return trend;
}

}  // namespace

SurfaceClass SurfaceClassOf(const RaceHeader& header) {
  // Turf is decided first, so surface code 2 counts only for a race off the turf.
  if (header.Turf()) return SurfaceClass::kTurf;
  return header.SurfaceCode() == 2 ? SurfaceClass::kArtificialDirt : SurfaceClass::kDirt;
}

GoingClass GoingClassOf(const RaceHeader& header) {
  // By the condition words: dirt fast good slop mud slow frzn hvy wfst; turf firm
  // good yldg soft hard and three codes without a word.
  static constexpr GoingClass kDirt[8] = {GoingClass::kFast, GoingClass::kOff, GoingClass::kWet,
                                          GoingClass::kWet,  GoingClass::kOff, GoingClass::kOff,
                                          GoingClass::kWet,  GoingClass::kWet};
  static constexpr GoingClass kTurf[8] = {GoingClass::kFast, GoingClass::kOff, GoingClass::kOff,
                                          GoingClass::kWet,  GoingClass::kFast, GoingClass::kOff,
                                          GoingClass::kOff,  GoingClass::kOff};
  // Both tables have eight entries, so Condition() must give 0 to 7. The same code can differ by
  // surface: 2 is wet on dirt but off on turf.
  return (header.Turf() ? kTurf : kDirt)[header.Condition()];
}

// Gaps of 3, 30, 44, 45 and 200 days become 7, 30, 44, 60 and 60 units. An unknown gap takes the
// shortest width, so the result is never below kShortestGapDays.
int GapUnits(std::optional<int> days) {
  if (!days) return kShortestGapDays;
  if (*days >= kLayoffDays) return kLayoffGapUnits;
  return std::max(*days, kShortestGapDays);
}

std::string SurfaceWord(SurfaceClass surface) {
  switch (surface) {
    case SurfaceClass::kTurf:
      return "turf";
    case SurfaceClass::kArtificialDirt:
      return "artificial dirt";
    case SurfaceClass::kDirt:
      break;
  }
  return "dirt";
}

FormChart FormChart::Collect(RacingStores& stores, const StartList& starts, DayNumber first_chart_date,
                             const std::string& print_title, int view_mode) {
  // A negative count becomes 0, so the reserve below never gets a huge size from the cast.
  const int listed = std::clamp(starts.count, 0, kMaxListedStarts);
  std::vector<FormPoint> points;
  points.reserve(static_cast<size_t>(listed));
  uint16_t reference_distance = 0;
  int reference_par = 0;
  // The chain from the start list's latest start, as far as the page listed it: the
  // search gives the starter record, and each start reads its race header.
  WalkStarts(stores.charts, starts.keys[1], first_chart_date, listed, kMatchStart,
             [&](const WalkedStart& walked) {
               const StarterRecord starter = DecodeStarterRecord(walked.record);
               // The race header stands KeyLineIndex records before the starter: a starter found
               // at record 5003 with line index 3 has its header at 5000.
               const RaceHeader header = DecodeRaceHeader(
                   stores.charts.ReadChartRecord(walked.found - KeyLineIndex(walked.key)));
               // Index 0 is the newest start. Its race sets the distance and par that later start
               // lines are measured against.
               if (walked.index == 0) {
                 reference_distance = header.distance;
                 reference_par = ReferencePar(header);
               }
               points.push_back(PointOf(walked.index + 1, walked.key, walked.found, starter, header));
               // The previous start's key, which takes the walk one start further back.
               return starter.previous;
             });
  // Lay adds each gap to the x of the point before it, so the points must be oldest first from
  // here on.
  std::reverse(points.begin(), points.end());
  return FromPoints(std::string(TrimmedRight(print_title)), std::move(points), reference_distance,
                    reference_par, view_mode);
}

// The points must come oldest first, with days already set. Lay runs last because it works on
// points_, and it overwrites any x and layoff values passed in.
FormChart FormChart::FromPoints(std::string horse_name, std::vector<FormPoint> points,
                                uint16_t reference_distance, int reference_par, int view_mode) {
  FormChart chart;
  chart.horse_name_ = std::move(horse_name);
  chart.points_ = std::move(points);
  chart.reference_distance_ = reference_distance;
  chart.reference_par_ = reference_par;
  chart.view_mode_ = view_mode;
  chart.Lay();
  return chart;
}

void FormChart::Lay() {
  for (size_t i = 0; i < points_.size(); ++i) {
    FormPoint& p = points_[i];
    // The oldest point can still have a day count, when the walk ended before the chain did, but
    // with no point on its left it is not marked as a layoff.
    p.layoff = i > 0 && p.days && *p.days >= kLayoffDays;
    // Later gaps of 21, 100 and 3 days put four points at x 0, 21, 81 and 88.
    p.x = i == 0 ? 0 : points_[i - 1].x + GapUnits(p.days);
  }
  // The fit uses x, so it has to follow the loop.
  trend_ = FitTrend(points_);
  // One empty slot per point. Facts relies on the two vectors having the same length.
  facts_.assign(points_.size(), std::nullopt);
}

std::string FormChart::Caption() const { return "Form  " + horse_name_; }

const StartFacts& FormChart::Facts(RacingStores& stores, size_t i) const {
  std::optional<StartFacts>& facts = facts_.at(i);
  // If the read throws, the slot stays empty and the next call tries again. This const method
  // writes to the mutable facts_, so threads sharing one chart must not call it at the same time.
  if (!facts) facts = ReadStartFacts(stores, points_[i].key, points_[i].starter_record);
  return *facts;
}

std::string FormChart::StartLine(RacingStores& stores, size_t i) const {
  return FormatStartLine(Facts(stores, i), reference_distance_, reference_par_, view_mode_);
}

std::string FormChart::CopyText(RacingStores& stores) const {
  std::string text =
      "date\ttrack\trace\tfurlongs\tsurface\tcondition\tfinish\tmargin\tfigure\tpar\tdays since "
      "previous\n";
  for (size_t i = 0; i < points_.size(); ++i) {
    const FormPoint& p = points_[i];
    // These eleven fields must keep the order of the header row above. A missing finish is written
    // as a dash, while a missing margin, figure, par or day count leaves its field empty.
    const std::string fields[] = {
        IsoDateText(p.day),
        std::string(TrimmedRight(TrackCode(p.track))),
        std::to_string(p.race),
        std::string(TrimmedLeft(FurlongsText(p.distance))),
        SurfaceWord(p.surface),
        p.condition,
        p.finish ? std::to_string(p.finish) : "-",
        MarginCopyText(Facts(stores, i)),
        OptionalText(p.figure),
        OptionalText(p.par),
        OptionalText(p.days),
    };
    for (size_t f = 0; f < std::size(fields); ++f) {
      // The tab goes before every field but the first, so an empty field keeps its column and no
      // extra tab ends the row.
      if (f > 0) text += '\t';
      text += fields[f];
    }
    text += '\n';
  }
  return text;
}

}  // namespace turfbook

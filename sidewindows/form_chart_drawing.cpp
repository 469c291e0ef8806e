// SPDX-License-Identifier: MIT
#include "sidewindows/form_chart_drawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/windows.h"
#include "reports/cp437.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook {

namespace {

constexpr double kMargin = 8;
constexpr double kAxisLabelWidth = 34;  // the figure labels left of the plot
constexpr double kLayoffRow = 16;       // day counts of layoffs, just under the axis
// The figure at the top edge of the plot. YOf scales by it, DrawGrid counts up to it and DrawTrend
// clamps to it, so the three stay in step.
constexpr double kTopFigure = 60;
constexpr double kSwatch = 14;
constexpr double kLegendGap = 18;  // between two items of the legend
// A par line reaches this far to each side of its start, 32 units in all.
constexpr double kParHalfWidth = 16;

const QColor kInk(40, 40, 40);
const QColor kGrid(225, 225, 225);
const QColor kLayoffBand(244, 240, 228);
const QColor kParInk(90, 90, 90);
const QColor kTrendInk(200, 30, 60);
// Far from every colour of the legend: the off track's orange above all.
const QColor kSelection(150, 0, 200);

// Dirt is the fallback: it leaves the switch for the last return. Without a default label, a
// compiler can warn when a new surface has no case.
QColor FillOf(SurfaceClass surface) {
  switch (surface) {
    case SurfaceClass::kTurf:
      return QColor(30, 130, 50);
    case SurfaceClass::kArtificialDirt:
      return QColor(90, 90, 150);
    case SurfaceClass::kDirt:
      break;
  }
  return QColor(150, 90, 40);
}

// The going shows in both colour and width: off and wet get a coloured border 3 wide, fast a thin
// dark one.
QPen BorderOf(GoingClass going) {
  switch (going) {
    case GoingClass::kOff:
      return QPen(QColor(245, 150, 0), 3);
    case GoingClass::kWet:
      return QPen(QColor(20, 110, 240), 3);
    case GoingClass::kFast:
      break;
  }
  return QPen(kInk, 1.5);
}

// The legend and the race labels are both measured and drawn in this font. Measuring with another
// one would make texts overlap or get cut.
QFont TextFont() { return platform::FixedFont(QStringLiteral("Lucida Console"), 12); }
QFont FinishFont() { return platform::FixedFont(QStringLiteral("Lucida Console"), 11, true); }

QString ScreenText(const std::string& cp437) { return QString::fromStdString(Cp437ToUtf8(cp437)); }

// A triangle for a sprint, a circle for a route, centred on c.
QPainterPath MarkPath(const QPointF& c, bool sprint, double r) {
  QPainterPath path;
  if (sprint) {
    // y grows downwards, so the negative offset is the tip. With r = 10 the tip lies 12.5 above c
    // and the base 8 below it, 11 to each side. The fourth point repeats the first because
    // addPolygon does not close the outline.
    path.addPolygon(QPolygonF({c + QPointF(0, -1.25 * r), c + QPointF(-1.1 * r, 0.8 * r),
                               c + QPointF(1.1 * r, 0.8 * r), c + QPointF(0, -1.25 * r)}));
  } else {
    path.addEllipse(c, r, r);
  }
  return path;
}

// ---- the legend ----

enum class Swatch { kSprint, kRoute, kFill, kBorder, kHollow, kPar, kTrend, kLayoff };
// One legend entry. DrawSwatch starts from the fill and border given here, but the par, trend and
// layoff swatches set pens or brushes of their own.
struct LegendItem {
  Swatch swatch;
  QColor fill;
  QPen border;
  QString text;
};

// The order here is the order on screen. The geometry measures this same list to place the plot,
// so another item may add a legend row and lower the top of the plot.
std::vector<LegendItem> LegendItems() {
  const QPen plain = BorderOf(GoingClass::kFast);
  // Shapes and borders on a neutral fill, so that only what the item names differs.
  const QColor neutral(185, 185, 185);
  return {
      {Swatch::kSprint, neutral, plain, QStringLiteral("sprint")},
      {Swatch::kRoute, neutral, plain, QStringLiteral("route")},
      {Swatch::kFill, FillOf(SurfaceClass::kDirt), plain, QStringLiteral("dirt")},
      {Swatch::kFill, FillOf(SurfaceClass::kTurf), plain, QStringLiteral("turf")},
      {Swatch::kFill, FillOf(SurfaceClass::kArtificialDirt), plain, QStringLiteral("artificial dirt")},
      {Swatch::kBorder, neutral, BorderOf(GoingClass::kFast), QStringLiteral("fast/firm")},
      {Swatch::kBorder, neutral, BorderOf(GoingClass::kOff), QStringLiteral("off")},
      {Swatch::kBorder, neutral, BorderOf(GoingClass::kWet), QStringLiteral("wet")},
      {Swatch::kHollow, Qt::white, plain, QStringLiteral("no figure")},
      {Swatch::kPar, Qt::white, plain, QStringLiteral("par")},
      {Swatch::kTrend, Qt::white, plain, QStringLiteral("trend of the last 6")},
      {Swatch::kLayoff, Qt::white, plain, QStringLiteral("layoff, days")},
  };
}

// Each item's rectangle, flowing left to right and wrapping within width.
std::vector<QRectF> FlowLegend(const std::vector<LegendItem>& items, double left, double top,
                               double width) {
  const QFontMetricsF metrics(TextFont());
  const double row = std::max(kSwatch + 6, metrics.height() + 4);
  std::vector<QRectF> rects;
  double x = left, y = top;
  for (const LegendItem& item : items) {
    const double w = kSwatch + 6 + metrics.horizontalAdvance(item.text);
    // The first item of a row stays there even when it is wider than the row, so no row is left
    // empty. With width 200 and three items of 90, the second starts at 108 and ends at 198, which
    // fits; the third would start at 216 and wraps.
    if (x > left && x + w > left + width) {
      x = left;
      y += row;
    }
    rects.emplace_back(x, y, w, row);
    x += w + kLegendGap;
  }
  return rects;
}

// Changes the painter's pen and brush without putting them back; DrawLegend saves and restores
// around each call.
void DrawSwatch(QPainter& painter, const LegendItem& item, const QRectF& box) {
  const QPointF c = box.center();
  const double r = kSwatch / 2 - 1;
  painter.setBrush(item.fill);
  painter.setPen(item.border);
  switch (item.swatch) {
    case Swatch::kSprint:
      // The triangle reaches further above its centre than below, so it is moved down by 1 and
      // made a little smaller to sit in the box.
      painter.drawPath(MarkPath(c + QPointF(0, 1), true, r * 0.9));
      break;
    case Swatch::kRoute:
    case Swatch::kBorder:
      painter.drawEllipse(c, r, r);
      break;
    case Swatch::kHollow:
      // Standing on the axis.
      painter.drawLine(QPointF(box.left() - 2, c.y()), QPointF(box.right() + 2, c.y()));
      painter.drawEllipse(c, r, r);
      break;
    case Swatch::kFill:
      painter.setPen(Qt::NoPen);
      painter.drawRect(box.adjusted(1, 1, -1, -1));
      break;
    case Swatch::kPar:
      painter.setPen(QPen(kParInk, 2, Qt::DashLine));
      painter.drawLine(QPointF(box.left(), c.y()), QPointF(box.right(), c.y()));
      break;
    case Swatch::kTrend:
      painter.setPen(QPen(kTrendInk, 2));
      painter.drawLine(QPointF(box.left(), box.bottom() - 2), QPointF(box.right(), box.top() + 2));
      break;
    case Swatch::kLayoff:
      painter.setPen(Qt::NoPen);
      // Darker than the band in the plot, so that the small swatch stands out on white.
      painter.setBrush(kLayoffBand.darker(108));
      painter.drawRect(box);
      break;
  }
}

void DrawLegend(QPainter& painter, const FormChartGeometry& g) {
  const std::vector<LegendItem> items = LegendItems();
  const QRectF area = g.Area();
  // These arguments must match those in the constructor of FormChartGeometry, which reserves the
  // legend's height from the same flow. If they differ, the legend can run into the plot.
  const std::vector<QRectF> rects =
      FlowLegend(items, area.left() + kMargin, area.top() + kMargin, area.width() - 2 * kMargin);
  painter.setFont(TextFont());
  for (size_t i = 0; i < items.size(); ++i) {
    const QRectF& r = rects[i];
    const QRectF box(r.left(), r.center().y() - kSwatch / 2, kSwatch, kSwatch);
    painter.save();
    DrawSwatch(painter, items[i], box);
    painter.restore();
    painter.setPen(kInk);
    painter.drawText(QRectF(r.left() + kSwatch + 6, r.top(), r.width() - kSwatch - 6, r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, items[i].text);
  }
}

// ---- the plot ----

void DrawGrid(QPainter& painter, const FormChartGeometry& g) {
  const QRectF plot = g.Plot();
  painter.setFont(TextFont());
  for (int figure = 0; figure <= kTopFigure; figure += 10) {
    const double y = g.YOf(figure);
    painter.setPen(QPen(kGrid, 1));
    // Figure 0 gets its label but no grid line, since the axis is drawn there below.
    if (figure > 0) painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(kInk);
    painter.drawText(QRectF(plot.left() - kAxisLabelWidth, y - 10, kAxisLabelWidth - 6, 20),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(figure));
  }
  painter.setPen(QPen(kInk, 1.5));
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  painter.drawLine(plot.bottomLeft(), plot.topLeft());
}

void DrawLayoffs(QPainter& painter, const FormChartGeometry& g, const FormChart& chart) {
  const std::vector<FormPoint>& points = chart.Points();
  const QRectF plot = g.Plot();
  painter.setFont(TextFont());
  // A layoff belongs to the start that ends it, and its band runs back to the start before. The
  // loop therefore begins at 1.
  for (size_t i = 1; i < points.size(); ++i) {
    if (!points[i].layoff) continue;
    const double from = g.Centre(i - 1).x() + kMarkRadius + 2;
    const double to = g.Centre(i).x() - kMarkRadius - 2;
    // The band keeps clear of the marks' columns on both sides. When two starts are too close for
    // that, only the day count is drawn.
    if (to > from) painter.fillRect(QRectF(from, plot.top(), to - from, plot.height()), kLayoffBand);
    const double mid = (g.Centre(i - 1).x() + g.Centre(i).x()) / 2;
    painter.setPen(kInk);
    painter.drawText(QRectF(mid - 40, plot.bottom() + kMarkRadius + 1, 80, kLayoffRow),
                     Qt::AlignHCenter | Qt::AlignTop,
                     QString::number(points[i].days.value_or(0)) + QStringLiteral("d"));
  }
}

void DrawTrend(QPainter& painter, const FormChartGeometry& g, const FormChart& chart) {
  if (!chart.Trend()) return;
  const FormTrend& trend = *chart.Trend();
  const auto at = [&](double x) {
    // Each end is clamped by itself to the plot's range: a trend from 50 to 70 is drawn from 50 to
    // 60.
    return QPointF(g.XOf(x), g.YOf(std::clamp(trend.At(x), 0.0, kTopFigure)));
  };
  painter.setPen(QPen(kTrendInk, 2.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(at(trend.from_x), at(trend.to_x));
}

// Under the axis, reading upwards from the bottom: the track code and the date.
void DrawRaceLabels(QPainter& painter, const FormChartGeometry& g, const FormChart& chart) {
  const std::vector<FormPoint>& points = chart.Points();
  const QFontMetricsF metrics(TextFont());
  painter.setFont(TextFont());
  painter.setPen(kInk);
  // Starts below the lower half of a mark standing on the axis and below the row of day counts.
  const double top = g.Plot().bottom() + kMarkRadius + kLayoffRow;
  const double length = g.Area().bottom() - kMargin - top;
  for (size_t i = 0; i < points.size(); ++i) {
    const FormPoint& p = points[i];
    const QString text =
        ScreenText(TrackCode(p.track)).trimmed() + QLatin1Char(' ') + ScreenText(ShortDateText(p.day));
    painter.save();
    // After the turn, local x runs up the page and local y to the right. The rectangle from
    // -length to 0 thus hangs below this point, and right alignment puts the end of each text at
    // the top, next to the axis. The shift by half the ascent centres the letters under the mark.
    painter.translate(g.Centre(i).x() + metrics.ascent() / 2 - 1, top);
    painter.rotate(-90);
    painter.drawText(QRectF(-length, -metrics.ascent(), length, metrics.height()),
                     Qt::AlignRight | Qt::AlignTop, text);
    painter.restore();
  }
}

void DrawPars(QPainter& painter, const FormChartGeometry& g, const FormChart& chart) {
  painter.setPen(QPen(kParInk, 2, Qt::DashLine, Qt::FlatCap));
  const std::vector<FormPoint>& points = chart.Points();
  for (size_t i = 0; i < points.size(); ++i) {
    // A par is drawn whether or not the start has a figure of its own.
    if (!points[i].par) continue;
    const double x = g.Centre(i).x(), y = g.YOf(*points[i].par);
    painter.drawLine(QPointF(x - kParHalfWidth, y), QPointF(x + kParHalfWidth, y));
  }
}

void DrawMarks(QPainter& painter, const FormChartGeometry& g, const FormChart& chart,
               std::optional<size_t> selected) {
  const std::vector<FormPoint>& points = chart.Points();
  painter.setFont(FinishFont());
  for (size_t i = 0; i < points.size(); ++i) {
    const FormPoint& p = points[i];
    const QPointF c = g.Centre(i);
    // The ring is drawn before its own mark and is 7 wider in radius, so it surrounds the mark
    // without covering it.
    if (selected && *selected == i) {
      painter.setPen(QPen(kSelection, 4));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(c, kMarkRadius + 7, kMarkRadius + 7);
    }
    const QColor fill = FillOf(p.surface);
    // Without a figure the mark is hollow, its finish in the surface's colour.
    painter.setBrush(p.figure ? QBrush(fill) : QBrush(Qt::white));
    painter.setPen(BorderOf(p.going));
    painter.drawPath(MarkPath(c, p.sprint, kMarkRadius));
    painter.setPen(p.figure ? QColor(Qt::white) : fill);
    // A finish of 0 is shown as a dash.
    const QString finish = p.finish ? QString::number(p.finish) : QStringLiteral("-");
    // A triangle is widest near its base, so its number sits 2 lower than in a circle.
    const QPointF text_centre = c + QPointF(0, p.sprint ? 2 : 0);
    painter.drawText(QRectF(text_centre.x() - 14, text_centre.y() - 9, 28, 18), Qt::AlignCenter,
                     finish);
  }
}

}  // namespace

// Gives the legend and the labels their room first; the plot gets what is left. XOf, YOf and
// Centre all work from the plot_ and pad_ set here.
FormChartGeometry::FormChartGeometry(const FormChart& chart, const QRectF& area)
    : chart_(chart), area_(area) {
  const std::vector<QRectF> legend =
      FlowLegend(LegendItems(), area.left() + kMargin, area.top() + kMargin, area.width() - 2 * kMargin);
  legend_height_ = legend.empty() ? 0 : legend.back().bottom() - area.top();
  const QFontMetricsF metrics(TextFont());
  // The longest label under the axis: a track code, a blank and a date.
  const double labels = metrics.horizontalAdvance(QStringLiteral("Aqu 05Jan20")) + 4;
  // The room above the plot holds a mark at the top figure: a sprint's tip reaches 1.25 radii
  // above its centre, and 1.5 are kept free.
  const double top = area.top() + legend_height_ + kMargin + kMarkRadius * 1.5;
  const double bottom = area.bottom() - kMargin - labels - kLayoffRow - kMarkRadius;
  const double left = area.left() + kMargin + kAxisLabelWidth;
  const double right = area.right() - kMargin;
  // In an area too low for everything, the plot still keeps a height of 1 and does not turn upside
  // down.
  plot_ = QRectF(QPointF(left, top), QPointF(right, std::max(bottom, top + 1)));
  // Keeps the first and last marks away from the plot's left and right edges.
  pad_ = kMarkRadius * 2 + 4;
}

// Maps 0 to Span() onto the plot's width less the padding. With left 50, width 400, padding 24 and
// a span of 100, 50 units give 50 + 24 + 352 * 0.5 = 250. A span of 0 would divide by zero, so
// everything then goes to the middle.
double FormChartGeometry::XOf(double units) const {
  const double span = chart_.Span();
  if (span <= 0) return plot_.center().x();
  return plot_.left() + pad_ + (plot_.width() - 2 * pad_) * units / span;
}

// Figure 0 lies on the axis and kTopFigure on the top edge: with the bottom at 400 and a height of
// 300, figure 45 gives 400 - 225 = 175. Nothing is clamped here, so a higher figure lands above
// the plot.
double FormChartGeometry::YOf(double figure) const {
  return plot_.bottom() - plot_.height() * figure / kTopFigure;
}

// A start without a figure stands on the axis, at the height of figure 0. An index past the last
// point makes at() throw.
QPointF FormChartGeometry::Centre(size_t i) const {
  const FormPoint& p = chart_.Points().at(i);
  return QPointF(XOf(p.x), p.figure ? YOf(*p.figure) : plot_.bottom());
}

// Finds the nearest mark within 1.6 radii of the position, or nothing. On equal distances the
// later start wins, which is also the one DrawMarks paints on top.
std::optional<size_t> FormChartGeometry::PointAt(const QPointF& pos) const {
  std::optional<size_t> best;
  double best_distance = kMarkRadius * 1.6;
  for (size_t i = 0; i < chart_.Points().size(); ++i) {
    const QPointF d = Centre(i) - pos;
    const double distance = std::hypot(d.x(), d.y());
    if (distance <= best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// Every step takes its positions from one geometry, so a click tested with PointAt on the same
// chart and area meets the marks as drawn. The order is the stacking: layoff bands lie under the
// grid, pars and trend above it, and the marks come last so that no line crosses their numbers.
// The caller's painter state is restored at the end.
void PaintFormChart(QPainter& painter, const QRectF& area, const FormChart& chart,
                    std::optional<size_t> selected) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(area, Qt::white);
  const FormChartGeometry g(chart, area);
  DrawLegend(painter, g);
  DrawLayoffs(painter, g, chart);
  DrawGrid(painter, g);
  DrawRaceLabels(painter, g, chart);
  DrawPars(painter, g, chart);
  DrawTrend(painter, g, chart);
  DrawMarks(painter, g, chart, selected);
  painter.restore();
}

}  // namespace turfbook

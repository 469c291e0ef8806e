// SPDX-License-Identifier: MIT
// The form chart drawn with QPainter into any rectangle: the window, a PNG or PDF
// file and a printed sheet share one drawing. A legend of the colours and shapes
// heads the picture; the points, par marks, trend and layoff gaps fill the plot; the
// track, date and layoff day counts stand under its axis.
#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

#include "reports/form_chart.h"

class QPainter;

namespace turfbook {

// Where the parts of the picture stand in a rectangle.
class FormChartGeometry {
 public:
  FormChartGeometry(const FormChart& chart, const QRectF& area);

  const QRectF& Area() const { return area_; }
  const QRectF& Plot() const { return plot_; }
  // The legend's items wrap within the width, so its height depends on it.
  double LegendHeight() const { return legend_height_; }
  double XOf(double units) const;
  // A figure on the 0-60 scale.
  double YOf(double figure) const;
  // A point's centre: at its figure, or on the axis when it has none.
  QPointF Centre(size_t i) const;
  // The point whose mark holds pos (the nearest one when marks overlap).
  std::optional<size_t> PointAt(const QPointF& pos) const;

 private:
  const FormChart& chart_;
  QRectF area_;
  QRectF plot_;
  double legend_height_ = 0;
  double pad_ = 0;
};

inline constexpr double kMarkRadius = 10;

// Draws the whole picture into area on a white ground; selected: the point ringed
// as the keyboard's choice.
void PaintFormChart(QPainter& painter, const QRectF& area, const FormChart& chart,
                    std::optional<size_t> selected);

}  // namespace turfbook

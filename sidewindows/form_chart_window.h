// SPDX-License-Identifier: MIT
// "Form  <horse>": the form chart of the horse of the start list, opened by F4. Left
// and Right move the selected point, Enter or a click on a point picks its race, Esc
// closes; hovering a point shows its start line. Ctrl+Shift+C copies the chart's data,
// Ctrl+S saves the picture as PNG or PDF, Ctrl+P prints it.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "reports/form_chart.h"
#include "store/stores.h"

class QPainter;

namespace turfbook {

class FormChartGeometry;

// Draws the picture into a rectangle of a sheet or a file.
using DrawPicture = std::function<void(QPainter&, const QRectF&)>;
// Prints a picture under a title.
using PrintPicture = std::function<void(const std::string& title, const DrawPicture&)>;

// The chart itself: draws, answers the mouse and the arrow keys.
class FormChartView : public QWidget {
  Q_OBJECT
 public:
  explicit FormChartView(QWidget* parent);

  void SetChart(const FormChart* chart, RacingStores* stores);
  std::optional<size_t> Selected() const { return selected_; }
  void Select(size_t i);
  // Where point i stands in the widget now.
  QPointF PointCentre(size_t i) const;
  // What hovering pos shows: the start line of the point there, or nothing.
  QString ToolTipAt(const QPointF& pos) const;

  // A point picked by a click or by Enter.
  std::function<void(size_t)> on_pick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const FormChart* chart_ = nullptr;
  RacingStores* stores_ = nullptr;
  std::optional<size_t> selected_;
};

class FormChartWindow : public QDialog {
  Q_OBJECT
 public:
  FormChartWindow(RacingStores& stores, std::string resources_folder, QWidget* main_window);
  ~FormChartWindow() override;

  // Ctrl+P hands the picture to print.
  void SetPrinter(PrintPicture print) { print_ = std::move(print); }

  // Shows the chart modally, the newest point selected. The start list entry of the
  // point picked, or nothing.
  std::optional<int> ShowForm(const FormChart& chart);

  // Ctrl+Shift+C: the chart's data as tab-separated text.
  QString CopyText();
  // Ctrl+S: asks for a file (Resources/<horse> form.png at first) and writes the
  // picture as PDF when its name ends in ".pdf", else as PNG.
  void SaveChart();
  // Ctrl+P.
  void PrintChart();

  // The close box: no pick (modal result 2).
  void reject() override { done(2); }

 private:
  // Draws the chart as it is shown, scaled to fit target.
  void DrawInto(QPainter& painter, const QRectF& target) const;
  // The picture as the file's bytes; empty when it could not be made.
  QByteArray PngBytes() const;
  QByteArray PdfBytes() const;

  RacingStores& stores_;
  std::string resources_folder_;
  QWidget* main_window_;
  FormChartView* view_;
  PrintPicture print_;
  const FormChart* chart_ = nullptr;
  std::optional<int> picked_;
};

}  // namespace turfbook

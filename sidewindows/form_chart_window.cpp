// SPDX-License-Identifier: MIT
#include "sidewindows/form_chart_window.h"

#include <QBuffer>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QShortcut>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/windows.h"
#include "reports/cp437.h"
#include "sidewindows/form_chart_drawing.h"
#include "sidewindows/pick_list.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

// Shows a form chart in a modal dialog and gives back the start list entry of the point picked, or
// nothing. ShowForm lends the chart to the dialog and its view for one modal run. The view turns
// clicks and keys into a point index, and on_pick turns that into an entry and ends the run. The
// screen, PNG, PDF and print output all go through PaintFormChart, so they show the same picture
// apart from the ring on the selected point.
constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 460;
constexpr int kPngScale = 2;       // pixels a point of the picture gets in a PNG file
constexpr int kPdfResolution = 300;

QString ScreenText(const std::string& cp437) { return QString::fromStdString(Cp437ToUtf8(cp437)); }

bool EndsWith(const QString& path, const char* suffix) {
  return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

}  // namespace

// ---- the view ----

FormChartView::FormChartView(QWidget* parent) : QWidget(parent) {
  setObjectName("FormChart");
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Qt then skips erasing the background, so paintEvent has to cover the whole widget, even
  // without a chart.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Neither pointer is owned, so the caller must clear them with null before the chart goes away.
// The last point starts selected; an empty chart leaves no selection, and keyPressEvent then
// passes its keys on.
void FormChartView::SetChart(const FormChart* chart, RacingStores* stores) {
  chart_ = chart;
  stores_ = stores;
  selected_.reset();
  if (chart_ && !chart_->Empty()) selected_ = chart_->Points().size() - 1;
  update();
}

void FormChartView::Select(size_t i) {
  if (!chart_ || i >= chart_->Points().size()) return;
  selected_ = i;
  update();
}

QPointF FormChartView::PointCentre(size_t i) const {
  if (!chart_ || i >= chart_->Points().size()) return QPointF();
  return FormChartGeometry(*chart_, QRectF(rect())).Centre(i);
}

// The geometry is worked out afresh from the present widget size, here and for clicks, so a resize
// leaves no stale positions. A StoreError becomes the tooltip's text instead of escaping into Qt's
// event handling.
QString FormChartView::ToolTipAt(const QPointF& pos) const {
  if (!chart_ || !stores_) return QString();
  const std::optional<size_t> i = FormChartGeometry(*chart_, QRectF(rect())).PointAt(pos);
  if (!i) return QString();
  try {
    return ScreenText(chart_->StartLine(*stores_, *i));
  } catch (const StoreError& e) {
    return QString::fromLocal8Bit(e.what());
  }
}

void FormChartView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!chart_) {
    painter.fillRect(rect(), Qt::white);
    return;
  }
  PaintFormChart(painter, QRectF(rect()), *chart_, selected_);
}

bool FormChartView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = ToolTipAt(help->pos());
    if (text.isEmpty()) {
      QToolTip::hideText();
    } else {
      // A fixed-pitch tooltip, so that the line's columns stand as on the page.
      QToolTip::showText(help->globalPos(), "<pre>" + text.toHtmlEscaped() + "</pre>", this);
    }
    return true;
  }
  return QWidget::event(event);
}

void FormChartView::mousePressEvent(QMouseEvent* event) {
  if (!chart_ || event->button() != Qt::LeftButton) return;
  const std::optional<size_t> i = FormChartGeometry(*chart_, QRectF(rect())).PointAt(event->position());
  if (!i) return;
  Select(*i);
  if (on_pick) on_pick(*i);
}

void FormChartView::keyPressEvent(QKeyEvent* event) {
  if (!chart_ || chart_->Empty() || !selected_) {
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
      if (*selected_ > 0) Select(*selected_ - 1);
      return;
    case Qt::Key_Right:
      // Select ignores an index past the end, so Right on the last point changes nothing.
      Select(*selected_ + 1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (on_pick) on_pick(*selected_);
      return;
    default:
      // Esc goes on to the window.
      QWidget::keyPressEvent(event);
  }
}

// ---- the window ----

FormChartWindow::FormChartWindow(RacingStores& stores, std::string resources_folder,
                                 QWidget* main_window)
    : QDialog(nullptr),
      stores_(stores),
      resources_folder_(std::move(resources_folder)),
      main_window_(main_window) {
  setObjectName("FormChartWindow");
  setWindowTitle("Form");
  resize(kDefaultWidth, kDefaultHeight);
  setMinimumSize(640, 320);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new FormChartView(this);
  layout->addWidget(view_);
  // The entry is stored before done(1), so ShowForm finds it when the modal run returns.
  view_->on_pick = [this](size_t i) {
    if (!chart_) return;
    picked_ = chart_->Points().at(i).entry;
    done(1);
  };

  platform::InstallCopyShortcut(this, [this] { return CopyText(); });
  auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
  save->setContext(Qt::WindowShortcut);
  connect(save, &QShortcut::activated, this, [this] { SaveChart(); });
  auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
  print->setContext(Qt::WindowShortcut);
  connect(print, &QShortcut::activated, this, [this] { PrintChart(); });
}

FormChartWindow::~FormChartWindow() = default;

std::optional<int> FormChartWindow::ShowForm(const FormChart& chart) {
  chart_ = &chart;
  // Cleared first, so that a pick from an earlier run cannot be returned.
  picked_.reset();
  setWindowTitle(ScreenText(chart.Caption()));
  view_->SetChart(&chart, &stores_);
  PlaceSideWindow(this, main_window_, Placement::kMiddleOfMain);
  const int result = platform::RunModal(this, view_);
  // The chart belongs to the caller and may be gone after the return, so both borrowed pointers
  // are dropped.
  view_->SetChart(nullptr, nullptr);
  chart_ = nullptr;
  if (result != 1) return std::nullopt;
  return picked_;
}

QString FormChartWindow::CopyText() {
  if (!chart_) return QString();
  try {
    return ScreenText(chart_->CopyText(stores_));
  } catch (const StoreError& e) {
    platform::ShowMessage(this, QString::fromLocal8Bit(e.what()));
    return QString();
  }
}

// One factor, the smaller of the two ratios, keeps the proportions and makes the picture fit from
// the target's top left corner. A 960 by 460 view on a 1920 by 1380 target has ratios 2 and 3; at
// 2 it fills the width and 920 of the height. The painter is the caller's, so its state is put
// back at the end.
void FormChartWindow::DrawInto(QPainter& painter, const QRectF& target) const {
  if (!chart_) return;
  const QSizeF shown = QSizeF(view_->size());
  const double scale = std::min(target.width() / shown.width(), target.height() / shown.height());
  painter.save();
  painter.translate(target.topLeft());
  painter.scale(scale, scale);
  PaintFormChart(painter, QRectF(QPointF(0, 0), shown), *chart_, std::nullopt);
  painter.restore();
}

void FormChartWindow::SaveChart() {
  if (!chart_) return;
  const QString suggested = QString::fromStdString(resources_folder_ + "/") +
                            ScreenText(chart_->HorseName()) + QStringLiteral(" form.png");
  const std::optional<QString> answer =
      platform::AskSaveFile(this, QStringLiteral("Save the form chart"), suggested,
                            QStringLiteral("PNG picture (*.png);;PDF document (*.pdf)"));
  if (!answer || answer->isEmpty()) return;
  // The name decides the format, whatever filter the dialog had: "a.PDF" is written as PDF and
  // "a.png" as PNG, while "a" becomes "a.png" and "a.jpg" becomes "a.jpg.png".
  const bool pdf = EndsWith(*answer, ".pdf");
  const QString path = pdf || EndsWith(*answer, ".png") ? *answer : *answer + QStringLiteral(".png");
  const QByteArray bytes = pdf ? PdfBytes() : PngBytes();
  std::string reason;
  // Written whole or not at all: a file that was there stays as it was on a failure.
  if (bytes.isEmpty()) {
    reason = "the picture could not be made";
  } else if (platform::ReplaceFile(QFile::encodeName(path).toStdString(),
                                   std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                                   0644, false, &reason)) {
    return;
  }
  platform::ShowMessage(this, "Cannot save the form chart to the file " + path + ": " +
                                  QString::fromStdString(reason) + ".");
}

// Needs chart_ set, which SaveChart checks. The device pixel ratio lets the drawing keep the
// view's own coordinates while the image holds twice the pixels each way: a 960 by 460 view gives
// 1920 by 920. The painter's block ends before the image is encoded.
QByteArray FormChartWindow::PngBytes() const {
  const QSize shown = view_->size();
  QImage image(shown * kPngScale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kPngScale);
  {
    QPainter painter(&image);
    PaintFormChart(painter, QRectF(QPointF(0, 0), QSizeF(shown)), *chart_, std::nullopt);
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return QByteArray();
  return buffer.data();
}

QByteArray FormChartWindow::PdfBytes() const {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // Writer and painter live in this block so that the PDF is complete in the buffer before its
    // bytes are read.
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    writer.setTitle(ScreenText(chart_->Caption()));
    writer.setCreator(QStringLiteral("Turfbook32"));
    QPainter painter;
    if (!painter.begin(&writer)) return QByteArray();
    DrawInto(painter, QRectF(0, 0, writer.width(), writer.height()));
    if (!painter.end()) return QByteArray();
  }
  return buffer.data();
}

void FormChartWindow::PrintChart() {
  // The lambda draws from chart_, so the printing function has to call it while the chart is still
  // shown.
  if (!chart_ || !print_) return;
  print_(chart_->Caption(), [this](QPainter& painter, const QRectF& target) { DrawInto(painter, target); });
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "mainwindow/glass_display.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "reports/cp437.h"
#include "reports/page.h"

namespace turfbook {

namespace {
// The top byte is ignored and the colour is opaque: 0xFF8000 gives red 255, green 128, blue 0.
QColor Colour(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
}  // namespace

GlassDisplay::GlassDisplay(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // A click leaves the keyboard with the name field: it neither looks up what the
  // field holds nor shows a blank page.
  setFocusPolicy(Qt::NoFocus);
  viewport()->setCursor(Qt::ForbiddenCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  // The viewport fills itself with the palette's Base colour, which SetColours sets, so paintEvent
  // draws only text.
  viewport()->setAutoFillBackground(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FitDrawingFont();
}

void GlassDisplay::ClearLines() {
  lines_.Clear();
  // The only place where the width shrinks; appending and replacing can only raise it.
  widest_ = 0;
  UpdateScrollBars(true);
  viewport()->update();
}

void GlassDisplay::AppendLines(const std::vector<std::string>& lines) {
  // An empty append returns early and so does not scroll to the end.
  if (lines.empty()) return;
  lines_.Append(lines);
  // Trailing blanks need no room.
  for (const std::string& line : lines) widest_ = std::max(widest_, line.find_last_not_of(' ') + 1);
  UpdateScrollBars(true);
  viewport()->update();
}

void GlassDisplay::ReplaceNewestLines(const std::vector<std::string>& lines) {
  lines_.ReplaceNewest(lines);
  // A line of blanks only gives npos, and npos + 1 wraps to 0, so it adds no width. The replaced
  // lines still count in widest_, even if one of them was the longest.
  for (const std::string& line : lines) widest_ = std::max(widest_, line.find_last_not_of(' ') + 1);
  UpdateScrollBars(false);
  viewport()->update();
}

// The vertical bar counts lines, not pixels, so its value is a line index.
size_t GlassDisplay::TopLine() const { return static_cast<size_t>(verticalScrollBar()->value()); }

int GlassDisplay::LineStep() const {
  const int pixels = font().pixelSize();
  // pixelSize() is -1 for a font set in points; the line spacing then serves. The result is at
  // least 1, as VisibleLines divides by it.
  return pixels > 0 ? pixels : std::max(1, fontMetrics().lineSpacing());
}

void GlassDisplay::FitDrawingFont() {
  // Each fit starts again from the widget's own font, so the text can grow back when the display
  // gets wider. The step also comes from that font and does not shrink with the drawing font.
  drawing_font_ = font();
  const int step = LineStep();
  // A page's 80 columns fit beside the vertical scroll bar, so that a page never needs
  // a horizontal one (which would also cost a row).
  const int room = width() - verticalScrollBar()->sizeHint().width();
  const auto too_big = [&] {
    const QFontMetrics metrics(drawing_font_);
    return metrics.lineSpacing() > step ||
           (room > 0 && metrics.horizontalAdvance(QChar('M')) * static_cast<int>(kPageWidth) > room);
  };
  while (drawing_font_.pixelSize() > 6 && too_big()) drawing_font_.setPixelSize(drawing_font_.pixelSize() - 1);
}

// Whole lines only: a height of 410 with a step of 16 gives 25.
int GlassDisplay::VisibleLines() const { return std::max(1, viewport()->height() / LineStep()); }

void GlassDisplay::UpdateScrollBars(bool to_end) {
  const int count = static_cast<int>(lines_.Count());
  const int shown = VisibleLines();
  QScrollBar* v = verticalScrollBar();
  // With 100 lines held and 25 shown the last top line is 75; when all fit, the range is 0..0 and
  // the bar hides.
  v->setRange(0, std::max(0, count - shown));
  v->setPageStep(shown);
  v->setSingleStep(1);
  // Must follow setRange, since the bar clamps its value to the range it has.
  if (to_end) v->setValue(v->maximum());

  const QFontMetrics metrics(drawing_font_);
  // One advance times the character count holds only for a fixed-width font.
  const int width = metrics.horizontalAdvance(QChar('M')) * static_cast<int>(widest_);
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, std::max(0, width - viewport()->width()));
  h->setPageStep(viewport()->width());
  h->setSingleStep(std::max(1, metrics.horizontalAdvance(QChar('M'))));
}

void GlassDisplay::SetColours(uint32_t background, uint32_t text) {
  // The initial 0xFFFFFFFF is no 0xRRGGBB value, so the first call with real colours gets through.
  if (background == background_ && text == text_) return;
  background_ = background;
  text_ = text;
  QPalette p = palette();
  p.setColor(QPalette::Base, Colour(background));
  p.setColor(QPalette::Window, Colour(background));
  p.setColor(QPalette::Text, Colour(text));
  setPalette(p);
  viewport()->update();
}

void GlassDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(drawing_font_);
  painter.setPen(palette().color(QPalette::Text));
  const QFontMetrics metrics(drawing_font_);
  const int step = LineStep();
  const int left = -horizontalScrollBar()->value();
  const size_t first = TopLine();
  // One line more than the whole ones fills the strip left at the bottom, such as the 10 pixels of
  // a height of 410.
  const size_t end = std::min(lines_.Count(), first + static_cast<size_t>(VisibleLines()) + 1);
  // drawText takes the baseline, so the first line starts one ascent down.
  int y = metrics.ascent();
  for (size_t i = first; i < end; ++i, y += step)
    painter.drawText(left, y, QString::fromUtf8(Cp437ToUtf8(lines_.Line(i))));
}

void GlassDisplay::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  FitDrawingFont();
  // Read before UpdateScrollBars changes the range; afterwards a view that stood at the end might
  // no longer match the new maximum.
  const bool at_end = verticalScrollBar()->value() == verticalScrollBar()->maximum();
  UpdateScrollBars(at_end);
}

void GlassDisplay::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The font sets both the line step and the drawing font, so the fit comes before the scroll
    // ranges that depend on them.
    FitDrawingFont();
    const bool at_end = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    UpdateScrollBars(at_end);
  }
}

void GlassDisplay::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (on_mouse_down) on_mouse_down();
}

void GlassDisplay::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (on_mouse_up) on_mouse_up();
}

void GlassDisplay::keyPressEvent(QKeyEvent* event) {
  // With no handler set, the base class keeps its usual scrolling keys.
  if (!on_key) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
  on_key(event);
}

void GlassDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click shows the help window as any press does.
  mousePressEvent(event);
}

}  // namespace turfbook

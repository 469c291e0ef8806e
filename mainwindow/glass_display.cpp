#include "mainwindow/glass_display.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "reports/cp437.h"

namespace turfbook {

namespace {
QColor Colour(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
}  // namespace

GlassDisplay::GlassDisplay(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFrameShape(QFrame::NoFrame);
  setTextInteractionFlags(Qt::NoTextInteraction);
  // Clicked it takes the focus (so the name field's exit steps run); never by Tab.
  setFocusPolicy(Qt::ClickFocus);
  viewport()->setCursor(Qt::ForbiddenCursor);
  document()->setDocumentMargin(0);
}

void GlassDisplay::ClearLines() {
  lines_.Clear();
  clear();
}

void GlassDisplay::AppendLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  const bool was_empty = lines_.Count() == 0;
  const size_t dropped = lines_.Append(lines);

  QString text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 || !was_empty) text += QChar('\n');
    text += QString::fromUtf8(Cp437ToUtf8(lines[i]));
  }
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  if (dropped > 0) {
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, static_cast<int>(dropped));
    cursor.removeSelectedText();
  }
  cursor.endEditBlock();

  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.movePosition(QTextCursor::StartOfBlock);
  setTextCursor(end);
  ensureCursorVisible();
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void GlassDisplay::SetColours(uint32_t background, uint32_t text) {
  if (background == background_ && text == text_) return;
  background_ = background;
  text_ = text;
  QPalette p = palette();
  p.setColor(QPalette::Base, Colour(background));
  p.setColor(QPalette::Window, Colour(background));
  p.setColor(QPalette::Text, Colour(text));
  setPalette(p);
}

void GlassDisplay::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (on_mouse_down) on_mouse_down();
}

void GlassDisplay::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (on_mouse_up) on_mouse_up();
}

void GlassDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
  // A second press: the help window is shown again as for any press.
  mousePressEvent(event);
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// GLASS: the read-only display in which every page is shown. It holds the lines of
// GlassLines and paints only those in view, code page 437 shown as its Unicode
// characters, so that a look-up costs the same with 1,000 pages held as with none.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "logic/glass_lines.h"

namespace turfbook {

class GlassDisplay : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit GlassDisplay(QWidget* parent);

  void ClearLines();
  // Appends code-page-437 lines below what is shown and scrolls to the end.
  void AppendLines(const std::vector<std::string>& lines);
  // The newest lines become these, the view where it was.
  void ReplaceNewestLines(const std::vector<std::string>& lines);
  const GlassLines& Lines() const { return lines_; }

  // The index of the line at the top of the view, and how many lines it shows.
  size_t TopLine() const;
  int VisibleLines() const;

  // Colours as 0xRRGGBB; changed only where they differ.
  void SetColours(uint32_t background, uint32_t text);
  uint32_t Background() const { return background_; }
  uint32_t TextColour() const { return text_; }

  // Mouse button pressed or released over the display.
  std::function<void()> on_mouse_down;
  std::function<void()> on_mouse_up;
  // A key pressed while the display has the focus.
  std::function<void(QKeyEvent*)> on_key;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Scroll ranges for the lines held and the view's size; `to_end` scrolls to the
  // last line.
  void UpdateScrollBars(bool to_end);

  GlassLines lines_;
  size_t widest_ = 0;  // characters of the longest line held since the last clear
  // The display's font gives the height of a line (16 pixels in the wide layout).
  // Lines are drawn in the same family made small enough to fit that height, as the
  // fixed 8 x 16 cells of a terminal font do; fonts here need more room per line.
  int LineStep() const;
  void FitDrawingFont();
  QFont drawing_font_;
  uint32_t background_ = 0xFFFFFFFF;
  uint32_t text_ = 0xFFFFFFFF;
};

}  // namespace turfbook

// GLASS: the read-only display in which every page is shown. It holds the lines of
// GlassLines and shows code page 437 as its Unicode characters.
#pragma once

#include <QPlainTextEdit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mainwindow/glass_lines.h"

namespace turfbook {

class GlassDisplay : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit GlassDisplay(QWidget* parent);

  void ClearLines();
  // Appends code-page-437 lines below what is shown and scrolls to the end.
  void AppendLines(const std::vector<std::string>& lines);
  const GlassLines& Lines() const { return lines_; }

  // Colours as 0xRRGGBB; changed only where they differ.
  void SetColours(uint32_t background, uint32_t text);
  uint32_t Background() const { return background_; }
  uint32_t TextColour() const { return text_; }

  // Mouse button pressed or released over the display.
  std::function<void()> on_mouse_down;
  std::function<void()> on_mouse_up;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  GlassLines lines_;
  uint32_t background_ = 0xFFFFFFFF;
  uint32_t text_ = 0xFFFFFFFF;
};

}  // namespace turfbook

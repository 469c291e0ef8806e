// SPDX-License-Identifier: MIT
// A label of the main window that acts on a click: a press and a release of the
// left button over it.
#pragma once

#include <QLabel>
#include <QMouseEvent>
#include <functional>

namespace turfbook {

class ClickLabel : public QLabel {
 public:
  ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
  }
  std::function<void()> on_click;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        on_click)
      on_click();
  }
};

}  // namespace turfbook

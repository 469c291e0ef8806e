// SPDX-License-Identifier: MIT
// Answering a modal window from a test: the answer runs once the window is open and
// has the keyboard, as a user would meet it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace turfbook::testing {

// Runs `answer` on the modal window as soon as one is open and has the keyboard;
// gives up after `tries` looks, 5 ms apart, or when `context` (when given) is
// destroyed, so that an answer that is no longer wanted never runs.
inline void WhenModalOpens(std::function<void(QWidget*)> answer, int tries = 400,
                           QObject* context = nullptr) {
  auto look = [answer, tries, context] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && QApplication::activeWindow() == modal && QApplication::focusWidget() &&
        modal->isAncestorOf(QApplication::focusWidget())) {
      answer(modal);
      return;
    }
    if (tries > 0) WhenModalOpens(answer, tries - 1, context);
  };
  if (context)
    QTimer::singleShot(5, context, look);
  else
    QTimer::singleShot(5, look);
}

}  // namespace turfbook::testing

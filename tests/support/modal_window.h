// SPDX-License-Identifier: MIT
// Answering a modal window from a test: the answer runs once the window is open and
// has the keyboard, as a user would meet it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace turfbook::testing {

namespace internal {
inline void PollModal(std::function<void(QWidget*)> answer, std::shared_ptr<QElapsedTimer> clock, int wait_ms,
                      QPointer<QObject> context) {
  QTimer::singleShot(5, context ? context.data() : qApp, [answer, clock, wait_ms, context] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && QApplication::activeWindow() == modal && QApplication::focusWidget() &&
        modal->isAncestorOf(QApplication::focusWidget())) {
      answer(modal);
      return;
    }
    if (clock->elapsed() < wait_ms) return PollModal(answer, clock, wait_ms, context);
    // A window that opened but never got the keyboard would keep its exec() waiting
    // for ever: close it, and fail.
    if (!modal) return;
    ADD_FAILURE() << modal->windowTitle().toStdString() << " opened but did not get the keyboard within "
                  << wait_ms << " ms";
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->done(2);
    else
      modal->close();
  });
}
}  // namespace internal

// Runs `answer` on the modal window as soon as one is open and has the keyboard; gives
// up after `wait_ms`, closing a modal window that is open then and failing the test.
// Looking stops early when `context` is destroyed.
inline void WhenModalOpens(std::function<void(QWidget*)> answer, int wait_ms = 20000, QObject* context = nullptr) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  internal::PollModal(std::move(answer), std::move(clock), wait_ms, context);
}

}  // namespace turfbook::testing

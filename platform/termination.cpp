// SPDX-License-Identifier: MIT
#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace turfbook::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// A modal window that does not close is asked again this often, then left open.
constexpr int kModalRetries = 100;
constexpr int kModalRetryMs = 10;

// Written only from the user-interface thread before the handlers are installed;
// the handler reads them.
int g_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal_number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  // Non-blocking: when the pipe is full a close is already on its way.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

// Lives as a child of the main window, so it goes with it.
class WindowCloser : public QObject {
 public:
  WindowCloser(QWidget* window, int read_fd)
      : QObject(window), window_(window), notifier_(read_fd, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
  }

 private:
  void Drain() {
    unsigned char bytes[64];
    while (::read(notifier_.socket(), bytes, sizeof bytes) > 0) {
    }
    if (closing_) return;
    closing_ = true;
    // Not from inside the notifier's own activation: the loop may be a handler's.
    QTimer::singleShot(0, this, [this] { CloseStep(); });
  }

  void CloseStep() {
    if (!window_) return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && tries_ < kModalRetries) {
      ++tries_;
      modal->close();
      QTimer::singleShot(kModalRetryMs, this, [this] { CloseStep(); });
      return;
    }
    // Other windows that are on screen would keep the program running.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != window_ && w->isVisible()) w->close();
    window_->close();
  }

  QPointer<QWidget> window_;
  QSocketNotifier notifier_;
  bool closing_ = false;
  int tries_ = 0;
};

QPointer<WindowCloser>& Closer() {
  static QPointer<WindowCloser> closer;
  return closer;
}

bool InstallHandlers() {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "cannot make the pipe for termination signals: %s\n", std::strerror(errno));
    return false;
  }
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals) ::sigaction(s, &action, nullptr);
  return true;
}

}  // namespace

void CloseOnTerminationSignals(QWidget* main_window) {
  static const bool installed = InstallHandlers();
  if (!installed || !main_window) return;
  delete Closer().data();
  Closer() = new WindowCloser(main_window, g_pipe[0]);
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace turfbook::platform

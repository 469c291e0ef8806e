// SPDX-License-Identifier: MIT
#include "platform/progress_bar.h"

#include <algorithm>
#include <string>

#include "platform/console.h"

namespace turfbook::platform {

// Redraws one line in place while Show is called, and leaves out calls that would change nothing.
// Line and Done remove or end the bar and clear shown_, so the next Show draws again even at the
// same percentage.
ProgressBar::ProgressBar(std::ostream& out, int fd, bool shown)
    : out_(out), enabled_(shown), terminal_(shown && IsTerminal(fd)) {}

void ProgressBar::Show(double share, const char* what) {
  if (!enabled_) return;
  if (!shown_ && std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
  const int step = terminal_ ? 1 : 10;
  // A share of 0.475 gives 47 on a terminal and 40 elsewhere, which fills 18 or 16 of the 40
  // places.
  const int percent = std::clamp(static_cast<int>(share * 100), 0, 100) / step * step;
  if (shown_ && percent == last_percent_ && what == last_what_) return;
  shown_ = true;
  last_percent_ = percent;
  last_what_ = what;
  constexpr int kWidth = 40;
  const int done = percent * kWidth / 100;
  out_ << "\r[" << std::string(static_cast<size_t>(done), '#') << std::string(static_cast<size_t>(kWidth - done), ' ')
       << "] " << percent << "% " << what << (terminal_ ? "\033[K" : "") << std::flush;
}

std::ostream& ProgressBar::Line() {
  if (shown_) out_ << (terminal_ ? "\r\033[K" : "\n");
  shown_ = false;
  return out_;
}

void ProgressBar::Done() {
  if (shown_) out_ << (terminal_ ? "\r\033[K" : "\n") << std::flush;
  shown_ = false;
}

}  // namespace turfbook::platform

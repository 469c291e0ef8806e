// SPDX-License-Identifier: MIT
// The progress bar of the long command-line runs (the import, the full sample
// database): "[#####     ]  40% reading" redrawn in place, drawn only once the work has
// taken a second. A file or pipe gets a tenth of the redraws a terminal gets, and a
// line after the bar.
#pragma once

#include <chrono>
#include <ostream>

namespace turfbook::platform {

class ProgressBar {
 public:
  // out writes to the descriptor fd (kStandardOutput, kStandardError); nothing is
  // drawn when shown is false.
  ProgressBar(std::ostream& out, int fd, bool shown);
  // share: 0 to 1 of the work done; what: the step it is at ("reading").
  void Show(double share, const char* what);
  // Before a line of text: the bar's line is cleared.
  std::ostream& Line();
  // The bar's line is cleared (on a terminal) or ended.
  void Done();

 private:
  std::ostream& out_;
  bool enabled_;
  bool terminal_;
  bool shown_ = false;
  int last_percent_ = -1;
  const char* last_what_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace turfbook::platform

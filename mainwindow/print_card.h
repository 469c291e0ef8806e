// SPDX-License-Identifier: MIT
// Turfbook32 --print-card CODE YYYY-MM-DD OUT.pdf: the day's past performances of one
// card written to a PDF file without any window (and without a display), for scripts
// that print tomorrow's card at night.
#pragma once

namespace turfbook {

inline constexpr const char* kPrintCardOption = "--print-card";

// Runs the print; 0 when OUT.pdf was written, 1 (after saying on standard error what
// is missing or what failed) otherwise. argv[1] is kPrintCardOption.
int RunPrintCard(int argc, char** argv);

}  // namespace turfbook

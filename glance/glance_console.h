// SPDX-License-Identifier: MIT
// The console side of the look-up: the command line, the output encoding, the
// buffered standard output and the prompt loop.
#pragma once

#include <string>

namespace turfbook::glance {

enum class OutputEncoding { kAuto, kCp437, kUtf8 };

// A prefix that names an existing folder without a trailing "/" gets one; any other
// prefix stays as it is.
std::string DataFolderPrefix(const std::string& prefix);

// The prefix Glance reads: the one given, as DataFolderPrefix makes it; with none, the
// working folder ("") when it holds a database (a CHART.MAP), else the user's data
// folder, the one Turfbook32 reads.
std::string StartPrefix(const std::string& given);

// The whole program; gives the exit code.
int RunGlance(int argc, char** argv);

}  // namespace turfbook::glance

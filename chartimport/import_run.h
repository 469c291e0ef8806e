// SPDX-License-Identifier: MIT
// One run of the chart import: the chart files of the paths read, their new races
// added to the database of the data folder, the result put in its place, and what
// happened reported.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "store/data_folder.h"

namespace turfbook::chartimport {

struct ImportOptions {
  std::string data_folder;  // ends in "/"
  bool rebuild = false;
  std::vector<std::string> paths;  // chart files and folders of them
  bool progress = false;           // a progress bar on `out` once the run takes a second
  double wait_seconds = kDefaultLockWaitSeconds;  // for another writer of the data folder
  // How much of what the files hold is kept in memory until it goes into the database
  // (in date order); a day past it is read again in its turn.
  size_t held_bytes = size_t{32} << 20;
};

// Exit code: 0 when every file was imported (or was known already), 1 when any was
// refused or the database could not be written.
int RunImport(const ImportOptions& options, std::ostream& out, std::ostream& err);

// The chart files of a path: the file itself, or a folder's chart files (IsChartFileName)
// in name order. Adds a message to `errors` for a path that is neither.
std::vector<std::string> ChartFilesOf(const std::string& path, std::vector<std::string>& errors);

}  // namespace turfbook::chartimport

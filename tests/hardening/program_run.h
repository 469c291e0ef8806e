// SPDX-License-Identifier: MIT
// Turfbook32 run as the user runs it, in a home folder of its own: its message boxes
// go to a file, its lock to a runtime folder of its own, its output to a file. A
// program that is up is closed from outside the way a desktop session closes it, with
// SIGTERM; a program that neither ends nor comes up in time is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "store/db_writer.h"
#include "support/temp_dir.h"

namespace turfbook::testing {

// Generous: a busy machine running the sanitizer build.
inline constexpr std::chrono::seconds kProgramLimit{60};

// A temporary home folder with a database in its data folder (none when image is
// null), a desktop folder and a runtime folder for the lock files.
class ProgramHome {
 public:
  explicit ProgramHome(const DatabaseImage* image);
  std::string Home() const { return dir_.path().string() + "/home"; }
  std::string DataFolder() const { return Home() + "/AshbyDaleData/Turfbook/Data/"; }
  std::string ResourcesFolder() const { return Home() + "/AshbyDaleData/Turfbook/Resources"; }
  std::string HistoryFile() const { return ResourcesFolder() + "/History.Lst"; }
  std::string Runtime() const { return dir_.path().string() + "/run"; }
  // Copy n's message log and its standard output and error.
  std::string Log(int n) const { return dir_.path().string() + "/messages-" + std::to_string(n) + ".log"; }
  std::string Output(int n) const { return dir_.path().string() + "/output-" + std::to_string(n) + ".txt"; }
  std::string Folder() const { return dir_.path().string(); }

  // The environment of a program run here, with copy n's log.
  std::vector<std::pair<std::string, std::string>> Environment(int n) const;

 private:
  TempDir dir_;
};

std::unique_ptr<ChildProcess> StartTurfbook32(const ProgramHome& home, int n);

// The process has its handler for SIGTERM in place: Turfbook32 installs it once its
// main window is shown, so from then on SIGTERM closes it the normal way.
bool CatchesTermination(pid_t pid);

struct RunResult {
  std::optional<int> exit_code;  // nothing: it hung and was killed
  bool came_up = false;          // it was up and was closed with SIGTERM
};

// Follows the program until it ends by itself, or comes up and is then closed with
// SIGTERM; kills it when either takes longer than the limit.
RunResult RunToEnd(ChildProcess& program, std::chrono::milliseconds limit = kProgramLimit);

// Waits until the program is up; false when it ended or the limit passed first.
bool WaitUntilUp(ChildProcess& program, std::chrono::milliseconds limit = kProgramLimit);

// A sanitizer's report in a program's output, or an empty text.
std::string SanitizerReport(const std::string& output);

}  // namespace turfbook::testing

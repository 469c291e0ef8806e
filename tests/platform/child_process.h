// SPDX-License-Identifier: MIT
// A program run as a child process with an environment of the test's choosing. Its
// standard output and error go to a file; a child still running when the object goes
// is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace turfbook::testing {

class ChildProcess {
 public:
  // env: set in (or replacing in) a copy of this process's environment.
  ChildProcess(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& env,
               const std::string& output_file);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit code once it has ended (128 + the signal when a signal ended it).
  std::optional<int> Poll();
  // Waits up to timeout; kills it and gives nothing when it is still running then.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  std::chrono::steady_clock::time_point StartTime() const { return started_; }
  pid_t Pid() const { return pid_; }
  // Sends signal_number while it has not been waited for; false once it has ended.
  bool Signal(int signal_number);

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  std::chrono::steady_clock::time_point started_;
};

// The whole of a text file; empty when it is missing.
std::string ReadFile(const std::string& path);
// Its lines without their line ends.
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace turfbook::testing

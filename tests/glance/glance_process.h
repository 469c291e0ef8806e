// SPDX-License-Identifier: MIT
// Runs the built Glance program as a child process: its standard input is a pipe
// (or a terminal), its standard output a pipe or a pseudo-terminal in raw mode (so
// the bytes arrive as written), its standard error a pipe.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace turfbook::testing {

struct ProcessResult {
  std::string out;
  std::string err;
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it
  bool hung = false;   // killed after the deadline
};

struct ProcessOptions {
  std::vector<std::string> args;
  // Added to (or replacing in) a copy of this process's environment, from which the
  // locale variables and TURFBOOK_TODAY are first removed. TURFBOOK_TODAY is set to
  // 2020-01-26 unless given here.
  std::vector<std::pair<std::string, std::string>> env;
  std::string working_folder;  // empty: this process's
  bool stdout_terminal = false;
  bool stdin_terminal = false;  // the same terminal as standard output

  ProcessOptions& Terminal(bool stdin_too = false) {
    stdout_terminal = true;
    stdin_terminal = stdin_too;
    return *this;
  }
  ProcessOptions& In(const std::string& folder) {
    working_folder = folder;
    return *this;
  }
  ProcessOptions& Env(const std::vector<std::pair<std::string, std::string>>& values) {
    env = values;
    return *this;
  }
};

inline ProcessOptions Args(std::vector<std::string> args) {
  ProcessOptions options;
  options.args = std::move(args);
  return options;
}

// A running child. Every wait ends at the deadline, so a program that hangs fails
// its test instead of stopping the test run.
class GlanceProcess {
 public:
  static constexpr std::chrono::seconds kDeadline{60};

  explicit GlanceProcess(const ProcessOptions& options);
  ~GlanceProcess();
  GlanceProcess(const GlanceProcess&) = delete;
  GlanceProcess& operator=(const GlanceProcess&) = delete;

  // Writes to the child's standard input (all of it, unless the child closed it).
  void Write(const std::string& bytes);
  void CloseInput();
  // Reads standard output until it holds `text` after everything read so far
  // was searched; false at the end of output or the deadline.
  bool ReadUntil(const std::string& text);
  // Writes what is left of `input`, closes standard input, reads both outputs to
  // their end and waits for the child.
  ProcessResult Finish(const std::string& input = "");

 private:
  bool Pump(bool until_end, const std::string* wanted, size_t search_from);

  int pid_ = -1;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  bool out_is_terminal_ = false;
  std::string pending_input_;
  ProcessResult result_;
  std::chrono::steady_clock::time_point deadline_;
};

ProcessResult RunGlance(const ProcessOptions& options, const std::string& input);

}  // namespace turfbook::testing

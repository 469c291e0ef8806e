// SPDX-License-Identifier: MIT
#include "program_run.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace turfbook::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the program in a throwaway home and follows it from start to exit code. The constructor
// lays out the folders that Environment names to the child. RunToEnd first calls WaitUntilUp,
// which polls CatchesTermination, because SIGTERM sent before the handler is in place would kill
// the program instead of closing it.
ProgramHome::ProgramHome(const DatabaseImage* image) {
  fs::create_directories(Home() + "/Desktop");
  fs::create_directories(Runtime());
  // Sets the mode to exactly 0700, whatever the umask left, as the XDG rules ask of a runtime
  // folder.
  fs::permissions(Runtime(), fs::perms::owner_all);
  if (image) image->WriteTo(DataFolder());
}

std::vector<std::pair<std::string, std::string>> ProgramHome::Environment(int n) const {
  return {{"USERPROFILE", Home()},
          {"HOME", Home()},
          {"XDG_RUNTIME_DIR", Runtime()},
          {"XDG_CONFIG_HOME", Home() + "/.config"},
          {"XDG_CACHE_HOME", Home() + "/.cache"},
          {"XDG_DATA_HOME", Home() + "/.local/share"},
          {"TURFBOOK_MESSAGE_LOG", Log(n)},
          {"TURFBOOK_TODAY", "2020-01-26"},
          {"TURFBOOK_64BIT_SYSTEM", "1"},
          {"QT_QPA_PLATFORM", "offscreen"}};
}

std::unique_ptr<ChildProcess> StartTurfbook32(const ProgramHome& home, int n) {
  return std::make_unique<ChildProcess>(std::vector<std::string>{TURFBOOK32_PATH},
                                        home.Environment(n), home.Output(n));
}

bool CatchesTermination(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
    // Signal n has bit n - 1 in the mask: SIGTERM is 15, so 4000 hexadecimal shifted right by 14
    // gives 1.
    return (caught >> (SIGTERM - 1)) & 1;
  }
  // Also the answer when the process is gone and its status file cannot be opened.
  return false;
}

bool WaitUntilUp(ChildProcess& program, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (program.Poll()) return false;
    if (CatchesTermination(program.Pid())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

RunResult RunToEnd(ChildProcess& program, std::chrono::milliseconds limit) {
  RunResult result;
  if (!WaitUntilUp(program, limit)) {
    // Ended by itself, or killed now when it is still starting.
    result.exit_code = program.Wait(std::chrono::milliseconds(0));
    return result;
  }
  result.came_up = true;
  program.Signal(SIGTERM);
  // The close gets the full limit afresh, not what the start left of it.
  result.exit_code = program.Wait(limit);
  return result;
}

std::string SanitizerReport(const std::string& output) {
  for (const char* mark : {"Sanitizer", "runtime error:"}) {
    const size_t at = output.find(mark);
    // A mark at 1000 returns the text from 800 to 2800; one at 150 starts at 0.
    if (at != std::string::npos) return output.substr(at > 200 ? at - 200 : 0, 2000);
  }
  return "";
}

}  // namespace turfbook::testing

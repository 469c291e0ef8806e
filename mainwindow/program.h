// SPDX-License-Identifier: MIT
// Turfbook32 from start to end: the store opened before any window exists, the one
// copy check, the start-up window, every window created once in a fixed order, the
// message loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "logic/startup.h"
#include "reports/page.h"
#include "logic/program_state.h"
#include "store/environ.h"
#include "store/stores.h"

class QWidget;

namespace turfbook {

class HelpSplash;
class HorseHistory;
class MainForm;
class SideWindows;

inline constexpr const char* kInstanceLockName = "!Turfbook32@@@";
inline constexpr const char* kSecondCopyMessage =
    "Whoa!  Only one instance of Turfbook32.EXE at a time.";

class Program {
 public:
  // Opens the stores and sets the state (OpenStoresAtStartup). Throws StoreError.
  explicit Program(UserEnvironment env);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The main window (its creation handler runs now), then the side windows.
  void CreateWindows();

  // Every window, in the order created.
  const std::vector<QWidget*>& Windows() const { return windows_; }
  MainForm& Main() { return *main_; }
  SideWindows& Side() { return *side_; }
  HorseHistory& History();
  HelpSplash& Help();
  RacingStores& Stores() { return stores_; }
  ProgramState& State() { return state_; }
  Page& CurrentPage() { return page_; }
  const std::string& UpdatedThrough() const { return updated_through_; }

 private:
  UserEnvironment env_;
  RacingStores stores_;
  ProgramState state_;
  Page page_;
  std::string updated_through_;

  // Destroyed side windows first: they know the main window.
  std::unique_ptr<MainForm> main_;
  std::unique_ptr<SideWindows> side_;
  std::vector<QWidget*> windows_;
};

// The program entry: start-up, the message loop, its exit code.
int RunTurfbook(int argc, char** argv);

}  // namespace turfbook

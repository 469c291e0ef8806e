// SPDX-License-Identifier: MIT
// Turfbook32 as a process on a real X server (or on a Wayland compositor's), driven by
// the keys and clicks of a person: what the program shows (its messages go to a
// file), and when it ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hardening/program_run.h"
#include "mainwindow/main_fixture.h"
#include "x_server.h"

namespace turfbook::testing {

using namespace std::chrono_literals;

class DesktopSession : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;

  void SetUp() override { StartServer(false); }

  void StartServer(bool window_manager) {
    std::string missing;
    x_ = XServer::Start(window_manager, home_.Folder(), &missing);
    if (!x_) GTEST_SKIP() << missing;
  }

  // Turfbook32 on the X server; `prefix` runs it (prlimit, say).
  void Launch(std::vector<std::pair<std::string, std::string>> env = {}, std::vector<std::string> prefix = {}) {
    Run(TURFBOOK32_PATH, std::move(env), std::move(prefix));
    const auto window = x_->WaitForWindow("Turfbook32");
    ASSERT_TRUE(window) << "no main window on " << x_->Display() << ": " << ReadFile(home_.Output(1));
    window_ = *window;
    // The main window has the keyboard once typed keys reach its field.
    ASSERT_TRUE(WaitForMessage("[HOME]", [this] { Keys({"Home"}); }));
  }

  // The program on the server, up (its handler for SIGTERM in place) when this returns.
  void Run(const std::string& program, std::vector<std::pair<std::string, std::string>> env = {},
           std::vector<std::string> prefix = {}) {
    std::vector<std::pair<std::string, std::string>> all = home_.Environment(1);
    for (auto& entry : x_->ClientEnvironment()) env.push_back(std::move(entry));
    // The X client libraries keep what they allocate until the process ends; in a
    // sanitizer build that is not this program's leak.
    env.emplace_back("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
    for (const auto& [name, value] : env) {
      std::erase_if(all, [&name](const auto& entry) { return entry.first == name; });
      all.emplace_back(name, value);
    }
    prefix.push_back(program);
    program_ = std::make_unique<ChildProcess>(prefix, all, home_.Output(1));
    if (program == TURFBOOK32_PATH) {
      ASSERT_TRUE(WaitUntilUp(*program_)) << ReadFile(home_.Output(1));
    }
  }

  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"key", "--delay", "30"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_TRUE(x_->Input(args));
  }
  void Type(const std::string& text) { ASSERT_TRUE(x_->Input({"type", "--delay", "30", text})); }

  std::vector<std::string> Messages() const { return ReadLines(home_.Log(1)); }
  // Does `act` (again, every half second) until the message log holds `text` once more
  // than it did before; false after ten seconds.
  bool WaitForMessage(const std::string& text, const std::function<void()>& act) {
    auto count = [&] {
      int n = 0;
      for (const std::string& line : Messages()) n += line == text;
      return n;
    };
    const int before = count();
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      act();
      for (int i = 0; i < 25; ++i) {
        if (count() > before) return true;
        std::this_thread::sleep_for(20ms);
      }
    }
    return false;
  }
  // The program's end within the limit, with its exit code.
  std::optional<int> EndsWithin(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      if (const auto code = program_->Poll()) return code;
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  ProgramHome home_{&Image()};
  std::unique_ptr<XServer> x_;
  std::unique_ptr<ChildProcess> program_;
  std::string window_;

  static const DatabaseImage& Image() {
    static const DatabaseImage image = DatabaseImage::Build(CardDraft());
    return image;
  }
};

// A press held on the display shows the help window; the field keeps the name typed
// and the keyboard, and Esc then ends the program at once.
}  // namespace turfbook::testing

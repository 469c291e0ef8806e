// SPDX-License-Identifier: MIT
// A real X server for tests (Xvfb), with or without a window manager (openbox), and
// the keyboard and mouse of that server driven from outside (xdotool, through the X
// test extension, as a person's keys and clicks arrive).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace turfbook::testing {

class XServer {
 public:
  // Null when Xvfb (or, with a window manager, openbox) is not installed or does not
  // come up; why is in *missing.
  static std::unique_ptr<XServer> Start(bool window_manager, const std::string& folder, std::string* missing);
  ~XServer();

  // ":N", for DISPLAY.
  const std::string& Display() const { return display_; }
  bool WithWindowManager() const { return wm_ != nullptr; }

  // Runs xdotool with these arguments on this display; its output, or nothing when it
  // failed or took longer than the limit.
  std::optional<std::string> Xdotool(const std::vector<std::string>& arguments,
                                     std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  // The id of the visible window of that exact title, waiting up to the limit.
  std::optional<std::string> WaitForWindow(const std::string& title,
                                           std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

 private:
  XServer() = default;
  std::string display_;
  std::string folder_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> wm_;
};

}  // namespace turfbook::testing

// SPDX-License-Identifier: MIT
// A real X server for tests (Xvfb), with or without a window manager (openbox), and
// the keyboard and mouse of that server driven from outside (xdotool, through the X
// test extension, as a person's keys and clicks arrive). Or a Wayland compositor
// (weston) with its X server for X programs (XWayland).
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

  // Weston and its XWayland, whose windows Display() and Xdotool reach.
  // kHeadless: weston's headless back end, which has no keyboard: the X server hands
  // keys typed into it to the window under the middle of the screen (where the main
  // window always stands). kNested: weston shown in an Xvfb server, whose keyboard is
  // weston's: keys typed (Input) reach the window weston gives the keyboard to.
  enum class Weston { kHeadless, kNested };
  static std::unique_ptr<XServer> StartWeston(Weston kind, const std::string& folder, std::string* missing);
  ~XServer();

  // ":N", for DISPLAY.
  const std::string& Display() const { return display_; }
  bool WithWindowManager() const { return wm_ != nullptr; }

  // What a program shown here has in its environment: DISPLAY, and under weston
  // WAYLAND_DISPLAY and XDG_SESSION_TYPE with no window system chosen, as on a Wayland
  // desktop; on Xvfb the X window system chosen.
  std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;
  // Runs xdotool on the server whose keyboard and mouse reach the programs.
  std::optional<std::string> Input(const std::vector<std::string>& arguments) const;

  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool HoldsCentreOf(const Geometry& other) const {
      const int cx = other.x + other.width / 2, cy = other.y + other.height / 2;
      return cx >= x && cx < x + width && cy >= y && cy < y + height;
    }
  };
  // Where a window stands on the screen, as xdotool reports it.
  std::optional<Geometry> WindowGeometry(const std::string& window) const;
  // The window that has the keyboard, when one has.
  std::optional<std::string> FocusedWindow() const;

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
  // Under weston: its socket, and the Xvfb it is shown in.
  std::string wayland_display_;
  std::unique_ptr<XServer> host_;
};

}  // namespace turfbook::testing

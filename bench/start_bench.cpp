// SPDX-License-Identifier: MIT
// Turfbook32 as a user starts it, on the full-scale sample database: from exec to its
// main window shown on a real X server (Xvfb) with a window manager (openbox), the
// whole process each time. The window counts as shown when the window manager maps
// the frame that holds it. Without Xvfb or openbox the benchmark is skipped.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_data.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts a program with extra environment variables, its output to `log`.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    bench::RedirectOutput(log);
    bench::ExecProgram(args);
  }
  return pid;
}

// SIGTERM lets the X server take its socket and lock file away.
void Stop(pid_t pid, int signal = SIGKILL) {
  if (pid <= 0) return;
  kill(pid, signal);
  waitpid(pid, nullptr, 0);
}

// The title of a window (WM_NAME), or "".
std::string Title(xcb_connection_t* c, xcb_window_t w) {
  auto* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256), nullptr);
  if (!reply) return {};
  std::string title(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<size_t>(xcb_get_property_value_length(reply)));
  free(reply);
  return title;
}

// Whether the window, or a window inside it (the client in a frame), has the title.
bool Holds(xcb_connection_t* c, xcb_window_t w, const std::string& title, int depth = 0) {
  if (Title(c, w) == title) return true;
  if (depth == 2) return false;
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
  if (!tree) return false;
  bool found = false;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
    found = Holds(c, children[i], title, depth + 1);
  free(tree);
  return found;
}

// Xvfb and openbox on a display of their own, for the benchmark's run.
struct Desktop {
  std::string display;
  pid_t xvfb = -1, openbox = -1;
  std::string missing;
  ~Desktop() {
    Stop(openbox, SIGTERM);
    Stop(xvfb, SIGTERM);
  }
  bool Up(const fs::path& folder) {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/bin/openbox"})
      if (access(p, X_OK) != 0) {
        missing = std::string(p) + " is not installed";
        return false;
      }
    for (int n = 500 + getpid() % 200; n < 900; n += 7) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      display = ":" + std::to_string(n);
      xvfb = Start({"/usr/bin/Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                   (folder / "xvfb.log").string());
      const auto deadline = Clock::now() + std::chrono::seconds(10);
      while (Clock::now() < deadline && waitpid(xvfb, nullptr, WNOHANG) == 0) {
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        const bool ok = !xcb_connection_has_error(c);
        xcb_disconnect(c);
        if (ok) {
          openbox = Start({"/usr/bin/openbox"}, {"DISPLAY=" + display}, (folder / "openbox.log").string());
          return WaitForWindowManager();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      Stop(xvfb, SIGTERM);
      xvfb = -1;
    }
    missing = "no X server came up";
    return false;
  }
  // A window manager holds the root window's redirection: another client asking for it fails.
  bool WaitForWindowManager() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
      const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
      xcb_generic_error_t* error =
          xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
      const bool managed = error != nullptr;
      free(error);
      xcb_disconnect(c);
      if (managed) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    missing = "openbox did not come up";
    return false;
  }
};

void BM_ExecToMainWindowVisible(benchmark::State& state) {
  const fs::path database = bench::FullDatabase(SAMPLEDB_PATH);
  const fs::path home = bench::TurfbookHome(database);
  const fs::path folder = database.parent_path() / "start-bench";
  fs::create_directories(folder / "config");
  fs::create_directories(folder / "runtime");
  fs::permissions(folder / "runtime", fs::perms::owner_all);
  Desktop desktop;
  if (!desktop.Up(folder)) {
    state.SkipWithError(desktop.missing.c_str());
    return;
  }
  const std::vector<std::string> env = {
      "DISPLAY=" + desktop.display,       "QT_QPA_PLATFORM=xcb",
      "XDG_SESSION_TYPE=x11",             "USERPROFILE=" + home.string(),
      "HOME=" + home.string(),            "XDG_CONFIG_HOME=" + (folder / "config").string(),
      "XDG_RUNTIME_DIR=" + (folder / "runtime").string()};
  xcb_connection_t* c = xcb_connect(desktop.display.c_str(), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const pid_t program = Start({TURFBOOK32_PATH}, env, (folder / "turfbook.log").string());
    bool shown = false;
    const auto deadline = t0 + std::chrono::seconds(20);
    while (!shown && Clock::now() < deadline && !xcb_connection_has_error(c)) {
      xcb_generic_event_t* event = xcb_poll_for_event(c);
      if (!event) {
        pollfd ready{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&ready, 1, 100);
        continue;
      }
      if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        shown = Holds(c, map->window, "Turfbook32");
      }
      free(event);
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    Stop(program);
    if (!shown) {
      state.SkipWithError("the main window was not shown");
      break;
    }
  }
  xcb_disconnect(c);
}
// On a shared machine the fastest of the runs is the one least disturbed.
BENCHMARK(BM_ExecToMainWindowVisible)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

}  // namespace
}  // namespace turfbook

BENCHMARK_MAIN();

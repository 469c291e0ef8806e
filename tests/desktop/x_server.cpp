// SPDX-License-Identifier: MIT
#include "x_server.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <cctype>
#include <fstream>
#include <thread>

namespace turfbook::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Looks in three fixed folders, not along PATH, and gives the full path of the first file there
// that may be executed; nullopt when none has it.
std::optional<std::string> Installed(const std::string& program) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    const std::string path = std::string(folder) + program;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

// Runs a program to its end within the limit; its output, or nothing when it failed.
std::optional<std::string> RunTool(const std::vector<std::string>& argv, const std::string& display,
                                   const std::string& output, std::chrono::milliseconds limit) {
  std::error_code ec;
  // With an error_code a file that is not there yet is no error. Removing it first keeps the text
  // of an earlier run out of this run's result.
  fs::remove(output, ec);  // the child appends
  ChildProcess tool(argv, {{"DISPLAY", display}}, output);
  const std::optional<int> code = tool.Wait(limit);
  // A run that gave no exit code within the limit and one that ended with a code other than 0 look
  // the same to the caller.
  if (!code || *code != 0) return std::nullopt;
  return ReadFile(output);
}

// The display's lock file holds the process number of our server, which still runs.
bool HoldsDisplay(ChildProcess& server, int display) {
  // The lock file pads the number with leading blanks, which stol skips. Text without a number
  // makes stol throw, which counts as not holding the display.
  const std::string lock = ReadFile("/tmp/.X" + std::to_string(display) + "-lock");
  try {
    return std::stol(lock) == static_cast<long>(server.Pid()) && !server.Poll();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::unique_ptr<XServer> XServer::Start(bool window_manager, const std::string& folder, std::string* missing) {
  const std::optional<std::string> xvfb = Installed("Xvfb");
  const std::optional<std::string> xdotool = Installed("xdotool");
  const std::optional<std::string> xprop = Installed("xprop");
  const std::optional<std::string> openbox = Installed("openbox");
  // openbox is asked for only when a window manager is wanted, so StartWeston's nested server does
  // without it.
  if (!xvfb || !xdotool || !xprop || (window_manager && !openbox)) {
    *missing = "Xvfb, xdotool, xprop" + std::string(window_manager ? " and openbox" : "") + " are needed";
    return nullptr;
  }
  std::unique_ptr<XServer> x(new XServer);
  x->folder_ = folder;
  // A display number that no other test run holds: Xvfb ends at once on one in use.
  for (int n = 60 + static_cast<int>(::getpid() % 200); n < 400 && !x->server_; n += 7) {
    // The process number spreads test runs over the numbers: process 1234 starts at 60 + 34 = 94
    // and goes on with 101, 108 and so on below 400.
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
    const std::string display = ":" + std::to_string(n);
    auto server = std::make_unique<ChildProcess>(
        std::vector<std::string>{*xvfb, display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        std::vector<std::pair<std::string, std::string>>{}, folder + "/xvfb" + std::to_string(n) + ".txt");
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    bool up = false;
    while (Clock::now() < deadline && !server->Poll()) {
      // The socket can exist before the server answers, so xprop must also get a reply from the
      // root window. Looking for the socket first saves starting xprop in vain.
      if (fs::exists(socket) &&
          RunTool({*xprop, "-root", "-display", display}, display, folder + "/probe.txt", std::chrono::seconds(5))) {
        up = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Two test runs may start a server on the same number at once: the one whose
    // server lost ends, but its probe may have reached the other's. The lock file
    // names the server that holds the display.
    if (!up || !HoldsDisplay(*server, n)) continue;
    // Only a server that answered and holds the lock gets here. Setting server_ is also what ends
    // the loop over the numbers.
    x->display_ = display;
    x->server_ = std::move(server);
  }
  if (!x->server_) {
    *missing = "no Xvfb display came up";
    return nullptr;
  }
  if (window_manager) {
    x->wm_ = std::make_unique<ChildProcess>(std::vector<std::string>{*openbox, "--sm-disable"},
                                            std::vector<std::pair<std::string, std::string>>{
                                                {"DISPLAY", x->display_}, {"HOME", folder}},
                                            folder + "/openbox.txt");
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    bool managing = false;
    while (Clock::now() < deadline && !x->wm_->Poll()) {
      // A window manager puts this property on the root window once it is in charge. xprop can end
      // with 0 when the property is absent, so the text is searched for a window id as well.
      const auto root = RunTool({*xprop, "-root", "_NET_SUPPORTING_WM_CHECK"}, x->display_, folder + "/probe.txt",
                                std::chrono::seconds(5));
      if (root && root->find("window id") != std::string::npos) {
        managing = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!managing) {
      *missing = "openbox did not come up";
      // Dropping x runs its destructor, which ends openbox and the Xvfb already started.
      return nullptr;
    }
  }
  return x;
}

// Starts weston and waits until its log tells the number of its X server. Unlike in Start,
// display_ is not chosen here but read from that log.
std::unique_ptr<XServer> XServer::StartWeston(Weston kind, const std::string& folder, std::string* missing) {
  const std::optional<std::string> weston = Installed("weston");
  const std::optional<std::string> xwayland = Installed("Xwayland");
  if (!weston || !xwayland || !Installed("xdotool")) {
    *missing = "weston, Xwayland and xdotool are needed";
    return nullptr;
  }
  std::unique_ptr<XServer> x(new XServer);
  x->folder_ = folder;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> argv{*weston, "--xwayland", "--socket=turfbook"};
  if (kind == Weston::kNested) {
    // The outer Xvfb comes first, because weston's X11 back end needs its DISPLAY at start. When
    // it fails, *missing already holds the reason from Start.
    x->host_ = Start(false, folder, missing);
    if (!x->host_) return nullptr;
    env.emplace_back("DISPLAY", x->host_->Display());
    argv.insert(argv.end(), {"--backend=x11-backend.so", "--use-pixman", "--width=1200", "--height=900"});
  } else {
    argv.insert(argv.end(), {"--backend=headless-backend.so", "--width=1280", "--height=1024"});
  }
  // A private runtime folder of its own holds the socket.
  const std::string runtime = folder + "/weston-run";
  fs::create_directories(runtime);
  // The runtime folder must belong to its user alone, so replace also takes away the group's and
  // others' rights that create_directories may have left.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  env.emplace_back("XDG_RUNTIME_DIR", runtime);
  // Windows appear and go at once, without animations that hold the keyboard.
  const std::string config = folder + "/weston.ini";
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // weston starts. An idle-time of 0 keeps weston from going idle in a long test.
  std::ofstream(config) << "[core]\nidle-time=0\n[shell]\nanimation=none\nclose-animation=none\n"
                           "startup-animation=none\nfocus-animation=none\n";
  const std::string log = folder + "/weston.log";
  argv.push_back("--config=" + config);
  argv.push_back("--log=" + log);
  x->server_ = std::make_unique<ChildProcess>(argv, env, folder + "/weston.txt");
  // An absolute path in WAYLAND_DISPLAY lets clients find the socket without knowing weston's
  // XDG_RUNTIME_DIR. Its last part must match the --socket name above.
  x->wayland_display_ = runtime + "/turfbook";
  // Its X server is started when the first X program connects; the log names it.
  const std::string listening = "xserver listening on display :";
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline && !x->server_->Poll()) {
    const std::string text = ReadFile(log);
    if (const size_t at = text.find(listening); at != std::string::npos) {
      const size_t digits = at + listening.size();
      size_t end = digits;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      // A character must follow the digits, or the number may be only half written: a log ending
      // in ":1" is read again, and ":12" with its line end gives display ":12".
      if (end > digits && end < text.size()) {
        x->display_ = ":" + text.substr(digits, end - digits);
        return x;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  *missing = "weston did not come up: " + ReadFile(log) + ReadFile(folder + "/weston.txt");
  return nullptr;
}

std::vector<std::pair<std::string, std::string>> XServer::ClientEnvironment() const {
  if (wayland_display_.empty()) return {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display_}};
  // No window system chosen: the programs choose.
  return {{"QT_QPA_PLATFORM", ""},
          {"DISPLAY", display_},
          {"WAYLAND_DISPLAY", wayland_display_},
          {"XDG_SESSION_TYPE", "wayland"}};
}

// Nested, the keys go to the outer Xvfb, whose keyboard weston uses. Window ids from WaitForWindow
// belong to the inner display, so they mean nothing in arguments passed here.
std::optional<std::string> XServer::Input(const std::vector<std::string>& arguments) const {
  return host_ ? host_->Xdotool(arguments) : Xdotool(arguments);
}

std::optional<XServer::Geometry> XServer::WindowGeometry(const std::string& window) const {
  const std::optional<std::string> shell = Xdotool({"getwindowgeometry", "--shell", window});
  if (!shell) return std::nullopt;
  // Lines of NAME=value.
  Geometry g;
  const std::pair<const char*, int*> fields[] = {{"X", &g.x}, {"Y", &g.y}, {"WIDTH", &g.width}, {"HEIGHT", &g.height}};
  for (const auto& [name, value] : fields) {
    const std::string key = "\n" + std::string(name) + "=";
    // The line break put in front lets the first line match too, and shifts positions by one. In
    // "WINDOW=5\nX=10" the key is found at 9, and 9 + 3 - 1 = 11 is where "10" starts in *shell.
    const size_t at = ("\n" + *shell).find(key);
    if (at == std::string::npos) return std::nullopt;
    // stoi stops at the line end. A value that is no number or does not fit gives nullopt for the
    // whole geometry, never a half-filled one.
    try {
      *value = std::stoi(shell->substr(at + key.size() - 1));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return g;
}

std::optional<std::string> XServer::FocusedWindow() const {
  // With -f xdotool reports the very window that has the focus, without climbing to a top-level
  // parent.
  const std::optional<std::string> focus = Xdotool({"getwindowfocus", "-f"});
  if (!focus || focus->empty()) return std::nullopt;
  return focus->substr(0, focus->find('\n'));
}

XServer::~XServer() {
  // Ended the way they expect, so that the server removes its lock and socket.
  for (ChildProcess* child : {wm_.get(), server_.get()}) {
    // The window manager ends before the server it is connected to. Either pointer may be null,
    // after a failed start or without a window manager. host_ is destroyed only after this body,
    // so a nested weston ends before the Xvfb that shows it.
    if (child && child->Signal(SIGTERM)) child->Wait(std::chrono::seconds(5));
  }
}

std::optional<std::string> XServer::Xdotool(const std::vector<std::string>& arguments,
                                            std::chrono::milliseconds limit) const {
  // Relies on Start and StartWeston giving no object when xdotool is not installed.
  std::vector<std::string> argv{*Installed("xdotool")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // Each call removes and rewrites the same file, and a nested weston shares its folder with its
  // host, so calls must come one after another.
  return RunTool(argv, display_, folder_ + "/xdotool.txt", limit);
}

std::optional<std::string> XServer::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    // The anchors keep "Find" from matching a longer title that contains it. A search that finds
    // nothing or fails is tried again until the deadline; one begun just before it may overrun the
    // limit by its own 5 seconds.
    const auto found = Xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}, std::chrono::seconds(5));
    // xdotool prints one id a line; when several windows match, the first is taken.
    if (found && !found->empty()) return found->substr(0, found->find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

}  // namespace turfbook::testing

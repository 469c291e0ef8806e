// SPDX-License-Identifier: MIT
#include "platform/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/program_options.h"

namespace turfbook::platform {
namespace {

// Decides from arguments and environment alone whether the program ends early. EarlyCommandLine
// scans the arguments in order and answers a help or version request at once; only after the scan
// does it weigh the chosen platform against the display variables. Set treats an empty variable
// like a missing one.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// xcb and wayland (with their options, "xcb:...") talk to a display server; offscreen,
// minimal, vnc, eglfs and the like do not.
bool PlatformNeedsDisplay(std::string_view platform) {
  const std::string_view base = platform.substr(0, platform.find(':'));
  // No name at all counts as needing a display; the prefix test also takes in names such as
  // wayland-egl.
  return base.empty() || base == "xcb" || base.rfind("wayland", 0) == 0;
}

}  // namespace

std::string ProjectVersion() { return TURFBOOK_VERSION; }

void ChooseWindowSystem() {
  // A Wayland client cannot place its windows nor give one of them the keyboard: the
  // compositor does both as it sees fit. The X server of a Wayland desktop (XWayland)
  // lets a window stand over the one it belongs to and take the keyboard.
  if (Set("WAYLAND_DISPLAY") && Set("DISPLAY") && !Set("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

void UseWindowlessPlatform() {
  if (!Set("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

std::optional<int> EarlyCommandLine(int argc, const char* const* argv,
                                    const ProgramDescription& program) {
  std::string platform;
  if (const char* chosen = std::getenv("QT_QPA_PLATFORM")) platform = chosen;
  ProgramOptions options(argc, argv, "[Qt options]",
                         std::string(program.summary) +
                             "\n"
                             "\n"
                             "  --help     print this and end\n"
                             "  --version  print the version and end\n" +
                             std::string(program.more_options ? program.more_options : "") +
                             "\n"
                             "The racing database is read from the folder AshbyDaleData/Turfbook/Data/ of\n"
                             "USERPROFILE, or of HOME when USERPROFILE is not set. TURFBOOK_TODAY=YYYY-MM-DD\n"
                             "fixes the day the programs take as today.\n",
                         program.name);
  // The toolkit's own options, which it reads when the application object is made.
  for (const char* name : {"-platform", "--platform"}) options.Value(name, "a platform", platform);
  for (const char* name : {"-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
                           "-qwindowtitle", "-display", "-geometry", "-style", "--style", "-stylesheet",
                           "--stylesheet", "-session", "-qmljsdebugger"})
    options.Value(name, "a value", [](const std::string&) { return std::string(); });
  options.Flag({"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount"}, [] {});
  if (const auto status = options.Parse()) return status;
  if (PlatformNeedsDisplay(platform) && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "%s: %s\n", options.Program().c_str(), kNoDisplayMessage);
    return 1;
  }
  if (platform.empty()) ChooseWindowSystem();
  return std::nullopt;
}

}  // namespace turfbook::platform

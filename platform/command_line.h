// SPDX-License-Identifier: MIT
// What the windowed programs do with their command line before the application object
// exists: --help and --version answer without a display, and a missing display is
// said plainly instead of ending in the toolkit's abort.
#pragma once

#include <optional>
#include <string>

namespace turfbook::platform {

struct ProgramDescription {
  const char* name;     // "Turfbook32": what it is called when argv[0] is empty
  const char* summary;  // one line: what the program is
  // More lines of options for --help ("  --x  what it does\n"), or null.
  const char* more_options = nullptr;
};

// The program's exit code when it is to end now: 0 after printing --help or --version
// on standard output, 1 after saying on standard error that there is no display.
// 2 after a command line it does not take, said as every program says it
// (platform/program_options.h). Nothing when it goes on to make its windows. A
// platform chosen with QT_QPA_PLATFORM or -platform other than xcb or wayland needs no
// display; with neither chosen, the window system is ChooseWindowSystem's. The
// toolkit's own options (-platform, -style, ...) are let through to it.
std::optional<int> EarlyCommandLine(int argc, const char* const* argv,
                                    const ProgramDescription& program);

// On a Wayland desktop that runs an X server for X programs (WAYLAND_DISPLAY and
// DISPLAY both set), the programs' windows go to that X server (QT_QPA_PLATFORM=xcb):
// there a side window stands where the program puts it, over the main window, and
// takes the keyboard. QT_QPA_PLATFORM=wayland chooses the compositor itself.
void ChooseWindowSystem();

// For a program run that shows no window (a print from the command line): the
// offscreen platform, unless QT_QPA_PLATFORM already names one. Call before the
// application object exists.
void UseWindowlessPlatform();

// The text of the missing display, for the programs and their tests.
inline constexpr char kNoDisplayMessage[] =
    "needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)";

// The version of every program of the project: the project version of the build
// (CMakeLists.txt), the one place it is written.
std::string ProjectVersion();

}  // namespace turfbook::platform

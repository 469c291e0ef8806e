// SPDX-License-Identifier: MIT
// The programs' --help and --version, and the windowed programs without a display,
// run as processes; the window class and icon every window gets.
#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>

#include "installed_commands.h"
#include "platform/child_process.h"
#include "platform/identity.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

using namespace testing;

// Runs the programs as child processes and checks their exit codes and printed text; the last test
// checks the window identity inside the test process itself. RunProgram gives each run a fresh
// temporary folder as its home and collects the output there. The windowed programs get kNoDisplay
// or a variant of it, so the results do not depend on the desktop the tests are started from.
struct ProgramRun {
  int exit_code;
  std::string output;  // standard output and error
};

ProgramRun RunProgram(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& env) {
  TempDir dir;
  const std::string out = (dir.path() / "output").string();
  std::vector<std::pair<std::string, std::string>> full = env;
  full.emplace_back("USERPROFILE", dir.path().string());
  ChildProcess child(argv, full, out);
  const std::optional<int> code = child.Wait(std::chrono::seconds(20));
  // Wait gives nothing when it had to kill the child after 20 seconds; -1 stands for that and
  // matches no code expected here. The output is read while dir still exists, since locals are
  // destroyed only after the result is built.
  return {code.value_or(-1), ReadFile(out)};
}

// No display and no platform chosen: what a login without a desktop has.
const std::vector<std::pair<std::string, std::string>> kNoDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};

// The first of each pair is the name the program must print when started from the path in the
// second.
const std::vector<std::pair<std::string, std::string>> kWindowedPrograms = {
    {"Turfbook32", TURFBOOK32_PATH}, {"Turfbook16", TURFBOOK16_PATH}};

TEST(WindowedProgramCommandLine, HelpAndVersionNeedNoDisplay) {
  for (const auto& [name, path] : kWindowedPrograms) {
    SCOPED_TRACE(name);
    const ProgramRun help = RunProgram({path, "--help"}, kNoDisplay);
    EXPECT_EQ(help.exit_code, 0);
    // rfind with position 0 can match only at the very start, so this asks that the output begins
    // with the usage line and that no warning comes before it.
    EXPECT_EQ(help.output.rfind("usage: " + name, 0), 0u) << help.output;
    EXPECT_NE(help.output.find("--version"), std::string::npos);

    const ProgramRun version = RunProgram({path, "--version"}, kNoDisplay);
    EXPECT_EQ(version.exit_code, 0);
    // Standard error goes to the same file, so exact equality also rules out any stray message
    // from Qt.
    EXPECT_EQ(version.output, name + " " + TURFBOOK_VERSION + "\n");
  }
}

TEST(WindowedProgramCommandLine, NoDisplaySaysSoAndEndsWithOne) {
  // Naming xcb or wayland does not help, as both need a display server; the answer must be the
  // same as with no platform chosen.
  const std::vector<std::vector<std::pair<std::string, std::string>>> kCases = {
      kNoDisplay,
      {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}},
      {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "wayland"}},
  };
  for (const auto& [name, path] : kWindowedPrograms) {
    for (const auto& env : kCases) {
      // The trace takes the platform from the last pair, so QT_QPA_PLATFORM has to stay last in
      // each case.
      SCOPED_TRACE(name + " QT_QPA_PLATFORM=" + env.back().second);
      const ProgramRun run = RunProgram({path}, env);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.output, name +
                                ": needs a graphical display (DISPLAY or WAYLAND_DISPLAY is "
                                "not set)\n");
    }
  }
}

TEST(WindowedProgramCommandLine, APlatformWithoutADisplayServerStarts) {
  // Turfbook32 on an empty home goes as far as the missing database, which it reports
  // in a message box (to the message log here) and not as a missing display.
  TempDir logs;
  const std::string log = (logs.path() / "messages.log").string();
  std::vector<std::pair<std::string, std::string>> env = kNoDisplay;
  env.emplace_back("TURFBOOK_MESSAGE_LOG", log);
  env.emplace_back("XDG_RUNTIME_DIR", logs.path().string());
  // The platform comes from the command line while QT_QPA_PLATFORM is empty, so the display check
  // has to take the argument into account too.
  const ProgramRun run = RunProgram({TURFBOOK32_PATH, "-platform", "offscreen"}, env);
  EXPECT_EQ(run.exit_code, 1);
  // A missing display also ends with 1, so the exit code alone cannot tell the two apart; the
  // output and the message log do.
  EXPECT_EQ(run.output.find("graphical display"), std::string::npos) << run.output;
  EXPECT_NE(ReadFile(log).find("Data"), std::string::npos) << ReadFile(log);
}

TEST(SampledbCommandLine, Version) {
  const ProgramRun version = RunProgram({SAMPLEDB_PATH, "--version"}, {});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output, std::string("sampledb ") + TURFBOOK_VERSION + "\n");
}

// Every program, started under its system name, says a wrong command line in one form
// on one line and ends with 2, and names itself in --help and --version.
TEST(ProgramCommandLine, EveryProgramNamesItselfAsStartedAndSaysUsageErrorsAlike) {
  const struct {
    const char* path;
    const char* system_name;
    const char* usage;  // what follows the name in the usage line
  } kPrograms[] = {
      {TURFBOOK32_PATH, kSystemMainProgram, "[Qt options]"},
      {TURFBOOK16_PATH, kSystemLauncher, "[Qt options]"},
      {GLANCE_PATH, kSystemGlance, "[--cp437 | --utf8] [--help] [--version] [data folder prefix]"},
      {CHARTIMPORT_PATH, kSystemChartImport, "[--data DIR] [--rebuild] [--wait SECONDS] PATH..."},
      {SAMPLEDB_PATH, kSystemSampleDb,
       "[--scale tiny|demo|full] [--seed N] [--today YYYY-MM-DD] [--force] OUTDIR"},
  };
  TempDir bin;
  for (const auto& program : kPrograms) {
    SCOPED_TRACE(program.system_name);
    const std::string started_as = (bin.path() / program.system_name).string();
    // The link runs the same program under another name, which it can learn only from how it was
    // started. All links go into one folder, so the system names in the table must differ:
    // create_symlink throws when the name is taken.
    std::filesystem::create_symlink(program.path, started_as);
    const std::string usage = std::string("usage: ") + program.system_name + " " + program.usage;

    const ProgramRun wrong = RunProgram({started_as, "--bogus", "x"}, kNoDisplay);
    EXPECT_EQ(wrong.exit_code, 2);
    // Only the unknown option is named, not the x after it, and equality holds the whole complaint
    // to one line.
    EXPECT_EQ(wrong.output, std::string(program.system_name) + ": unknown option --bogus; " + usage + "\n");

    // --help takes no value, so this form must count as a usage error and not be read as --help.
    const ProgramRun missing = RunProgram({started_as, "--help=x"}, kNoDisplay);
    EXPECT_EQ(missing.exit_code, 2) << missing.output;

    const ProgramRun help = RunProgram({started_as, "-h"}, kNoDisplay);
    EXPECT_EQ(help.exit_code, 0);
    // The help opens with the same usage text that the error line ends with, then a blank line, so
    // the two cannot drift apart.
    EXPECT_EQ(help.output.rfind(usage + "\n\n", 0), 0u) << help.output;

    const ProgramRun version = RunProgram({started_as, "--version"}, kNoDisplay);
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.output, std::string(program.system_name) + " " + TURFBOOK_VERSION + "\n");
  }
}

TEST(ProgramIdentity, EveryWindowGetsTheClassAndTheIconAtEverySize) {
  // This sets application-wide values, which the checks below read back and which stay set for
  // later tests in the same process.
  platform::SetProgramIdentity();
  EXPECT_EQ(QCoreApplication::applicationName(), QString::fromLatin1(platform::kWindowClass));
  EXPECT_EQ(QGuiApplication::desktopFileName(), QString::fromLatin1(platform::kDesktopName));
  const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
  // Each size must be there in its own right: an icon scales another size for one it lacks, so a
  // gap would not show as a null icon.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
    EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
  // The widget sets no icon of its own, so windowIcon falls back to the application's.
  QWidget window;
  EXPECT_FALSE(window.windowIcon().isNull());
}

}  // namespace
}  // namespace turfbook

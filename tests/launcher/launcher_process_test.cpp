// SPDX-License-Identifier: MIT
// The launcher as the user starts it: a copy of the built program in an installation
// folder under a temporary home, with stand-ins for the programs it starts that note
// where they ran and with which arguments.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "platform/child_process.h"
#include "platform/desktop_entry.h"
#include "support/held_lock.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::ChildProcess;
using testing::ReadFile;
using testing::ReadLines;

// Compared word for word with the line the launcher writes to its message log.
constexpr char kOnlyOne[] = "Whoa!  Only one instance of Turfbook16.EXE at a time.";
// The names of the two shortcuts; their files on the desktop add ".desktop".
constexpr char k16[] = "Ashby Dale TURFBOOK-16";
constexpr char k32[] = "Ashby Dale TURFBOOK-32";

// What Follow saw of one launcher run. Both times count from the start of the launcher's process.
struct Outcome {
  std::optional<int> exit_code;          // nothing: still running at the deadline
  std::optional<milliseconds> started;  // when the stand-in had run, from the launch
  milliseconds ended{0};
};

class LauncherProcessTest : public ::testing::Test {
 protected:
  LauncherProcessTest() {
    fs::create_directories(runtime_);
    // The launcher's lock file lives here. A runtime folder is meant to be open to its owner
    // alone, so the access is set outright and does not depend on the umask.
    fs::permissions(runtime_, fs::perms::owner_all);
    fs::create_directories(desktop_);
    fs::create_directories(tmp_.path() / "config");
    // Points the desktop to a folder with a space in its name and not to the usual "Desktop", so
    // the shortcuts land in desktop_ when this setting is followed and its $HOME is expanded.
    std::ofstream(tmp_.path() / "config" / "user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"$HOME/My Desktop\"\n";
  }

  // Copies the program with its permissions, so the copy can be run. Making the parent folder also
  // creates the installation folder when the target is inside it, which the fixture does not do by
  // itself.
  fs::path CopyLauncher(const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(TURFBOOK16_PATH, to);
    return to;
  }

  // A stand-in program at install_/relative. It notes "program|working folder|argument|
  // ..." and stays for linger seconds.
  void AddStandIn(const std::string& relative, int linger = 0) {
    const fs::path program = install_ / relative;
    fs::create_directories(program.parent_path());
    std::ofstream out(program);
    // The script appends, so a second start adds a line and the number of lines is the number of
    // starts. pwd -P gives the folder with symbolic links resolved, hence fs::canonical in the
    // expected lines.
    out << "#!/bin/sh\nline=\"$0|$(pwd -P)\"\nfor a in \"$@\"; do line=\"$line|$a\"; done\n"
        << "printf '%s\\n' \"$line\" >> '" << record_.string() << "'\n";
    // exec turns the shell itself into sleep, so the process the launcher started lives on with
    // whatever file descriptors it inherited.
    if (linger > 0) out << "exec sleep " << linger << "\n";
    // The script has to be complete and no longer open for writing before anything runs it.
    out.close();
    fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
  }

  // Gives the launcher its home, runtime and configuration folders in the temporary folder, sends
  // its messages to a file, and uses Qt's offscreen platform so no display is needed. The flag
  // chooses which kind of system it takes itself to be on.
  std::unique_ptr<ChildProcess> Launch(const fs::path& launcher, bool is_64bit_system) {
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{launcher.string()},
        std::vector<std::pair<std::string, std::string>>{
            {"USERPROFILE", home_.string()},
            {"HOME", home_.string()},
            {"XDG_RUNTIME_DIR", runtime_.string()},
            {"XDG_CONFIG_HOME", (tmp_.path() / "config").string()},
            {"TURFBOOK_64BIT_SYSTEM", is_64bit_system ? "1" : "0"},
            {"TURFBOOK_MESSAGE_LOG", messages_.string()},
            {"QT_QPA_PLATFORM", "offscreen"}},
        output_.string());
  }

  // Follows the launcher to its end, noting when the stand-ins had run `runs` times.
  Outcome Follow(ChildProcess& launcher, size_t runs = 1) {
    Outcome run;
    // A limit for a launcher that hangs. The loop then ends with exit_code empty, which fails the
    // tests' comparison with a number.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // Poll gives nothing while the process runs, so the assignment serves as the loop's test and
    // keeps the exit code when it arrives.
    while (!(run.exit_code = launcher.Poll()) && Clock::now() < deadline) {
      if (!run.started && Records().size() >= runs) run.started = Since(launcher);
      std::this_thread::sleep_for(milliseconds(5));
    }
    run.ended = Since(launcher);
    if (!run.exit_code) launcher.Wait(milliseconds(0));
    if (!run.started && Records().size() >= runs) run.started = run.ended;
    return run;
  }

  // Uses the steady clock, so a change of the system time cannot bend the measured times.
  static milliseconds Since(const ChildProcess& process) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - process.StartTime());
  }

  std::vector<std::string> Records() const { return ReadLines(record_.string()); }
  std::vector<std::string> Messages() const { return ReadLines(messages_.string()); }
  std::string Output() const { return ReadFile(output_.string()); }

  // A set, because a folder's entries come in no fixed order.
  std::set<std::string> DesktopEntries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(desktop_)) names.insert(entry.path().filename());
    return names;
  }

  void ExpectShortcut(const std::string& name, const fs::path& target) {
    const fs::path file = desktop_ / (name + ".desktop");
    const std::string entry = ReadFile(file.string());
    // One word and no more: a target path with a space has to be quoted in the entry to come back
    // whole.
    EXPECT_EQ(testing::ExecWords(testing::EntryValue(entry, "Exec")),
              std::vector<std::string>{target.string()})
        << name;
    const testing::Validation validation = testing::ValidateDesktopFile(file.string());
    EXPECT_EQ(validation.exit_code, 0) << name << ": " << validation.output;
  }

  // Holds the launcher's lock as another launcher would, until released.
  int HoldLauncherLock() { return testing::HoldLockFile((runtime_ / "_Turfbook___.lock").string()); }

  // Declared first because the paths below are built from it; home_ likewise comes before install_
  // and desktop_.
  testing::TempDir tmp_;
  fs::path home_ = tmp_.path() / "home";
  fs::path install_ = home_ / "AshbyDaleData" / "Turfbook";
  fs::path desktop_ = home_ / "My Desktop";
  fs::path runtime_ = tmp_.path() / "run";
  fs::path record_ = tmp_.path() / "started.txt";
  fs::path messages_ = tmp_.path() / "messages.txt";
  fs::path output_ = tmp_.path() / "output.txt";
};

struct SystemCase {
  bool is_64bit_system;
  const char* program;         // what it starts, in the installation folder
  const char* arguments;       // after the working folder, each after a "|"
  bool launcher_shortcut;      // "Ashby Dale TURFBOOK-16" is made
};

// Found by GoogleTest through the argument's type and used to describe the case in its output.
void PrintTo(const SystemCase& c, std::ostream* out) {
  *out << (c.is_64bit_system ? "64-bit system" : "32-bit system");
}

class LauncherSystemTest : public LauncherProcessTest,
                           public ::testing::WithParamInterface<SystemCase> {};

TEST_P(LauncherSystemTest, StartsItsProgramAfterASecondAndEndsASecondLater) {
  const SystemCase& c = GetParam();
  const fs::path launcher = CopyLauncher(install_ / "Turfbook16");
  // Both programs are there in both cases, so starting the wrong one leaves a line of its own in
  // the record.
  AddStandIn("Exec/Turfbook32");
  AddStandIn("Code/Tackroom");
  fs::create_directories(install_ / "Data");

  auto process = Launch(launcher, c.is_64bit_system);
  const Outcome run = Follow(*process);

  // Stops here on failure, as the times below mean nothing for a launcher that did not end
  // normally.
  ASSERT_EQ(run.exit_code, 0) << Output();
  // Exactly one start. On a 32-bit system the line is the path of Code/Tackroom, the installation
  // folder, "Data/" and "Turfbook16", joined by "|".
  EXPECT_EQ(Records(), std::vector<std::string>{(install_ / c.program).string() + "|" +
                                                fs::canonical(install_).string() + c.arguments});
  ASSERT_TRUE(run.started);
  // Loose bounds: the timer's first tick and the next one, on a busy machine.
  EXPECT_GE(*run.started, milliseconds(900));
  EXPECT_LE(*run.started, milliseconds(8000));
  // Below a full second because the start is noted when the script's line is seen, some time after
  // the tick that started it.
  EXPECT_GE(run.ended - *run.started, milliseconds(600));
  EXPECT_LE(run.ended - *run.started, milliseconds(8000));
  EXPECT_TRUE(Messages().empty()) << Output();

  std::set<std::string> expected = {std::string(k32) + ".desktop"};
  if (c.launcher_shortcut) expected.insert(std::string(k16) + ".desktop");
  EXPECT_EQ(DesktopEntries(), expected);
  ExpectShortcut(k32, install_ / "Exec" / "Turfbook32");
  if (c.launcher_shortcut) ExpectShortcut(k16, launcher);
}

INSTANTIATE_TEST_SUITE_P(Systems, LauncherSystemTest,
                         ::testing::Values(SystemCase{true, "Exec/Turfbook32", "", false},
                                           SystemCase{false, "Code/Tackroom", "|Data/|Turfbook16",
                                                      true}),
                         [](const auto& info) {
                           // GoogleTest allows letters, digits and underscores in these names, so
                           // the text from PrintTo would not do.
                           return info.param.is_64bit_system ? "On64Bit" : "On32Bit";
                         });

TEST_F(LauncherProcessTest, LauncherNamedOtherwiseStillStartsTheMainProgram) {
  // The same program under a lower-case file name; the expected start and shortcut are those of
  // the 64-bit case above.
  const fs::path launcher = CopyLauncher(install_ / "turfbook16");
  AddStandIn("Exec/Turfbook32");
  auto process = Launch(launcher, true);
  const Outcome run = Follow(*process);

  ASSERT_EQ(run.exit_code, 0) << Output();
  EXPECT_EQ(Records(), std::vector<std::string>{(install_ / "Exec/Turfbook32").string() + "|" +
                                                fs::canonical(install_).string()});
  EXPECT_EQ(DesktopEntries(), std::set<std::string>{std::string(k32) + ".desktop"});
  ExpectShortcut(k32, install_ / "Exec" / "Turfbook32");
}

// The second launcher starts while the first still runs; it waits for the first to
// end and then runs as usual. The started program lingers on: it must not have taken
// the lock with it.
TEST_F(LauncherProcessTest, SecondLauncherWaitsForTheFirstAndRuns) {
  const fs::path launcher = CopyLauncher(install_ / "Turfbook16");
  AddStandIn("Exec/Turfbook32", 6);

  auto first = Launch(launcher, true);
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Records().empty() && !first->Poll() && Clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(5));
  ASSERT_EQ(Records().size(), 1u) << Output();
  // Without an overlap the second launcher would have nothing to wait for and the test would prove
  // nothing.
  ASSERT_FALSE(first->Poll()) << "the first launcher ended with its start";

  auto second = Launch(launcher, true);
  const Outcome first_run = Follow(*first);
  // Two lines are needed here, since the first launcher's start is already in the record.
  const Outcome second_run = Follow(*second, 2);

  EXPECT_EQ(first_run.exit_code, 0) << Output();
  EXPECT_EQ(second_run.exit_code, 0) << Output();
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_TRUE(Messages().empty()) << Output();
}

TEST_F(LauncherProcessTest, WaitsForALockLetGoWithinTwoSeconds) {
  const fs::path launcher = CopyLauncher(install_ / "Turfbook16");
  AddStandIn("Exec/Turfbook32");
  // Taken before the launch, so the launcher finds the lock held from the beginning.
  const int held = HoldLauncherLock();
  auto process = Launch(launcher, true);
  // Half of the two seconds the launcher is ready to wait, and as long as its first tick takes. A
  // launcher that ignored the lock could have started its program by about now.
  std::this_thread::sleep_for(milliseconds(1000));
  EXPECT_TRUE(Records().empty());
  ::close(held);
  const Outcome run = Follow(*process);

  EXPECT_EQ(run.exit_code, 0) << Output();
  ASSERT_TRUE(run.started);
  // 1000 ms of waiting and 1000 ms to the first tick, less 100 ms of allowance.
  EXPECT_GE(*run.started, milliseconds(1900));  // the wait, then the first tick
  EXPECT_TRUE(Messages().empty()) << Output();
}

TEST_F(LauncherProcessTest, LockHeldLongerThanTwoSecondsGivesTheMessage) {
  const fs::path launcher = CopyLauncher(install_ / "Turfbook16");
  AddStandIn("Exec/Turfbook32");
  AddStandIn("Code/Tackroom");
  const int held = HoldLauncherLock();
  // The 32-bit case is the one that makes both shortcuts, so an empty desktop says the most here.
  // The lock stays held until Follow has returned.
  auto process = Launch(launcher, false);
  const Outcome run = Follow(*process);
  ::close(held);

  EXPECT_EQ(run.exit_code, 1) << Output();
  // The launcher must have used up its two seconds and not given up at once; 100 ms are allowed
  // for timing.
  EXPECT_GE(run.ended, milliseconds(1900));
  EXPECT_EQ(Messages(), std::vector<std::string>{kOnlyOne});
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(DesktopEntries().empty());
}

// A lock that cannot be taken is no lock: the launcher says why, naming the lock
// file, and starts nothing, instead of running beside another launcher.
TEST_F(LauncherProcessTest, ALockThatCannotBeTakenIsReportedAndNothingStarts) {
  const fs::path launcher = CopyLauncher(install_ / "Turfbook16");
  AddStandIn("Exec/Turfbook32");
  AddStandIn("Code/Tackroom");
  const fs::path lock = runtime_ / "_Turfbook___.lock";
  // Opening a folder for writing fails for any user, whereas a file without permissions would
  // still open for root.
  fs::create_directory(lock);  // a folder where the lock file should be
  auto process = Launch(launcher, false);
  const Outcome run = Follow(*process);

  EXPECT_EQ(run.exit_code, 1) << Output();
  // Stops the test before Messages()[0] is read from an empty list.
  ASSERT_EQ(Messages().size(), 1u) << Output();
  EXPECT_TRUE(Messages()[0].starts_with("Turfbook16 cannot make sure that only one copy of it runs"))
      << Messages()[0];
  EXPECT_NE(Messages()[0].find("cannot open the lock file " + lock.string()), std::string::npos)
      << Messages()[0];
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(DesktopEntries().empty());
}

TEST_F(LauncherProcessTest, MissingInstallationFolderIsReportedAndNothingMade) {
  // Nothing here creates install_. The launcher runs from another folder, and the message must
  // name install_, so the place is found from the home folder and not from the launcher's own
  // path.
  const fs::path launcher = CopyLauncher(tmp_.path() / "elsewhere" / "Turfbook16");
  auto process = Launch(launcher, false);
  const Outcome run = Follow(*process);

  EXPECT_EQ(run.exit_code, 1) << Output();
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u) << Output();
  EXPECT_NE(messages[0].find(install_.string()), std::string::npos) << messages[0];
  // The system's own wording for a path that does not exist has to be part of the message.
  EXPECT_NE(messages[0].find("No such file or directory"), std::string::npos) << messages[0];
  EXPECT_TRUE(DesktopEntries().empty());
}

TEST_F(LauncherProcessTest, InstallationFolderGoneBeforeTheStartIsReported) {
  const fs::path launcher = CopyLauncher(install_ / "Turfbook16");
  AddStandIn("Exec/Turfbook32");
  auto process = Launch(launcher, true);
  // The shortcut is made at the window's creation, a second before the start.
  const fs::path shortcut = desktop_ / (std::string(k32) + ".desktop");
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  // The shortcut serves as the signal that the window is up. The short pause matters, because the
  // folder has to be moved within the second that is left before the start.
  while (!fs::exists(shortcut) && !process->Poll() && Clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(2));
  fs::rename(install_, install_.string() + " moved");
  const Outcome run = Follow(*process);

  EXPECT_EQ(run.exit_code, 1) << Output();
  EXPECT_TRUE(Records().empty());
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u) << Output();
  // The path as it was before the move, which is the one the launcher tried.
  EXPECT_NE(messages[0].find(install_.string()), std::string::npos) << messages[0];
}

TEST_F(LauncherProcessTest, MissingMainProgramEndsQuietly) {
  const fs::path launcher = CopyLauncher(install_ / "Turfbook16");
  auto process = Launch(launcher, true);
  const Outcome run = Follow(*process);

  EXPECT_EQ(run.exit_code, 0) << Output();
  // The launcher still goes through both of its one-second steps, with 200 ms allowed for timing.
  EXPECT_GE(run.ended, milliseconds(1800));
  EXPECT_TRUE(Messages().empty()) << Output();
  // The shortcut is made before the start is tried, so it is there although its target is missing.
  EXPECT_EQ(DesktopEntries(), std::set<std::string>{std::string(k32) + ".desktop"});
}

}  // namespace
}  // namespace turfbook

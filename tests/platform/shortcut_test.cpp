// SPDX-License-Identifier: MIT
#include "platform/desktop_shortcut.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/child_process.h"
#include "platform/desktop_entry.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using platform::CreateDesktopShortcut;
using platform::DesktopShortcutPath;
using testing::EntryValue;
using testing::ExecWords;
using testing::ReadFile;
using testing::TempDir;
using testing::UnescapeString;

// Creates desktop entries in a scratch folder with CreateDesktopShortcut and reads them back.
// Apart from the case without a desktop folder, each test ends up handing its target path to
// ExpectPointsAt, which takes the entry apart and runs a validator on it. The last test goes on to
// let gio start the entry, with a recording script in the program's place. One link name serves
// all of them, so a second call for the same folder lands on the same file.
constexpr char kLinkName[] = "Ashby Dale TURFBOOK-32";

// A program that notes where it ran, and with which arguments, in `record`.
void WriteRecordingProgram(const fs::path& program, const fs::path& record) {
  // An ofstream makes no folders, so the script's own folder has to be there first.
  fs::create_directories(program.parent_path());
  // The record path stands between single quotes in the script, so it must hold none itself. A run
  // without arguments in /a/b appends the line "/a/b|".
  std::ofstream(program) << "#!/bin/sh\n"
                         << "printf '%s|%s\\n' \"$(pwd -P)\" \"$*\" >> '" << record.string()
                         << "'\n";
  // A file fresh from an ofstream has no execute bit; without one the desktop could not start the
  // script.
  fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
}

class ShortcutTest : public ::testing::Test {
 protected:
  ShortcutTest() { fs::create_directories(desktop_); }

  std::string Entry() const { return ReadFile(DesktopShortcutPath(kLinkName, desktop_.string())); }

  // Exec and Path are undone in different ways: Exec is split into words and must give exactly
  // one, even for a path with blanks, while Path is only unescaped. For the target
  // /t/Exec/Turfbook32, Path must read "/t/Exec/", closing slash included.
  void ExpectPointsAt(const fs::path& target) {
    const std::string entry = Entry();
    EXPECT_EQ(EntryValue(entry, "Type"), "Application");
    EXPECT_EQ(EntryValue(entry, "Icon"), "turfbook");
    EXPECT_EQ(EntryValue(entry, "Name"), kLinkName);
    EXPECT_EQ(ExecWords(EntryValue(entry, "Exec")), std::vector<std::string>{target.string()});
    EXPECT_EQ(UnescapeString(EntryValue(entry, "Path")), target.parent_path().string() + "/");
    const testing::Validation validation =
        testing::ValidateDesktopFile(DesktopShortcutPath(kLinkName, desktop_.string()));
    EXPECT_EQ(validation.exit_code, 0) << validation.output << entry;
  }

  TempDir tmp_;
  // Built from tmp_, so it must stay declared after it. The blank in the name takes every test
  // through a folder path with a space.
  fs::path desktop_ = tmp_.path() / "Desk top";
};

TEST_F(ShortcutTest, ValidEntryForTheProgramInItsFolder) {
  // Neither this program nor its folder is ever made: the entry is written without the target
  // being there.
  const fs::path target = tmp_.path() / "Turfbook" / "Exec" / "Turfbook32";
  CreateDesktopShortcut(target.string(), kLinkName, desktop_.string());

  const fs::path file = desktop_ / "Ashby Dale TURFBOOK-32.desktop";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(DesktopShortcutPath(kLinkName, desktop_.string()), file.string());
  ExpectPointsAt(target);
  EXPECT_EQ(EntryValue(Entry(), "Terminal"), "false");
  // Some desktops refuse to start an entry that lacks the execute bit.
  EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none);
  // Nothing but the entry is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(desktop_), fs::directory_iterator()), 1);
}

TEST_F(ShortcutTest, ReplacesTheOldEntry) {
  // The two targets differ in their folder, so both Exec and Path have to change with the second
  // call.
  CreateDesktopShortcut((tmp_.path() / "old" / "Turfbook32").string(), kLinkName, desktop_.string());
  const fs::path moved = tmp_.path() / "new place" / "Turfbook32";
  CreateDesktopShortcut(moved.string(), kLinkName, desktop_.string());
  ExpectPointsAt(moved);
}

TEST_F(ShortcutTest, NothingWithoutADesktopFolder) {
  // Only named, never made: the call must not create the folder to have a place for its entry.
  const fs::path missing = tmp_.path() / "no desktop";
  CreateDesktopShortcut("/opt/Turfbook32", kLinkName, missing.string());
  EXPECT_FALSE(fs::exists(missing));
  CreateDesktopShortcut("/opt/Turfbook32", kLinkName, "");
  EXPECT_FALSE(fs::exists("/" + std::string(kLinkName) + ".desktop"));
}

// Links planted in the desktop folder under the names a writer might use for its new
// file: the writer follows none of them, so their targets stay as they were.
TEST_F(ShortcutTest, PlantedLinksBesideTheEntryAreNotFollowed) {
  const fs::path victim = tmp_.path() / "victim.txt";
  std::ofstream(victim) << "keep me";
  // Without execute bits, so that a mode change made through a link would show in the check below.
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
  const std::string entry = DesktopShortcutPath(kLinkName, desktop_.string());
  fs::create_symlink(victim, entry + ".new");
  fs::create_symlink(victim, desktop_ / ("." + std::string(kLinkName) + ".desktop.tmp"));
  // The writer runs in this process, so getpid() gives the number it would use too. For process
  // 1234 the first name ends in ".desktop.1234.0.tmp".
  for (int n = 0; n < 50; ++n)
    fs::create_symlink(victim, desktop_ / ("." + std::string(kLinkName) + ".desktop." +
                                           std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp"));

  const fs::path target = tmp_.path() / "Exec" / "Turfbook32";
  CreateDesktopShortcut(target.string(), kLinkName, desktop_.string());
  EXPECT_EQ(ReadFile(victim.string()), "keep me");
  EXPECT_EQ(fs::status(victim).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  ExpectPointsAt(target);
  // Looks at the entry itself, not its target: a planted link renamed into place would show here.
  EXPECT_FALSE(fs::is_symlink(entry));
}

TEST_F(ShortcutTest, PercentSignsAreNoFieldCodes) {
  // A lone percent sign, something that reads as a field code, and a pair that must not shrink to
  // one.
  const fs::path target = tmp_.path() / "100% %f %%" / "Turfbook32";
  CreateDesktopShortcut(target.string(), kLinkName, desktop_.string());
  ExpectPointsAt(target);
}

// Quotes, dollars, backquotes and backslashes in the path stay what they are when the
// desktop starts the entry. (GLib looks for the program before it undoes "%%", so a
// percent sign is left out here.)
TEST_F(ShortcutTest, TheDesktopStartsTheProgramWhateverItsPath) {
  const fs::path folder = tmp_.path() / "odd $HOME \"q\" `b` \\ it's";
  const fs::path target = folder / "Turfbook 32";
  const fs::path record = tmp_.path() / "ran.txt";
  WriteRecordingProgram(target, record);
  CreateDesktopShortcut(target.string(), kLinkName, desktop_.string());
  ExpectPointsAt(target);

  // The entry's text has been checked by now, so a machine without gio skips only the launch.
  if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
  testing::ChildProcess launch({"/usr/bin/gio", "launch", DesktopShortcutPath(kLinkName, desktop_.string())},
                               {}, (tmp_.path() / "gio.txt").string());
  ASSERT_EQ(launch.Wait(std::chrono::seconds(30)), 0) << ReadFile((tmp_.path() / "gio.txt").string());
  // gio may return before the program has written its line, so the record is polled for up to 500
  // times 10 ms, or 5 seconds.
  for (int i = 0; i < 500 && ReadFile(record.string()).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The script notes its folder with links resolved, hence canonical(). Nothing after the bar
  // means no arguments, and a single line means a single run.
  EXPECT_EQ(ReadFile(record.string()), fs::canonical(folder).string() + "|\n");
}

}  // namespace
}  // namespace turfbook

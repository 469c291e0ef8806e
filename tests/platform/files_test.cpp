// SPDX-License-Identifier: MIT
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/folder_access.h"
#include "support/temp_dir.h"

namespace turfbook::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Checks how files are opened, read, replaced and cleaned up, and how two folders are swapped, on
// real files in a temporary folder made for each test. Contents reads results back with a plain
// stream, so that a check does not lean on the functions it is checking. Where an open could hang,
// or a process id that has ended is needed, the tests fork a child and wait for it.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only regular files open, and nothing else makes the open wait: a FIFO without a
// writer would hold a plain open for ever.
TEST(OpenRegularFile, OnlyRegularFilesAndNeverAWait) {
  TempDir dir;
  const fs::path file = dir.path() / "CHART.MAP";
  std::ofstream(file) << "data";
  fs::create_symlink(file, dir.path() / "link");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero");
  fs::create_directory(dir.path() / "folder");
  fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");
  struct Case {
    const char* name;
    const char* reason;  // "" when it opens
  };
  // Links are followed and judged by what they lead to: "link" opens, "zero" is refused as a
  // device, and "dangling" gives the same reason as a name that does not exist.
  for (const Case& c : {Case{"CHART.MAP", ""}, Case{"link", ""}, Case{"fifo", "it is a FIFO, not a file"},
                        Case{"zero", "it is a device, not a file"},
                        Case{"folder", "it is a folder, not a file"},
                        Case{"dangling", "No such file or directory"},
                        Case{"missing", "No such file or directory"}}) {
    // Each case has its own process, so an open that waits holds up that child and not the whole
    // test run.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // If the open waits, SIGALRM ends the child after 20 seconds; WIFEXITED is then false in the
      // parent, which reports it.
      alarm(20);
      std::string reason;
      const int fd = OpenRegularFile((dir.path() / c.name).string(), &reason);
      // _exit leaves at once, without the exit handlers and buffered output inherited from the
      // test program. The child must not return from the test either, or its copy of dir would be
      // destroyed along with the parent's.
      if (*c.reason) _exit(fd < 0 && reason == c.reason ? 0 : 2);
      uint8_t bytes[8];
      size_t done = 0;
      // The file holds 4 bytes and the buffer 8, so a read that stops at the end of the file
      // counts as success and done tells how much came.
      _exit(fd >= 0 && ReadFileAt(fd, 0, bytes, sizeof bytes, &done, &reason) && done == 4 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.name << ": the open waited";
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << ": 2 not refused as it should be, 3 not read";
  }
}

TEST(ReadFileStart, MissingReadOrFailed) {
  TempDir dir;
  std::ofstream(dir.path() / "f") << "0123456789";
  std::string bytes, reason;
  // The limit cuts the ten bytes to "0123"; a limit of 100, above the size, gives all ten and is
  // no failure.
  EXPECT_EQ(ReadFileStart((dir.path() / "f").string(), 4, &bytes, &reason), ReadResult::kRead);
  EXPECT_EQ(bytes, "0123");
  EXPECT_EQ(ReadFileStart((dir.path() / "f").string(), 100, &bytes, &reason), ReadResult::kRead);
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_EQ(ReadFileStart((dir.path() / "none").string(), 4, &bytes, &reason), ReadResult::kMissing);
  // Here "f" is a file, so nothing can lie below it; that counts as missing and not as failed.
  EXPECT_EQ(ReadFileStart((dir.path() / "f" / "x").string(), 4, &bytes, &reason), ReadResult::kMissing);
  // A folder does exist, so it is a failure with a reason rather than a missing file.
  EXPECT_EQ(ReadFileStart(dir.path().string(), 4, &bytes, &reason), ReadResult::kFailed);
  EXPECT_EQ(reason, "it is a folder, not a file");
}

// The new file is made where no link or file stands; a planted link under any name it
// tries is passed by, and its target is never written.
TEST(ReplaceFile, NeverWritesThroughAPlantedLink) {
  TempDir dir;
  const fs::path victim = dir.path() / "victim";
  std::ofstream(victim) << "keep";
  const fs::path target = dir.path() / "History.Lst";
  // Takes the names with this process's id and the counters 0 to 19, the pattern the leftover test
  // below uses as well.
  for (int n = 0; n < 20; ++n)
    fs::create_symlink(victim, dir.path() / (".History.Lst." + std::to_string(::getpid()) + "." +
                                             std::to_string(n) + ".tmp"));
  std::string reason;
  ASSERT_TRUE(ReplaceFile(target.string(), "new", 0644, false, &reason)) << reason;
  EXPECT_EQ(Contents(target), "new");
  EXPECT_EQ(Contents(victim), "keep");

  // A link at the target itself is replaced, not written through.
  fs::remove(target);
  fs::create_symlink(victim, target);
  ASSERT_TRUE(ReplaceFile(target.string(), "newer", 0755, true, &reason)) << reason;
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(Contents(target), "newer");
  EXPECT_EQ(Contents(victim), "keep");
  // The mask leaves the nine permission bits and drops the set-id and sticky bits from the
  // comparison.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
}

// A process id that has surely ended: a child that is gone.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // The wait also reaps the child; until then its id would still exist and look like that of a
  // running process.
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST(RemoveLeftoverTemporaries, OnlyThoseOfEndedProcesses) {
  TempDir dir;
  const std::string ended = std::to_string(EndedProcess());
  // The parent is a process that is running and is not this one.
  const std::string running = std::to_string(::getppid());
  auto make = [&](const std::string& name) { std::ofstream(dir.path() / name) << "x"; };
  make("History.Lst");
  make(".History.Lst." + ended + ".0.tmp");
  make(".History.Lst." + ended + ".17.tmp");
  make(".Fast Horses." + ended + ".2.tmp");
  make(".History.Lst." + running + ".1.tmp");  // its writer may still rename it
  make(".History.Lst.tmp");
  make("History.Lst." + ended + ".0.tmp");  // not hidden: not one of ours
  // Has "x" where the removable names have a number.
  make(".History.Lst." + ended + ".x.tmp");
  // This folder and the link after it carry names that fit the pattern; they stay because they are
  // not regular files.
  fs::create_directory(dir.path() / (".Folder." + ended + ".0.tmp"));
  fs::create_symlink(dir.path() / "History.Lst", dir.path() / (".Link." + ended + ".0.tmp"));

  // Ten entries were made. The two of History.Lst with the counters 0 and 17 and the one of Fast
  // Horses go; the seven listed in kept remain.
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path().string()), 3);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  // A directory iterator gives its entries in no fixed order, so both lists are sorted before they
  // are compared.
  std::sort(left.begin(), left.end());
  std::vector<std::string> kept = {".Folder." + ended + ".0.tmp", ".History.Lst." + ended + ".x.tmp",
                                   ".History.Lst." + running + ".1.tmp", ".History.Lst.tmp",
                                   ".Link." + ended + ".0.tmp", "History.Lst",
                                   "History.Lst." + ended + ".0.tmp"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept);
  // A folder that does not exist is no error, just nothing removed.
  EXPECT_EQ(RemoveLeftoverTemporaries((dir.path() / "missing").string()), 0);
}

// Both ways of swapping two folders leave each one's files under the other's name and
// nothing else beside them; a missing target simply gets the new folder.
TEST(ExchangeFolders, SwapsTheTwoFoldersInOneStepOrByRenames) {
  for (auto exchange : {&ExchangeFolders, &ExchangeFoldersByRenames}) {
    TempDir dir;
    const fs::path fresh = dir.path() / ".Data.new-1", target = dir.path() / "Data";
    fs::create_directories(fresh);
    fs::create_directories(target);
    std::ofstream(fresh / "CHART.MAP") << "new";
    std::ofstream(target / "CHART.MAP") << "old";
    OpenFolder parent;
    std::string reason;
    ASSERT_TRUE(OpenFolderAt(dir.path().string(), &parent, &reason)) << reason;
    ASSERT_TRUE(exchange(parent, ".Data.new-1", "Data", &reason)) << reason;
    EXPECT_EQ(Contents(target / "CHART.MAP"), "new");
    EXPECT_EQ(Contents(fresh / "CHART.MAP"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }
  TempDir dir;
  fs::create_directories(dir.path() / "fresh");
  OpenFolder parent;
  std::string reason;
  ASSERT_TRUE(OpenFolderAt(dir.path().string(), &parent, &reason)) << reason;
  ASSERT_TRUE(ExchangeFolders(parent, "fresh", "Data", &reason)) << reason;
  EXPECT_TRUE(fs::is_directory(dir.path() / "Data"));
  EXPECT_FALSE(fs::exists(dir.path() / "fresh"));
}

// Nothing the writer's calls do goes through a link at the last step: a new folder or
// file is never made where a link stands, a file is not opened through one, and a
// removal takes the link away and leaves what it points at.
TEST(FolderAccess, NoCallFollowsALinkAtTheLastStep) {
  TempDir dir;
  const fs::path victim = dir.path() / "home";
  fs::create_directories(victim);
  std::ofstream(victim / ".bashrc") << "mine";
  OpenFolder parent;
  std::string reason;
  ASSERT_TRUE(OpenFolderAt(dir.path().string(), &parent, &reason)) << reason;
  fs::create_directory_symlink(victim, dir.path() / "planted");
  fs::create_symlink(victim / ".bashrc", dir.path() / "file-link");

  OpenFolder through;
  EXPECT_FALSE(OpenSubfolder(parent, "planted", &through, &reason));
  EXPECT_LT(CreateFileIn(parent, "file-link", &reason), 0);
  EXPECT_LT(OpenFileIn(parent, "file-link", false, &reason), 0);
  std::string made;
  ASSERT_TRUE(MakeUniqueFolder(parent, ".Data.new-", &made, &reason)) << reason;
  EXPECT_EQ(made.size(), std::string(".Data.new-").size() + 12);
  EXPECT_TRUE(fs::is_directory(dir.path() / made));
  EXPECT_FALSE(fs::is_symlink(dir.path() / made));
  EXPECT_EQ(fs::status(dir.path() / made).permissions(), fs::perms::owner_all);

  fs::create_directory_symlink(victim, dir.path() / made / "inner");
  EXPECT_TRUE(RemoveTree(parent, made, &reason)) << reason;
  EXPECT_TRUE(RemoveTree(parent, "planted", &reason)) << reason;
  EXPECT_FALSE(fs::exists(dir.path() / made));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "planted")));
  EXPECT_EQ(Contents(victim / ".bashrc"), "mine");

  EntryInfo info;
  ASSERT_TRUE(LookAt(parent, "file-link", &info, &reason)) << reason;
  EXPECT_EQ(info.kind, EntryInfo::Kind::kLink);
  ASSERT_TRUE(LookAt(parent, "missing", &info, &reason)) << reason;
  EXPECT_EQ(info.kind, EntryInfo::Kind::kMissing);
}

}  // namespace
}  // namespace turfbook::platform

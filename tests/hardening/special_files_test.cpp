// SPDX-License-Identifier: MIT
// Turfbook32 against what may stand where its files should be: FIFOs and devices in
// place of the data files and of History.Lst, a runtime folder of another user or
// none, no folder at all for the lock, temporaries that killed saves left behind.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "mainwindow/main_fixture.h"
#include "program_run.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using namespace testing;

using Environment = std::vector<std::pair<std::string, std::string>>;

// Copy n of Turfbook32 in home, with some of its variables set otherwise ("" for one
// the program should take as unset).
std::unique_ptr<ChildProcess> Start(const ProgramHome& home, int n, const Environment& changes) {
  Environment env = home.Environment(n);
  for (const auto& [name, value] : changes) {
    auto it = std::find_if(env.begin(), env.end(), [&](const auto& e) { return e.first == name; });
    if (it != env.end())
      it->second = value;
    else
      env.emplace_back(name, value);
  }
  return std::make_unique<ChildProcess>(std::vector<std::string>{TURFBOOK32_PATH}, env, home.Output(n));
}

enum class Special { kFifo, kDevZero };

void PlaceSpecial(const std::string& path, Special kind) {
  fs::remove(path);
  if (kind == Special::kFifo)
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  else
    fs::create_symlink("/dev/zero", path);
}

std::string KindText(Special kind) { return kind == Special::kFifo ? "a FIFO" : "a device"; }

// Every data file: the program stops at once with the message naming the file.
TEST(SpecialFiles, InPlaceOfADataFileTheProgramStopsNamingIt) {
  const DatabaseImage image = DatabaseImage::Build(CardDraft());
  for (const char* file : kDatabaseFiles) {
    for (Special kind : {Special::kFifo, Special::kDevZero}) {
      SCOPED_TRACE(std::string(file) + " as " + KindText(kind));
      ProgramHome home(&image);
      PlaceSpecial(home.DataFolder() + file, kind);
      auto program = StartTurfbook32(home, 1);
      const RunResult run = RunToEnd(*program);
      const std::string output = ReadFile(home.Output(1));
      ASSERT_TRUE(run.exit_code) << "still running: the open waited\n" << output;
      EXPECT_FALSE(run.came_up);
      EXPECT_EQ(*run.exit_code, 1) << output;
      EXPECT_EQ(ReadLines(home.Log(1)),
                std::vector<std::string>{"cannot open " + home.DataFolder() + file + ": it is " +
                                         KindText(kind) + ", not a file"});
    }
  }
}

// History.Lst: the program says it cannot read it, comes up with an empty list and
// writes a whole list at the end, in place of the special file.
TEST(SpecialFiles, InPlaceOfTheHistoryListTheProgramSaysSoAndRuns) {
  const DatabaseImage image = DatabaseImage::Build(CardDraft());
  for (Special kind : {Special::kFifo, Special::kDevZero}) {
    SCOPED_TRACE("History.Lst as " + KindText(kind));
    ProgramHome home(&image);
    fs::create_directories(home.ResourcesFolder());
    PlaceSpecial(home.HistoryFile(), kind);
    auto program = StartTurfbook32(home, 1);
    const RunResult run = RunToEnd(*program);
    const std::string output = ReadFile(home.Output(1));
    ASSERT_TRUE(run.came_up) << "never came up: the read waited or never ended\n" << output;
    EXPECT_EQ(run.exit_code, 0) << output;
    EXPECT_EQ(ReadLines(home.Log(1)), std::vector<std::string>{"cannot read " + home.HistoryFile() +
                                                               ": it is " + KindText(kind) + ", not a file"});
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(home.HistoryFile())));
    EXPECT_EQ(ReadLines(home.HistoryFile()).size(), 30u);
  }
}

// Without a runtime folder of its own the lock goes to the user's cache folder, so a
// second copy is still refused, and nothing is put into another user's folder.
TEST(SpecialFiles, WithoutAUsableRuntimeFolderOneCopyStillRuns) {
  const DatabaseImage image = DatabaseImage::Build(CardDraft());
  for (const bool another_user : {true, false}) {
    if (another_user && ::geteuid() != 0) continue;  // giving a folder away needs root
    SCOPED_TRACE(another_user ? "the runtime folder of another user" : "no runtime folder");
    ProgramHome home(&image);
    Environment changes;
    if (another_user)
      ASSERT_EQ(::chown(home.Runtime().c_str(), 65534, 65534), 0);
    else
      changes.emplace_back("XDG_RUNTIME_DIR", "");
    auto first = Start(home, 1, changes);
    ASSERT_TRUE(WaitUntilUp(*first)) << ReadFile(home.Output(1));
    auto second = Start(home, 2, changes);
    EXPECT_EQ(second->Wait(kProgramLimit), 1) << ReadFile(home.Output(2));
    EXPECT_EQ(ReadLines(home.Log(2)),
              std::vector<std::string>{"Whoa!  Only one instance of Turfbook32.EXE at a time."});
    EXPECT_TRUE(fs::is_regular_file(home.Home() + "/.cache/turfbook/_Turfbook32___.lock"));
    EXPECT_TRUE(fs::is_empty(home.Runtime()));
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Wait(kProgramLimit), 0);
  }
}

// No folder anywhere for the lock: the program says so, naming the folder, and stops.
TEST(SpecialFiles, WithNoFolderForTheLockTheProgramSaysSoAndStops) {
  const DatabaseImage image = DatabaseImage::Build(CardDraft());
  ProgramHome home(&image);
  const std::string not_a_folder = home.Folder() + "/cache";
  std::ofstream(not_a_folder) << "x";
  auto program = Start(home, 1, {{"XDG_RUNTIME_DIR", ""}, {"XDG_CACHE_HOME", not_a_folder}});
  const RunResult run = RunToEnd(*program);
  EXPECT_FALSE(run.came_up);
  EXPECT_EQ(run.exit_code, 1) << ReadFile(home.Output(1));
  const std::vector<std::string> messages = ReadLines(home.Log(1));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("Turfbook32 cannot make sure that only one copy of it runs"))
      << messages[0];
  EXPECT_NE(messages[0].find("cannot create the folder " + not_a_folder + "/turfbook"), std::string::npos)
      << messages[0];
}

// Saves killed before their rename left temporaries in Resources: the next start-up
// removes those whose process has ended.
TEST(SpecialFiles, TemporariesOfKilledSavesAreRemovedAtStartUp) {
  const DatabaseImage image = DatabaseImage::Build(CardDraft());
  ProgramHome home(&image);
  fs::create_directories(home.ResourcesFolder());
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  const std::string ended = std::to_string(child);
  const std::string left = home.ResourcesFolder() + "/.History.Lst." + ended + ".3.tmp";
  const std::string alive = home.ResourcesFolder() + "/.History.Lst." + std::to_string(::getpid()) + ".0.tmp";
  std::ofstream(left) << "half a lis";
  std::ofstream(alive) << "being written";
  auto program = StartTurfbook32(home, 1);
  const RunResult run = RunToEnd(*program);
  EXPECT_TRUE(run.came_up) << ReadFile(home.Output(1));
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(alive));
}

}  // namespace
}  // namespace turfbook

// SPDX-License-Identifier: MIT
// Copies of the programs started at the same moment on one home folder: one copy of
// Turfbook32 runs and every other refuses; launchers take their turns and never run
// side by side.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "mainwindow/main_fixture.h"
#include "program_run.h"
#include "support/held_lock.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kCopies = 10;
constexpr char kOnly32[] = "Whoa!  Only one instance of Turfbook32.EXE at a time.";
constexpr char kOnly16[] = "Whoa!  Only one instance of Turfbook16.EXE at a time.";

TEST(StartRace, TenCopiesOfTheMainProgramOneRunsAndNineRefuse) {
  const DatabaseImage image = DatabaseImage::Build(CardDraft());
  ProgramHome home(&image);
  std::vector<std::unique_ptr<ChildProcess>> copies;
  for (int n = 0; n < kCopies; ++n) copies.push_back(StartTurfbook32(home, n));

  const auto deadline = Clock::now() + kProgramLimit;
  auto ended = [&] {
    return std::count_if(copies.begin(), copies.end(), [](auto& c) { return c->Poll().has_value(); });
  };
  while (ended() < kCopies - 1 && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(5));
  std::this_thread::sleep_for(milliseconds(200));  // a second copy that runs would show now

  std::vector<int> running;
  for (int n = 0; n < kCopies; ++n)
    if (!copies[n]->Poll()) running.push_back(n);
  ASSERT_EQ(running.size(), 1u) << "copies still running after the others ended";
  for (int n = 0; n < kCopies; ++n) {
    if (n == running[0]) continue;
    EXPECT_EQ(copies[n]->Poll(), 1) << "copy " << n << "\n" << ReadFile(home.Output(n));
    EXPECT_EQ(ReadLines(home.Log(n)), std::vector<std::string>{kOnly32}) << "copy " << n;
  }

  ChildProcess& runner = *copies[running[0]];
  ASSERT_TRUE(WaitUntilUp(runner));
  runner.Signal(SIGTERM);
  EXPECT_EQ(runner.Wait(kProgramLimit), 0) << ReadFile(home.Output(running[0]));
  EXPECT_TRUE(ReadLines(home.Log(running[0])).empty());
}

// Launchers in an installation folder; the program they start is a stand-in that
// notes the moment it started (nanoseconds of the system clock).
class LauncherRace : public ::testing::Test {
 protected:
  LauncherRace() : home_(nullptr) {
    fs::create_directories(install_);
    fs::copy_file(TURFBOOK16_PATH, launcher_);
    const fs::path stand_in = install_ / "Exec" / "Turfbook32";
    fs::create_directories(stand_in.parent_path());
    std::ofstream(stand_in) << "#!/bin/sh\ndate +%s%N >> '" << record_ << "'\n";
    fs::permissions(stand_in, fs::perms::owner_all, fs::perm_options::add);
  }

  std::unique_ptr<ChildProcess> Launch(int n) {
    auto env = home_.Environment(n);
    return std::make_unique<ChildProcess>(std::vector<std::string>{launcher_.string()}, env,
                                          home_.Output(n));
  }

  struct Ending {
    std::optional<int> code;
    int64_t at_ns = 0;  // system clock, when it was seen to have ended
    milliseconds after{0};  // since its start
  };

  // Starts all copies at once and follows them to their ends.
  std::vector<Ending> RaceToTheEnd() {
    std::vector<std::unique_ptr<ChildProcess>> copies;
    for (int n = 0; n < kCopies; ++n) copies.push_back(Launch(n));
    std::vector<Ending> endings(kCopies);
    const auto deadline = Clock::now() + kProgramLimit;
    for (int left = kCopies; left > 0 && Clock::now() < deadline;) {
      for (int n = 0; n < kCopies; ++n) {
        if (endings[n].code) continue;
        if ((endings[n].code = copies[n]->Poll())) {
          endings[n].at_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
          endings[n].after =
              std::chrono::duration_cast<milliseconds>(Clock::now() - copies[n]->StartTime());
          --left;
        }
      }
      std::this_thread::sleep_for(milliseconds(2));
    }
    return endings;
  }

  std::vector<int64_t> StandInStarts() const {
    std::vector<int64_t> starts;
    for (const std::string& line : ReadLines(record_)) starts.push_back(std::stoll(line));
    std::sort(starts.begin(), starts.end());
    return starts;
  }

  int HoldLauncherLock() const { return HoldLockFile(home_.Runtime() + "/_Turfbook___.lock"); }

  ProgramHome home_;
  fs::path install_ = fs::path(home_.Home()) / "AshbyDaleData" / "Turfbook";
  fs::path launcher_ = install_ / "Turfbook16";
  std::string record_ = home_.Folder() + "/started.txt";
};

TEST_F(LauncherRace, TenLaunchersWhileAnotherHoldsTheLockAllGiveTheMessage) {
  const int held = HoldLauncherLock();
  const std::vector<Ending> endings = RaceToTheEnd();
  ::close(held);
  for (int n = 0; n < kCopies; ++n) {
    ASSERT_TRUE(endings[n].code) << "launcher " << n << " still running";
    EXPECT_EQ(endings[n].code, 1) << ReadFile(home_.Output(n));
    EXPECT_GE(endings[n].after, milliseconds(1900)) << "it waits two seconds for the lock";
    EXPECT_EQ(ReadLines(home_.Log(n)), std::vector<std::string>{kOnly16});
  }
  EXPECT_TRUE(StandInStarts().empty());
}

// The first to take the lock holds it for about two seconds, the others wait two
// seconds each: which of them get their turn depends on the machine, but they take
// turns, each turn starts the program once, and every other launcher says why it
// stopped.
TEST_F(LauncherRace, TenLaunchersAtOnceTakeTurnsAndTheRestGiveTheMessage) {
  const std::vector<Ending> endings = RaceToTheEnd();
  std::vector<int64_t> runs;  // when the launchers that ran ended
  for (int n = 0; n < kCopies; ++n) {
    ASSERT_TRUE(endings[n].code) << "launcher " << n << " still running";
    ASSERT_TRUE(*endings[n].code == 0 || *endings[n].code == 1)
        << "exit code " << *endings[n].code << "\n" << ReadFile(home_.Output(n));
    if (*endings[n].code == 0) {
      runs.push_back(endings[n].at_ns);
      EXPECT_TRUE(ReadLines(home_.Log(n)).empty()) << "launcher " << n;
    } else {
      EXPECT_EQ(ReadLines(home_.Log(n)), std::vector<std::string>{kOnly16}) << "launcher " << n;
    }
  }
  std::sort(runs.begin(), runs.end());
  RecordProperty("launchers that ran", static_cast<int>(runs.size()));
  ASSERT_GE(runs.size(), 1u);
  // A stand-in started just before its launcher ended may still be writing its note.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (StandInStarts().size() < runs.size() && Clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(10));
  const std::vector<int64_t> starts = StandInStarts();
  ASSERT_EQ(starts.size(), runs.size()) << "one start for each launcher that ran";
  // Each start came before the end of the launcher whose turn it was, and after the
  // end of the turn before.
  for (size_t k = 0; k < runs.size(); ++k) {
    EXPECT_LT(starts[k], runs[k]) << "turn " << k;
    if (k > 0) {
      EXPECT_GT(starts[k], runs[k - 1]) << "turn " << k << " began before turn " << k - 1 << " ended";
    }
  }
}

}  // namespace
}  // namespace turfbook

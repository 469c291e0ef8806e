// SPDX-License-Identifier: MIT
#include "platform/instance_lock.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/env_guard.h"
#include "platform/file_lock.h"
#include "support/held_lock.h"
#include "support/temp_dir.h"

namespace turfbook::platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::HoldLockFile;

// Every test has a runtime folder of its own: a lock, once owned, is held until the
// process ends.
class InstanceLockTest : public ::testing::Test {
 protected:
  InstanceLockTest() { env_.Set("XDG_RUNTIME_DIR", runtime_.path().string()); }

  testing::TempDir runtime_;
  testing::EnvGuard env_;
};

TEST_F(InstanceLockTest, FileInTheRuntimeFolderNamedAfterTheLock) {
  EXPECT_EQ(InstanceLock("!Turfbook@@@").Path(), runtime_.path().string() + "/_Turfbook___.lock");
  EXPECT_EQ(InstanceLock("!Turfbook32@@@").Path(),
            runtime_.path().string() + "/_Turfbook32___.lock");
  EXPECT_EQ(InstanceLock("../a b/c.d-e_f").Path(), runtime_.path().string() + "/.._a_b_c.d-e_f.lock");
}

TEST_F(InstanceLockTest, OneOwnerAtATime) {
  InstanceLock first("!Turfbook@@@");
  ASSERT_TRUE(first.Acquire(0));
  EXPECT_TRUE(first.Acquire(0));  // the owner asking again

  InstanceLock second("!Turfbook@@@");
  EXPECT_FALSE(second.Acquire(0));
  const auto before = Clock::now();
  EXPECT_FALSE(second.Acquire(300));
  EXPECT_GE(Clock::now() - before, milliseconds(250));

  InstanceLock other("!Turfbook32@@@");
  EXPECT_TRUE(other.Acquire(0));
}

TEST_F(InstanceLockTest, WaitsForAHolderThatLetsGoInTime) {
  InstanceLock lock("!Turfbook@@@");
  const int held = HoldLockFile(lock.Path());
  // The holder lets go 400 ms after the wait begins, however late its thread runs.
  const auto before = Clock::now();
  std::thread release([held, before] {
    std::this_thread::sleep_until(before + milliseconds(400));
    ::close(held);
  });
  const bool owned = lock.Acquire(5000);
  const auto waited = Clock::now() - before;
  release.join();
  EXPECT_TRUE(owned);
  EXPECT_GE(waited, milliseconds(300));
  EXPECT_LT(waited, milliseconds(4500));
}

TEST_F(InstanceLockTest, GivesUpOnAHolderThatKeepsIt) {
  InstanceLock lock("!Turfbook@@@");
  const int held = HoldLockFile(lock.Path());
  EXPECT_FALSE(lock.Acquire(200));
  ::close(held);
  EXPECT_TRUE(lock.Acquire(0));
}

// A lock that cannot be taken is never taken for owned: Acquire fails and says why,
// naming the file, so that the program can say so and stop.
TEST_F(InstanceLockTest, ALockFileThatCannotBeUsedIsNoLock) {
  {
    InstanceLock lock("!Turfbook@@@");
    fs::create_directory(lock.Path());  // a folder where the lock file would be
    EXPECT_FALSE(lock.Acquire(0));
    EXPECT_NE(lock.Problem().find("cannot open the lock file " + lock.Path() + ": "), std::string::npos)
        << lock.Problem();
    EXPECT_NE(lock.NoLockMessage("Turfbook16").find(lock.Path()), std::string::npos);
  }
  {
    // A link planted under the lock's name is not followed.
    InstanceLock lock("!Turfbook32@@@");
    const fs::path target = runtime_.path() / "elsewhere";
    std::ofstream(target) << "x";
    fs::create_symlink(target, lock.Path());
    EXPECT_FALSE(lock.Acquire(0));
    EXPECT_NE(lock.Problem().find(lock.Path()), std::string::npos) << lock.Problem();
  }
}

// The runtime folder of another user, or none: the lock goes to this user's cache
// folder, and it still keeps a second holder out.
TEST_F(InstanceLockTest, WithoutAUsableRuntimeFolderTheCacheFolderHoldsIt) {
  testing::TempDir cache;
  env_.Set("XDG_CACHE_HOME", cache.path().string());
  for (bool another_user : {true, false}) {
    if (another_user) {
      if (::geteuid() != 0) continue;
      ASSERT_EQ(::chown(runtime_.path().c_str(), 65534, 65534), 0);
    } else {
      env_.Clear("XDG_RUNTIME_DIR");
    }
    const std::string name = another_user ? "!Turfbook@@@" : "!Turfbook32@@@";
    InstanceLock first(name);
    EXPECT_EQ(first.Path(), cache.path().string() + "/turfbook/" + (another_user ? "_Turfbook___.lock"
                                                                                  : "_Turfbook32___.lock"));
    EXPECT_TRUE(first.Acquire(0)) << first.Problem();
    InstanceLock second(name);
    EXPECT_FALSE(second.Acquire(0));
    EXPECT_EQ(second.Problem(), "");
  }
}

// No folder anywhere: no lock, and the problem names the folder.
TEST_F(InstanceLockTest, NoFolderForTheLockIsNoLock) {
  env_.Clear("XDG_RUNTIME_DIR");
  const fs::path not_a_folder = runtime_.path() / "cache";
  std::ofstream(not_a_folder) << "x";
  env_.Set("XDG_CACHE_HOME", not_a_folder.string());
  InstanceLock lock("!Turfbook32@@@");
  EXPECT_EQ(lock.Path(), "");
  EXPECT_FALSE(lock.Acquire(0));
  EXPECT_NE(lock.Problem().find(not_a_folder.string() + "/turfbook"), std::string::npos) << lock.Problem();
}

// A lock of the caller's own file, as an import holds its data folder: let go when the
// object goes, so that one process can take it again; kept when asked to.
TEST(FileLock, LetGoWhenItGoesUnlessKept) {
  testing::TempDir dir;
  const std::string path = (dir.path() / "Data.lock").string();
  std::string problem;
  auto holds = [&] {
    FileLock probe;
    EXPECT_TRUE(probe.Open(path, false, &problem)) << problem;
    const bool free = probe.TryLock(&problem);
    EXPECT_EQ(problem, "");
    return !free;
  };
  {
    FileLock first;
    ASSERT_TRUE(first.Open(path, false, &problem)) << problem;
    ASSERT_TRUE(first.TryLock(&problem)) << problem;
    EXPECT_TRUE(holds());
  }
  EXPECT_FALSE(holds());
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_read, fs::perms::others_read)
      << "others who may write in the folder may take the lock too";
  {
    FileLock kept;
    ASSERT_TRUE(kept.Open(path, false, &problem));
    ASSERT_TRUE(kept.Lock(&problem)) << problem;
    kept.KeepUntilExit();
  }
  EXPECT_TRUE(holds());

  FileLock unopened;
  EXPECT_FALSE(unopened.TryLock(&problem));
  EXPECT_NE(problem, "");
}

}  // namespace
}  // namespace turfbook::platform

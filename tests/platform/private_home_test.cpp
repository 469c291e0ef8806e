// SPDX-License-Identifier: MIT
// The tests' own homes: what a test process sees of the user's folders is a folder of
// its own under the test folder, never the real home.
#include "support/private_home.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/folders.h"

namespace turfbook::testing {
namespace {

namespace fs = std::filesystem;

TEST(PrivateHome, EveryFolderOfTheUserIsTheTestsOwn) {
  const char* base = std::getenv("TURFBOOK_TEST_TMP");
  ASSERT_TRUE(base && *base) << "ctest sets TURFBOOK_TEST_TMP";
  const fs::path root = fs::weakly_canonical(base);
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  const fs::path real_home = fs::weakly_canonical(entry->pw_dir);

  for (const char* name : PrivateHome::kFolderVariables) {
    SCOPED_TRACE(name);
    const char* value = std::getenv(name);
    ASSERT_TRUE(value && *value);
    const fs::path folder = fs::weakly_canonical(value);
    EXPECT_TRUE(fs::is_directory(folder));
    const auto [end, _] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
    EXPECT_EQ(end, root.end()) << folder << " is not under " << root;
    EXPECT_NE(folder, real_home);
  }
  EXPECT_EQ(std::getenv("USERPROFILE"), nullptr);

  // The programs' view of it: their home folder, desktop and lock folder are the test's.
  const std::string home = std::getenv("HOME");
  EXPECT_EQ(platform::UserHomeFolder(), home);
  EXPECT_EQ(platform::DesktopFolder(home), home + "/Desktop");
  std::string problem;
  EXPECT_EQ(platform::LockFolder(&problem), std::getenv("XDG_RUNTIME_DIR")) << problem;
  struct stat st {};
  ASSERT_EQ(::stat(std::getenv("XDG_RUNTIME_DIR"), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace turfbook::testing

// SPDX-License-Identifier: MIT
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/env_guard.h"
#include "support/temp_dir.h"

namespace turfbook::platform {
namespace {

namespace fs = std::filesystem;
using testing::EnvGuard;
using testing::TempDir;

// Checks which folders are chosen from the environment, the user's configuration and the user
// database: the desktop, the lock folder, the home folder, the program's own path, and the making
// of folders. Tests that need files build them below a temporary folder and point the XDG
// variables or HOME there, so the real settings of whoever runs them do not count. The desktop and
// lock folder cases are tables run by parameterized tests; the lock folder refusals are played
// through step by step on one path.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct DesktopCase {
  const char* what;
  const char* user_dirs;  // nullptr: no user-dirs.dirs at all
  const char* expected;   // below the home folder "/home/ann"
};

// googletest finds this by its name and the argument's type, and shows the case's label instead of
// the raw bytes of the struct.
void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.what; }

class DesktopFolderTest : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopFolderTest, ReadsUserDirs) {
  const DesktopCase& c = GetParam();
  TempDir tmp;
  EnvGuard env;
  env.Set("XDG_CONFIG_HOME", (tmp.path() / "config").string());
  // Without text not even the config folder is made, so the reader meets a missing path.
  if (c.user_dirs) WriteFile(tmp.path() / "config" / "user-dirs.dirs", c.user_dirs);
  // The home folder is just a piece of text here; the test makes nothing below it.
  EXPECT_EQ(DesktopFolder("/home/ann"), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopFolderTest,
    ::testing::Values(
        DesktopCase{"no file", nullptr, "/home/ann/Desktop"},
        DesktopCase{"home relative", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
                    "/home/ann/Schreibtisch"},
        DesktopCase{"among comments and other entries",
                    "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                    "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_MUSIC_DIR=\"$HOME/Musique\"\n",
                    "/home/ann/Bureau"},
        DesktopCase{"escaped quotes, backslash and spaces",
                    "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\" \\\\ top\"\n",
                    "/home/ann/My \"Desk\" \\ top"},
        DesktopCase{"absolute, trailing slash", "XDG_DESKTOP_DIR=\"/srv/desk/\"\n", "/srv/desk"},
        DesktopCase{"the home folder itself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/ann"},
        DesktopCase{"indented, CRLF", "  XDG_DESKTOP_DIR=\"$HOME/Win\"\r\n", "/home/ann/Win"},
        DesktopCase{"relative without $HOME", "XDG_DESKTOP_DIR=\"Desk\"\n", "/home/ann/Desktop"},
        DesktopCase{"unquoted", "XDG_DESKTOP_DIR=$HOME/Desk\n", "/home/ann/Desktop"},
        DesktopCase{"unclosed quote", "XDG_DESKTOP_DIR=\"$HOME/Desk\n", "/home/ann/Desktop"},
        DesktopCase{"other entries only", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n",
                    "/home/ann/Desktop"}));

TEST(DesktopFolder, ConfigFolderIsBelowHomeWithoutXdgConfigHome) {
  TempDir tmp;
  const std::string home = tmp.path().string();
  WriteFile(tmp.path() / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
  EnvGuard env;
  env.Clear("XDG_CONFIG_HOME");
  EXPECT_EQ(DesktopFolder(home), home + "/Desk");
  env.Set("XDG_CONFIG_HOME", "relative/config");  // not absolute: not used
  EXPECT_EQ(DesktopFolder(home), home + "/Desk");
}

// The lock folder of one user: the runtime folder when it is the user's own and
// private, else the user's cache folder; never a folder another user may change.
// (These run as any user: a folder of "another user" is one given to an id that is
// not this process's, which needs root; those cases are left out otherwise.)
struct LockFolderCase {
  // More than a label: when it contains the word "missing", the test does not create the runtime
  // folder. Mind this when renaming or adding a case.
  const char* what;
  const char* runtime;  // below the test folder; nullptr: XDG_RUNTIME_DIR unset
  // Octal permission bits, used only when the folder is created.
  unsigned runtime_mode;
  bool runtime_of_another_user;
  const char* expected;  // below the test folder; "" when there is none
  const char* problem;   // a part of the problem when there is none
};

void PrintTo(const LockFolderCase& c, std::ostream* out) { *out << c.what; }

class LockFolderTest : public ::testing::TestWithParam<LockFolderCase> {};

TEST_P(LockFolderTest, OfThisUserOnly) {
  const LockFolderCase& c = GetParam();
  if (c.runtime_of_another_user && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  TempDir tmp;
  EnvGuard env;
  // The places to fall back to lie in the temporary folder too, so the user's real cache is not
  // touched.
  env.Set("HOME", (tmp.path() / "home").string());
  env.Set("XDG_CACHE_HOME", (tmp.path() / "cache").string());
  if (c.runtime) {
    const fs::path runtime = tmp.path() / c.runtime;
    if (std::string(c.what).find("missing") == std::string::npos) {
      // The mode is set by a chmod of its own, since the umask can cut the mode a new folder gets.
      // The owner changes last, when the folder is otherwise ready.
      fs::create_directories(runtime);
      ::chmod(runtime.c_str(), c.runtime_mode);
      if (c.runtime_of_another_user) {
        ASSERT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
      }
    }
    env.Set("XDG_RUNTIME_DIR", runtime.string());
  } else {
    env.Clear("XDG_RUNTIME_DIR");
  }
  std::string problem;
  const std::string folder = LockFolder(&problem);
  if (*c.expected) {
    EXPECT_EQ(folder, (tmp.path() / c.expected).string()) << problem;
    EXPECT_EQ(problem, "");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // Whichever folder was chosen, it must exist by now and belong to the effective user.
    EXPECT_EQ(st.st_uid, ::geteuid());
  } else {
    EXPECT_EQ(folder, "");
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

// The runtime folder is used as it stands, while the cache folder gets a "turfbook" folder below
// it. Mode 0755 is already too open: others could not write there, yet the cache is taken instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockFolderTest,
    ::testing::Values(
        LockFolderCase{"the user's private runtime folder", "run", 0700, false, "run", ""},
        LockFolderCase{"a runtime folder others may enter", "run", 0755, false, "cache/turfbook", ""},
        LockFolderCase{"a runtime folder of another user", "run", 0700, true, "cache/turfbook", ""},
        LockFolderCase{"a missing runtime folder", "run", 0, false, "cache/turfbook", ""},
        LockFolderCase{"no runtime folder", nullptr, 0, false, "cache/turfbook", ""}));

// The steps build on each other: each one changes or replaces what the step before left at the
// same path, so their order matters.
TEST(LockFolder, TheCacheFolderIsMadePrivateAndMustStayTheUsers) {
  TempDir tmp;
  EnvGuard env;
  env.Clear("XDG_RUNTIME_DIR");
  // With this unset the cache folder is .cache below HOME.
  env.Clear("XDG_CACHE_HOME");
  env.Set("HOME", (tmp.path() / "home").string());
  std::string problem;
  const std::string made = (tmp.path() / "home" / ".cache" / "turfbook").string();
  EXPECT_EQ(LockFolder(&problem), made) << problem;
  struct stat st {};
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Writable by others: refused, and the message names the folder.
  ::chmod(made.c_str(), 0777);
  // Cleared before each call, so that the text found afterwards comes from that call.
  problem.clear();
  EXPECT_EQ(LockFolder(&problem), "");
  EXPECT_NE(problem.find(made + ": other users may write in it"), std::string::npos) << problem;

  // A link in its place, even to a private folder of the user's: refused.
  fs::remove(made);
  fs::create_directory(tmp.path() / "elsewhere");
  fs::create_directory_symlink(tmp.path() / "elsewhere", made);
  problem.clear();
  EXPECT_EQ(LockFolder(&problem), "");
  EXPECT_NE(problem.find(made), std::string::npos) << problem;

  if (::geteuid() == 0) {
    // Removes the link and not the folder it leads to. If the link stayed, the chmod and chown
    // below would follow it and change "elsewhere".
    fs::remove(made);
    fs::create_directory(made);
    ::chmod(made.c_str(), 0700);
    // Needs root, hence the condition around this step. The folder is private with mode 0700, so
    // its owner is the only thing left to object to.
    ASSERT_EQ(::chown(made.c_str(), 65534, 65534), 0);
    problem.clear();
    EXPECT_EQ(LockFolder(&problem), "");
    EXPECT_NE(problem.find(made + ": it belongs to another user"), std::string::npos) << problem;
  }

  // A file where the cache folder should be: nothing can be made there.
  env.Set("XDG_CACHE_HOME", (tmp.path() / "a file").string());
  // The file stands where a parent folder would have to be, so "turfbook" cannot be made below it.
  std::ofstream(tmp.path() / "a file") << "x";
  problem.clear();
  EXPECT_EQ(LockFolder(&problem), "");
  EXPECT_NE(problem.find("cannot create the folder " + (tmp.path() / "a file" / "turfbook").string()),
            std::string::npos)
      << problem;
}

TEST(UserHomeFolder, HomeElseTheUserDatabase) {
  EnvGuard env;
  const passwd* user = getpwuid(geteuid());
  // A user id without an entry in the database stops the test here, before pw_dir is read through
  // a null pointer.
  ASSERT_NE(user, nullptr);
  env.Set("HOME", "/somewhere/else");
  EXPECT_EQ(UserHomeFolder(), "/somewhere/else");
  // An empty HOME counts as unset and leads to the database, just as the cleared one does below.
  env.Set("HOME", "");
  EXPECT_EQ(UserHomeFolder(), user->pw_dir);
  env.Clear("HOME");
  EXPECT_EQ(UserHomeFolder(), user->pw_dir);
}

TEST(OwnProgramPath, IsTheRunningFile) {
  // canonical resolves the links in the built path, so the two agree even when the build folder is
  // reached through a link.
  EXPECT_EQ(fs::path(OwnProgramPath()), fs::canonical(PLATFORM_TEST_PATH));
}

TEST(MakeFolders, MakesMissingParentsAndNamesWhyNot) {
  TempDir tmp;
  const fs::path deep = tmp.path() / "a" / "b c" / "d";
  EXPECT_TRUE(MakeFolders(deep.string()));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(MakeFolders(deep.string()));  // already there

  WriteFile(tmp.path() / "file", "x");
  std::string reason;
  // Something exists at this path, but it is a file, so it does not count as already there.
  EXPECT_FALSE(MakeFolders((tmp.path() / "file").string(), &reason));
  EXPECT_FALSE(reason.empty());
  // Emptied so that the next check cannot pass on the reason left by the first failure.
  reason.clear();
  EXPECT_FALSE(MakeFolders((tmp.path() / "file" / "below").string(), &reason));
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace turfbook::platform

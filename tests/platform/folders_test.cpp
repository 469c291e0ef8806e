// SPDX-License-Identifier: MIT
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/env_guard.h"
#include "support/temp_dir.h"

namespace turfbook::platform {
namespace {

namespace fs = std::filesystem;
using testing::EnvGuard;
using testing::TempDir;

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct DesktopCase {
  const char* what;
  const char* user_dirs;  // nullptr: no user-dirs.dirs at all
  const char* expected;   // below the home folder "/home/ann"
};

void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.what; }

class DesktopFolderTest : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopFolderTest, ReadsUserDirs) {
  const DesktopCase& c = GetParam();
  TempDir tmp;
  EnvGuard env;
  env.Set("XDG_CONFIG_HOME", (tmp.path() / "config").string());
  if (c.user_dirs) WriteFile(tmp.path() / "config" / "user-dirs.dirs", c.user_dirs);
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

TEST(RuntimeFolder, XdgRuntimeDirWhenItIsAFolderElseTemp) {
  TempDir runtime;
  TempDir temp;
  EnvGuard env;
  env.Set("TMPDIR", temp.path().string());
  env.Set("XDG_RUNTIME_DIR", runtime.path().string());
  EXPECT_EQ(RuntimeFolder(), runtime.path().string());
  env.Set("XDG_RUNTIME_DIR", (runtime.path() / "gone").string());
  EXPECT_EQ(RuntimeFolder(), temp.path().string());
  env.Clear("XDG_RUNTIME_DIR");
  EXPECT_EQ(RuntimeFolder(), temp.path().string());
}

TEST(OwnProgramPath, IsTheRunningFile) {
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
  EXPECT_FALSE(MakeFolders((tmp.path() / "file").string(), &reason));
  EXPECT_FALSE(reason.empty());
  reason.clear();
  EXPECT_FALSE(MakeFolders((tmp.path() / "file" / "below").string(), &reason));
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace turfbook::platform

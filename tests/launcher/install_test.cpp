// SPDX-License-Identifier: MIT
// The installation a user makes: cmake --install into a prefix under a temporary home,
// then tools/uninstall.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/child_process.h"
#include "platform/desktop_shortcut.h"
#include "platform/desktop_entry.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::ReadFile;

class InstallTest : public ::testing::Test {
 protected:
  InstallTest() {
    // Something of the user's own beside the entry, which nothing may touch.
    fs::create_directories(applications_);
    std::ofstream(applications_ / "other.desktop") << "[Desktop Entry]\n";
  }

  int RunTool(const std::vector<std::string>& argv) {
    ChildProcess process(argv,
                         {{"HOME", home_.string()},
                          {"USERPROFILE", home_.string()},
                          {"XDG_DATA_HOME", data_home_.string()},
                          {"XDG_CONFIG_HOME", ""},
                          {"DESTDIR", ""}},
                         output_.string());
    return process.Wait(std::chrono::minutes(5)).value_or(-1);
  }
  int Install() { return RunTool({CMAKE_COMMAND_PATH, "--install", TURFBOOK_BUILD_DIR, "--component", "user", "--prefix", prefix_.string()}); }
  int InstallSystem(const fs::path& prefix) {
    return RunTool({CMAKE_COMMAND_PATH, "--install", TURFBOOK_BUILD_DIR, "--prefix", prefix.string()});
  }
  int Uninstall() { return RunTool({TURFBOOK_SOURCE_DIR "/tools/uninstall.sh"}); }

  // Every file and folder below root, as paths relative to it.
  static std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> tree;
    // Folders get a trailing slash, so "Data/" and a plain file "Data" are different entries. The
    // root must exist, because the iterator throws otherwise.
    for (const auto& entry : fs::recursive_directory_iterator(root))
      tree.insert(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
    return tree;
  }

  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Declared first because the paths below are initialised from it, in order of declaration.
  testing::TempDir tmp_;
  fs::path home_ = tmp_.path() / "home";
  fs::path prefix_ = home_ / "AshbyDaleData" / "Turfbook";
  // The space in this name means that paths below it must survive quoting in the commands and the
  // script.
  fs::path data_home_ = tmp_.path() / "data home";
  fs::path applications_ = data_home_ / "applications";
  fs::path icon_ = data_home_ / "icons/hicolor/scalable/apps/turfbook.svg";
  fs::path output_ = tmp_.path() / "output.txt";
};

TEST_F(InstallTest, LaysOutTheInstallationAndUninstallKeepsTheUsersFiles) {
  ASSERT_EQ(Install(), 0) << ReadFile(output_.string());

  std::set<std::string> layout = {"Turfbook16", "Exec/", "Exec/Glance", "Exec/chartimport",
                                  "Exec/sampledb", "Data/", "Resources/"};
#ifdef TURFBOOK_HAS_MAIN_PROGRAM
  layout.insert("Exec/Turfbook32");
#endif
  EXPECT_EQ(Tree(prefix_), layout);
  for (const char* program : {"Turfbook16", "Exec/Glance", "Exec/chartimport", "Exec/sampledb"}) {
    EXPECT_NE(fs::status(prefix_ / program).permissions() & fs::perms::owner_exec, fs::perms::none)
        << program;
  }

  const fs::path entry_file = applications_ / "turfbook.desktop";
  const std::string entry = ReadFile(entry_file.string());
  EXPECT_EQ(testing::ExecWords(testing::EntryValue(entry, "Exec")),
            std::vector<std::string>{(prefix_ / "Turfbook16").string()});
  EXPECT_EQ(testing::UnescapeString(testing::EntryValue(entry, "Path")), prefix_.string());
  EXPECT_EQ(testing::EntryValue(entry, "Icon"), "turfbook");
  const testing::Validation validation = testing::ValidateDesktopFile(entry_file.string());
  EXPECT_EQ(validation.exit_code, 0) << validation.output << entry;
  EXPECT_EQ(ReadFile(icon_.string()), ReadFile(TURFBOOK_SOURCE_DIR "/launcher/turfbook.svg"));

  // The user's database and resources survive a second install and the uninstall.
  Write(prefix_ / "Data" / "CHART.MAP", "the user's charts");
  Write(prefix_ / "Resources" / "History.Lst", "SOME HORSE\r\n");
  ASSERT_EQ(Install(), 0) << ReadFile(output_.string());
  EXPECT_EQ(ReadFile((prefix_ / "Data" / "CHART.MAP").string()), "the user's charts");

  ASSERT_EQ(Uninstall(), 0) << ReadFile(output_.string());
  EXPECT_EQ(Tree(prefix_), (std::set<std::string>{"Data/", "Data/CHART.MAP", "Resources/",
                                                   "Resources/History.Lst"}));
  EXPECT_EQ(ReadFile((prefix_ / "Data" / "CHART.MAP").string()), "the user's charts");
  EXPECT_EQ(ReadFile((prefix_ / "Resources" / "History.Lst").string()), "SOME HORSE\r\n");
  EXPECT_FALSE(fs::exists(entry_file));
  EXPECT_FALSE(fs::exists(icon_));
  EXPECT_EQ(ReadFile((applications_ / "other.desktop").string()), "[Desktop Entry]\n");

  // Uninstalling again finds nothing to remove and harms nothing.
  ASSERT_EQ(Uninstall(), 0) << ReadFile(output_.string());
  EXPECT_EQ(Tree(prefix_).size(), 4u);
}

// The desktop shortcuts the programs made: those that start a program of the
// installation go with it; one to another installation and the user's own files stay.
TEST_F(InstallTest, UninstallRemovesTheShortcutsIntoTheInstallationOnly) {
  ASSERT_EQ(Install(), 0) << ReadFile(output_.string());
  const fs::path desktop = home_ / "Desktop";
  fs::create_directories(desktop);
  // Without TURFBOOK_HAS_MAIN_PROGRAM the installation holds no Turfbook32, so the shortcut may
  // point at a file that does not exist and must still be removed.
  platform::CreateDesktopShortcut((prefix_ / "Exec/Turfbook32").string(), "Ashby Dale TURFBOOK-32",
                                  desktop.string());
  platform::CreateDesktopShortcut((tmp_.path() / "elsewhere/Turfbook16").string(),
                                  "Ashby Dale TURFBOOK-16", desktop.string());
  Write(desktop / "notes.desktop", "[Desktop Entry]\n");
  // Without this check the comparison after the uninstall would also pass if the shortcut had not
  // been made at all.
  ASSERT_TRUE(fs::exists(desktop / "Ashby Dale TURFBOOK-32.desktop"));

  ASSERT_EQ(Uninstall(), 0) << ReadFile(output_.string());
  EXPECT_EQ(Tree(desktop), (std::set<std::string>{"Ashby Dale TURFBOOK-16.desktop", "notes.desktop"}));
}

// The system installation: the commands in bin/ under lower-case names with the
// project's name, a man page for each under the same name, the menu entry starting the
// launcher by that name, and nothing in the home folder.
TEST_F(InstallTest, TheSystemInstallationNamesItsCommandsAfterTheProject) {
  const fs::path usr = tmp_.path() / "usr";
  ASSERT_EQ(InstallSystem(usr), 0) << ReadFile(output_.string());
  std::set<std::string> commands = {"turfbook-launcher", "turfbook-glance", "turfbook-import",
                                    "turfbook-sampledb"};
#ifdef TURFBOOK_HAS_MAIN_PROGRAM
  commands.insert("turfbook");
#endif
  EXPECT_EQ(Tree(usr / "bin"), commands);
  std::set<std::string> man_pages;
  for (const std::string& command : commands) {
    EXPECT_NE(fs::status(usr / "bin" / command).permissions() & fs::perms::owner_exec, fs::perms::none)
        << command;
    man_pages.insert(command + ".1.gz");
  }
  man_pages.insert("turfbook.1.gz");
  EXPECT_EQ(Tree(usr / "share/man/man1"), man_pages);
  const std::string entry = ReadFile((usr / "share/applications/turfbook.desktop").string());
  EXPECT_EQ(testing::ExecWords(testing::EntryValue(entry, "Exec")),
            std::vector<std::string>{"turfbook-launcher"});
  // The AppStream file names every command and carries the project's version.
  const std::string metainfo = ReadFile((usr / "share/metainfo/org.turfbook.Turfbook.metainfo.xml").string());
  for (const std::string& command : commands)
    EXPECT_NE(metainfo.find("<binary>" + command + "</binary>"), std::string::npos) << command;
  EXPECT_NE(metainfo.find("<release version=\"" TURFBOOK_VERSION "\""), std::string::npos);
  EXPECT_FALSE(fs::exists(home_));
}

}  // namespace
}  // namespace turfbook

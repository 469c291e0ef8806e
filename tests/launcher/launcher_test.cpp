// SPDX-License-Identifier: MIT
#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace turfbook::launcher {
namespace {

constexpr char kHome[] = "/home/ann";
constexpr char kInstall[] = "/home/ann/AshbyDaleData/Turfbook";

struct PathCase {
  const char* own_path;
  const char* main_program_path;
};

class MainProgramPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(MainProgramPathTest, FirstTurfbook16OfTheFileNameBecomesTurfbook32) {
  const Launcher launcher(GetParam().own_path, kHome, true);
  EXPECT_EQ(launcher.MainProgramPath(), GetParam().main_program_path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainProgramPathTest,
    ::testing::Values(
        PathCase{"/home/ann/AshbyDaleData/Turfbook/Turfbook16",
                 "/home/ann/AshbyDaleData/Turfbook/Turfbook32"},
        // Folders are left alone, even when they hold the name.
        PathCase{"/srv/Turfbook16/Turfbook16.bin", "/srv/Turfbook16/Turfbook32.bin"},
        PathCase{"/opt/MyTurfbook16-Turfbook16", "/opt/MyTurfbook32-Turfbook16"},
        PathCase{"Turfbook16", "Turfbook32"},
        // The search is case-sensitive; without the name the main program is the one
        // of the installation.
        PathCase{"/opt/turfbook16", "/home/ann/AshbyDaleData/Turfbook/Exec/Turfbook32"},
        PathCase{"/opt/Turfbook16/launcher", "/home/ann/AshbyDaleData/Turfbook/Exec/Turfbook32"},
        PathCase{"", "/home/ann/AshbyDaleData/Turfbook/Exec/Turfbook32"}));

TEST(Launcher, InstallationFolderIsBelowTheHomeFolder) {
  EXPECT_EQ(Launcher("/x/Turfbook16", kHome, true).InstallationFolder(), kInstall);
  EXPECT_EQ(Launcher("/x/Turfbook16", "", true).InstallationFolder(), "/AshbyDaleData/Turfbook");
}

TEST(Launcher, ShortcutsOf64And32BitSystems) {
  const std::string own = std::string(kInstall) + "/Turfbook16";
  // No file stands beside the launcher: the shortcut goes where the program is installed.
  const std::string main = std::string(kInstall) + "/Exec/Turfbook32";

  const auto on64 = Launcher(own, kHome, true).Shortcuts();
  ASSERT_EQ(on64.size(), 1u);
  EXPECT_EQ(on64[0].link_name, "Ashby Dale TURFBOOK-32");
  EXPECT_EQ(on64[0].target, main);

  const auto on32 = Launcher(own, kHome, false).Shortcuts();
  ASSERT_EQ(on32.size(), 2u);
  EXPECT_EQ(on32[0].link_name, "Ashby Dale TURFBOOK-16");
  EXPECT_EQ(on32[0].target, own);
  EXPECT_EQ(on32[1].link_name, "Ashby Dale TURFBOOK-32");
  EXPECT_EQ(on32[1].target, main);
}

// The renamed path is the shortcut's target when a program file is there.
TEST(Launcher, ShortcutGoesToTheProgramBesideTheLauncherWhenThereIsOne) {
  turfbook::testing::TempDir dir;
  const std::string own = (dir.path() / "Turfbook16").string();
  const std::string beside = (dir.path() / "Turfbook32").string();
  std::ofstream(beside) << "#!/bin/sh\n";
  const auto shortcuts = Launcher(own, kHome, true).Shortcuts();
  ASSERT_EQ(shortcuts.size(), 1u);
  EXPECT_EQ(shortcuts[0].target, beside);
}

TEST(Launcher, StartsTheMainProgramOr32BitTackroom) {
  const ProgramStart on64 = Launcher("/x/Turfbook16", kHome, true).Start();
  EXPECT_EQ(on64.program, std::string(kInstall) + "/Exec/Turfbook32");
  EXPECT_TRUE(on64.arguments.empty());
  EXPECT_EQ(on64.working_folder, kInstall);

  const ProgramStart on32 = Launcher("/x/Turfbook16", kHome, false).Start();
  EXPECT_EQ(on32.program, std::string(kInstall) + "/Code/Tackroom");
  ASSERT_EQ(on32.arguments.size(), 2u);
  EXPECT_EQ(on32.arguments[0], "Data/");
  // The parameter text "Data/ " + the further text: at most 15 characters more.
  EXPECT_LE(on32.arguments[1].size(), 15u);
  EXPECT_EQ(on32.working_folder, kInstall);
}

// A system installation (turfbook-launcher and turfbook in /usr/bin) and the build
// folder (Turfbook16 and Turfbook32): both programs in one folder, the shortcut and the
// start go to the one beside, the user's folder is made on the first start and kept as
// it is afterwards.
TEST(Launcher, InASystemInstallationStartsTheProgramBesideAndMakesTheUsersFolder) {
  const struct {
    const char* launcher;
    const char* main;
  } cases[] = {{"turfbook-launcher", "turfbook"}, {"Turfbook16", "Turfbook32"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.launcher);
    turfbook::testing::TempDir dir;
    const std::filesystem::path bin = dir.path() / "usr/bin";
    const std::filesystem::path home = dir.path() / "home";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(home);
    std::ofstream(bin / c.main) << "#!/bin/sh\n";
    const Launcher launcher((bin / c.launcher).string(), home.string(), true);
    const std::filesystem::path install = home / "AshbyDaleData/Turfbook";
    const ProgramStart start = launcher.Start();
    EXPECT_EQ(start.program, (bin / c.main).string());
    EXPECT_EQ(start.working_folder, install.string());
    const auto shortcuts = launcher.Shortcuts();
    ASSERT_EQ(shortcuts.size(), 1u);
    EXPECT_EQ(shortcuts[0].target, (bin / c.main).string());

    const std::filesystem::path before = std::filesystem::current_path();
    std::string message;
    ASSERT_TRUE(launcher.Create((dir.path() / "no desktop").string(), &message)) << message;
    EXPECT_EQ(std::filesystem::current_path(), install);
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_directory(install / "Data"));
    EXPECT_TRUE(std::filesystem::is_directory(install / "Resources"));
  }
}

TEST(Launcher, FirstTickStartsLaterTicksEnd) {
  Launcher launcher("/x/Turfbook16", kHome, true);
  EXPECT_FALSE(launcher.Started());
  EXPECT_EQ(launcher.Tick(), Launcher::TickAction::kStartProgram);
  EXPECT_TRUE(launcher.Started());
  EXPECT_EQ(launcher.Tick(), Launcher::TickAction::kEnd);
  EXPECT_EQ(launcher.Tick(), Launcher::TickAction::kEnd);
}

// The caption holds 255 characters, never half of one; the shortcuts keep the whole
// path, which a cut would make point at a file that is not there.
TEST(Launcher, LongPathCutInTheCaptionOnly) {
  const std::string e_acute = "\xC3\xA9";
  const std::string own = "/" + std::string(253, 'f') + e_acute + "/Turfbook16";
  const Launcher launcher(own, kHome, false);
  EXPECT_EQ(launcher.Caption(), "/" + std::string(253, 'f') + e_acute);
  EXPECT_EQ(launcher.Shortcuts()[0].target, own);
  EXPECT_EQ(launcher.MainProgramPath(), "/" + std::string(253, 'f') + e_acute + "/Turfbook32");

  const std::string one_more = "/" + std::string(254, 'f') + e_acute + "/Turfbook16";
  EXPECT_EQ(Launcher(one_more, kHome, true).Caption(), "/" + std::string(254, 'f'));

  EXPECT_EQ(Launcher("/opt/Turfbook16", kHome, true).Caption(), "/opt/Turfbook16");
}

}  // namespace
}  // namespace turfbook::launcher

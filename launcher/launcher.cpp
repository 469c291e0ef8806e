// SPDX-License-Identifier: MIT
#include "launcher/launcher.h"

#include <filesystem>
#include <string_view>
#include <utility>

#include "installed_commands.h"
#include "platform/desktop_shortcut.h"
#include "platform/folders.h"
#include "store/environ.h"

namespace turfbook::launcher {

// Decides from the running program's path, the home folder and the system's word size what to
// start, which shortcuts to make and where to work. The MainProgram methods derive a path from the
// launcher's file name, while ProgramBeside accepts a neighbour only when its file exists; Start
// and Create build on that answer. Create prepares the folders and shortcuts. Tick starts nothing
// itself: it tells the caller when to act, and its flag is the only state that changes after
// construction.
Launcher::Launcher(std::string own_path, const std::string& home, bool is_64bit_system)
    : own_path_(std::move(own_path)),
      installation_folder_(UserEnvironment{home}.InstallationFolder()),
      is_64bit_system_(is_64bit_system) {}

std::string Launcher::Caption() const {
  size_t characters = 0;
  for (size_t i = 0; i < own_path_.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(own_path_[i]) & 0xC0) == 0x80;
    // A character counts at its lead byte, so the cut falls where the 256th begins and the 255th
    // keeps all its bytes.
    if (!continuation && ++characters > kCaptionLength) return own_path_.substr(0, i);
  }
  return own_path_;
}

namespace {

// The file name of a path (all of it when there is no folder part) and its folder with
// the trailing "/".
std::string_view FileName(std::string_view path) { return path.substr(path.rfind('/') + 1); }
std::string_view FolderOf(std::string_view path) { return path.substr(0, path.rfind('/') + 1); }

}  // namespace

std::string Launcher::MainProgramPath() const {
  constexpr std::string_view kFrom = "Turfbook16";
  if (FileName(own_path_) == kSystemLauncher)
    return std::string(FolderOf(own_path_)) + kSystemMainProgram;
  const size_t name_start = own_path_.rfind('/') + 1;  // 0 when there is no folder part
  // Searching from the file name on leaves folders alone: /a/Turfbook16/Turfbook16 becomes
  // /a/Turfbook16/Turfbook32.
  const size_t at = own_path_.find(kFrom, name_start);
  if (at == std::string::npos) return installation_folder_ + "/" + kMainProgram;
  std::string path = own_path_;
  path.replace(at + kFrom.size() - 2, 2, "32");
  return path;
}

std::string Launcher::MainProgramShortcutTarget() const {
  std::string path = MainProgramPath();
  // With the error code, a path that cannot be examined counts as no file instead of throwing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return path;
  return installation_folder_ + "/" + kMainProgram;
}

std::vector<ShortcutRequest> Launcher::Shortcuts() const {
  std::vector<ShortcutRequest> shortcuts;
  if (!is_64bit_system_) shortcuts.push_back({own_path_, kShortcut16});
  shortcuts.push_back({MainProgramShortcutTarget(), kShortcut32});
  return shortcuts;
}

std::string Launcher::ProgramBeside() const {
  // Without a folder part the neighbour would be sought in whatever folder is current.
  if (own_path_.find('/') == std::string::npos) return {};
  const char* name = FileName(own_path_) == kSystemLauncher ? kSystemMainProgram : kMainProgramName;
  std::string path = std::string(FolderOf(own_path_)) + name;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

ProgramStart Launcher::Start() const {
  if (is_64bit_system_) {
    std::string beside = ProgramBeside();
    if (beside.empty()) beside = installation_folder_ + "/" + kMainProgram;
    return {beside, {}, installation_folder_};
  }
  return {installation_folder_ + "/" + kTackroom, {"Data/", kTackroomFurtherText},
          installation_folder_};
}

bool Launcher::EnterInstallationFolder(std::string* message) const {
  std::string reason;
  if (platform::EnterFolder(installation_folder_, &reason)) return true;
  if (message) {
    *message = "Cannot make the installation folder " + installation_folder_ +
               " the working folder: " + reason + ".";
  }
  return false;
}

bool Launcher::Create(const std::string& desktop_folder, std::string* message) const {
  // A system installation leaves the user's folder to the first start: made here, as
  // the per-user installation makes it, and never changed when it is there.
  if (!ProgramBeside().empty()) {
    // Errors are dropped here: if the installation folder itself could not be made, entering it
    // below fails and supplies the message.
    std::error_code ec;
    for (const char* folder : {"Data", "Resources"})
      std::filesystem::create_directories(installation_folder_ + "/" + folder, ec);
  }
  if (!EnterInstallationFolder(message)) return false;
  for (const ShortcutRequest& shortcut : Shortcuts())
    platform::CreateDesktopShortcut(shortcut.target, shortcut.link_name, desktop_folder);
  return true;
}

Launcher::TickAction Launcher::Tick() {
  if (started_) return TickAction::kEnd;
  // Set before the caller starts anything, so the next tick ends the launcher whatever became of
  // that start.
  started_ = true;
  return TickAction::kStartProgram;
}

}  // namespace turfbook::launcher

// SPDX-License-Identifier: MIT
#include "logic/user_folders.h"

#include <filesystem>

#include "platform/desktop_shortcut.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/system64.h"

namespace turfbook {

namespace {
constexpr const char* kOwnShortcut = "Ashby Dale TURFBOOK-32";
constexpr const char* kLauncherShortcut = "Ashby Dale TURFBOOK-16";
}  // namespace

void PrepareUserFolders(const UserEnvironment& env) {
  const std::string desktop = platform::DesktopFolder(env.home);
  platform::CreateDesktopShortcut(platform::OwnProgramPath(), kOwnShortcut, desktop);
  // The launcher's own shortcut is not wanted on a 64-bit system; a file that cannot
  // be removed stays.
  if (platform::Is64BitSystem()) {
    std::error_code ec;
    const std::filesystem::path launcher = platform::DesktopShortcutPath(kLauncherShortcut, desktop);
    if (std::filesystem::is_regular_file(launcher, ec)) std::filesystem::remove(launcher, ec);
  }
  platform::MakeFolders(env.ResourcesFolder());
  // Saves of a run that was killed before their rename left their temporaries here.
  platform::RemoveLeftoverTemporaries(env.ResourcesFolder());
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// Where the user's folders are on this system.
#pragma once

#include <string>

namespace turfbook::platform {

// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs (in XDG_CONFIG_HOME,
// else home + "/.config"), with "$HOME" standing for `home`; home + "/Desktop" when
// the file or the entry is missing. The folder need not exist.
std::string DesktopFolder(const std::string& home);

// The folder that holds lock files: XDG_RUNTIME_DIR when set and a folder, else the
// system's temporary folder.
std::string RuntimeFolder();

// The full path of the running program file.
std::string OwnProgramPath();

// Creates the folder and its missing parents. False (with the system's reason in
// *reason when given) when it cannot be made.
bool MakeFolders(const std::string& path, std::string* reason = nullptr);

}  // namespace turfbook::platform

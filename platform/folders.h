// SPDX-License-Identifier: MIT
// Where the user's folders are on this system.
#pragma once

#include <string>

namespace turfbook::platform {

// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs (in XDG_CONFIG_HOME,
// else home + "/.config"), with "$HOME" standing for `home`; home + "/Desktop" when
// the file or the entry is missing. The folder need not exist.
std::string DesktopFolder(const std::string& home);

// The user's home folder: HOME when it is set and not empty, else the home folder of
// the user database's entry for this process's user; empty when neither gives one.
std::string UserHomeFolder();

// The folder of this user's lock files: XDG_RUNTIME_DIR when it is a folder that
// belongs to this user and that no one else may enter (mode 700), else the folder
// "turfbook" of the user's cache folder (XDG_CACHE_HOME when it is an absolute path,
// else UserHomeFolder() + "/.cache"), made with mode 700 when missing, when it belongs
// to this user and no one else may write in it. Empty when neither will do, with what
// is wrong, naming the folder, in *problem.
std::string LockFolder(std::string* problem);

// Makes path the working folder; false with the system's reason when it cannot.
bool EnterFolder(const std::string& path, std::string* reason);

// Whether path names a folder (or a link to one).
bool IsFolder(const std::string& path);

// The full path of the running program file.
std::string OwnProgramPath();

// Creates the folder and its missing parents. False (with the system's reason in
// *reason when given) when it cannot be made.
bool MakeFolders(const std::string& path, std::string* reason = nullptr);

}  // namespace turfbook::platform

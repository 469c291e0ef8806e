// SPDX-License-Identifier: MIT
// The desktop shortcut: a Desktop Entry file, link name + ".desktop", in the user's
// desktop folder, that starts a program file in its own folder. Shared by the main
// program and the launcher.
#pragma once

#include <string>

namespace turfbook::platform {

// Creates or replaces desktop_folder + "/" + link_name + ".desktop" for target_path
// (Type=Application, Name=link_name, Exec=the quoted target, Path=the target's
// folder with its trailing "/"), marked executable. The entry is written whole to a
// new file beside it, one that cannot be a link or an existing file, and renamed over
// the old one. Nothing is written when the desktop folder does not exist; failures
// are not reported.
void CreateDesktopShortcut(const std::string& target_path, const std::string& link_name,
                           const std::string& desktop_folder);

// The file CreateDesktopShortcut writes for that link name.
std::string DesktopShortcutPath(const std::string& link_name, const std::string& desktop_folder);

}  // namespace turfbook::platform

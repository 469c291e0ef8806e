// SPDX-License-Identifier: MIT
// What names the programs' windows to the desktop: the window class (WM_CLASS, the
// Wayland app id) that the menu entry's StartupWMClass matches, and the icon that
// every window shows.
#pragma once

namespace turfbook::platform {

// The class part of WM_CLASS of every window, and StartupWMClass of the menu entry.
inline constexpr char kWindowClass[] = "Turfbook";
// The menu entry's file name without ".desktop", and the icon's name.
inline constexpr char kDesktopName[] = "turfbook";

// Call once the application object exists, before any window is made.
void SetProgramIdentity();

}  // namespace turfbook::platform

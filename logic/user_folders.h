// SPDX-License-Identifier: MIT
// What Turfbook32 puts in order in the user's folders when it starts, before any window
// opens: its own shortcut on the desktop (when the desktop folder exists), no launcher
// shortcut beside it on a 64-bit system, and the resources folder made, without the
// temporaries of saves that a killed run left in it.
#pragma once

#include "store/environ.h"

namespace turfbook {

// A step that fails leaves things as they are and says nothing: none of them stops
// the program.
void PrepareUserFolders(const UserEnvironment& env);

}  // namespace turfbook

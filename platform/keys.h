// SPDX-License-Identifier: MIT
// Keystrokes the program types itself. They are queued: each press and release is
// delivered after the running handler has returned, to the widget that has the
// keyboard focus at that moment (when no widget has it, once one has), and goes
// through its key handlers like a typed key.
#pragma once

#include <Qt>

namespace turfbook::platform {

// key: Qt::Key_Return, Qt::Key_Shift, Qt::Key_Down, Qt::Key_Up, ... The event's text
// is "\r" for Return and Enter, empty otherwise.
void PostKeyStroke(Qt::Key key);

}  // namespace turfbook::platform

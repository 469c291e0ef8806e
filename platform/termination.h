// SPDX-License-Identifier: MIT
// How a desktop session ends a program: SIGTERM, SIGINT or SIGHUP. The signal only
// writes a byte to a pipe; the event loop reads it and closes the main window the
// normal way, so that what its close handler saves is saved and the stores are
// closed. Modal windows that are open are closed first, so that the handler that
// opened one has finished before the main window goes.
#pragma once

class QWidget;

namespace turfbook::platform {

// Installs the handlers for the three signals (once per process) and makes
// main_window the window that they close; a later call names another window.
// Signals that arrive before the event loop runs are handled when it does.
void CloseOnTerminationSignals(QWidget* main_window);

// A write past the file-size limit fails with an error (EFBIG) that the code writing
// reports, instead of ending the process with SIGXFSZ and losing what was not saved.
void IgnoreFileSizeSignal();

}  // namespace turfbook::platform

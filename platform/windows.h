// SPDX-License-Identifier: MIT
// What every window of the programs does alike, so that they work the same with or
// without a window manager and can be read from outside:
// - a window that opens raises itself and takes the keyboard focus;
// - when a modal window closes, the window that opened it takes the focus back;
// - Ctrl+Shift+C copies what the window shows to the clipboard as UTF-8 text.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QFont;
class QRect;
class QWidget;

namespace turfbook::platform {

// Installs Ctrl+Shift+C on window (and every child): the clipboard receives text().
// Nothing else changes: no field, no selection, no page.
void InstallCopyShortcut(QWidget* window, std::function<QString()> text);

// Raises window, activates it and gives the keyboard focus to focus (the window
// itself when null), now and again once it is on screen.
void TakeFocus(QWidget* window, QWidget* focus = nullptr);

// The program's main window: it takes the focus back when a modal window closes and
// the window that was active before it is gone (a side window opened from another).
void SetMainWindow(QWidget* window);

// Shows dialog modally: the dialog takes the focus itself (focus: the widget that is
// to have it) and, when exec returns, the window that was active before gets it back.
// The dialog offers no minimise or maximise box, stands for the window manager as a
// dialog of the window that opened it, and is shown again at once if it is minimised
// all the same: a minimised modal window would leave every other window deaf.
// Returns exec's result.
int RunModal(QDialog* dialog, QWidget* focus = nullptr);

// Moves window so that its outer frame (its title bar included, once the window
// manager has given it one) is centred on `area`; again once it is on screen, when
// the frame is known.
void CentreFrameOn(QWidget* window, const QRect& area);

// The fixed-pitch font of that family (asked for by name with a monospace hint;
// DejaVu Sans Mono when the system has no such family), pixel_size pixels high.
QFont FixedFont(const QString& family, int pixel_size, bool bold = false);

}  // namespace turfbook::platform

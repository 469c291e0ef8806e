// SPDX-License-Identifier: MIT
// Message boxes and input dialogs, with hooks that tests answer in advance.
//
// TURFBOOK_MESSAGE_LOG=path in the environment: every message is appended to that
// file as one line (its text, UTF-8) instead of being shown, so that tests can run
// the programs as processes. Every message is also written to standard error.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace turfbook::platform {

// The title of every message box and input dialog that gives none of its own:
// "Turfbook32" unless a program sets another.
void SetMessageTitle(const QString& title);

// A modal message box with an OK button; returns when it is closed. The main window
// gets the keyboard focus back afterwards (see ReturnFocusTo).
void ShowMessage(QWidget* parent, const QString& text);

// A modal one-line input dialog. Nothing when cancelled.
std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& initial);

// A modal file dialog asking for a file to write, starting at initial_path; filters as
// QFileDialog takes them ("PNG picture (*.png);;PDF document (*.pdf)"). The path
// chosen, or nothing when cancelled.
std::optional<QString> AskSaveFile(QWidget* parent, const QString& caption, const QString& initial_path,
                                   const QString& filters);

// A modal one-line input dialog whose field also offers the choices to pick from
// (an editable combo box). Nothing when cancelled.
std::optional<QString> AskChoice(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QStringList& choices);

// A modal question with Yes and No buttons, No the default; true for Yes. With the
// message log set it is logged and answered No.
bool AskYesNo(QWidget* parent, const QString& text);

// Test hooks. While a message hook is set, ShowMessage hands the text to it and
// shows nothing. AskText, AskChoice and AskSaveFile take the queued answers first (an
// empty optional = cancel), then ask. Reset with an empty function.
void SetMessageHook(std::function<void(const QString&)> hook);
void QueueAnswer(std::optional<QString> answer);
// AskYesNo takes these first (and hands the question to the message hook when set).
void QueueYesNo(bool yes);

}  // namespace turfbook::platform

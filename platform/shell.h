// SPDX-License-Identifier: MIT
// Handing things to the desktop: addresses and documents to their default programs,
// programs started by themselves. Nothing here goes through a shell command line.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <string>

namespace turfbook::platform {

// Opens a web address in the user's browser. False when the desktop refused, with
// reason saying why in words for a message: what is missing on this system.
bool OpenAddress(const QString& address, std::string* reason);
// Opens a file with the program the desktop associates with it. path is the file's
// name as the system gives it, bytes that need not be UTF-8; the opener gets them
// unchanged (percent-encoded in a file URL). False, with the reason, as OpenAddress.
bool OpenDocument(const std::string& path, std::string* reason);

// Starts program with exactly these arguments in working_folder (empty: the current
// one) and does not wait for it. False when it could not be started.
bool StartDetached(const QString& program, const QStringList& arguments,
                   const QString& working_folder);

// Tests: while set, OpenAddress and OpenDocument hand their URL here instead of to the
// desktop, and return what it returns. Reset with an empty function.
void SetOpenHandler(std::function<bool(const QUrl&)> handler);

}  // namespace turfbook::platform

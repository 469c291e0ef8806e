// SPDX-License-Identifier: MIT
#include "platform/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace turfbook::platform {

namespace {
std::function<bool(const QUrl&)>& OpenHandler() {
  static std::function<bool(const QUrl&)> handler;
  return handler;
}

bool Open(const QUrl& url, std::string* reason) {
  if (OpenHandler() ? OpenHandler()(url) : QDesktopServices::openUrl(url)) return true;
  if (reason != nullptr)
    *reason = QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
                  ? "no program to open it was found (xdg-open is not installed)"
                  : "the desktop's opener (xdg-open) refused it";
  return false;
}
}  // namespace

bool OpenAddress(const QString& address, std::string* reason) { return Open(QUrl(address), reason); }

bool OpenDocument(const std::string& path, std::string* reason) {
  // A file URL made from the bytes, not through a QString: a name that is not valid
  // UTF-8 would come back with replacement characters, naming another file.
  return Open(QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"),
                                QUrl::StrictMode),
              reason);
}

bool StartDetached(const QString& program, const QStringList& arguments,
                   const QString& working_folder) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  if (!working_folder.isEmpty()) process.setWorkingDirectory(working_folder);
  process.setStandardInputFile(QProcess::nullDevice());
  return process.startDetached();
}

void SetOpenHandler(std::function<bool(const QUrl&)> handler) { OpenHandler() = std::move(handler); }

}  // namespace turfbook::platform

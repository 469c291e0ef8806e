// SPDX-License-Identifier: MIT
#include "platform/identity.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

namespace turfbook::platform {

void SetProgramIdentity() {
  // The xcb platform takes the class part of WM_CLASS from the application name.
  QCoreApplication::setApplicationName(QString::fromLatin1(kWindowClass));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopName));
  // The resource holds one folder a size, each with the icon drawn at that size.
  QIcon icon;
  const QDir sizes(QStringLiteral(":/turfbook/icons"));
  for (const QString& size : sizes.entryList(QDir::Dirs))
    icon.addFile(sizes.filePath(size + QStringLiteral("/turfbook.png")));
  QApplication::setWindowIcon(icon);
}

}  // namespace turfbook::platform

// SPDX-License-Identifier: MIT
#include "platform/desktop_shortcut.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/identity.h"

namespace turfbook::platform {

namespace {

// A value of the string type of a Desktop Entry file.
std::string EntryString(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// The program as one quoted argument of Exec: inside the quotes, '"', '`', '$' and
// '\' are escaped with a backslash, and '%' is doubled as field codes require; the
// result is then a string value, whose own escaping doubles each backslash again.
std::string ExecValue(const std::string& program) {
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return EntryString(quoted);
}

}  // namespace

std::string DesktopShortcutPath(const std::string& link_name, const std::string& desktop_folder) {
  return desktop_folder + "/" + link_name + ".desktop";
}

void CreateDesktopShortcut(const std::string& target_path, const std::string& link_name,
                           const std::string& desktop_folder) {
  if (desktop_folder.empty() || !IsFolder(desktop_folder)) return;
  const std::string path = DesktopShortcutPath(link_name, desktop_folder);
  const std::string folder = target_path.substr(0, target_path.rfind('/') + 1);

  std::string entry = "[Desktop Entry]\n";
  entry += "Type=Application\n";
  entry += "Name=" + EntryString(link_name) + "\n";
  entry += "Exec=" + ExecValue(target_path) + "\n";
  if (!folder.empty()) entry += "Path=" + EntryString(folder) + "\n";
  entry += "Icon=" + std::string(kDesktopName) + "\n";
  entry += "Terminal=false\n";

  std::string reason;
  ReplaceFile(path, entry, 0755, true, &reason);
}

}  // namespace turfbook::platform

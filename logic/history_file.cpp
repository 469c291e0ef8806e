// SPDX-License-Identifier: MIT
#include "logic/history_file.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

// Loads and saves the history names as text, one name per line. Loading reads a limited start of
// the file and takes a missing file for an empty list; other failures throw StoreError with the
// path. Saving joins the items and passes them to WriteFileWhole, which makes the folder before it
// replaces the file.
constexpr char kEndOfFile = 0x1A;

[[noreturn]] void ReadFailed(const std::string& path, const std::string& what) {
  throw StoreError(path, "cannot read " + path + ": " + what);
}

[[noreturn]] void WriteFailed(const std::string& path, const std::string& what) {
  throw StoreError(path, "cannot write " + path + ": " + what);
}

}  // namespace

std::vector<std::string> LoadHistoryFile(const std::string& path) {
  std::vector<std::string> names;
  std::string bytes;
  std::string reason;
  switch (platform::ReadFileStart(path, kHistoryReadLimit, &bytes, &reason)) {
    case platform::ReadResult::kMissing: return names;
    case platform::ReadResult::kFailed: ReadFailed(path, reason);
    case platform::ReadResult::kRead: break;
  }

  std::string line;
  // Lets a last line without LF count: "A", LF, "B" gives two names, "A", LF only one. An empty
  // line that LF ends is a name too.
  bool line_open = false;  // bytes of a line that no LF has ended yet
  for (const char c : bytes) {
    if (c == kEndOfFile) break;
    if (c == '\n') {
      names.push_back(std::move(line));
      line.clear();
      line_open = false;
      if (names.size() == static_cast<size_t>(HistoryList::kItems)) return names;
    } else {
      line_open = true;
      // Characters over the limit are skipped up to the next LF, so a long line is cut, not split
      // into two names.
      if (c != '\r' && line.size() < kHistoryNameChars) line.push_back(c);
    }
  }
  if (line_open) names.push_back(std::move(line));
  return names;
}

void SaveHistoryFile(const std::string& path, const HistoryList& list) {
  std::string text;
  for (int i = 0; i < list.Size(); ++i) text += list.Item(i) + "\r\n";
  WriteFileWhole(path, text);
}

void WriteFileWhole(const std::string& path, const std::string& text) {
  const size_t slash = path.rfind('/');
  // A path without a slash means the current folder; "/x" leaves the folder empty, and none is
  // made.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string reason;
  if (!folder.empty() && !platform::MakeFolders(folder, &reason))
    WriteFailed(path, "cannot create the folder " + folder + ": " + reason);

  if (!platform::ReplaceFile(path, text, 0666, false, &reason)) WriteFailed(path, reason);
}

}  // namespace turfbook

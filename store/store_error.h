// SPDX-License-Identifier: MIT
// The errors that reach a user, one family of two:
//   StoreError   a file of the database (or of the user's folders) that cannot be
//                opened, read or written; its message names the file's full path and
//                what failed, in plain words.
//   FormatError  what the database's format cannot hold or a reader cannot take: a
//                number past its limit, a name too long, a chart the import refuses.
// Every failed open or read raises a StoreError at once, and the store never catches
// one. It reaches the top of the work that asked: a command-line program's main, or,
// in the windowed programs, the handler of the key, click or start-up whose work it
// was (an exception must not pass through the toolkit's event loop), which shows the
// message and lets the program go on. The system layer (platform/) raises neither: it
// reports with a bool and the reason.
#pragma once

#include <stdexcept>
#include <string>

namespace turfbook {

class StoreError : public std::runtime_error {
 public:
  StoreError(std::string path, const std::string& message)
      : std::runtime_error(message), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class FormatError : public std::invalid_argument {
 public:
  explicit FormatError(const std::string& message) : std::invalid_argument(message) {}
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// Reading Desktop Entry files back in tests: a key's value, the program and arguments
// its Exec line stands for, and what desktop-file-validate says of the file.
#pragma once

#include <string>
#include <vector>

namespace turfbook::testing {

// The raw value of key in the [Desktop Entry] group; "<missing>" when absent.
std::string EntryValue(const std::string& file_text, const std::string& key);

// A string value with its escapes (\s \n \t \r \\) undone.
std::string UnescapeString(const std::string& value);

// The words of an Exec value, as a launcher splits them: the string escapes undone,
// then split at spaces, double-quoted words with their backslash escapes undone, "%%"
// made "%".
std::vector<std::string> ExecWords(const std::string& exec_value);

struct Validation {
  int exit_code = -1;
  std::string output;
};
// Runs desktop-file-validate on the file.
Validation ValidateDesktopFile(const std::string& path);

}  // namespace turfbook::testing

// SPDX-License-Identifier: MIT
#include "platform/desktop_entry.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "platform/child_process.h"

namespace turfbook::testing {

// Reads Desktop Entry text back and runs the validator on a file. EntryValue returns a value just
// as it is written; ExecWords takes such a raw value, passes it through UnescapeString and only
// then splits it, so it must not be unescaped beforehand. ValidateDesktopFile works apart from
// these, with a ChildProcess whose output goes to a temporary file.
std::string EntryValue(const std::string& file_text, const std::string& key) {
  std::istringstream in(file_text);
  bool in_group = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '[') {
      in_group = line == "[Desktop Entry]";
      continue;
    }
    // With the "=" included, "Name" does not match "Name[de]=..."; the first match in the group
    // wins.
    if (in_group && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "<missing>";
}

std::string UnescapeString(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      // Covers the doubled backslash, and leaves the character alone for an unknown escape.
      default: out += value[i];
    }
  }
  return out;
}

std::vector<std::string> ExecWords(const std::string& exec_value) {
  // Backslashes are undone twice: four in the file are two after this call and one after the
  // quoted part below.
  const std::string exec = UnescapeString(exec_value);
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (c == ' ') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '"') {
      // Set even before a character is read, so "" gives an empty word. Quotes do not end a word:
      // a"b c" is the single word ab c.
      in_word = true;
      for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        word += exec[i];
      }
    } else {
      in_word = true;
      word += c;
    }
  }
  if (in_word) words.push_back(word);
  for (std::string& w : words) {
    std::string plain;
    for (size_t i = 0; i < w.size(); ++i) {
      plain += w[i];
      // Skips the second of a pair: "100%%" becomes "100%", while "%f" stays as it is.
      if (w[i] == '%' && i + 1 < w.size() && w[i + 1] == '%') ++i;
    }
    w = plain;
  }
  return words;
}

Validation ValidateDesktopFile(const std::string& path) {
  char templ[] = "/tmp/tb-validate-XXXXXX";
  const int fd = ::mkstemp(templ);
  // Only the name is needed, since the child opens the file itself.
  if (fd >= 0) ::close(fd);
  Validation result;
  {
    ChildProcess validate({"/usr/bin/desktop-file-validate", path}, {}, templ);
    result.exit_code = validate.Wait(std::chrono::seconds(30)).value_or(-1);
  }
  result.output = ReadFile(templ);
  ::unlink(templ);
  return result;
}

}  // namespace turfbook::testing

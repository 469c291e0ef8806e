// SPDX-License-Identifier: MIT
#include "store/no_database.h"

#include <filesystem>
#include <initializer_list>

#include "installed_commands.h"
#include "platform/folders.h"
#include "store/environ.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;

// A word the shell takes as it stands, or the text in single quotes.
std::string ShellWord(const std::string& text) {
  // An empty text counts as not plain and comes out as '', since nothing at all would drop the
  // argument from the command.
  const bool plain = !text.empty() && text.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789/._-+=:,@%") == std::string::npos;
  if (plain) return text;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
  // reopens them: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command's path when a program of one of the names is in folder, else the first
// name (the system's).
std::string Command(const std::string& folder, std::initializer_list<const char*> names) {
  std::error_code ec;
  if (!folder.empty()) {
    for (const char* name : names) {
      const fs::path path = fs::path(folder) / name;
      if (fs::is_regular_file(path, ec)) return path.string();
    }
  }
  return *names.begin();
}

// An empty folder stays empty; adding "/" would turn it into the root.
std::string WithSlash(const std::string& folder) {
  return !folder.empty() && folder.back() != '/' ? folder + "/" : folder;
}

bool SameFolder(std::string a, std::string b) {
  while (a.size() > 1 && a.back() == '/') a.pop_back();
  while (b.size() > 1 && b.back() == '/') b.pop_back();
  // The weakly canonical form also resolves paths whose last parts do not exist yet. If either
  // fails, the answer is false and the advice merely spells out --data.
  std::error_code ec_a, ec_b;
  const fs::path canonical_a = fs::weakly_canonical(a, ec_a);
  const fs::path canonical_b = fs::weakly_canonical(b, ec_b);
  return !ec_a && !ec_b && canonical_a == canonical_b;
}

}  // namespace

std::string NoDatabaseAdvice(const std::string& data_folder, const std::string& program_folder) {
  std::error_code ec;
  const fs::path folder(data_folder.empty() ? "." : data_folder);
  // Anything but a missing path or an empty folder ends here, including a plain file and a folder
  // whose contents cannot be listed.
  if (fs::exists(folder, ec) && !(fs::is_directory(folder, ec) && fs::is_empty(folder, ec))) return {};
  const std::string shown = WithSlash(data_folder);
  const std::string import = Command(program_folder, {kSystemChartImport, "chartimport"});
  const std::string sample = Command(program_folder, {kSystemSampleDb, "sampledb"});
  // The import writes the user's data folder unless it is told another.
  const bool users_folder = SameFolder(shown, ReadUserEnvironment().DataFolder());
  // The option carries its own leading blank, so leaving it out leaves no gap in the command.
  const std::string data_option = users_folder ? "" : " --data " + ShellWord(shown);
  // An existing folder can only be an empty one by now, so existence alone chooses the wording.
  return "The data folder " + shown + (fs::exists(folder, ec) ? " is empty" : " does not exist") +
         ": there is no racing database yet. Import your result charts (a data service's "
         "result-chart XML files) into it:\n"
         "    " + ShellWord(import) + data_option + " CHART-FILE-OR-FOLDER...\n"
         "or write a sample database to try Turfbook on:\n"
         "    " + ShellWord(sample) + " --scale demo " + ShellWord(shown) + "\n";
}

std::string NoDatabaseAdvice(const std::string& data_folder) {
  const std::string own = platform::OwnProgramPath();
  // Keeps the path through its last "/": "/opt/bin/app" gives "/opt/bin/". Without a slash, npos +
  // 1 wraps to 0 and the folder is empty, which makes Command use the system names.
  return NoDatabaseAdvice(data_folder, own.substr(0, own.rfind('/') + 1));
}

}  // namespace turfbook

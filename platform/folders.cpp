// SPDX-License-Identifier: MIT
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace turfbook::platform {

// Works out the user's folders from environment variables, falling back to the user database or to
// fixed names below the home folder, and creates, enters and tests folders. LockFolder ties most
// of this together: it tries the runtime folder, then a folder of its own in the cache, and gives
// out either one only when LockFolderProblem finds nothing wrong with it. Nothing is kept between
// calls.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Why a folder cannot hold this user's lock files, or an empty text when it can:
// it must be a folder, not a link, this user's own, and writable by no one else
// (nor enterable, when private is asked).
std::string LockFolderProblem(const std::string& folder, bool private_folder) {
  struct stat st {};
  // lstat looks at the link itself, so a link to a folder fails the next test. A trailing slash
  // would make it follow the link, so LockFolder strips slashes before it asks.
  if (::lstat(folder.c_str(), &st) != 0) return "cannot use the folder " + folder + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "cannot use the folder " + folder + ": it is not a folder";
  if (st.st_uid != ::geteuid())
    return "cannot use the folder " + folder + ": it belongs to another user";
  // Mode 0755 passes with 0022, since no one else may write, but fails with 0077, where any bit
  // for group or others counts.
  const mode_t others = private_folder ? 0077 : 0022;
  if ((st.st_mode & others) != 0)
    return "cannot use the folder " + folder + ": other users may " +
           (private_folder ? "enter" : "write in") + " it";
  return "";
}

// The value of a line XDG_DESKTOP_DIR="..." (shell quoting of the user-dirs format:
// double quotes, backslash escapes, "$HOME" at the start).
std::optional<std::string> DesktopEntryValue(std::string_view line, const std::string& home) {
  constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (line.substr(0, kKey.size()) != kKey) return std::nullopt;
  line.remove_prefix(kKey.size());
  if (line.size() < 2 || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);
  std::string value;
  bool closed = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      value += line[++i];
    } else if (line[i] == '"') {
      closed = true;
      break;
    } else {
      value += line[i];
    }
  }
  if (!closed) return std::nullopt;
  // With home /home/u, $HOME/Desk becomes /home/u/Desk: substr(5) drops the five characters of
  // $HOME and keeps the slash.
  if (value.rfind("$HOME", 0) == 0) {
    value = home + value.substr(5);
  } else if (value.empty() || value[0] != '/') {
    return std::nullopt;  // the format allows only $HOME-relative or absolute paths
  }
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  return value;
}

}  // namespace

std::string DesktopFolder(const std::string& home) {
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else {
    config = home + "/.config";
  }
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  std::optional<std::string> found;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A later valid entry replaces an earlier one; a line that does not parse leaves it alone.
    if (auto value = DesktopEntryValue(line, home)) found = value;
  }
  if (found) return *found;
  return home + "/Desktop";
}

std::string UserHomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no figure. The size is only a first guess, doubled below while
  // the entry does not fit, up to a limit.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 4096);
  passwd entry {};
  passwd* found = nullptr;
  while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (size_t{1} << 20))
    buffer.resize(buffer.size() * 2);
  if (!found || !found->pw_dir) return "";
  // pw_dir points into buffer, so the text is copied into the result before buffer goes.
  return found->pw_dir;
}

std::string LockFolder(std::string* problem) {
  std::string runtime_problem;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    std::string folder = runtime;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The reason is kept while the cache folder is tried, so that a final failure tells of both.
    runtime_problem = LockFolderProblem(folder, true);
    if (runtime_problem.empty()) return folder;
    runtime_problem += "; ";
  }
  std::string cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
    cache = xdg;
  } else {
    const std::string home = UserHomeFolder();
    if (home.empty()) {
      *problem = runtime_problem + "there is no runtime folder of this user and no home folder";
      return "";
    }
    cache = home + "/.cache";
  }
  while (cache.size() > 1 && cache.back() == '/') cache.pop_back();
  const std::string folder = cache + "/turfbook";
  std::string reason;
  if (!IsFolder(folder)) {
    // mkdir runs only once MakeFolders has made the parents, and asks for mode 0700 for the last
    // folder alone. EEXIST is no failure: another process may have made the folder since the test
    // above, and LockFolderProblem still judges whatever is there.
    if (!MakeFolders(cache, &reason) || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) {
      *problem = runtime_problem + "cannot create the folder " + folder + ": " + (reason.empty() ? std::strerror(errno) : reason);
      return "";
    }
  }
  reason = LockFolderProblem(folder, false);
  if (reason.empty()) return folder;
  *problem = runtime_problem + reason;
  return "";
}

bool EnterFolder(const std::string& path, std::string* reason) {
  if (::chdir(path.c_str()) == 0) return true;
  *reason = std::strerror(errno);
  return false;
}

std::string OwnProgramPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

bool MakeFolders(const std::string& path, std::string* reason) {
  std::error_code ec;
  // The return value is not used, since it is false for a folder that already existed.
  std::filesystem::create_directories(path, ec);
  if (!ec && IsFolder(path)) return true;
  if (reason) *reason = ec ? ec.message() : std::strerror(ENOTDIR);
  return false;
}

}  // namespace turfbook::platform

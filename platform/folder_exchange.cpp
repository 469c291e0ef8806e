// SPDX-License-Identifier: MIT
#include "platform/folder_exchange.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace turfbook::platform {

namespace {
bool Fail(std::string* reason) {
  if (reason) *reason = std::strerror(errno);
  return false;
}
}  // namespace

bool ExchangeFolders(const std::string& fresh, const std::string& target, std::string* reason) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return Fail(reason);
    return ::rename(fresh.c_str(), target.c_str()) == 0 || Fail(reason);
  }
  // renameat2's exchange swaps the two names in one step of the file system.
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return ExchangeFoldersByRenames(fresh, target, reason);
  return Fail(reason);
}

bool ExchangeFoldersByRenames(const std::string& fresh, const std::string& target, std::string* reason) {
  const std::string old = fresh + ".old";
  if (::rename(target.c_str(), old.c_str()) != 0) return Fail(reason);
  if (::rename(fresh.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    ::rename(old.c_str(), target.c_str());
    errno = saved;
    return Fail(reason);
  }
  // The swap has happened; an old folder that cannot move on is left for the caller at
  // `old`.
  ::rename(old.c_str(), fresh.c_str());
  return true;
}

bool SyncToDisk(const std::string& path, std::string* reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(reason);
  const bool ok = ::fsync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok || Fail(reason);
}

}  // namespace turfbook::platform

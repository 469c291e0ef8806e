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
  return ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0 ||
         Fail(reason);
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

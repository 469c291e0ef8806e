// SPDX-License-Identifier: MIT
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace turfbook::platform {

// Holds an exclusive flock through one descriptor, fd_, which is -1 while nothing is open. Open
// has to succeed before TryLock or Lock, which both go through Take and differ only in whether
// they wait. Closing the descriptor here releases the lock; after KeepUntilExit it is left open,
// so the lock lasts as long as the process.
FileLock::~FileLock() {
  if (fd_ >= 0 && !kept_) ::close(fd_);
}

bool FileLock::Open(const std::string& path, bool owner_only, std::string* problem) {
  if (fd_ >= 0) return true;
  path_ = path;
  // Read access is enough for flock, and lets other users lock a file they may not write.
  const int flags = (owner_only ? O_RDWR : O_RDONLY) | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  fd_ = ::open(path.c_str(), flags, owner_only ? 0600 : 0644);
  if (fd_ < 0) {
    *problem = "cannot open the lock file " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Checks the opened descriptor, not the path, so the answer holds for the very file that will be
  // locked.
  const bool usable = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && (!owner_only || st.st_uid == ::geteuid());
  if (!usable) {
    *problem = "cannot use the lock file " + path + ": it is not a file" + (owner_only ? " of this user" : "");
    ::close(fd_);
    // Lets a later Open try again and keeps the destructor from closing the same number twice.
    fd_ = -1;
    return false;
  }
  return true;
}

bool FileLock::TryLock(std::string* problem) { return Take(LOCK_NB, problem); }

bool FileLock::Lock(std::string* problem) { return Take(0, problem); }

bool FileLock::Take(int wait_flag, std::string* problem) {
  problem->clear();
  if (fd_ < 0) {
    *problem = "the lock file is not open";
    return false;
  }
  for (;;) {
    if (::flock(fd_, LOCK_EX | wait_flag) == 0) return true;
    if (errno == EINTR) continue;
    // Held by another: no problem, only a lock not taken.
    if (errno != EWOULDBLOCK) *problem = "cannot lock the file " + path_ + ": " + std::strerror(errno);
    return false;
  }
}

}  // namespace turfbook::platform

// SPDX-License-Identifier: MIT
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/folders.h"

namespace turfbook::platform {

namespace {

std::string LockFileName(const std::string& name) {
  std::string file;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    file += plain ? c : '_';
  }
  return file + ".lock";
}

}  // namespace

InstanceLock::InstanceLock(std::string name) {
  const std::string folder = LockFolder(&problem_);
  if (!folder.empty()) path_ = folder + "/" + LockFileName(name);
}

// The descriptor stays open on purpose: the lock is the process's until it ends.
InstanceLock::~InstanceLock() = default;

bool InstanceLock::Acquire(int timeout_ms) {
  if (fd_ < 0) {
    if (path_.empty()) return false;
    // Never a link planted under the name, and a file of this user's only.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      problem_ = "cannot open the lock file " + path_ + ": " + std::strerror(errno);
      return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      problem_ = "cannot use the lock file " + path_ + ": it is not a file of this user";
      ::close(fd_);
      fd_ = -1;
      return false;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      problem_ = "cannot lock the file " + path_ + ": " + std::strerror(errno);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace turfbook::platform

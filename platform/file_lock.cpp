// SPDX-License-Identifier: MIT
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/folder_access.h"

namespace turfbook::platform {

FileLock::~FileLock() {
  // Closing the descriptor is what gives up the flock, as it is opened here and never duplicated.
  // After KeepUntilExit() it is left open on purpose, so the lock lasts until the process ends.
  if (fd_ >= 0 && !kept_) ::close(fd_);
}

// Reads /proc/<process>/comm, which Linux cuts to 15 characters. A process that has ended leaves
// the stream unopened and the name empty.
std::string ProcessName(long process) {
  std::ifstream in("/proc/" + std::to_string(process) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

bool FileLock::Open(const std::string& path, bool owner_only, std::string* problem) {
  return OpenAt(AT_FDCWD, path, path, owner_only, problem);
}

bool FileLock::OpenIn(const OpenFolder& folder, const std::string& name, const std::string& path, bool owner_only,
                      std::string* problem) {
  return OpenAt(folder.Descriptor(), name, path, owner_only, problem);
}

bool FileLock::OpenAt(int folder, const std::string& name, const std::string& path, bool owner_only,
                      std::string* problem) {
  // An object opens one file in its life: a later call succeeds at once and keeps the first path
  // and descriptor.
  if (fd_ >= 0) return true;
  path_ = path;
  // Read access is enough for flock, and lets other users lock a file they may not write.
  const int flags = (owner_only ? O_RDWR : O_RDONLY) | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // O_NONBLOCK keeps a FIFO standing at this name from hanging the open; the check below then
  // refuses it.
  fd_ = ::openat(folder, name.c_str(), flags, owner_only ? 0600 : 0644);
  if (fd_ < 0) {
    *problem = "cannot open the lock file " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Looks at the opened descriptor rather than the name, so the answer holds even if the name is
  // changed meanwhile.
  const bool usable = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && (!owner_only || st.st_uid == ::geteuid());
  if (!usable) {
    *problem = "cannot use the lock file " + path + ": it is not a file" + (owner_only ? " of this user" : "");
    ::close(fd_);
    // Back to -1, so that the destructor does not close it again and Open can be retried.
    fd_ = -1;
    return false;
  }
  owner_ = st.st_uid;
  return true;
}

bool FileLock::TryLock(std::string* problem) { return Take(LOCK_NB, problem); }

bool FileLock::Lock(std::string* problem) { return Take(0, problem); }

bool FileLock::LockWithin(double seconds, std::string* problem) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (TryLock(problem)) return true;
    // A filled *problem is a real failure, which waiting would not cure. The time is checked after
    // the try, so 0 seconds still gives one try.
    if (!problem->empty() || std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

long FileLock::HolderProcess() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  // Lines as "1: FLOCK  ADVISORY  WRITE 4242 08:02:131 0 EOF": the holder's process
  // and the file's device (major and minor in hexadecimal) and inode.
  std::ifstream in("/proc/locks");
  std::string line;
  char device[64];
  // Major 8, minor 2 and inode 131 give "08:02:131", the form of the sixth field of a line.
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  while (std::getline(in, line)) {
    if (line.find("->") != std::string::npos) continue;  // a waiter, not the holder
    std::istringstream fields(line);
    std::string number, kind, advisory, access, process, file;
    if (!(fields >> number >> kind >> advisory >> access >> process >> file)) continue;
    if (file != device) continue;
    const long holder = std::atol(process.c_str());
    // This process is passed over, so a lock held by another of its own objects gives 0.
    if (holder > 0 && holder != static_cast<long>(::getpid())) return holder;
  }
  return 0;
}

bool FileLock::Take(int wait_flag, std::string* problem) {
  // Cleared first, because callers tell "held by another" from a failure by its being empty.
  problem->clear();
  if (fd_ < 0) {
    *problem = "the lock file is not open";
    return false;
  }
  for (;;) {
    if (::flock(fd_, LOCK_EX | wait_flag) == 0) return true;
    // A signal handler can interrupt the wait; the lock is simply asked for again.
    if (errno == EINTR) continue;
    // Held by another: no problem, only a lock not taken.
    if (errno != EWOULDBLOCK) *problem = "cannot lock the file " + path_ + ": " + std::strerror(errno);
    return false;
  }
}

}  // namespace turfbook::platform

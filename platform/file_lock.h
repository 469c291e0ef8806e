// SPDX-License-Identifier: MIT
// An exclusive lock on a file, held with flock: by one open file at a time, whether
// the holders are processes or objects of one process. The system releases it when
// the process ends, however it ends; programs this one starts do not inherit it.
#pragma once

#include <string>

namespace turfbook::platform {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();  // releases the lock, unless KeepUntilExit() was called
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens the lock file at path, made when missing and never through a link. With
  // owner_only the file is made with mode 600 and refused unless it is this user's;
  // otherwise it is made readable by all, so that other users who may write in its
  // folder can take the lock too. False with what is wrong, naming the file.
  bool Open(const std::string& path, bool owner_only, std::string* problem);
  // One try to take the lock: true when this object holds it now. False when another
  // holds it, with *problem left empty, or when the lock cannot be taken, with why.
  bool TryLock(std::string* problem);
  // Waits until the lock is free and takes it; false with why when it cannot.
  bool Lock(std::string* problem);
  // The lock stays with the process after this object goes.
  void KeepUntilExit() { kept_ = true; }
  const std::string& Path() const { return path_; }

 private:
  // flock with LOCK_EX and wait_flag (LOCK_NB for one try, 0 to wait).
  bool Take(int wait_flag, std::string* problem);

  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace turfbook::platform

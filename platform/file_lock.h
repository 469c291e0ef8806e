// SPDX-License-Identifier: MIT
// An exclusive lock on a file, held with flock: by one open file at a time, whether
// the holders are processes or objects of one process. The system releases it when
// the process ends, however it ends; programs this one starts do not inherit it.
#pragma once

#include <cstdint>
#include <string>

namespace turfbook::platform {

class OpenFolder;

// The name a running process goes by (its program file's name, as the system keeps
// it); empty when it cannot be read.
std::string ProcessName(long process);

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
  // The same for the file `name` of an open folder; path names it in messages.
  bool OpenIn(const OpenFolder& folder, const std::string& name, const std::string& path, bool owner_only,
              std::string* problem);
  // One try to take the lock: true when this object holds it now. False when another
  // holds it, with *problem left empty, or when the lock cannot be taken, with why.
  bool TryLock(std::string* problem);
  // Waits until the lock is free and takes it; false with why when it cannot.
  bool Lock(std::string* problem);
  // Waits at most `seconds` for the lock (tries again every tenth of a second): true
  // when it holds it, false when the time passed (*problem empty) or when the lock
  // cannot be taken (with why).
  bool LockWithin(double seconds, std::string* problem);
  // The user who owns the lock file.
  uint32_t Owner() const { return owner_; }
  // Who holds the lock now, as the system's list of locks tells: the program's name
  // and its process number; 0 and "" when the list does not tell.
  long HolderProcess() const;
  // The lock stays with the process after this object goes.
  void KeepUntilExit() { kept_ = true; }
  const std::string& Path() const { return path_; }

 private:
  // flock with LOCK_EX and wait_flag (LOCK_NB for one try, 0 to wait).
  bool Take(int wait_flag, std::string* problem);
  bool OpenAt(int folder, const std::string& name, const std::string& path, bool owner_only, std::string* problem);

  std::string path_;
  int fd_ = -1;
  uint32_t owner_ = 0;
  bool kept_ = false;
};

}  // namespace turfbook::platform

// SPDX-License-Identifier: MIT
// One copy of a program at a time: a lock file, held with flock, in this user's lock
// folder (LockFolder in folders.h). The system releases it when the process ends,
// however it ends; programs this one starts do not inherit it.
#pragma once

#include <string>

#include "platform/file_lock.h"

namespace turfbook::platform {

class InstanceLock {
 public:
  // name is the lock's name ("!Turfbook32@@@"); the file is LockFolder() + "/" + the
  // name with every character other than letters, digits, "-", "_" and "." made "_" +
  // ".lock".
  explicit InstanceLock(std::string name);
  ~InstanceLock();  // keeps holding: the lock lives until the process ends
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Waits up to timeout_ms (0: one try) to own the lock. True when this process owns
  // it now. False when another process holds it, and also when no lock can be taken
  // at all: then Problem() says why, naming the folder or the file.
  bool Acquire(int timeout_ms);
  // The lock file; empty when there is no folder for it.
  const std::string& Path() const { return path_; }
  // Why the lock cannot be taken; empty while it can.
  const std::string& Problem() const { return problem_; }
  // What a program says when it stops because no lock can be taken.
  std::string NoLockMessage(const std::string& program) const {
    return program + " cannot make sure that only one copy of it runs, so it does not start: " +
           problem_ + ".";
  }

 private:
  std::string path_;
  std::string problem_;
  FileLock lock_;
};

}  // namespace turfbook::platform

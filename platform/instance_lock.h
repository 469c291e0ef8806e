// SPDX-License-Identifier: MIT
// One copy of a program at a time: a lock file, held with flock, in the runtime
// folder. The system releases it when the process ends, however it ends; programs
// this one starts do not inherit it.
#pragma once

#include <string>

namespace turfbook::platform {

class InstanceLock {
 public:
  // name is the lock's name ("!Turfbook32@@@"); the file is RuntimeFolder() + "/" +
  // the name with every character other than letters, digits, "-", "_" and "." made
  // "_" + ".lock".
  explicit InstanceLock(std::string name);
  ~InstanceLock();  // keeps holding: the lock lives until the process ends
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Waits up to timeout_ms (0: one try) to own the lock. True when this process owns
  // it now. A lock file that cannot be opened counts as owned: a program must not
  // refuse to start because the runtime folder is not writable.
  bool Acquire(int timeout_ms);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace turfbook::platform

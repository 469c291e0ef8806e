// SPDX-License-Identifier: MIT
#include "platform/instance_lock.h"

#include <chrono>
#include <thread>

#include "platform/folders.h"

namespace turfbook::platform {

namespace {

// Settles the lock file's path in the constructor and takes the lock in Acquire, which tries again
// every 10 ms until its time is up. Without a usable folder path_ stays empty, problem_ holds the
// reason, and Acquire fails at once.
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

InstanceLock::~InstanceLock() { lock_.KeepUntilExit(); }

bool InstanceLock::Acquire(int timeout_ms) {
  if (path_.empty()) return false;
  if (!lock_.Open(path_, true, &problem_)) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // A text here ends the wait, as trying again would not help; an empty one means the lock is
    // held elsewhere. The deadline is tested after the try, so a timeout of 0 still tries once.
    std::string problem;
    if (lock_.TryLock(&problem)) return true;
    if (!problem.empty()) {
      problem_ = problem;
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace turfbook::platform

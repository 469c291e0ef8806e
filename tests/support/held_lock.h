// SPDX-License-Identifier: MIT
// A lock file held from a test as another holder would hold it: a file of its own,
// open and locked, until the test closes it.
#pragma once

#include <fcntl.h>
#include <sys/file.h>

#include <gtest/gtest.h>

#include <string>

namespace turfbook::testing {

// The open file that holds the lock on `path`; close it to let the lock go.
inline int HoldLockFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  return fd;
}

}  // namespace turfbook::testing

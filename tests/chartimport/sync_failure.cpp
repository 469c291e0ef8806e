// SPDX-License-Identifier: MIT
// Loaded into a program (LD_PRELOAD) to make the disk refuse to sync a folder once the
// program has swapped two names: the failure that can only happen after a swap.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace {
bool g_swapped = false;
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  using Real = int (*)(int, const char*, int, const char*, unsigned);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "renameat2"));
  const int result = real(from_dir, from, to_dir, to, flags);
  if (result == 0) g_swapped = true;
  return result;
}

extern "C" int fsync(int fd) {
  using Real = int (*)(int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
  struct stat st {};
  if (g_swapped && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

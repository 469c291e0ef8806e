// SPDX-License-Identifier: MIT
#include "platform/system64.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <string_view>

namespace turfbook::platform {

// Answers from the environment variable when it is set and not empty, where anything but exactly
// "0" means true, and otherwise from the machine name that uname reports.
bool Is64BitSystem() {
  if (const char* forced = std::getenv("TURFBOOK_64BIT_SYSTEM"); forced && *forced)
    return std::string_view(forced) != "0";
  struct utsname name {};
  if (::uname(&name) != 0) return false;
  const std::string_view machine = name.machine;
  for (std::string_view m : {"x86_64", "aarch64", "arm64", "ppc64", "ppc64le", "s390x", "riscv64",
                             "mips64", "loongarch64", "sparc64", "alpha", "ia64"}) {
    // The match is exact: a name outside the list, such as i686, gives false.
    if (machine == m) return true;
  }
  return false;
}

}  // namespace turfbook::platform

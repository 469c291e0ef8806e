// SPDX-License-Identifier: MIT
#include "platform/system64.h"

#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/env_guard.h"

namespace turfbook::platform {
namespace {

// Sets TURFBOOK_64BIT_SYSTEM to see it decide the answer of Is64BitSystem, then checks that
// without it the answer follows the machine name from uname.
TEST(Is64BitSystem, TheEnvironmentOverridesTheAnswer) {
  testing::EnvGuard env;
  env.Set("TURFBOOK_64BIT_SYSTEM", "0");
  EXPECT_FALSE(Is64BitSystem());
  env.Set("TURFBOOK_64BIT_SYSTEM", "1");
  EXPECT_TRUE(Is64BitSystem());
}

TEST(Is64BitSystem, OtherwiseTheMachineTheKernelReports) {
  testing::EnvGuard env;
  struct utsname name {};
  ASSERT_EQ(::uname(&name), 0);
  const std::string machine = name.machine;
  // The null pointer stands for a cleared variable. The casts give both elements one type, which
  // the braced list needs.
  for (const char* unset : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    if (unset) {
      env.Set("TURFBOOK_64BIT_SYSTEM", unset);
    } else {
      env.Clear("TURFBOOK_64BIT_SYSTEM");
    }
    // A machine name in neither list, such as riscv64, is left unchecked.
    if (machine == "x86_64" || machine == "aarch64") {
      EXPECT_TRUE(Is64BitSystem()) << machine;
    }
    if (machine == "i686" || machine == "i386" || machine == "armv7l") {
      EXPECT_FALSE(Is64BitSystem()) << machine;
    }
  }
}

}  // namespace
}  // namespace turfbook::platform

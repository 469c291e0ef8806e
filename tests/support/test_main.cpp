// SPDX-License-Identifier: MIT
// The main of the tests without widgets: each process in a home of its own.
#include <gtest/gtest.h>

#include "support/private_home.h"

int main(int argc, char** argv) {
  const turfbook::testing::PrivateHome home;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

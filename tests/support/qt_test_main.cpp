// SPDX-License-Identifier: MIT
// The main of the tests that need widgets: the application object lives for the whole
// run, on the offscreen platform unless the environment names another (listing the
// tests at build time runs this too, outside the tests' environment), in a home of the
// process's own.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/private_home.h"

int main(int argc, char** argv) {
  const turfbook::testing::PrivateHome home;
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}

// SPDX-License-Identifier: MIT
// The main of a benchmark of windows: offscreen unless a platform is asked for, with
// message boxes answered at once (they would wait for a click).
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/dialogs.h"

namespace turfbook::bench {

inline int RunWindowBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::SetMessageHook([](const QString&) {});
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace turfbook::bench

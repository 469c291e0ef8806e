// SPDX-License-Identifier: MIT
// Turfbook32: the horse pages, race charts and side windows of the racing database.
#include "mainwindow/program.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  if (const auto exit_code = turfbook::platform::EarlyCommandLine(
          argc, argv,
          {"Turfbook32", "Past performances and race charts of the racing database."}))
    return *exit_code;
  return turfbook::RunTurfbook(argc, argv);
}

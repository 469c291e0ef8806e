// SPDX-License-Identifier: MIT
// Turfbook32: the horse pages, race charts and side windows of the racing database.
#include <cstring>

#include "mainwindow/print_card.h"
#include "mainwindow/program.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  // A print of a card needs no display and shows no window.
  if (argc > 1 && std::strcmp(argv[1], turfbook::kPrintCardOption) == 0) return turfbook::RunPrintCard(argc, argv);
  if (const auto exit_code = turfbook::platform::EarlyCommandLine(
          argc, argv,
          {"Turfbook32", "Past performances and race charts of the racing database.",
           "  --print-card CODE YYYY-MM-DD OUT.pdf\n"
           "             write the day's past performances of that track's card to OUT.pdf\n"
           "             and end, without a display\n"}))
    return *exit_code;
  return turfbook::RunTurfbook(argc, argv);
}

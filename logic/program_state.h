// SPDX-License-Identifier: MIT
// The program-wide values: the start-up values that every page reads and the
// navigation state that the keys, the side windows and the pages shown move. One
// object of this kind lives in the main program, so that tests can set "today" and
// every flag.
#pragma once

#include <cstdint>
#include <string>

#include "reports/start_list.h"

namespace turfbook {

inline constexpr size_t kPendingNameChars = 31;

// What the keys, the pages and the side windows move while the program runs.
struct NavigationState {
  uint32_t current_horse = 0;
  uint16_t current_trainer = 0;
  uint16_t current_jockey = 0;

  int view_mode = 0;  // 0..3, the inside of the figure box
  // On: Left and Right walk the history list; off: the races of the card shown.
  bool history_mode = true;
  int16_t cycle_position = 0;  // history item that Left and Right reached
  // Set by Left and Right: horse pages then leave the history list and the cycle
  // position alone.
  bool history_skip = false;

  // A horse handed over by a side window; used instead of the typed name while set.
  std::string pending_name;  // up to 31 characters
  bool pending_name_set = false;

  std::string print_title;
  // Set before asking for a neighbouring race of the card: the race chart page then
  // shows entry 0 of the start list.
  bool neighbour_race = false;

  StartList start_list;
};

struct ProgramState : StartupValues, NavigationState {};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// The program-wide values that the report pages read and set: the start-up values
// and the navigation state. One object of this kind lives in the main program and is
// handed to every page build, so that tests can set "today" and every flag.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "store/records.h"

namespace turfbook {

inline constexpr int kStartListEntries = 32;  // entries 0..31
inline constexpr int kMaxListedStarts = 30;
inline constexpr size_t kPendingNameChars = 31;

// The chart keys and starter record numbers of the current horse's starts, newest
// first in entries 1..count. Entry 0 is scratch: the horse page puts the horse number
// and horse record number there, the race chart page the race it shows.
struct StartList {
  std::array<ChartKey, kStartListEntries> keys = FilledKeys();
  std::array<int32_t, kStartListEntries> records{};
  int count = 0;     // starts found, 0..30
  int selected = 0;  // the entry last shown (0 = the horse page)
  // The horse page's row of each start's line (0: not on the page).
  std::array<int, kStartListEntries> page_rows{};

  // Every key the end marker, every record number and row 0.
  void Reset() {
    keys = FilledKeys();
    records.fill(0);
    page_rows.fill(0);
  }

 private:
  static std::array<ChartKey, kStartListEntries> FilledKeys() {
    std::array<ChartKey, kStartListEntries> k;
    k.fill(kNoStart);
    return k;
  }
};

// What start-up sets once and nothing changes afterwards.
struct StartupValues {
  DayNumber startup_day = 0;       // "today" for every age and days-since figure
  int current_year = 0;            // the calendar year of startup_day
  DayNumber first_chart_date = 0;  // the oldest race date the pages list
};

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

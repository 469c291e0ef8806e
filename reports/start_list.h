// SPDX-License-Identifier: MIT
// The start list, which the horse page fills and the race chart page and the form
// chart read, and the values of the day that every page reads.
#pragma once

#include <array>
#include <cstdint>

#include "store/records.h"

namespace turfbook {

inline constexpr int kStartListEntries = 32;  // entries 0..31
inline constexpr int kMaxListedStarts = 30;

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

}  // namespace turfbook

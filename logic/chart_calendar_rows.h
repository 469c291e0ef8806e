// SPDX-License-Identifier: MIT
// The rows of the chart browser: one date per race calendar row, newest day first,
// and the tracks that raced on a chosen day.
#pragma once

#include <string>
#include <vector>

#include "store/charts.h"

namespace turfbook {

inline constexpr int kTrackListRows = 30;

// The long date text of calendar row date_row (0 = the first row, the newest day);
// empty for a row the calendar lacks.
std::string CalendarDateRow(const RaceCalendar& calendar, int date_row);

// The track numbers marked in calendar row date_row, in track number order: what
// rows 0, 1, ... of the track list stand for. Empty for a row the calendar lacks.
std::vector<int> CalendarTrackNumbers(const RaceCalendar& calendar, int date_row);

// The names of the tracks marked in calendar row date_row (0 = the first row) in
// track number order, then rows of 16 hyphens up to 30 rows. A day with more than 30
// tracks gives all of them.
std::vector<std::string> CalendarTrackRows(const RaceCalendar& calendar, int date_row);

}  // namespace turfbook

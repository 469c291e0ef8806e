// SPDX-License-Identifier: MIT
#include "logic/chart_calendar_rows.h"

#include "store/text.h"
#include "store/tracks.h"

namespace turfbook {

// Turns one row of the race calendar into the texts and track numbers that the chart browser
// lists. CalendarTrackRows takes its names from CalendarTrackNumbers, so the same index in both
// results stands for the same track, and rows beyond the numbers are filler.
std::string CalendarDateRow(const RaceCalendar& calendar, int date_row) {
  if (date_row < 0 || static_cast<size_t>(date_row) >= calendar.rows.size()) return {};
  return LongDateText(calendar.rows[static_cast<size_t>(date_row)].day);
}

std::vector<int> CalendarTrackNumbers(const RaceCalendar& calendar, int date_row) {
  std::vector<int> tracks;
  if (date_row < 0 || static_cast<size_t>(date_row) >= calendar.rows.size()) return tracks;
  const RaceCalendarRow& day = calendar.rows[static_cast<size_t>(date_row)];
  for (int t = 0; t < static_cast<int>(day.marks.size()); ++t)
    if (day.marks[static_cast<size_t>(t)]) tracks.push_back(t);
  return tracks;
}

std::vector<std::string> CalendarTrackRows(const RaceCalendar& calendar, int date_row) {
  std::vector<std::string> rows;
  for (const int t : CalendarTrackNumbers(calendar, date_row)) rows.push_back(TrackName(t));
  while (rows.size() < kTrackListRows) rows.push_back(std::string(16, '-'));
  return rows;
}

}  // namespace turfbook

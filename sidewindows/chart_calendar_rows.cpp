// SPDX-License-Identifier: MIT
#include "sidewindows/chart_calendar_rows.h"

#include "store/text.h"
#include "store/tracks.h"

namespace turfbook {

// Makes the text rows for a calendar's dates and for the tracks of one date, the latter filled up
// with hyphen rows to kTrackListRows.
std::vector<std::string> CalendarDateRows(const RaceCalendar& calendar) {
  std::vector<std::string> rows;
  rows.reserve(calendar.rows.size());
  for (const RaceCalendarRow& r : calendar.rows) rows.push_back(LongDateText(r.day));
  return rows;
}

// A date_row out of range, such as -1, gives hyphen rows only. The position in marks is the track
// number, so the names come in track number order.
std::vector<std::string> CalendarTrackRows(const RaceCalendar& calendar, int date_row) {
  std::vector<std::string> rows;
  if (date_row >= 0 && static_cast<size_t>(date_row) < calendar.rows.size()) {
    const RaceCalendarRow& day = calendar.rows[static_cast<size_t>(date_row)];
    for (int t = 0; t < static_cast<int>(day.marks.size()); ++t)
      if (day.marks[static_cast<size_t>(t)]) rows.push_back(TrackName(t));
  }
  while (rows.size() < kTrackListRows) rows.push_back(std::string(16, '-'));
  return rows;
}

std::vector<std::string> PlaceholderTrackRows() {
  std::vector<std::string> rows;
  for (int i = 1; i <= kTrackListRows; ++i) rows.push_back(std::to_string(i));
  return rows;
}

}  // namespace turfbook

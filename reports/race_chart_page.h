// SPDX-License-Identifier: MIT
// The race chart page: the full result chart of one race of the start list, with the
// race's date, track, number, class, distance and surface, condition and variant,
// final time, and one line per finisher.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/page.h"
#include "reports/start_list.h"
#include "store/stores.h"

namespace turfbook {

// Colours as 0xRRGGBB.
inline constexpr uint32_t kChartBackground = 0x303030;  // dark grey
inline constexpr uint32_t kChartText = 0xFFFF00;        // yellow
inline constexpr int kChartStarterRows = 14;  // starters on rows 10..23
// Starters 15 on stand on the page's rows after the screen's 24, up to the last row a
// print holds: 36 more.
inline constexpr int kChartLastRow = 60;
inline constexpr int kChartMostStarters = kChartStarterRows + (kChartLastRow - kShownRows);

// The four characters after the distance: " (T)", " [i]", " (t)", " -*-" or blanks.
std::string SurfaceTag(uint8_t surface);

struct RaceChartResult {
  // False when the race's date lies outside first chart date .. start-up day (or is
  // FFFF hex): the display is to stay as it is.
  bool redrawn = false;
  uint32_t background = kChartBackground;
  uint32_t text = kChartText;
  int starters = 0;  // the race's field size, from its header
};

// Whether the race chart page shows the race of `key`: false when its date lies
// outside first chart date .. start-up day (or is FFFF hex).
bool RaceChartShown(ChartKey key, const StartupValues& days);

// Build race chart page: the chart of the race of `key`, whose starter record `record`
// is. When RaceChartShown is false nothing is written and the result says so. On a
// redraw rows 1 to 24 of `page` are what the display shows; starters 15 on stand on
// rows 25 to 60, so that a print holds the whole field.
RaceChartResult BuildRaceChartPage(ChartKey key, int32_t record, const StartupValues& days,
                                   RacingStores& stores, Page& page);

// The display shows a race chart in parts: part 0 is rows 1 to 24 of the page; each
// further part repeats the race's header rows 1 to 9, shows the next 14 starters on
// rows 10 to 23, and on row 24 which starters those are, "(15-28 of 29)".
int RaceChartParts(int starters);
// The 24 rows (1 to 24) the display shows of part `part` of a race chart page built for
// a race of `starters` starters; part 0 (or one out of range) gives the page's own rows.
std::vector<std::string> RaceChartPartRows(const Page& page, int starters, int part);

}  // namespace turfbook

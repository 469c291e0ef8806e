// The race chart page: the full result chart of one race of the start list, with the
// race's date, track, number, class, distance and surface, condition and variant,
// final time, and one line per finisher.
#pragma once

#include <cstdint>
#include <string>

#include "reports/page.h"
#include "reports/program_state.h"
#include "store/stores.h"

namespace turfbook {

// Colours as 0xRRGGBB.
inline constexpr uint32_t kChartBackground = 0x303030;  // dark grey
inline constexpr uint32_t kChartText = 0xFFFF00;        // yellow
inline constexpr int kChartStarterRows = 14;

// The four characters after the distance: " (T)", " [i]", " (t)", " -*-" or blanks.
std::string SurfaceTag(uint8_t surface);

struct RaceChartResult {
  // False when the race's date lies outside first chart date .. start-up day (or is
  // FFFF hex): the display is to stay as it is.
  bool redrawn = false;
  uint32_t background = kChartBackground;
  uint32_t text = kChartText;
};

// Build race chart page: works from the selected start of the start list, or from
// entry 0 while the neighbour-race flag is set. Clears that flag and switches history
// mode off whether or not the page is built. On a redraw, entry 0 holds the race's key
// and starter record number, and rows 1 to 24 of `page` are what the display shows.
RaceChartResult BuildRaceChartPage(RacingStores& stores, ProgramState& state, Page& page);

}  // namespace turfbook

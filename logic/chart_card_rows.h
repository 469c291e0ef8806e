// SPDX-License-Identifier: MIT
// The races of one card (a day at a track) as the chart browser lists them, read
// from the chart store by the race keys of that day and track.
#pragma once

#include <string>
#include <vector>

#include "store/stores.h"

namespace turfbook {

struct CardRaceRow {
  int race = 0;                // race number, 0..15
  ChartKey key = 0;            // the key of the race's first starter (line index 1; 0 without starters)
  int32_t first_record = 0;    // CHART.IDX record of that starter (the header without starters)
  std::string line;            // race number, distance and surface, class code, starters, winner
};

// The line of a race: race number right-aligned in 2, the distance in furlongs with
// its surface tag, the class code, the number of starters in 2 and the winner's name
// without its trailing blanks (empty when the race has no starters or the horse index
// does not hold the winner).
std::string CardRaceLine(int race, const RaceHeader& header, const RaceTrailer& trailer,
                         const std::string& winner);

// Every race of that day and track in race number order. A damaged record throws the
// store's StoreError, which names the file.
std::vector<CardRaceRow> ReadCardRaces(RacingStores& stores, DayNumber day, int track);

}  // namespace turfbook

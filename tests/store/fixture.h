// SPDX-License-Identifier: MIT
// Small databases for the store's tests, written by the project's writer.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "store/db_writer.h"
#include "store/records.h"
#include "support/temp_dir.h"

namespace turfbook::testing {

// A unique upper-case name for number i: "HORSE " followed by letters.
inline std::string NameFor(const std::string& stem, uint32_t i) {
  std::string letters;
  do {
    letters.insert(letters.begin(), static_cast<char>('A' + i % 26));
    i /= 26;
  } while (i > 0);
  return stem + letters;
}

struct RaceAt {
  DayNumber day;
  int track;
  int race;
  int starters;
};

// Races with fresh horses (one per starter), one trainer and one jockey.
inline DatabaseDraft RacesDraft(const std::vector<RaceAt>& races, int64_t second_run = 0) {
  DatabaseDraft draft;
  draft.trainers.push_back({1, "TRAINER ONE", {}});
  draft.jockeys.push_back({1, "JOCKEY ONE", {}});
  uint32_t next_horse = 1;
  for (const RaceAt& r : races) {
    RaceDraft race;
    race.day = r.day;
    race.track = r.track;
    race.race = r.race;
    for (int i = 0; i < r.starters; ++i) {
      HorseDraft h;
      h.number = next_horse++;
      h.name = NameFor("H ", h.number);
      h.trainer = 1;
      h.jockey = 1;
      draft.horses.push_back(h);
      StarterDraft s;
      s.horse = h.number;
      s.trainer = 1;
      s.jockey = 1;
      race.starters.push_back(s);
    }
    draft.races.push_back(race);
  }
  draft.second_run_races = second_run;
  return draft;
}

// Map position of the entry of a race key in a built CHART.MAP.
inline int64_t MapPositionOf(const DatabaseImage& image, ChartKey key) {
  const std::vector<uint8_t>& map = image.files.at("CHART.MAP");
  for (size_t p = 1; p * 8 < map.size(); ++p)
    if (DecodeBig32(&map[p * 8]) == key) return static_cast<int64_t>(p);
  return -1;
}

}  // namespace turfbook::testing

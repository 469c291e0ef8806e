// SPDX-License-Identifier: MIT
// Horse names for the search by any part of a name: a few names whose parts stand at
// their start, middle and end, two of them in the index's second run, and many names
// sharing one part.
#pragma once

#include <string>

#include "reports/report_fixture.h"

namespace turfbook::testing {

inline constexpr size_t kManyHorses = 620;
inline constexpr uint32_t kFirstManyHorse = 1000;

inline DatabaseDraft FindDraft() {
  DatabaseDraft d;
  d.trainers = {Person(1, "TRAINER ONE")};
  d.jockeys = {Person(1, "JOCKEY ONE")};
  RaceDraft race = RaceOn(k05Jan20, kAqu, 1, {Starter(1, 1, 1), Starter(2, 1, 1)});
  d.races.push_back(race);
  const char* names[] = {"SKY WALKER", "STORMY NIGHT", "WALKER'S WAY", "NIGHT STORM", "TWO PHIL'S", "ST. ELMO-BAY"};
  for (uint32_t i = 0; i < 6; ++i) d.horses.push_back({i + 1, names[i], 1, 1, 37, {}});
  for (uint32_t i = 0; i < kManyHorses; ++i)
    d.horses.push_back({kFirstManyHorse + i, "MANY " + Letters(i), 1, 1, 37, {}});
  // The newest numbers: the second run.
  d.horses.push_back({5000, "WALKERVILLE", 1, 1, 37, {}});
  d.horses.push_back({5001, "BRAINSTORM", 1, 1, 37, {}});
  d.second_run_horses = 2;
  return d;
}

}  // namespace turfbook::testing

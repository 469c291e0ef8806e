// SPDX-License-Identifier: MIT
// The sample database's details: odds, posts, weights, medication and equipment,
// calls, trip comments, claims, fractions, wagers and footnotes made up for every race
// from its records, with a random stream of their own (the records are the same with
// or without them).
#pragma once

#include <cstdint>
#include <vector>

#include "store/db_writer.h"

namespace turfbook::sampledata {

struct SampleClaim {
  size_t race = 0;       // index into DatabaseDraft::races
  int line = 0;          // 1..n
  uint16_t trainer = 0;  // the new trainer's number
};

// Sets the details of every race of `draft` (races in date order, horses and people
// named). The same draft and seed give the same details.
void AddSampleDetails(DatabaseDraft& draft, const std::vector<SampleClaim>& claims, uint64_t seed);

}  // namespace turfbook::sampledata

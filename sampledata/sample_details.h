// SPDX-License-Identifier: MIT
// The sample database's details: odds, posts, weights, medication and equipment,
// calls, trip comments, claims, fractions, wagers and footnotes made up for every race
// from its records, with a random stream of their own (the records are the same with
// or without them).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "store/db_writer.h"

namespace turfbook::sampledata {

struct SampleClaim {
  size_t race = 0;       // index into DatabaseDraft::races
  int line = 0;          // 1..n
  uint16_t trainer = 0;  // the new trainer's number
};

// Makes the details of every race of `draft` (races in date order, horses and people
// named) and hands each to `each` with the race's index, in the order of the races
// (a race's depend on the races before it), their keys not set. The same draft and
// seed give the same details.
void MakeSampleDetails(const DatabaseDraft& draft, const std::vector<SampleClaim>& claims, uint64_t seed,
                       const std::function<void(size_t, RaceDetails)>& each);

// DETAILS.DAT of the draft's races, whose keys `image` gives: each race's details
// made and compressed in turn, so that only the compressed blocks are held.
std::vector<uint8_t> SampleDetailsFile(const DatabaseDraft& draft, const std::vector<SampleClaim>& claims,
                                       uint64_t seed, const DatabaseImage& image);

}  // namespace turfbook::sampledata

// SPDX-License-Identifier: MIT
// What the halving searches of the index files share: the bounds of a run and the
// first probe position.
#pragma once

#include <algorithm>
#include <cstdint>

#include "records.h"

namespace turfbook {

// One run of an index: positions lo..hi, or 0..0 when the run is empty.
struct RunBounds {
  int64_t lo = 0;
  int64_t hi = 0;
};

inline RunBounds FirstRunBounds(RunCounts runs) {
  if (runs.first <= 0) return {};
  return {1, runs.first};
}

inline RunBounds SecondRunBounds(RunCounts runs) {
  if (runs.second <= 0) return {};
  return {runs.first + 1, runs.first + runs.second};
}

// A search from probe p with step p reaches positions 1..2p-1. An index longer than
// the default reach starts from the smallest power of two that covers it.
inline int64_t FirstProbeFor(int64_t default_probe, int64_t highest) {
  int64_t p = default_probe;
  while (2 * p - 1 < highest) p *= 2;
  return p;
}

// The highest position the counts name that the file can hold: a count larger than
// the file makes the search read beyond its end, which raises the error there.
inline int64_t HighestPosition(RunCounts runs, int64_t records_in_file) {
  int64_t highest = std::max<int64_t>(0, runs.first) + std::max<int64_t>(0, runs.second);
  return std::min(highest, records_in_file - 1);
}

}  // namespace turfbook

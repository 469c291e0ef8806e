// SPDX-License-Identifier: MIT
// The walk of a horse's starts. A horse record names its latest start by chart key;
// each starter record names the same horse's start before it (its previous-start
// key); four 0xFF bytes end the chain. The horse page, Glance, the form chart and the
// combination statistics all walk the chain through WalkStarts, so they agree on
// where it ends.
#pragma once

#include <cstdint>

#include "charts.h"
#include "records.h"

namespace turfbook {

// One start of a walk, as the chart store found it.
struct WalkedStart {
  int index = 0;       // 0 for the first start visited (the latest), then 1, 2, ...
  ChartKey key = 0;    // the key the chain gave for this start
  int32_t found = 0;   // what FindChartKey gave: the record number of `record`
  Record32 record{};   // the starter record (kMatchStart) or race header record (kMatchRace)
};

// What ends a chain that loops back on itself.
enum class ChainGuard {
  // Only the limit: a looping chain is walked round until `limit` starts are visited.
  kLimit,
  // Also a previous-start key that is not below the key of the start naming it: a
  // sound chain only goes back in time.
  kOlderKeys,
};

// Walks the chain that begins at `latest` (a horse record's latest-start key), in the
// order the chain links the starts. For each start, the walk looks its key up with
// charts.FindChartKey(key, kind, ...) (kind is kMatchStart or kMatchRace) and calls
// visit(const WalkedStart&), which gives the next key: the previous-start key of the
// start's starter record, or kNoStart to end the walk there.
//
// The walk ends, without visiting, at a key that is the end marker (kNoStart), whose
// date lies before first_chart_date, or that the chart store does not find (including
// every key whose day is 0xFFFF); it ends after `limit` starts whatever the chain
// holds, which is also the guard against a chain that loops; with
// ChainGuard::kOlderKeys, it also ends before a key that is not older than the one
// before it. Gives the number of starts visited. A store error raised by the look-up
// or by visit passes through.
template <typename Visit>
int WalkStarts(Charts& charts, ChartKey latest, DayNumber first_chart_date, int limit, int kind,
               Visit&& visit, ChainGuard guard = ChainGuard::kLimit) {
  ChartKey key = latest;
  int visited = 0;
  while (visited < limit) {
    if (key == kNoStart || KeyDay(key) < first_chart_date) break;
    WalkedStart start;
    start.index = visited;
    start.key = key;
    start.found = charts.FindChartKey(key, kind, start.record);
    if (start.found < 1) break;
    ++visited;
    const ChartKey next = visit(static_cast<const WalkedStart&>(start));
    if (guard == ChainGuard::kOlderKeys && next >= key) break;
    key = next;
  }
  return visited;
}

}  // namespace turfbook

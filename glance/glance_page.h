// SPDX-License-Identifier: MIT
// The console look-up's page: a typed name is looked up in the horse index, up to
// seven of the horse's starts are collected through the chart store, and the page is
// written as code-page-437 lines. Kept apart from the console so that tests and the
// benchmark can call it in process.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "store/records.h"
#include "store/stores.h"

namespace turfbook::glance {

inline constexpr size_t kTypedNameChars = 31;  // what is kept of a typed name
inline constexpr size_t kShownNameChars = 20;
inline constexpr int kMaxStarts = 7;
// Lines allowed between the header line and the closing line.
inline constexpr int kLineLimit = 20;

// One entry of the start table: the race's header and trailer and the horse's starter
// record in that race, decoded, with the margin the page shows.
struct StartEntry {
  RaceHeader race;
  RaceTrailer trailer;
  StarterRecord starter;
  // The starter's own margin; a winner in a field of more than one shows the
  // runner-up's.
  uint8_t shown_margin = 0;
};

// Up to seven entries, held in place.
struct StartList {
  std::array<StartEntry, kMaxStarts> entries{};
  size_t count = 0;
  std::span<StartEntry> Entries() { return {entries.data(), count}; }
  std::span<const StartEntry> Entries() const { return {entries.data(), count}; }
};

struct ReferenceValues {
  int par = 0;                     // on the 0-60 scale
  uint16_t typical_distance = 1320;  // yards: 1320 or 1760
};

// The name as looked up: cut to 31 characters, upper case, padded or cut to 24.
std::string LookUpName(std::string_view typed);
// The same 24 characters, written into out.
void WriteLookUpName(std::string_view typed, char (&out)[kHorseNameChars]);

// Follows the chain of starts from `latest` (WalkStarts), newest first as linked, up
// to seven; stops at the end marker, a date before the first chart date, or a race
// that is not in the chart map.
StartList CollectStarts(Charts& charts, const ChartDateRange& dates, ChartKey latest);

// Newest first by the race key (the header record's); entries of equal keys keep
// their order.
void SortNewestFirst(std::span<StartEntry> entries);

// From the first three entries: the average of their par bytes (missing ones left
// out, halves to the even neighbour) on the 0-60 scale, and the typical distance.
ReferenceValues ComputeReferenceValues(std::span<const StartEntry> entries);

// The nearest integer to sum / count, halves going to the even neighbour (count > 0).
int RoundHalfEven(int sum, int count);

// Writes one horse's page (code-page-437 lines, or with utf8 the same lines in UTF-8,
// each ending with "\n") to `out`. Gives false and writes nothing when the name is not
// in the horse index or the horse's latest start is older than the data. A store
// error passes through, and nothing of the page is written.
bool AppendHorsePage(RacingStores& stores, std::string_view typed_name, DayNumber today,
                     int current_year, std::string& out, bool utf8 = false);

}  // namespace turfbook::glance

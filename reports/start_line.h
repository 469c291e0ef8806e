// SPDX-License-Identifier: MIT
// The start line: one start of a horse on 80 columns, with the figure box at columns
// 38 to 60 in which the start's figure floats against the par of the horse's latest
// race.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "reports/box_chars.h"
#include "reports/figures.h"
#include "reports/page.h"
#include "store/records.h"
#include "store/stores.h"

namespace turfbook {

inline constexpr size_t kStartLineWidth = 80;

// What a start line is made of, read from the chart store and the jockey registry.
struct StartFacts {
  ChartKey key = kNoStart;  // the start's key (from the start list)
  int32_t starter_record = 0;
  int32_t header_record = 0;
  RaceHeader header;
  StarterRecord starter;
  RaceTrailer trailer;
  // The margin byte the margin field shows: the runner-up's for a winner whose race
  // has a record after its own, otherwise the starter's own.
  uint8_t shown_margin = 0;
  std::string jockey_name;  // 48 characters
};

// Reads the starter record, the race header record (the starter's record number minus
// the key's line index), the race trailer record (header + starters + 1), the
// runner-up's record for a winner, and the jockey's name.
StartFacts ReadStartFacts(RacingStores& stores, ChartKey key, int32_t starter_record);

// The reference par of a latest race: its par byte on the 0-60 scale (a missing par
// counts as 0).
int ReferencePar(const RaceHeader& header);

// The start's figure on the 0-60 scale (its final figure plus its race's par), or
// nothing when its final figure is missing.
std::optional<int> ShownFigure(const RaceHeader& header, const StarterRecord& starter);

// The 5-character margin field: "-" and the starter's own amount, or for a winner "+"
// and the runner-up's ("60.0" when the runner-up has none).
std::string MarginField(const StartFacts& facts);

// Days from the previous start to this one, at most 999; nothing when there is no
// previous start (its date word is FFFF hex).
std::optional<int> DayGap(ChartKey key, ChartKey previous);

std::string FormatStartLine(const StartFacts& facts, uint16_t reference_distance, int reference_par,
                            int view_mode);

// Build start line: ReadStartFacts, then FormatStartLine.
std::string BuildStartLine(RacingStores& stores, ChartKey key, int32_t starter_record,
                           uint16_t reference_distance, int reference_par, int view_mode);

// A trainer's or jockey's name as the pages show it: lower case, its first 14
// characters.
std::string ShownPersonName(const std::string& name48);
// A starter's trainer or jockey (number) as the pages show it: blank where a race
// known from past-performance lines does not know the person.
std::string ShownStarterPerson(const Registry& people, uint32_t number, bool partial_race);

}  // namespace turfbook

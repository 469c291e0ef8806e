// SPDX-License-Identifier: MIT
// The day's past performances on paper: the rows of a card's print (one race, or the
// whole card) laid out on sheets of a given number of rows. Each race begins a sheet
// with its header (number, post time, distance, surface, class, purse, conditions);
// then every entrant in program order as a block: program number, post, morning line,
// jockey, trainer, weight, medication and equipment, its start lines as the horse page
// writes them (all its starts in the data, up to kCardPrintStarts) and its workouts.
// A block never splits across sheets: blank rows fill the rest of a sheet instead.
// Rows are code page 437.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/card.h"
#include "store/stores.h"

namespace turfbook {

inline constexpr int kCardPrintStarts = 12;
inline constexpr int kCardPrintWorkRows = 3;

struct CardPrint {
  std::string title;              // "Churchill Downs  Sat 26Apr25" (and "  Race 3" for one race)
  std::vector<std::string> rows;  // a whole number of sheets but the last
  // Where each entrant's block stands: its first and last row (0-based) and the
  // entrant's name as the card writes it, for the tests and the benchmark.
  struct Block {
    size_t first = 0;
    size_t last = 0;
    std::string name;
  };
  std::vector<Block> blocks;
};

// The print of race `race_number` of the card, or of every race when nothing is given.
// rows_per_sheet must be at least 30. Throws StoreError when a record cannot be read.
CardPrint LayCardPrint(RacingStores& stores, DayNumber first_chart_date, int view_mode, const Card& card,
                       std::optional<int> race_number, int rows_per_sheet);

// The title alone.
std::string CardPrintTitle(const Card& card, std::optional<int> race_number);

}  // namespace turfbook

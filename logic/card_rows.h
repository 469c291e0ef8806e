// SPDX-License-Identifier: MIT
// The rows of the card window: the cards of the data folder, a card's races and a
// race's entrants with what the database knows of each (days since its last start,
// its last figure and its best at today's surface and distance group), the copy text
// of a race, and the walk over a race's entrants that Left and Right make in the main
// window. Rows are code page 437.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/card_text.h"
#include "store/card.h"
#include "store/card_file.h"
#include "store/stores.h"

namespace turfbook {

// "CD   Sat 26Apr25  10 races", or the track and date with what is wrong with a
// damaged card.
std::string CardListLine(const CardListing& card);

// Number, post time, distance, surface, class, purse and field:
// " 3  5:00PM  1 1/16M  Dirt  CLM 40000      $40,000  10"
std::string CardRaceListLine(const CardRace& race);

// What the database knows of an entrant.
struct EntrantFacts {
  bool in_database = false;       // the horse index holds its name
  std::optional<int> days;        // from its last start to the card's day, at most 999
  std::optional<int> last_figure; // its last start's figure (0-60, as the start line shows it)
  std::optional<int> best_figure; // its best at today's surface and distance group
};

// The entrant's starts through the store's walk (as many as a horse page lists),
// each start's figure as the start line shows it. Throws StoreError.
EntrantFacts ReadEntrantFacts(RacingStores& stores, DayNumber first_chart_date, const CardRace& race,
                              DayNumber card_day, const CardEntrant& entrant);

// Program, post, name, morning line, jockey, trainer, weight, medication and
// equipment, days, last figure, best figure; then `extra` (a column other views add
// per entrant) when it is not empty.
std::string CardEntrantLine(const CardEntrant& entrant, const EntrantFacts& facts,
                            const std::string& extra = {});
// The heading of the entrant lines, column for column.
std::string CardEntrantHeading();

// One line per entrant in program order: program number, name and morning line as the
// file writes it ("1  MIDNIGHT TEMPO  4/1"), each ending "\n". UTF-8.
std::string RaceCopyText(const CardRace& race);

// Left and Right over the entrants of one race on their horse pages: the index names
// of the entrants the horse index holds, in program order.
class EntrantWalk {
 public:
  void Start(std::vector<std::string> names, int at);
  void Stop();
  bool Active() const { return at_ >= 0; }
  // The name of the previous or next entrant, which becomes the current one; nothing
  // at either end of the race (the walk stays where it is).
  std::optional<std::string> Step(bool forward);
  const std::string* Current() const;

 private:
  std::vector<std::string> names_;
  int at_ = -1;
};

}  // namespace turfbook

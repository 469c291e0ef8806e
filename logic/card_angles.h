// SPDX-License-Identifier: MIT
// The angles an entrant of a day's card fits today for its trainer, each with the
// trainer's figures of that angle ("1st Lasix: 9 starts 33% +41%"): today's race and
// the entrant's medication and equipment as the card gives them, after the horse's
// starts that the database holds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logic/angles.h"
#include "store/card.h"
#include "store/stores.h"

namespace turfbook {

// The registry number of the person whose whole name is `name` (as a file writes it,
// "Cox Brad H"; compared in upper case, blanks trimmed); nothing when the registry
// holds no one of that name.
std::optional<uint16_t> FindPersonByName(const Registry& registry, std::string_view name);

// Today's start of an entrant: the race's day, surface, distance and claiming price,
// the trainer, the entrant's Lasix and blinkers with the changes the card marks, and
// whether its lifetime record says it has never started.
TodayStart TodayOf(const Card& card, const CardRace& race, const CardEntrant& entrant, uint16_t trainer);

class CardAngles {
 public:
  // first_chart_date: where the chains of starts end.
  CardAngles(RacingStores& stores, DayNumber first_chart_date) : stores_(stores), first_(first_chart_date) {}

  // The angles the entrant fits today for its trainer, with the trainer's figures;
  // none for a trainer the registry does not hold. The trainer's angles are computed
  // once per card and trainer. Throws StoreError.
  std::vector<std::string> EntrantAngles(const Card& card, const CardRace& race, const CardEntrant& entrant);
  // The same joined by "; ", for a column of the entrant lines.
  std::string EntrantColumn(const Card& card, const CardRace& race, const CardEntrant& entrant);

 private:
  const std::vector<AngleRow>& TrainerRows(uint16_t trainer);

  RacingStores& stores_;
  DayNumber first_;
  std::string card_;  // the card the rows below are for
  std::map<uint16_t, std::vector<AngleRow>> trainers_;
};

}  // namespace turfbook

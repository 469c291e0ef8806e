// SPDX-License-Identifier: MIT
// How the pages and windows of a day's card write its fields: the surface, the class,
// medication and equipment, the program order, and the entrant's name as
// the horse index holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/card.h"
#include "store/stores.h"

namespace turfbook {

// The race's surface as the card window and the print name it: "Dirt", "Turf",
// "Synth" (the second surface of a dirt track).
std::string CardSurfaceWord(uint8_t surface);
// "CLM 40000", "MSW", "STK G1", the class words when the file gives them.
std::string CardClassText(const CardRace& race);
// Today's medication and equipment as the file writes them, with their changes:
// "1stL" first time on Lasix, "b+" blinkers on, "b-" blinkers off: "L 1stL b+".
std::string MedicationEquipmentText(const CardEntrant& entrant);

// The name the horse index holds the entrant under (as the chart import names horses,
// without a country of breeding), padded to 24 characters.
std::string EntrantIndexName(const CardEntrant& entrant);

// The entrants in program order (1, 1A, 2, ... 10), as indexes into race.entrants.
std::vector<size_t> ProgramOrder(const CardRace& race);

// Looks the entrant up in the horse index by EntrantIndexName; false when it is not
// there (a first starter, or a horse whose races the database does not hold).
bool FindEntrant(RacingStores& stores, const CardEntrant& entrant, HorseRecord& horse);

}  // namespace turfbook

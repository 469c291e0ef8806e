// SPDX-License-Identifier: MIT
#include "reports/card_text.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "chartimport/chart_names.h"
#include "store/text.h"

namespace turfbook {

namespace {

// The leading number of a program number and what follows it: "1A" is (1, "A").
std::pair<long, std::string> ProgramKey(const std::string& program) {
  size_t i = 0;
  long n = 0;
  while (i < program.size() && std::isdigit(static_cast<unsigned char>(program[i])) && n < 100000)
    n = n * 10 + (program[i++] - '0');
  if (i == 0) n = 100000;  // a program number without digits goes last
  return {n, program.substr(i)};
}

}  // namespace

std::string CardSurfaceWord(uint8_t surface) {
  if (surface & 1) return "Turf";
  return (surface & 2) ? "Synth" : "Dirt";
}

std::string CardClassText(const CardRace& race) {
  std::string text = race.race_type;
  if (race.grade > 0) text += " G" + std::to_string(race.grade);
  if (race.claiming_price > 0) text += " " + std::to_string(race.claiming_price);
  if (text.empty()) text = race.class_text;
  return text;
}

std::string MedicationEquipmentText(const CardEntrant& e) {
  // A file that marks the change with a code of its own (medication "1" for the first
  // time on Lasix, equipment "ON" or "OFF" for blinkers) says no more than 1stL, b+
  // and b- do.
  const std::string medication = e.first_lasix && e.medication == "1" ? std::string() : e.medication;
  std::string equipment = e.equipment;
  std::string upper = equipment;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (e.blinkers != CardChange::kNone && (upper == "ON" || upper == "OFF")) equipment.clear();
  if (e.blinkers == CardChange::kOn) {
    std::erase(equipment, 'b');
    equipment += "b+";
  }
  if (e.blinkers == CardChange::kOff) equipment += "b-";
  std::string text;
  for (const std::string& part : {medication, std::string(e.first_lasix ? "1stL" : ""), equipment}) {
    if (part.empty()) continue;
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

std::string EntrantIndexName(const CardEntrant& entrant) {
  return PadText(chartimport::HorseName(entrant.name), kHorseNameChars);
}

bool FindEntrant(RacingStores& stores, const CardEntrant& entrant, HorseRecord& horse) {
  const std::string name = EntrantIndexName(entrant);
  if (name.find_first_not_of(' ') == std::string::npos) return false;
  return stores.horses.FindHorseName(name, horse) > 0;
}

std::vector<size_t> ProgramOrder(const CardRace& race) {
  std::vector<size_t> order(race.entrants.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return ProgramKey(race.entrants[a].program) < ProgramKey(race.entrants[b].program);
  });
  return order;
}

}  // namespace turfbook

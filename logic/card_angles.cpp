// SPDX-License-Identifier: MIT
#include "logic/card_angles.h"

#include <algorithm>
#include <cctype>

#include "chartimport/chart_names.h"
#include "reports/card_text.h"
#include "store/text.h"

namespace turfbook {

namespace {

// Works out which angles an entrant of a card fits today and writes each with its trainer's
// figures. EntrantAngles finds the trainer's registry number by name, gathers the horse's starts
// before the card's day, and matches them with the TodayStart that TodayOf builds from the card.
// The figures come from TrainerRows, which keeps them per trainer until a card of another track or
// day is asked for. Going through one card at a time therefore computes each trainer once;
// switching back and forth between cards computes them again.
bool Has(const std::string& text, char c) { return text.find(c) != std::string::npos; }

}  // namespace

std::optional<uint16_t> FindPersonByName(const Registry& registry, std::string_view name) {
  const std::string wanted = chartimport::PackableName(name, kPersonNameChars);
  if (wanted.empty()) return std::nullopt;
  const std::string prefix = wanted.substr(0, 16);
  // Positions 1 to first_run are the first run, those after it up to last the second. They are
  // signed so that a downward scan can step to 0 and end there instead of wrapping.
  const int64_t first_run = registry.Runs().first;
  const int64_t last = first_run + registry.Runs().second;
  // Every record of a run whose name begins with the prefix stands next to the one
  // the search finds.
  auto scan = [&](int64_t from, int64_t lo, int64_t hi) -> std::optional<uint16_t> {
    // Down from the found record itself, then up from the one after it, so no record is read
    // twice: from 5 it reads 5, 4, 3, then 6, 7.
    for (int step : {-1, 1}) {
      for (int64_t p = step < 0 ? from : from + 1; p >= lo && p <= hi; p += step) {
        PersonEntry entry;
        const uint16_t number = registry.ReadRegistryRecord(static_cast<uint32_t>(p), &entry);
        if (entry.name.compare(0, prefix.size(), prefix) != 0) break;
        // The prefix is at most 16 characters, so different people can share it; only the whole
        // name decides. The number returned is the record's own, not its position p.
        if (Trimmed(entry.name) == wanted) return static_cast<uint16_t>(number & registry.NumberMask());
      }
    }
    return std::nullopt;
  };
  const uint16_t found = registry.FindPersonPrefix(prefix);
  if (found == 0) return std::nullopt;
  if (found <= first_run) {
    if (const std::optional<uint16_t> n = scan(found, 1, first_run)) return n;
    // The second run may hold the same prefix too; the search looked there only when
    // the first run had none.
    for (int64_t p = first_run + 1; p <= last; ++p) {
      // No position in this run is known, so its records are read one by one, without stopping at
      // a foreign prefix.
      PersonEntry entry;
      const uint16_t number = registry.ReadRegistryRecord(static_cast<uint32_t>(p), &entry);
      if (Trimmed(entry.name) == wanted) return static_cast<uint16_t>(number & registry.NumberMask());
    }
    return std::nullopt;
  }
  return scan(found, first_run + 1, last);
}

TodayStart TodayOf(const Card& card, const CardRace& race, const CardEntrant& entrant, uint16_t trainer) {
  TodayStart today;
  today.day = card.day;
  today.trainer = trainer;
  today.turf = race.surface & 1;
  // A negative distance becomes 0, which means unknown, and one too large stops at 65535 instead
  // of wrapping.
  today.distance = static_cast<uint16_t>(std::clamp(race.distance, 0, 0xFFFF));
  // The entrant's own price goes before the race's: 35000 in a 40000 race gives 35000, and 0 gives
  // 40000.
  const int price = entrant.claiming_price > 0 ? entrant.claiming_price : race.claiming_price;
  if (price > 0) today.claiming_price = static_cast<uint32_t>(price);
  today.lasix = Has(entrant.medication, 'L');
  today.blinkers = Has(entrant.equipment, 'b');
  // The card's marks add what the file knows of starts the database may not hold.
  if (entrant.first_lasix) today.first_lasix = true;
  if (entrant.blinkers == CardChange::kOn) today.blinkers_on = true;
  if (entrant.blinkers == CardChange::kOff) today.blinkers_off = true;
  for (const CardSplit& split : entrant.splits)
    if (UpperText(split.name) == "LIFETIME" && split.record.starts == 0) today.first_career_start = true;
  return today;
}

const std::vector<AngleRow>& CardAngles::TrainerRows(uint16_t trainer) {
  auto found = trainers_.find(trainer);
  if (found != trainers_.end()) return found->second;
  AngleScope scope;
  scope.kind = ComboKind::kTrainer;
  scope.person = trainer;
  std::vector<AngleRow> rows = ComputeAngles(
      GatherAngleStarts(stores_, ComboKind::kTrainer, trainer, first_, DetailsLookupOf(stores_.details)), scope);
  // The starts behind the rows are not kept: the card shows the figures only.
  for (AngleRow& row : rows) row.starts.clear();
  // The reference stays good while other trainers are added, since a std::map doesn't move its
  // entries, but not past the clear in EntrantAngles.
  return trainers_.emplace(trainer, std::move(rows)).first->second;
}

std::vector<std::string> CardAngles::EntrantAngles(const Card& card, const CardRace& race,
                                                   const CardEntrant& entrant) {
  const std::string card_name = card.track_code + " " + std::to_string(card.day);
  if (card_name != card_) {
    card_ = card_name;
    trainers_.clear();
  }
  const std::optional<uint16_t> trainer = FindPersonByName(stores_.trainers, entrant.trainer);
  if (!trainer) return {};
  std::vector<AngleStart> past;
  HorseRecord horse;
  // A horse that isn't found leaves past empty, and today's start is still matched on what the
  // card says.
  if (FindEntrant(stores_, entrant, horse)) {
    HorseStarts starts = GatherHorseStarts(stores_, horse, first_, DetailsLookupOf(stores_.details));
    // Starts on the card's day or after it are not before today's.
    while (!starts.starts.empty() && starts.starts.back().Day() >= card.day) starts.starts.pop_back();
    past = std::move(starts.starts);
  }
  const AngleSet fits = TodayAngles(past, TodayOf(card, race, entrant, *trainer));
  return CardAngleTexts(fits, TrainerRows(*trainer));
}

std::string CardAngles::EntrantColumn(const Card& card, const CardRace& race, const CardEntrant& entrant) {
  std::string column;
  for (const std::string& text : EntrantAngles(card, race, entrant)) column += (column.empty() ? "" : "; ") + text;
  return column;
}

}  // namespace turfbook

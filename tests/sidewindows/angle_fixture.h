// SPDX-License-Identifier: MIT
// A database whose angles are known by construction: four horses of one trainer,
// one claimed from and one claimed by another trainer, layoffs at the buckets' edges,
// a winner without a payoff and one without any price. The details of each start are
// written into the database's details file with the races.
#pragma once

#include <optional>
#include <vector>

#include "logic/angles.h"
#include "reports/report_fixture.h"

namespace turfbook::testing::angle_data {

// The trainer whose angles are known by construction, the trainer who claims from him
// and sells to him, and the two jockeys.
inline constexpr uint16_t kTrainer = 1;
inline constexpr uint16_t kOtherTrainer = 2;
inline constexpr uint16_t kJockey = 1;
inline constexpr uint16_t kPartner = 2;
inline constexpr uint16_t kFillerTrainer = 9;

inline constexpr DayNumber kBase = k05Jan20;

inline constexpr uint32_t kDebutWinner = 1;  // five starts: debut, Lasix, blinkers, layoffs, claimed away
inline constexpr uint32_t kClaimedIn = 2;    // claimed from the other trainer, then laid off
inline constexpr uint32_t kNoAngle = 3;      // two starts in no angle but "All starts"
inline constexpr uint32_t kNoPrice = 4;      // a debut winner with no details at all

inline AngleDetails Priced(double odds, std::optional<double> payoff = std::nullopt) {
  AngleDetails d;
  d.odds = odds;
  d.win_payoff = payoff;
  d.lasix = false;
  d.blinkers = false;
  d.favourite = false;
  d.claimed = false;
  return d;
}

struct Run {
  uint32_t horse;
  int day;  // days after kBase
  uint16_t trainer;
  uint16_t jockey;
  bool turf;
  uint16_t yards;
  uint32_t claiming_price;  // dollars, 0 for an allowance race
  int finish;
  std::optional<AngleDetails> details;
  ChartKey previous_elsewhere = kNoStart;
};

inline std::vector<Run> Runs() {
  AngleDetails lasix_blinkers = Priced(3.0);
  lasix_blinkers.lasix = lasix_blinkers.blinkers = true;
  AngleDetails lasix_only_won = Priced(9.0);  // no payoff: 2 x (9 + 1) = 20
  lasix_only_won.win_payoff.reset();
  lasix_only_won.lasix = true;
  AngleDetails claimed_away = Priced(12.0);
  claimed_away.lasix = claimed_away.claimed = true;
  AngleDetails claimed_in = Priced(8.0);
  claimed_in.claimed = true;
  AngleDetails favourite = Priced(2.5, 7.00);
  favourite.favourite = true;
  AngleDetails on_lasix = Priced(3.0);
  on_lasix.lasix = true;
  AngleDetails on_lasix_again = Priced(6.0);
  on_lasix_again.lasix = true;
  const ChartKey long_before = MakeChartKey(kBase - 400, kAqu, 1, 1);
  const ChartKey not_held = MakeChartKey(kBase + 290, kBel, 3, 1);
  return {
      {kDebutWinner, 0, kTrainer, kJockey, false, 1320, 10000, 1, Priced(5.3, 12.40)},
      {kClaimedIn, 5, kOtherTrainer, kJockey, false, 1320, 0, 4, claimed_in, long_before},
      {kNoPrice, 10, kTrainer, kJockey, false, 1320, 0, 1, std::nullopt},
      {kDebutWinner, 20, kTrainer, kJockey, true, 1760, 20000, 2, lasix_blinkers},
      {kClaimedIn, 25, kTrainer, kPartner, false, 1320, 0, 1, favourite},
      {kDebutWinner, 80, kTrainer, kJockey, false, 1320, 15000, 1, lasix_only_won},  // 60 days
      {kDebutWinner, 141, kTrainer, kJockey, false, 1320, 15000, 3, claimed_away},   // 61 days
      {kDebutWinner, 160, kOtherTrainer, kJockey, false, 1320, 15000, 1, Priced(1.0, 4.00)},
      {kClaimedIn, 206, kTrainer, kPartner, false, 1320, 0, 5, Priced(15.0)},        // 181 days
      {kClaimedIn, 236, kTrainer, kPartner, false, 1320, 0, 1, Priced(4.0, 10.00)},  // 30 days
      {kNoAngle, 300, kTrainer, kJockey, false, 1320, 0, 2, on_lasix, not_held},
      {kNoAngle, 314, kTrainer, kJockey, false, 1320, 0, 6, on_lasix_again},
  };
}

// What the details file holds of a run's start: the chart's odds in hundredths, its
// medication and equipment letters, the claim and the payoff in cents.
inline RaceDetails DetailsOf(const Run& run) {
  const AngleDetails& a = *run.details;
  StartDetails s;
  s.line = static_cast<uint8_t>(run.finish);
  s.official_finish = static_cast<uint8_t>(run.finish);
  if (a.odds) s.odds = static_cast<uint32_t>(*a.odds * 100 + 0.5);
  s.favourite = a.favourite.value_or(false);
  s.medication = a.lasix.value_or(false) ? "L" : "";
  s.equipment = a.blinkers.value_or(false) ? "bf" : "f";
  s.claiming_price = run.claiming_price;
  if (a.claimed.value_or(false)) {
    s.claimed_price = run.claiming_price ? run.claiming_price : 50000;
    s.claimed_by = run.trainer == kTrainer ? "CLAIMER CAL" : "ANGLE ANN";
  }
  if (a.win_payoff) s.win_payoff = static_cast<uint32_t>(*a.win_payoff * 100 + 0.5);
  RaceDetails race;
  race.starters.push_back(s);
  return race;
}

// The runs as races, each horse of a run behind finish - 1 fillers of another trainer.
struct AngleDatabase {
  AngleDatabase() : db(Draft()) {}

  static DatabaseDraft Draft() {
    DatabaseDraft d;
    d.trainers = {{kTrainer, "ANGLE ANN", {kDebutWinner, kClaimedIn, kNoAngle, kNoPrice}},
                  {kOtherTrainer, "CLAIMER CAL", {kClaimedIn, kDebutWinner}},
                  {kFillerTrainer, "FILLER FAY", {}}};
    d.jockeys = {{kJockey, "RIDER RAY", {kDebutWinner, kClaimedIn, kNoAngle, kNoPrice}},
                 {kPartner, "PARTNER PAT", {kClaimedIn}}};
    const char* names[] = {"", "DEBUT WINNER", "CLAIMED IN", "NO ANGLE", "NO PRICE"};
    for (uint32_t h = 1; h <= 4; ++h) {
      HorseDraft horse;
      horse.number = h;
      horse.name = names[h];
      horse.trainer = kTrainer;
      horse.jockey = h == kClaimedIn ? kPartner : kJockey;  // the marked horse's partner
      horse.foaling = 0x80 | 37;
      d.horses.push_back(horse);
    }
    uint32_t filler = 100;
    for (const Run& run : Runs()) {
      RaceDraft race = RaceOn(static_cast<DayNumber>(kBase + run.day), kAqu, 1);
      race.distance = run.yards;
      race.surface = run.turf ? 1 : 0;
      race.class_flags = run.claiming_price ? 0x00 : 0x08;
      race.price = static_cast<uint16_t>(run.claiming_price / 250);
      for (int i = 1; i < run.finish; ++i) {
        HorseDraft f;
        f.number = filler++;
        f.name = "FILLER " + Letters(f.number);
        f.trainer = kFillerTrainer;
        d.horses.push_back(f);
        race.starters.push_back(Starter(f.number, kFillerTrainer, kJockey));
      }
      StarterDraft s = Starter(run.horse, run.trainer, run.jockey);
      s.previous_elsewhere = run.previous_elsewhere;
      race.starters.push_back(s);
      if (run.details) race.details = DetailsOf(run);
      d.races.push_back(race);
    }
    return d;
  }

  std::vector<HorseStarts> Gather(uint16_t trainer = kTrainer) {
    return GatherAngleStarts(db.stores, ComboKind::kTrainer, trainer, db.stores.dates.first,
                             DetailsLookupOf(db.stores.details));
  }

  ReportDatabase db;
};

}  // namespace turfbook::testing::angle_data

// SPDX-License-Identifier: MIT
// A racing database for the side windows' tests: trainers and jockeys with names for
// the type-ahead, horse lists of 60, 9 and 300 horses, a list with numbers the horse
// index does not hold, and a small set for the sorts.
#pragma once

#include <string>
#include <vector>

#include "reports/report_fixture.h"
#include "logic/combo_table.h"

namespace turfbook::testing {

inline const std::vector<std::string> kTrainerNames = {
    "ABBOTT ANN", "BAKER BEN", "CARTER CAL", "DAVIS DAN", "EVANS EVE", "FOSTER FAY",
    "GRANT GUS",  "HAYES HAL", "IRWIN IDA",  "JONES JAY", "ZANE ROY",  "ZIMMERMANN ALBERTO"};
inline const std::vector<std::string> kJockeyNames = {"ADAMS AL", "BROWN BOB", "CRUZ CARL",
                                                     "DIAZ DON", "EVANS PAT"};

inline constexpr uint32_t kLongNameHorse = 1;  // 24 characters, no jockey
inline const std::string kLongName = "ABCDEFGHIJKLMNOPQRSTUVWX";
inline constexpr uint32_t kFirstOfSixty = 100;  // horses 100..159
inline constexpr uint32_t kFirstOfMany = 200;   // horses 200..499
inline constexpr uint32_t kFirstSorted = 20;    // horses 20..25

// Trainer numbers, each standing for one horse list.
inline constexpr uint16_t kLongNameTrainer = 1;
inline constexpr uint16_t kSixtyTrainer = 2;
inline constexpr uint16_t kNineTrainer = 3;
inline constexpr uint16_t kSortTrainer = 4;
inline constexpr uint16_t kGapTrainer = 5;
inline constexpr uint16_t kManyTrainer = 6;
inline constexpr uint16_t kLongPersonTrainer = 12;  // a name of more than 16 characters
inline constexpr uint16_t kBrownJockey = 2;

inline HorseDraft Horse(uint32_t number, std::string name, uint16_t trainer, uint16_t jockey,
                        ChartKey latest) {
  HorseDraft h;
  h.number = number;
  h.name = std::move(name);
  h.trainer = trainer;
  h.jockey = jockey;
  h.foaling = 37;  // a 2017 foal: 3 in 2020
  h.latest_start = latest;
  return h;
}

inline DatabaseDraft SideDraft() {
  DatabaseDraft d;
  RaceDraft race = RaceOn(k05Jan20, kAqu, 1, {Starter(kLongNameHorse, 1, 1)});
  d.races.push_back(race);

  HorseDraft long_name = Horse(kLongNameHorse, kLongName, 1, 0, MakeChartKey(k05Jan20, kAqu, 5, 3));
  long_name.foaling = 0x80 | 37;
  d.horses.push_back(long_name);
  const ChartKey some_start = MakeChartKey(k15Dec19, kBel, 2, 1);
  for (uint32_t i = 0; i < 60; ++i)
    d.horses.push_back(Horse(kFirstOfSixty + i, "SIXTY " + Letters(i), 2, 1, some_start));
  for (uint32_t i = 0; i < 300; ++i)
    d.horses.push_back(Horse(kFirstOfMany + i, "MANY " + Letters(i), 6, 1, some_start));

  // The sort set, in horse list order: the partner, the track and the day of each.
  struct Sorted {
    const char* name;
    uint16_t jockey;
    int track;
    DayNumber day;
  };
  const Sorted sorted[] = {
      {"SAMENAMEA", 2, kBel, k08Dec19}, {"SAMENAMEB", 2, kAqu, k15Dec19},
      {"ZULU", 1, kSAx, k08Dec19},      {"BRAVO", 3, kAqu, k05Jan20},
      {"ALPHA", 3, kBel, k05Jan20},     {"MIKE", 4, kAqu, k13Oct19}};
  for (uint32_t i = 0; i < 6; ++i)
    d.horses.push_back(Horse(kFirstSorted + i, sorted[i].name, 4, sorted[i].jockey,
                             MakeChartKey(sorted[i].day, sorted[i].track, 1, 2)));

  for (uint16_t n = 1; n <= kTrainerNames.size(); ++n) d.trainers.push_back(Person(n, kTrainerNames[n - 1]));
  d.trainers[kLongNameTrainer - 1].horses = {int32_t{kLongNameHorse}};
  for (int32_t i = 0; i < 60; ++i) d.trainers[kSixtyTrainer - 1].horses.push_back(kFirstOfSixty + i);
  for (int32_t i = 0; i < 9; ++i) d.trainers[kNineTrainer - 1].horses.push_back(kFirstOfSixty + i);
  for (int32_t i = 0; i < 6; ++i) d.trainers[kSortTrainer - 1].horses.push_back(kFirstSorted + i);
  // 50 has no horse record; 999999 lies beyond HORSE.MAP.
  d.trainers[kGapTrainer - 1].horses = {50, 999999};
  for (int32_t i = 0; i < 9; ++i) d.trainers[kGapTrainer - 1].horses.push_back(kFirstOfSixty + i);
  for (int32_t i = 0; i < 300; ++i) d.trainers[kManyTrainer - 1].horses.push_back(kFirstOfMany + i);
  d.trainers[kLongPersonTrainer - 1].horses = {int32_t{kFirstSorted}};

  for (uint16_t n = 1; n <= kJockeyNames.size(); ++n) d.jockeys.push_back(Person(n, kJockeyNames[n - 1]));
  d.jockeys[kBrownJockey - 1].horses = {int32_t{kFirstSorted}, int32_t{kFirstSorted + 1}};
  return d;
}

// SideDraft with cards for the chart browser: on 05Jan20 Aqueduct races 1 (SideDraft's),
// 3 (turf, won by SIXTY A) and 2 (a route, won by the long-named horse), given out of
// order; Belmont race 5 with no starters; on 15Dec19 Santa Anita race 9.
inline constexpr size_t kBrowserAqueductRace2 = 2;  // the place of Aqueduct race 2 in races
inline DatabaseDraft BrowserDraft() {
  DatabaseDraft d = SideDraft();
  auto race = [](DayNumber day, int track, int number, uint16_t yards, uint8_t surface,
                 std::vector<StarterDraft> starters) {
    RaceDraft r = RaceOn(day, track, number, std::move(starters));
    r.distance = yards;
    r.surface = surface;
    return r;
  };
  d.races.push_back(race(k05Jan20, kAqu, 3, 1650, 1,
                         {Starter(kFirstOfSixty, 2, 1), Starter(kFirstOfSixty + 1, 2, 1),
                          Starter(kFirstOfSixty + 2, 2, 1)}));
  d.races.push_back(race(k05Jan20, kAqu, 2, 1870, 0, {Starter(kLongNameHorse, 1, 2), Starter(kFirstOfSixty + 3, 2, 1)}));
  d.races.push_back(race(k05Jan20, kBel, 5, 1320, 0, {}));
  d.races.push_back(race(k15Dec19, kSAx, 9, 1430, 0, {Starter(kFirstOfSixty + 4, 2, 1)}));
  return d;
}

// A trainer's five horses for the filters and the statistics, with a model of every
// start the writer makes of them.
namespace filters {

inline constexpr uint16_t kTrainer = 1;
inline constexpr uint16_t kOtherTrainer = 2;
inline constexpr uint32_t kMarked = 3;  // CHARLIE: latest start at Aqueduct, jockey 1

struct HorseModel {
  uint32_t number;
  const char* name;
  bool colt;
  int age;
  uint16_t jockey;  // the partner of the trainer's line
};
inline const HorseModel kHorses[] = {{1, "ALPHA", true, 2, 1},   {2, "BRAVO", false, 3, 2}, {3, "CHARLIE", true, 4, 1},
                              {4, "DELTA", false, 5, 2},  {5, "ECHO", true, 3, 1}};

// Every start of the model, oldest first; each its own race, won by fillers ahead of
// the horse when its place is below first.
struct StartModel {
  uint32_t horse;
  int track;
  uint8_t surface;
  uint16_t yards;
  int place;
  uint16_t trainer;
  uint16_t jockey;
};
inline const StartModel kStarts[] = {
    {1, kBel, 0, 1320, 2, kTrainer, 1},      {2, kAqu, 1, 1760, 1, kOtherTrainer, 2},
    {3, kAqu, 0, 1430, 1, kTrainer, 1},      {3, kAqu, 0, 1540, 1, kTrainer, 3},
    {4, kBel, 1, 1100, 1, kTrainer, 2},      {4, kBel, 1, 1100, 1, kOtherTrainer, 2},
    {4, kBel, 1, 1100, 1, kTrainer, 1},      {1, kAqu, 0, 1320, 4, kTrainer, 1},
    {2, kBel, 1, 1870, 3, kTrainer, 2},      {3, kAqu, 0, 1760, 5, kTrainer, 1},
    {4, kBel, 1, 1100, 2, kTrainer, 2},
};
inline constexpr uint32_t kFirstFiller = 900;
inline constexpr DayNumber kFirstDay = k13Oct19;

inline DatabaseDraft Draft() {
  DatabaseDraft d;
  for (const HorseModel& h : kHorses) {
    HorseDraft horse;
    horse.number = h.number;
    horse.name = h.name;
    horse.trainer = kTrainer;
    horse.jockey = h.jockey;
    horse.foaling = static_cast<uint8_t>((2020 - 1980 - h.age) | (h.colt ? 0x80 : 0));
    d.horses.push_back(horse);
  }
  for (uint32_t f = 0; f < 4; ++f) d.horses.push_back(Horse(kFirstFiller + f, "FILLER " + Letters(f), 9, 9, kNoStart));
  DayNumber day = kFirstDay;
  for (const StartModel& s : kStarts) {
    RaceDraft race = RaceOn(day++, s.track, 1);
    race.surface = s.surface;
    race.distance = s.yards;
    for (int p = 1; p < s.place; ++p) race.starters.push_back(Starter(kFirstFiller + static_cast<uint32_t>(p - 1), 9, 9));
    race.starters.push_back(Starter(s.horse, s.trainer, s.jockey));
    d.races.push_back(race);
  }
  d.trainers = {Person(kTrainer, "TRAINER ONE"), Person(kOtherTrainer, "TRAINER TWO")};
  for (const HorseModel& h : kHorses) d.trainers[0].horses.push_back(static_cast<int32_t>(h.number));
  d.jockeys = {Person(1, "JOCKEY ONE"), Person(2, "JOCKEY TWO"), Person(3, "JOCKEY THREE")};
  return d;
}

// Counts made from the model: the horse's starts with the trainer, and with the pair.
inline ComboFacts ModelCounts(uint32_t horse) {
  ComboFacts f;
  uint16_t partner = 0;
  for (const HorseModel& h : kHorses)
    if (h.number == horse) partner = h.jockey;
  for (const StartModel& s : kStarts) {
    if (s.horse != horse) continue;
    f.wins += s.place == 1;
    if (s.trainer != kTrainer) continue;
    ++f.starts_with_person;
    f.wins_with_person += s.place == 1;
    f.top_three_with_person += s.place <= 3;
    if (s.jockey == partner) {
      ++f.starts_with_pair;
      f.wins_with_pair += s.place == 1;
    }
  }
  return f;
}

}  // namespace filters

}  // namespace turfbook::testing

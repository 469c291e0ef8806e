// SPDX-License-Identifier: MIT
// A database written with the writer and a day's card written with EncodeCard into its
// data folder: the horses of the main window's card database (mainwindow/main_fixture.h)
// entered, with one horse the database does not know.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/main_fixture.h"
#include "store/card.h"
#include "store/card_file.h"

namespace turfbook::testing {

// SAMPLE NAME runs 21 days after its last start (05Jan20, figure 20), with 25 as its
// best on dirt in a sprint (15Dec19) and a better 30 on turf (13Oct19).
inline DatabaseDraft FiguresDraft() {
  DatabaseDraft draft = CardDraft();
  draft.races[0].surface = 1;                    // 13Oct19 Bel: turf
  draft.races[0].starters[1].final_figure = 160;  // SAMPLE NAME 30
  draft.races[1].starters[0].final_figure = 140;  // 15Dec19 Aqu: SAMPLE NAME 25
  return draft;
}

inline CardEntrant Entrant(std::string program, int post, std::string name, std::string morning_line) {
  CardEntrant e;
  e.program = std::move(program);
  e.post = post;
  e.name = std::move(name);
  e.morning_line = std::move(morning_line);
  e.weight = 120 + post;
  e.jockey = "Rider Number" + std::to_string(post);
  e.trainer = "Trainer Number" + std::to_string(post);
  e.medication = "L";
  CardWorkout w;
  w.day = k12Feb20 - 40;
  w.distance = 880;
  w.text = "4F(FT)WORK" + std::to_string(post) + ":48.20B";
  w.rank = post;
  w.rank_group = 30;
  e.workouts.push_back(w);
  return e;
}

// Aqueduct on 26Jan20: race 1 of four entrants, written out of program order
// (10, 1A, 2, 1; NEW HORSE has no start, STRANGER (IRE) is not in the database), and
// race 2 of one.
inline Card TestCard() {
  Card card;
  card.track_code = "AQU";
  card.track_name = "Aqueduct";
  card.day = k26Jan20;
  CardRace r1;
  r1.number = 1;
  r1.post_time = "12:50PM";
  r1.distance = 1320;
  r1.distance_text = "6F";
  r1.race_type = "CLM";
  r1.claiming_price = 25000;
  r1.purse = 40000;
  r1.conditions = "FOR FOUR YEAR OLDS AND UPWARD WHICH HAVE NEVER WON TWO RACES.";
  r1.entrants = {Entrant("10", 4, "STRANGER (IRE)", "20/1"), Entrant("1A", 2, "OTHER HORSE", "5/2"),
                 Entrant("2", 3, "NEW HORSE", "9/5"), Entrant("1", 1, "SAMPLE NAME", "4/1")};
  r1.entrants[3].first_lasix = true;
  r1.entrants[3].equipment = "b";
  r1.entrants[3].blinkers = CardChange::kOn;
  CardRace r2;
  r2.number = 2;
  r2.post_time = "1:20PM";
  r2.distance = 1760;
  r2.distance_text = "1M";
  r2.surface = 1;
  r2.race_type = "MSW";
  r2.purse = 60000;
  r2.conditions = "MAIDENS.";
  r2.entrants = {Entrant("1", 1, "OTHER HORSE", "3/1")};
  card.races = {r1, r2};
  return card;
}

// Fourteen horses over twelve races 95 days apart: horse k ran the last 12 - k % 6,
// so that blocks are of many sizes, and those of 12 starts with three layoff lines
// after each would not fit on a sheet.
inline DatabaseDraft ManyStartsDraft() {
  DatabaseDraft draft;
  draft.trainers = {Person(1, "TRAINER ONE"), Person(2, "TRAINER TWO")};
  draft.jockeys = {Person(1, "JOCKEY ONE")};
  for (uint32_t k = 1; k <= 14; ++k) draft.horses.push_back({k, "RUNNER " + Letters(k), 1, 1, 36, {}});
  for (int r = 0; r < 12; ++r) {
    RaceDraft race = RaceOn(static_cast<DayNumber>(k26Jan20 - 95 * (12 - r)), kAqu, 1);
    for (uint32_t k = 1; k <= 14; ++k)
      if (r >= static_cast<int>(k % 6)) race.starters.push_back(Starter(k, static_cast<uint16_t>(1 + r % 2), 1));
    draft.races.push_back(race);
  }
  return draft;
}

// Two races of the fourteen horses of ManyStartsDraft, program 1 the last of them,
// the conditions one long word.
inline Card ManyStartsCard() {
  Card card;
  card.track_code = "AQU";
  card.track_name = "Aqueduct";
  card.day = k26Jan20;
  for (int r = 1; r <= 2; ++r) {
    CardRace race;
    race.number = r;
    race.distance_text = "6F";
    race.conditions = std::string(300, 'X').replace(40, 1, " ");
    for (uint32_t k = 1; k <= 14; ++k)
      race.entrants.push_back(Entrant(std::to_string(15 - k), static_cast<int>(k), "RUNNER " + Letters(k), "5/1"));
    card.races.push_back(race);
  }
  return card;
}

inline std::string WriteCard(const std::string& data_folder, const Card& card) {
  const std::string path = data_folder + CardFileName(card.track_code, card.day);
  const std::vector<uint8_t> bytes = EncodeCard(card);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace turfbook::testing

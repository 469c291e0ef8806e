// SPDX-License-Identifier: MIT
// A day's card: the races of one track and day with their entrants, as a
// past-performance file gives them the day before the races. The import keeps each
// card as one file in the data folder (card_file.h reads and writes it); the main
// program's card window lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/records.h"

namespace turfbook {

// A record as a file gives it: starts, wins, seconds, thirds and earnings in dollars.
struct CardRecord {
  int starts = 0;
  int wins = 0;
  int places = 0;
  int shows = 0;
  int64_t earnings = 0;

  bool operator==(const CardRecord&) const = default;
};

// One of the horse's record splits ("Lifetime", "Turf", "Wet", ...), named as the
// file names it.
struct CardSplit {
  std::string name;
  CardRecord record;

  bool operator==(const CardSplit&) const = default;
};

struct CardWorkout {
  DayNumber day = kNoDay;   // the work's date
  int distance = 0;         // yards
  std::string course;       // "D", "T", "TT" (training track), as the file writes it
  std::string condition;    // "FT", "GD", ...
  int time = 0;             // hundredths of a second
  std::string manner;       // "B" breezing, "H" handily, "g" from the gate, ...
  int rank = 0;             // among the works at that distance and place that day; 0 unknown
  int rank_group = 0;       // how many works it was ranked among; 0 unknown
  std::string text;         // the file's text of the work, "5D(FT)CDT:100.8B"

  bool operator==(const CardWorkout&) const = default;
};

// Today's change of medication or equipment against the horse's last start.
enum class CardChange : uint8_t { kNone = 0, kOn = 1, kOff = 2 };

struct CardEntrant {
  std::string program;        // program number as the file writes it: "1", "1A"
  int post = 0;               // post position, 0 unknown
  std::string name;           // the horse's name as the file writes it (upper case)
  std::string morning_line;   // as the file writes it: "4/1", "9/5"; empty none
  int weight = 0;             // pounds
  std::string sex;            // "C", "F", "G", "H", "M", "R"
  std::string color;
  int foaled = 0;             // year
  std::string medication;     // as the file writes it: "L"
  std::string equipment;      // as the file writes it: "b"
  bool first_lasix = false;   // first time on Lasix today
  CardChange blinkers = CardChange::kNone;
  std::string jockey;         // display name, "Last First"
  std::string trainer;
  CardRecord jockey_30_days;  // the jockey's and trainer's last-30-days records
  CardRecord trainer_30_days;
  int claiming_price = 0;     // dollars, 0 none
  bool also_eligible = false;
  std::string sire;
  std::string dam;
  std::string damsire;
  std::string owner;
  std::string breeder;
  std::vector<CardSplit> splits;
  std::vector<CardWorkout> workouts;  // newest first

  bool operator==(const CardEntrant&) const = default;
};

struct CardRace {
  int number = 0;
  std::string post_time;      // as the file writes it: "5:00PM"
  int distance = 0;           // yards
  std::string distance_text;  // as the file writes it: "1M", "6F", "1 1/16M"
  uint8_t surface = 0;        // the format's surface bits (bit 0 turf, bit 1 second surface)
  std::string race_type;      // the race type: "CLM", "MCL", "MSW", "ALW", "AOC", "STK", ...
  std::string class_text;     // the race's class in words where the file gives it
  int grade = 0;              // 1..3 for a graded stake, 0 otherwise
  int64_t purse = 0;          // dollars
  int claiming_price = 0;     // dollars, 0 none
  std::string age_restriction;  // as the file writes it: "3U", "4U", "02"
  std::string sex_restriction;  // "F" fillies, "M" fillies and mares, empty open
  std::string conditions;     // the conditions text
  int class_rating = 0;       // the race's class rating (its par), 0 none
  int par_time = 0;           // hundredths of a second, 0 none
  std::vector<CardEntrant> entrants;  // in program order

  bool operator==(const CardRace&) const = default;
};

struct Card {
  std::string track_code;  // as the file writes it: "CD"
  std::string track_name;
  DayNumber day = kNoDay;
  std::vector<CardRace> races;  // in race order

  bool operator==(const Card&) const = default;
};

}  // namespace turfbook

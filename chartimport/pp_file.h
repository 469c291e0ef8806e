// SPDX-License-Identifier: MIT
// One past-performance XML file (root element `data`: one track's card of one day,
// each entrant's latest races at any track) read into the day's card and the past
// races its running lines name. Every value a database record holds is put on the
// scales of the chart reader's functions (chart_file.h); the database side merges the
// races of many files and charts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chartimport/chart_file.h"
#include "chartimport/chart_names.h"
#include "store/card.h"
#include "store/details.h"
#include "store/records.h"

namespace turfbook::chartimport {

// A starter of a past race as one line names it.
struct PastStarter {
  std::string horse;       // the packed-name form
  std::string chart_name;  // as the file spells it, marks taken off
  uint8_t foaling = 0;     // 0 unknown (a past-performance file gives no foaling year)
  uint8_t known = kKnownFromOwnLine;  // kKnownFrom... (store/records.h)
  uint8_t finish = 0;      // official finish 1..31, 0 did not finish
  uint8_t margin = 255;    // quarter lengths behind the winner, 255 none
  std::array<uint8_t, 3> partial{255, 255, 255};
  uint8_t final_figure = 255;
  ChartPerson jockey;      // empty name: not known
  // What the line tells beyond the records (its line index set where the race is laid
  // out): all of the entrant's own line, a company line's finish and margin only.
  StartDetails details;
};

// What a running line says of its race.
struct PastRace {
  std::string track_code;  // as the file writes it
  std::string track_name;
  std::string country;     // "USA", "CAN", "ENG", ...
  DayNumber day = 0;
  int number = 0;          // 1..15 (a race numbered by its post time renumbered within its day)
  uint16_t distance = 0;   // yards
  uint8_t surface = 0;     // bits 0..1 surface, 2..4 condition
  uint8_t variant = 255;
  uint16_t final_time = 0;
  uint8_t par = 255;
  uint8_t class_flags = 0;
  uint16_t price = 0;
  int field = 0;           // starters, 0 not given
  std::vector<PastStarter> starters;  // the entrant first, then its company lines
  int line = 0;            // where the line stands in the file
  RaceDetails details;     // the race as the entrant's line tells it, without starters
};

struct PastFile {
  std::string path;
  Card card;
  std::vector<PastRace> races;  // one per running line
  size_t scratches = 0;         // lines of races the entrant was scratched from
  size_t workouts = 0;
};

struct PastReading {
  std::optional<PastFile> file;  // empty when the file is refused
  std::string error;             // "FILE:LINE: what is wrong"
  std::vector<std::string> notes;
};

// Whether the text's root element is a past-performance file's (`data`).
bool IsPastPerformanceText(const std::string& text);

// Reads a past-performance file from its text; `today` bounds the card's date.
PastReading ReadPastPerformanceText(const std::string& path, const std::string& text, DayNumber today,
                                    NameReport& names);

}  // namespace turfbook::chartimport

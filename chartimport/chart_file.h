// SPDX-License-Identifier: MIT
// One result-chart XML file (one track, one day) read into the values the database
// records hold: race keys, yards, surface and condition bytes, excess-120 figures,
// class bytes, starters in official finish order with quarter-length margins.
// Everything a page needs is decided here; the database side only numbers horses and
// people and links starts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chartimport/chart_names.h"
#include "store/details.h"
#include "store/records.h"

namespace turfbook::chartimport {

struct PastReading;

struct ChartPerson {
  std::string key;   // the chart's KEY, empty when it has none; no control characters
  std::string name;  // "LAST FIRST MIDDLE SUFFIX", upper case
  int line = 0;      // where the JOCKEY or TRAINER stands in the file, for messages
};

struct ChartStarter {
  std::string horse;       // the packed-name form, at most 24 characters
  std::string chart_name;  // as the chart spells it, marks taken off
  uint8_t foaling = 0;     // bits 0..6 foaling year - 1980, bit 7 set for a colt, horse, gelding or ridgling
  uint8_t finish = 0;      // official position 1..31, 0 for a horse that did not finish
  uint8_t placing = 0;     // OFFICIAL_FIN as the chart gives it, 0 when it has none
  // Quarter lengths behind the winner, 255 none. In a dead heat for the win every
  // winner after the first holds the margin of the first horse behind them.
  uint8_t margin = 255;
  std::array<uint8_t, 3> partial{255, 255, 255};  // excess-120
  uint8_t final_figure = 255;                     // excess-120
  ChartPerson trainer;
  ChartPerson jockey;
  // The chart's last start of the horse (LAST_PP) as a key, kNoStart when there is
  // none or its track is not in the table.
  ChartKey last_start = kNoStart;
  int line = 0;  // where the ENTRY stands in the file, for messages
  // What DETAILS.DAT keeps of the start; its line is the place in finish order.
  StartDetails details;
};

struct ChartRace {
  int number = 0;           // 1..15
  uint16_t distance = 0;    // yards
  uint8_t surface = 0;      // bit 0 turf, bit 1 second surface, bits 2..4 condition
  uint8_t variant = 255;    // excess-120, in quarter points
  uint16_t final_time = 0;  // hundredths of a second
  uint8_t par = 255;        // excess-120
  uint8_t class_flags = 0;
  uint16_t price = 0;       // claiming price / 250
  std::vector<ChartStarter> starters;  // in official finish order
  int line = 0;
  // What DETAILS.DAT keeps of the race (without its starters, which stand in theirs).
  RaceDetails details;
  // The race's details with its starters' as DETAILS.DAT holds them, when they were
  // put there on reading (EncodeDetails); `details` and the starters' are empty then.
  std::optional<DetailsBlock> details_block;
};

struct ChartDay {
  std::string path;
  std::string track_code;  // as the chart gives it
  int track = 0;           // track number
  DayNumber day = 0;
  std::vector<ChartRace> races;
};

struct ChartReading {
  std::optional<ChartDay> day;  // empty when the file is refused
  std::string error;            // "FILE:LINE: what is wrong" for a refused file
  std::vector<std::string> notes;  // names cut or changed (each reported once a run)
};

// Reads a chart file (through ReadInputFile: compressed with gzip or xz, or a zip of
// charts). `today` bounds the race date (1980-01-01 .. today). One reading for each
// chart of the file (a zip's ".xml" files), or one that refuses the whole file.
// With `past`, a file (or a zip's file) whose root element is a past-performance
// file's is read as one into it (pp_file.h) instead.
std::vector<ChartReading> ReadChartFile(const std::string& path, DayNumber today, NameReport& names,
                                        std::vector<PastReading>* past = nullptr);
// The same from bytes in memory; `path` names them in messages.
ChartReading ReadChartText(const std::string& path, const std::string& text, DayNumber today,
                           NameReport& names);

// The details block of a race of a day: its details and its starters', under its key.
DetailsBlock DetailsBlockOf(const ChartDay& day, const ChartRace& race);
// Puts each race's details into its block (DetailsBlockOf) and lets go of what they
// were made from, so that the work is done where the file is read. A race whose
// block cannot be made keeps its details.
void EncodeDetails(ChartDay& day);

// The scales of the database's bytes, one piece for every reader of race files (the
// result charts and the past-performance lines).
// Surface bits 0..1 of a surface or course code (D, T, O, I, A); -1 for another.
int SurfaceBits(const std::string& code);
// The condition code 0..7 of a track condition on dirt or turf; -1 for another.
int ConditionCode(const std::string& code, bool turf);
// Yards of a distance in hundredths of a furlong, or in yards.
uint16_t DistanceYards(int distance, bool yards);
// The figures of the ratings: two rating points make one point of the pages' 0-60
// scale, and ratings 10..130 fill it (the page shows (rating - 10) / 2, a higher rating
// never less). The par byte of a class rating c is 2c - 100 (held within the byte's
// -120..120, so exact up to a rating of 110); a figure byte holds 2r - 100 less the
// race's raw par, so that figure + par, what the pages scale, is 2r - 100 whatever the
// par, and the box floats a figure by (r - c) / 2 columns from the latest race's par.
// A rating of 0 is none (255).
// The par byte of a class rating (0: none), the variant byte of a track variant.
uint8_t ParByte(int class_rating);
uint8_t VariantByte(int dtv);
// The final figure byte of a speed rating in a race of that class rating (0: none).
uint8_t FinalFigureByte(int speed_rating, int class_rating);
// A partial figure: a pace figure, less the lengths the horse was behind at a call so
// many furlongs out, on the same base.
uint8_t PaceFigureByte(int pace, double lengths, double furlongs, int class_rating);
// The foaling byte of a foaling year and a sex code.
uint8_t FoalingByte(int foaled, const std::string& sex);
// v as an excess-120 byte, held within -120..120; lengths as quarter lengths, 0..240.
uint8_t Excess(int v);
uint8_t Quarters(double lengths);

// Hundredths of a decimal text ("2.73" 273), kNoAmount when it does not read or is 0
// and zero_is_none; a text with runs of blanks as one space, none at the ends.
uint32_t Hundredths(const std::string& text, bool zero_is_none);
std::string Collapsed(const std::string& text);

// Whether a file's name is a chart file's: "*.xml", "*.xml.gz", "*.xml.xz" or "*.zip",
// any case. A folder's charts are its files so named.
bool IsChartFileName(const std::string& name);

// The track number of a chart's track code, any case: the table's code as written
// ("PRX" is Prx), else the table's code with a trailing "x" dropped ("CD" is CDx, "DEL"
// Del). -1 when the table has none.
int TrackNumberOfCode(const std::string& code);

}  // namespace turfbook::chartimport

// SPDX-License-Identifier: MIT
// Where and when the sample database races: a profile for every track of the track
// table (circuit, quality, surfaces, season, racing weekdays, claiming prices), the
// choice of tracks for each scale, the calendar of racing days and the going of each
// day.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/records.h"

namespace turfbook::sampledata {

enum class Scale { kTiny, kDemo, kFull };

// Circuits: groups of tracks that share their horses, trainers and jockeys.
enum Circuit : uint8_t {
  kNewYork, kMidAtlantic, kPennWest, kNewJersey, kFlorida, kKentucky, kOhioValley, kIllinois,
  kUpperMidwest, kLouisiana, kTexas, kOklahoma, kSoCal, kNorCal, kSouthwest, kNorthwest,
  kCanadaWest, kCanadaEast, kRockies, kNewEngland, kSteeplechase, kCircuitCount
};

enum class Climate : uint8_t {
  kNorth,   // frozen dirt in deep winter, turf only from spring to late autumn
  kSouth,   // wet winters, turf most of the year
  kWest,    // dry summers (hard turf), rain in winter
  kDesert,  // hardly any rain
};

struct MeetSpan {
  uint8_t from_month = 0, from_day = 0, to_month = 0, to_day = 0;  // inclusive; 0 = unused
};

struct TrackProfile {
  const char* code;  // as the track table spells it
  Circuit circuit;
  int tier;              // par of a maiden special weight for three-year-olds and up
  uint8_t weekdays;      // bit i: racing when day number % 7 == i (0 = Wednesday)
  MeetSpan meets[3];
  uint8_t turf;          // 0 none, 1 a turf course, 2 also an inner turf course
  bool artificial_main;  // the main track is artificial dirt
  bool turf_only;
  Climate climate;
  int claim_low, claim_high;  // indexes into the claiming ladder
  bool demo;             // one of the demo scale's tracks
  // Steeplechase meets race on one Saturday: the week (1..4) of from_month, and of
  // to_month when that is set.
  bool jump = false;
};

struct ClaimStep {
  uint16_t price_word;  // price in 250-dollar units: shown as price_word / 4 thousand
  int par;              // the par of a claiming race at that price (raw figure scale)
};
const std::vector<ClaimStep>& ClaimingLadder();

struct PlannedTrack {
  TrackProfile profile;
  int number = 0;  // track number, found through the track table by code
};

// The tracks of a scale, in track-number order. Throws std::logic_error when a code
// is missing from the track table.
std::vector<PlannedTrack> TracksForScale(Scale scale, DayNumber today);

struct TrackDay {
  DayNumber day = 0;
  uint16_t track = 0;  // index into the planned tracks
  uint8_t races = 0;
};

// True when the track races on that day (season, weekday, holidays).
bool RacesOn(const PlannedTrack& track, DayNumber day);

// Every racing day of every track from first to last, ordered by day and then by the
// chart key's track field, with the number of races of each card.
std::vector<TrackDay> BuildSchedule(const std::vector<PlannedTrack>& tracks, DayNumber first,
                                    DayNumber last, uint64_t seed);

// The going of one surface of one track on one day, before the card changes it.
struct Going {
  int condition = 0;  // 0..7 dirt words, 0..4 turf words
  int variant = 0;    // raw variant of the day (before the race's own part)
  bool off_turf = false;  // turf races of the day are moved to the main track
};
Going DayGoing(const PlannedTrack& track, DayNumber day, bool turf, uint64_t seed);

}  // namespace turfbook::sampledata

// SPDX-License-Identifier: MIT
#include "sampledata/track_plans.h"

#include <algorithm>
#include <stdexcept>

#include "sampledata/prng.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook::sampledata {

namespace {

// Weekday masks; bit 0 is Wednesday because day 0 was a Wednesday.
constexpr uint8_t kWedSat = 0x0F;
// Each day takes the bit of its day number % 7: Wednesday 0, Thursday 1, Friday 2, Saturday 3,
// Sunday 4, Monday 5, Tuesday 6. Wednesday to Saturday is thus bits 0 to 3, 0x0F. RacesOn shifts
// by the same remainder, so masks and day numbering must change together.
constexpr uint8_t kThuSun = 0x1E;
constexpr uint8_t kWedSun = 0x1F;
constexpr uint8_t kFriMon = 0x3C;
constexpr uint8_t kThuMon = 0x3E;
constexpr uint8_t kWedMon = 0x3F;
constexpr uint8_t kSatTue = 0x78;
constexpr uint8_t kFriTue = 0x7C;
// Runs that pass from Tuesday to Wednesday wrap round the mask: Tuesday is bit 6 (0x40) and
// Wednesday to Saturday are 0x0F, together 0x4F.
constexpr uint8_t kTueSat = 0x4F;
constexpr uint8_t kSunWed = 0x71;

// These equal the bit positions in the masks above, and they are compared with day % 7 when
// Saturdays are looked for and when card sizes are chosen.
constexpr int kSaturday = 3;  // day number % 7
constexpr int kSunday = 4;
constexpr int kFriday = 2;

// Both ends are inclusive, so InSpan accepts every date from 101 to 1231. The weekday mask and the
// Christmas break in RacesOn still apply to a track with this span.
constexpr MeetSpan kAllYear{1, 1, 12, 31};

using C = Climate;

// Ladder indexes, for reading the table below.
constexpr int C2 = 0, C3 = 2, C4 = 3, C5 = 4, C6 = 5, C7 = 6, C10 = 7, C12 = 8, C16 = 9, C20 = 10,
              C25 = 11, C32 = 12, C40 = 13, C50 = 14, C62 = 15, C80 = 16, C100 = 17;

// The meets are shaped after the real calendars of these tracks, simplified to at
// most three spans a year.
const TrackProfile kProfiles[] = {
    // code, circuit, tier, weekdays, meets, turf, artificial, turf only, climate, claiming, demo
    {"APx", kIllinois, 42, kThuSun, {{5, 1, 9, 28}}, 1, false, false, C::kNorth, C5, C40, false},
    {"Aqu", kNewYork, 66, kThuSun, {{1, 1, 4, 12}, {11, 1, 12, 31}}, 2, false, false, C::kNorth, C10, C80, true},
    {"Zia", kSouthwest, 34, kSatTue, {{9, 1, 12, 8}}, 0, false, false, C::kDesert, C4, C25, false},
    {"TuP", kSouthwest, 28, kSatTue, {{1, 1, 5, 5}, {10, 10, 12, 31}}, 1, false, false, C::kDesert, C3, C16, false},
    {"Bel", kNewYork, 72, kThuSun, {{4, 20, 7, 10}, {9, 12, 10, 31}}, 2, false, false, C::kNorth, C16, C100, true},
    {"ElP", kKentucky, 50, kThuSun, {{7, 1, 8, 31}}, 1, false, false, C::kNorth, C5, C40, true},
    {"CDx", kKentucky, 70, kThuSun, {{4, 27, 6, 30}, {9, 10, 9, 30}, {10, 28, 11, 30}}, 1, false, false, C::kNorth, C10, C80, true},
    {"MVR", kOhioValley, 32, kSatTue, {{1, 1, 4, 30}, {11, 1, 12, 31}}, 0, false, false, C::kNorth, C4, C25, false},
    {"Tam", kFlorida, 40, kWedSun, {{1, 1, 5, 3}, {11, 25, 12, 31}}, 1, false, false, C::kSouth, C5, C32, false},
    {"GPW", kFlorida, 44, kThuSun, {{10, 1, 11, 28}}, 1, false, false, C::kSouth, C6, C40, false},
    {"Del", kMidAtlantic, 48, kWedSat, {{5, 25, 10, 15}}, 1, false, false, C::kNorth, C5, C40, false},
    {"DeD", kLouisiana, 38, kWedSat, {{1, 1, 2, 28}, {10, 10, 12, 31}}, 0, false, false, C::kSouth, C5, C32, false},
    {"Dmr", kSoCal, 74, kThuSun, {{7, 18, 9, 8}, {11, 1, 12, 5}}, 1, false, false, C::kWest, C16, C80, true},
    {"EvD", kLouisiana, 30, kFriMon, {{4, 5, 8, 31}}, 0, false, false, C::kSouth, C4, C20, false},
    {"FGx", kLouisiana, 58, kThuMon, {{1, 1, 3, 31}, {11, 20, 12, 31}}, 1, false, false, C::kSouth, C5, C50, true},
    {"FLx", kPennWest, 26, kSatTue, {{4, 15, 11, 30}}, 0, false, false, C::kNorth, C4, C25, false},
    {"GGx", kNorCal, 44, kThuSun, {{1, 1, 6, 10}, {8, 20, 12, 31}}, 1, false, false, C::kWest, C4, C40, true},
    {"GPx", kFlorida, 66, kThuSun, {kAllYear}, 1, false, false, C::kSouth, C6, C80, true},
    {"Ind", kOhioValley, 42, kWedSat, {{4, 20, 11, 10}}, 1, false, false, C::kNorth, C5, C32, false},
    {"Cnl", kMidAtlantic, 44, kThuSun, {{8, 1, 9, 14}}, 1, false, false, C::kNorth, C5, C40, false},
    {"BtP", kOhioValley, 28, kFriMon, {{4, 15, 10, 31}}, 1, false, false, C::kNorth, C4, C20, false},
    {"Haw", kIllinois, 36, kThuSun, {{2, 15, 5, 10}, {9, 20, 12, 23}}, 0, false, false, C::kNorth, C4, C32, false},
    {"PMx", kNorthwest, 8, kSatTue, {{1, 1, 4, 30}, {10, 1, 12, 31}}, 0, false, false, C::kWest, C2, C10, false},
    {"LRC", kSoCal, 50, kThuSun, {{6, 1, 7, 14}, {12, 6, 12, 22}}, 0, false, false, C::kWest, C10, C50, false},
    {"Kee", kKentucky, 78, kWedSun, {{4, 4, 4, 28}, {10, 4, 10, 28}}, 1, false, false, C::kNorth, C20, C80, true},
    {"KDx", kKentucky, 62, kThuSun, {{9, 1, 9, 25}}, 1, false, true, C::kNorth, C10, C50, false},
    {"LaD", kLouisiana, 38, kSatTue, {{5, 5, 9, 25}}, 1, false, false, C::kSouth, C5, C25, false},
    {"TPx", kKentucky, 46, kThuSun, {{1, 1, 3, 31}, {12, 1, 12, 31}}, 0, true, false, C::kNorth, C5, C40, true},
    {"Lrl", kMidAtlantic, 52, kThuSun, {{1, 1, 4, 20}, {6, 15, 12, 31}}, 1, false, false, C::kNorth, C5, C50, true},
    {"Med", kNewJersey, 42, kThuSun, {{10, 1, 11, 30}}, 1, false, false, C::kNorth, C5, C32, false},
    {"Mth", kNewJersey, 56, kThuSun, {{5, 15, 9, 30}}, 1, false, false, C::kNorth, C6, C50, false},
    {"OPx", kOklahoma, 62, kThuSun, {{1, 10, 5, 5}}, 0, false, false, C::kSouth, C7, C50, true},
    {"Pen", kPennWest, 38, kWedSat, {kAllYear}, 1, false, false, C::kNorth, C4, C32, false},
    {"Prx", kMidAtlantic, 50, kSatTue, {kAllYear}, 1, false, false, C::kNorth, C5, C40, true},
    {"Pim", kMidAtlantic, 54, kThuSun, {{4, 21, 6, 14}}, 1, false, false, C::kNorth, C5, C50, false},
    {"OTC", kFlorida, 30, kFriMon, {{1, 10, 2, 10}}, 0, false, false, C::kSouth, C4, C16, false},
    {"Tdn", kOhioValley, 30, kFriMon, {{4, 15, 11, 15}}, 0, false, false, C::kNorth, C4, C20, false},
    {"SAx", kSoCal, 72, kThuSun, {{1, 1, 6, 20}, {9, 25, 10, 31}, {12, 26, 12, 31}}, 2, false, false, C::kWest, C12, C100, true},
    {"Sar", kNewYork, 78, kWedMon, {{7, 12, 9, 5}}, 2, false, false, C::kNorth, C16, C100, true},
    {"FAN", kIllinois, 22, kSatTue, {{4, 15, 9, 30}}, 0, false, false, C::kNorth, C4, C16, false},
    {"Suf", kNewEngland, 26, kFriMon, {{6, 1, 7, 10}}, 1, false, false, C::kNorth, C4, C16, false},
    {"Ret", kTexas, 22, kThuSun, {{8, 1, 10, 31}}, 1, false, false, C::kSouth, C4, C20, false},
    {"Hou", kTexas, 38, kFriMon, {{1, 15, 4, 15}}, 1, false, false, C::kSouth, C5, C25, false},
    {"Tim", kMidAtlantic, 30, kFriMon, {{8, 20, 9, 5}}, 0, false, false, C::kNorth, C4, C20, false},
    {"LSx", kTexas, 40, kThuSun, {{4, 20, 7, 20}}, 1, false, false, C::kSouth, C5, C25, false},
    {"WOx", kCanadaEast, 56, kThuSun, {{4, 15, 12, 10}}, 1, true, false, C::kNorth, C6, C62, true},
    {"RPx", kOklahoma, 44, kThuSun, {{8, 10, 12, 15}}, 1, false, false, C::kSouth, C5, C32, false},
    {"WRD", kOklahoma, 16, kSatTue, {{3, 1, 5, 15}}, 0, false, false, C::kSouth, C3, C12, false},
    {"Pln", kNorCal, 26, kWedSun, {{6, 10, 7, 5}}, 0, false, false, C::kWest, C4, C20, false},
    {"FMT", kOklahoma, 14, kThuSun, {{6, 1, 7, 20}}, 0, false, false, C::kSouth, C2, C10, false},
    {"SRx", kNorCal, 28, kThuSun, {{7, 25, 8, 12}}, 1, false, false, C::kWest, C4, C20, false},
    {"Fer", kNorCal, 14, kThuSun, {{8, 5, 8, 20}}, 0, false, false, C::kWest, C2, C7, false},
    {"Sac", kNorCal, 20, kThuSun, {{7, 10, 7, 25}}, 0, false, false, C::kWest, C3, C12, false},
    {"LAx", kSoCal, 38, kThuSun, {{6, 10, 7, 10}}, 0, false, false, C::kWest, C6, C32, false},
    {"EmD", kNorthwest, 34, kFriMon, {{4, 15, 9, 25}}, 0, false, false, C::kWest, C4, C25, false},
    {"Cby", kUpperMidwest, 32, kTueSat, {{5, 15, 9, 15}}, 1, false, false, C::kNorth, C4, C25, false},
    {"PrM", kUpperMidwest, 36, kThuSun, {{5, 1, 10, 10}}, 1, false, false, C::kNorth, C5, C25, false},
    {"Fno", kNorCal, 18, kWedSun, {{10, 1, 10, 15}}, 0, false, false, C::kWest, C3, C12, false},
    {"FEx", kCanadaEast, 30, kSunWed, {{5, 20, 10, 20}}, 1, false, false, C::kNorth, C4, C20, false},
    {"PID", kPennWest, 34, kSunWed, {{5, 1, 10, 20}}, 0, true, false, C::kNorth, C5, C25, false},
    {"CTx", kMidAtlantic, 40, kWedSat, {kAllYear}, 0, false, false, C::kNorth, C5, C32, false},
    {"Mnr", kPennWest, 28, kSatTue, {{3, 1, 12, 15}}, 1, false, false, C::kNorth, C4, C20, false},
    {"Sun", kSouthwest, 30, kFriTue, {{1, 1, 4, 15}, {12, 20, 12, 31}}, 0, false, false, C::kDesert, C4, C25, false},
    {"Ril", kSouthwest, 4, kThuSun, {{1, 2, 3, 31}}, 0, false, false, C::kDesert, C2, C7, false},
    {"Fon", kUpperMidwest, 16, kThuSun, {{2, 20, 5, 5}}, 0, false, false, C::kNorth, C3, C12, true},
    {"SrP", kSouthwest, 8, kThuSun, {{4, 1, 6, 15}}, 0, false, false, C::kDesert, C2, C7, false},
    {"Hst", kCanadaWest, 20, kFriMon, {{4, 20, 10, 15}}, 0, false, false, C::kWest, C3, C16, true},
    {"CtM", kCanadaWest, 22, kThuSun, {{4, 25, 10, 10}}, 0, false, false, C::kNorth, C3, C16, true},
    {"MCx", kRockies, -5, kFriMon, {{5, 10, 5, 27}}, 0, false, false, C::kNorth, C2, C5, false},
    {"Son", kSouthwest, -5, kFriMon, {{4, 10, 4, 30}}, 0, false, false, C::kDesert, C2, C5, false},
    {"EDR", kRockies, -2, kFriMon, {{6, 1, 6, 30}}, 0, false, false, C::kNorth, C2, C5, false},
    {"Lbg", kCanadaWest, 6, kFriMon, {{4, 20, 6, 20}, {9, 1, 10, 15}}, 0, false, false, C::kNorth, C2, C7, false},
    {"AsD", kCanadaWest, 14, kFriMon, {{5, 15, 9, 15}}, 0, false, false, C::kNorth, C3, C10, false},
    {"Rui", kSouthwest, 18, kFriMon, {{5, 25, 9, 5}}, 0, false, false, C::kDesert, C3, C16, true},
    {"Ato", kUpperMidwest, 0, kFriMon, {{9, 15, 10, 10}}, 0, false, false, C::kNorth, C2, C5, false},
    {"Cpw", kUpperMidwest, -4, kFriMon, {{6, 15, 7, 15}}, 0, false, false, C::kNorth, C2, C5, false},
    {"Wyo", kRockies, -2, kSatTue, {{6, 20, 8, 15}}, 0, false, false, C::kNorth, C2, C5, false},
    {"UNx", kNorthwest, -8, kFriMon, {{6, 1, 6, 16}}, 0, false, false, C::kWest, C2, C4, false},
    {"ArP", kRockies, 12, kFriMon, {{5, 20, 8, 20}}, 0, false, false, C::kNorth, C3, C12, true},
    {"GrP", kNorthwest, -6, kFriMon, {{5, 20, 7, 5}}, 0, false, false, C::kWest, C2, C4, false},
    {"Mil", kCanadaWest, -10, kFriMon, {{7, 1, 7, 12}}, 0, false, false, C::kNorth, C2, C4, false},
    {"Gil", kTexas, -2, kFriMon, {{7, 1, 8, 25}}, 0, false, false, C::kSouth, C2, C5, false},
    {"GPr", kCanadaWest, 0, kFriMon, {{6, 1, 8, 31}}, 0, false, false, C::kNorth, C2, C5, false},
    {"Prv", kNorthwest, -10, kFriMon, {{6, 10, 6, 25}}, 0, false, false, C::kWest, C2, C4, false},
    {"Far", kUpperMidwest, 0, kFriMon, {{7, 15, 8, 25}}, 0, false, false, C::kNorth, C2, C5, false},
    {"GFx", kRockies, -8, kFriMon, {{7, 25, 8, 10}}, 0, false, false, C::kNorth, C2, C4, false},
    {"Til", kNorthwest, -12, kWedSun, {{8, 5, 8, 15}}, 0, false, false, C::kWest, C2, C4, false},
    {"One", kRockies, -10, kFriMon, {{7, 1, 7, 20}}, 0, false, false, C::kNorth, C2, C4, false},
    {"Cas", kRockies, -10, kFriMon, {{8, 15, 8, 31}}, 0, false, false, C::kNorth, C2, C4, false},
    {"Ely", kRockies, -12, kFriMon, {{8, 10, 8, 25}}, 0, false, false, C::kDesert, C2, C4, false},
    {"SwF", kRockies, -12, kFriMon, {{7, 25, 8, 10}}, 0, false, false, C::kNorth, C2, C4, false},
    {"Elk", kRockies, -12, kFriMon, {{8, 20, 9, 6}}, 0, false, false, C::kDesert, C2, C4, false},
    {"Alb", kSouthwest, 16, kThuSun, {{4, 10, 6, 20}, {8, 25, 9, 25}}, 0, false, false, C::kDesert, C3, C16, false},
    {"BkF", kRockies, -12, kFriMon, {{8, 25, 9, 10}}, 0, false, false, C::kNorth, C2, C4, false},
    {"CtD", kCanadaWest, 18, kFriMon, {{3, 20, 5, 31}, {8, 1, 12, 12}}, 0, false, false, C::kNorth, C3, C12, false},
    {"Cls", kUpperMidwest, 6, kFriMon, {{7, 20, 9, 5}}, 0, false, false, C::kNorth, C2, C7, false},
    {"FtP", kUpperMidwest, -8, kFriMon, {{4, 25, 5, 10}}, 0, false, false, C::kNorth, C2, C4, false},
    {"HPO", kUpperMidwest, 6, kFriMon, {{7, 1, 7, 15}}, 0, false, false, C::kNorth, C2, C7, false},
    {"Leg", kUpperMidwest, 6, kFriMon, {{6, 10, 7, 10}}, 0, false, false, C::kNorth, C2, C7, false},
    {"PoD", kRockies, -8, kFriMon, {{5, 1, 6, 15}}, 0, false, false, C::kNorth, C2, C4, false},
    {"HCN", kUpperMidwest, 8, kFriMon, {{5, 10, 6, 30}}, 0, false, false, C::kNorth, C2, C7, false},
    // Steeplechase meets: one Saturday, some twice a year; jumps are run on turf.
    {"FHx", kSteeplechase, 0, 0, {{10, 3, 0, 0}}, 1, false, true, C::kNorth, C16, C25, true, true},
    {"GVx", kSteeplechase, 0, 0, {{10, 1, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"Shw", kSteeplechase, 0, 0, {{9, 4, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"Mal", kSteeplechase, 0, 0, {{5, 3, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"Wil", kSteeplechase, 0, 0, {{5, 2, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"PWx", kSteeplechase, 0, 0, {{5, 2, 0, 0}}, 1, false, true, C::kSouth, C16, C25, false, true},
    {"Wnt", kSteeplechase, 0, 0, {{5, 1, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"GrM", kSteeplechase, 0, 0, {{5, 1, 10, 4}}, 1, false, true, C::kNorth, C16, C25, true, true},
    {"Gln", kSteeplechase, 0, 0, {{4, 4, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"Fxx", kSteeplechase, 0, 0, {{4, 4, 9, 4}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"Mid", kSteeplechase, 0, 0, {{4, 3, 10, 3}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"GNx", kSteeplechase, 0, 0, {{4, 3, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"Try", kSteeplechase, 0, 0, {{4, 2, 0, 0}}, 1, false, true, C::kSouth, C16, C25, false, true},
    {"Mon", kSteeplechase, 0, 0, {{4, 2, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"ODH", kSteeplechase, 0, 0, {{4, 1, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"Che", kSteeplechase, 0, 0, {{11, 1, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"Cam", kSteeplechase, 0, 0, {{3, 4, 11, 3}}, 1, false, true, C::kSouth, C16, C25, true, true},
    {"Blu", kSteeplechase, 0, 0, {{4, 1, 0, 0}}, 1, false, true, C::kNorth, C16, C25, false, true},
    {"Aik", kSteeplechase, 0, 0, {{3, 3, 10, 4}}, 1, false, true, C::kSouth, C16, C25, true, true},
};

// Rainy-day chances in percent by climate and month.
constexpr int kRainPercent[4][12] = {
    {15, 15, 18, 20, 20, 18, 16, 16, 14, 14, 16, 16},  // north
    {15, 15, 15, 13, 14, 22, 25, 25, 20, 12, 12, 14},  // south
    {17, 17, 13, 8, 4, 1, 1, 1, 2, 5, 10, 15},         // west
    {5, 5, 4, 2, 1, 2, 10, 10, 5, 3, 3, 5},            // desert
};

// Tries the numbers 1 to 127 in turn and returns the first whose code matches exactly, upper and
// lower case included. A profile code that the track table lacks ends in the exception, not in a
// number that could be mistaken for a track.
int FindTrackNumber(const char* code) {
  for (int t = 1; t < 128; ++t)
    if (TrackCode(t) == code) return t;
  throw std::logic_error(std::string("track code ") + code + " is not in the track table");
}

// Compares dates as month * 100 + day, which sorts like the calendar: 10 October is 1010 and lies
// between 1001 and 1128. The year plays no part, so a span repeats every year.
bool InSpan(const MeetSpan& span, int month, int day) {
  // Spans left out of a profile row are zero-filled, and a zero month marks them as unused.
  if (span.from_month == 0) return false;
  const int at = month * 100 + day;
  const int from = span.from_month * 100 + span.from_day;
  const int to = span.to_month * 100 + span.to_day;
  // A start later than the end means a span across New Year. From 20 November (1120) to 31 March
  // (331), 15 January (115) passes by the second test and 1 July (701) fails both.
  return from <= to ? (at >= from && at <= to) : (at >= from || at <= to);
}

// The Saturday of the given week (1..4) of a month.
bool IsNthSaturday(DayNumber day, const CalendarDate& date, int month, int week) {
  // The weekday comes from the day number and the month from the date, so both arguments must
  // describe the same day.
  if (date.month != month || day % 7 != kSaturday) return false;
  // Days 1 to 7 are week 1, 8 to 14 week 2, and so on: the 17th gives 16 / 7 + 1 = 3. A Saturday
  // on the 29th or later gives 5, which no week from 1 to 4 matches.
  return (date.day - 1) / 7 + 1 == week;
}

// Gives 0 to 99, so a test "less than n" holds for n of the 100 possible values, and a chance of 0
// never comes true.
int Percent(uint64_t h) { return static_cast<int>(h % 100); }

}  // namespace

// The position of a step matters as much as its price: claim_low and claim_high of the profiles
// are indexes into this list. Inserting, removing or reordering a step shifts the meaning of the
// constants C2 to C100 and of every row that uses them. The list is built on the first call and
// lives until the program ends, so callers may keep the reference.
const std::vector<ClaimStep>& ClaimingLadder() {
  // Prices in thousands: 2, 2.5, 3, 4, 5, 6.25, 7.5, 10, 12.5, 16, 20, 25, 32, 40, 50,
  // 62.5, 80, 100. Pars rise about 14 points for every doubling of the price.
  static const std::vector<ClaimStep> kLadder = {
      {8, 1},    {10, 6},   {12, 9},   {16, 15},  {20, 20},  {25, 25},
      {30, 28},  {40, 34},  {50, 39},  {64, 44},  {80, 49},  {100, 54},
      {128, 59}, {160, 64}, {200, 68}, {250, 73}, {320, 78}, {400, 83}};
  // Prices are held in quarters of a thousand, which keeps 6.25 thousand exact as 25 and 62.5
  // thousand as 250.
  return kLadder;
}

// Decides from the calendar alone, without a random draw, so the same track and day give the same
// answer in TracksForScale and in BuildSchedule.
bool RacesOn(const PlannedTrack& track, DayNumber day) {
  const TrackProfile& p = track.profile;
  const CalendarDate date = DayToDate(day);
  // Jump profiles must be handled first: their weekday mask is 0, which the mask test further down
  // would reject, and their meets hold a month and a week number instead of a month and a day.
  if (p.jump) {
    // Each half of a span is a separate meet here. {5, 1, 10, 4} means the first Saturday of May
    // and the fourth Saturday of October, not the time between them.
    for (const MeetSpan& m : p.meets) {
      if (m.from_month != 0 && IsNthSaturday(day, date, m.from_month, m.from_day)) return true;
      if (m.to_month != 0 && IsNthSaturday(day, date, m.to_month, m.to_day)) return true;
    }
    return false;
  }
  // The two days around Christmas are closed for every track that is not a jump track, even when
  // its span and weekdays include them.
  if (date.month == 12 && (date.day == 24 || date.day == 25)) return false;
  // Moves the day's bit to the bottom. On a Friday (2), kSatTue gives 0x78 >> 2 = 0x1E, whose
  // lowest bit is 0, so there is no racing; on a Saturday 0x78 >> 3 = 0x0F, and there may be.
  if (((p.weekdays >> (day % 7)) & 1) == 0) return false;
  // One matching span is enough; the order of the spans does not matter.
  for (const MeetSpan& m : p.meets)
    if (InSpan(m, date.month, date.day)) return true;
  return false;
}

// Resolves all profiles to track numbers, picks those of the scale and sorts them. Only the
// two-track choice looks at today; the demo and full sets are the same on any date.
std::vector<PlannedTrack> TracksForScale(Scale scale, DayNumber today) {
  std::vector<PlannedTrack> all;
  // Every code is looked up whatever the scale, so a code missing from the track table stops even
  // the smallest database from being built.
  for (const TrackProfile& p : kProfiles) all.push_back({p, FindTrackNumber(p.code)});
  std::vector<PlannedTrack> chosen;
  if (scale == Scale::kFull) {
    chosen = all;
  } else if (scale == Scale::kDemo) {
    for (const auto& t : all)
      if (t.profile.demo) chosen.push_back(t);
  } else {
    // Two tracks: the one numbered below 64 and the one of 64 or above that race most
    // in the month (so that keys with the high track bit are covered).
    for (bool high : {false, true}) {
      // Points into all, which must not grow or be reordered while the search runs.
      const PlannedTrack* best = nullptr;
      // Starting below zero lets a track without a single racing day still become the best, so a
      // half of the number range where every track is out of season yields a pick too.
      int best_days = -1;
      for (const auto& t : all) {
        // Passes over tracks from the other half of the number range, and jump tracks, which race
        // on at most a few days a year.
        if ((t.number >= 64) != high || t.profile.jump) continue;
        int days = 0;
        // Counts the 31 days before today, leaving today out. RacesOn adds 1 for a racing day and
        // 0 otherwise.
        for (int d = 1; d <= 31; ++d) days += RacesOn(t, static_cast<DayNumber>(today - d));
        // The strict comparison keeps the earlier row of kProfiles on a tie, so the choice is
        // repeatable.
        if (days > best_days) {
          best_days = days;
          best = &t;
        }
      }
      // A copy, so that the season can be changed below without touching the profile table or the
      // list.
      PlannedTrack pick = *best;
      // Eight of 31 days is the least that counts as in season. Below that the first span is
      // replaced by the whole year and the others are emptied; the weekday mask stays, so a track
      // with a four-day week then races on at least 16 of the 31 days, Christmas aside.
      if (best_days < 8) {
        // No such track is in season: let it race the month anyway.
        pick.profile.meets[0] = kAllYear;
        pick.profile.meets[1] = {};
        pick.profile.meets[2] = {};
      }
      chosen.push_back(pick);
    }
  }
  // The demo and full sets arrive in the order of kProfiles, which is not by number.
  // TrackDay::track is a position in the list given to BuildSchedule, so a list must not be
  // reordered once a schedule has been built from it.
  std::sort(chosen.begin(), chosen.end(),
            [](const PlannedTrack& a, const PlannedTrack& b) { return a.number < b.number; });
  return chosen;
}

// Walks the days from first to last and, within each, the tracks in key order, adding an entry for
// each track that races. An empty track list or a first day after the last gives an empty
// schedule.
std::vector<TrackDay> BuildSchedule(const std::vector<PlannedTrack>& tracks, DayNumber first,
                                    DayNumber last, uint64_t seed) {
  // Within a day the races follow the key order, which sorts by the rotated track field.
  std::vector<uint16_t> order(tracks.size());
  // Sorts positions and leaves the tracks where they are, so that TrackDay::track can refer to the
  // caller's list. Positions are 16 bits wide, like that field.
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint16_t>(i);
  std::sort(order.begin(), order.end(), [&](uint16_t a, uint16_t b) {
    return TrackField(tracks[a].number) < TrackField(tracks[b].number);
  });
  std::vector<TrackDay> days;
  // Both ends are included. The loop counts in 32 bits and converts to DayNumber for each pass.
  for (uint32_t d = first; d <= last; ++d) {
    const auto day = static_cast<DayNumber>(d);
    const int weekday = day % 7;
    for (uint16_t i : order) {
      const PlannedTrack& t = tracks[i];
      if (!RacesOn(t, day)) continue;
      // The draw depends on the seed, the track number and the day, not on the position in the
      // list, so a track gets the same card size on a day whichever other tracks are scheduled.
      const uint64_t h = MixHash(seed, 0x5CEDu, static_cast<uint64_t>(t.number), day);
      int races;
      if (t.profile.jump) {
        // Jump cards have 5 to 7 races, whatever the weekday.
        races = 5 + static_cast<int>(h % 3);
      } else if (weekday == kSaturday || weekday == kSunday) {
        // Weekend cards are the largest: 10 to 12 races from tier 60 upwards, 9 to 11 below it.
        races = t.profile.tier >= 60 ? 10 + static_cast<int>(h % 3) : 9 + static_cast<int>(h % 3);
      } else if (weekday == kFriday) {
        // Fridays have 9 or 10 races, one more than the 8 or 9 of the other weekdays.
        races = 9 + static_cast<int>(h % 2);
      } else {
        races = 8 + static_cast<int>(h % 2);
      }
      // The smallest tracks stop at 9 races. A track of tier 8 that draws 11 on a Saturday gets 9,
      // and as the weekend draw starts at 9, all its weekend cards have exactly 9.
      if (t.profile.tier < 10 && !t.profile.jump) races = std::min(races, 9);
      days.push_back({day, i, static_cast<uint8_t>(races)});
    }
  }
  return days;
}

// Draws the weather first and then turns it into a condition and a variant by surface. The surface
// is not part of the hashes, so calls for turf and for dirt on one day see the same rain, severity
// and noise, and their goings agree.
Going DayGoing(const PlannedTrack& track, DayNumber day, bool turf, uint64_t seed) {
  const TrackProfile& p = track.profile;
  const CalendarDate date = DayToDate(day);
  const int climate = static_cast<int>(p.climate);
  // The rows of kRainPercent follow the order of the Climate enum, and months count from 0 there.
  // A northern track in April reads row 0, column 3: 20 percent.
  const int rain_chance = kRainPercent[climate][date.month - 1];
  const auto tn = static_cast<uint64_t>(track.number);
  // Each quantity has its own constant in the hash, which keeps rain, severity, roll and noise
  // from moving together on a day.
  const bool rain = Percent(MixHash(seed, 0xA1u, tn, day)) < rain_chance;
  // Uses the same constant as today's rain with the day before, so within a month it repeats the
  // result which that day had for itself. This carries wet ground over without storing anything
  // between calls.
  const bool rain_before = Percent(MixHash(seed, 0xA1u, tn, static_cast<DayNumber>(day - 1))) < rain_chance;
  // Severity of the rain, 0 to 99; it is read only on rainy days.
  const int heavy = Percent(MixHash(seed, 0xA2u, tn, day));
  const int roll = Percent(MixHash(seed, 0xA3u, tn, day));
  // A remainder of 0 to 40 less 20 gives a spread from -20 to 20 around the base variant.
  const int noise = static_cast<int>(MixHash(seed, 0xA4u, tn, day) % 41) - 20;
  const bool winter = date.month == 12 || date.month <= 2;
  Going g;
  if (turf) {
    if (rain) {
      // Rain leaves condition 1 in 35 of 100 cases, 2 in 30 and 3 in 35.
      g.condition = heavy < 35 ? 1 : heavy < 65 ? 2 : 3;
      // Races leave the turf in the worst 22 of 100 rainy cases. As 78 lies above 65, this happens
      // only together with condition 3.
      g.off_turf = heavy >= 78;
    } else if (rain_before) {
      // The day after rain, the turf has dried fully in only 20 of 100 cases; condition 3 does not
      // last into a dry day.
      g.condition = roll < 50 ? 1 : roll < 80 ? 2 : 0;
    } else {
      const bool dry_summer = date.month >= 6 && date.month <= 9 &&
                              (p.climate == C::kWest || p.climate == C::kDesert);
      const bool midsummer = date.month == 7 || date.month == 8;
      // Both tests read the same roll, so they do not add up: a western track in July has
      // condition 4 in 30 of 100 dry cases, not 38. A northern one has 8 in July and none in June.
      g.condition = (dry_summer && roll < 30) || (midsummer && roll < 8) ? 4 : 0;
    }
    // Indexed by condition, so there must be one entry for each of 0 to 4. Condition 2 with a
    // noise of -7 gives 52 - 7 = 45. Condition 4 has the lowest base, and even with a noise of -20
    // it stays above zero at 6.
    static constexpr int kTurfVariant[5] = {36, 44, 52, 62, 26};
    g.variant = kTurfVariant[g.condition] + noise;
    return g;
  }
  // Returns before the frost and drying rules for dirt, so an artificial track never has condition
  // 5 and yesterday's rain does not affect it.
  if (p.artificial_main) {
    // Even in the rain, 55 of 100 cases stay at condition 0.
    g.condition = rain ? (heavy < 30 ? 1 : heavy < 45 ? 7 : 0) : 0;
    // Three quarters of the noise, rounded towards zero, keeps the variant within 15 of 48: from
    // 33 to 63. A noise of -7 gives -21 / 4 = -5, so 43.
    g.variant = 48 + noise * 3 / 4;
    return g;
  }
  // Tested before the rain, so frost wins on a rainy day. It takes the rolls 0 to 11 of a northern
  // winter, and the roll tests below then see only 12 and above.
  if (p.climate == C::kNorth && winter && roll < 12) {
    g.condition = 5;  // frozen
  } else if (rain) {
    // The season decides only the worst tenth of the rain. With a severity of 95 a northern track
    // gets condition 6 in March but condition 3 in October.
    const bool wet_season = p.climate == C::kNorth ? (date.month >= 2 && date.month <= 4)
                                                   : (date.month >= 6 && date.month <= 9);
    // The limits are cumulative and must stay in rising order: 25 of 100 cases give condition 1,
    // the next 15 condition 7, the next 30 condition 2. The rest goes to 3, apart from the last 10
    // in the wet season.
    if (heavy < 25) g.condition = 1;
    else if (heavy < 40) g.condition = 7;
    else if (heavy < 70) g.condition = 2;
    else if (heavy < 90 || !wet_season) g.condition = 3;
    else g.condition = 6;
  } else if (rain_before) {
    // Drying dirt has condition 1 in 35 of 100 cases and 4 in 20. In a northern winter frost has
    // already taken the first 12 rolls, which leaves 23 for condition 1.
    g.condition = roll < 35 ? 1 : roll < 55 ? 4 : 0;
  } else {
    // Without rain on either day, only the rolls 0 and 1 leave the dirt at condition 1.
    g.condition = roll < 2 ? 1 : 0;
  }
  // One base for each of the conditions 0 to 7. With a base of 56, condition 0 normally gives 36
  // to 76. Rolls of 97 and above replace that sum, noise included, with a value from -15 to 0, so
  // readers of the variant must accept negative numbers.
  static constexpr int kDirtVariant[8] = {56, 62, 66, 74, 78, 76, 84, 60};
  g.variant = kDirtVariant[g.condition] + noise;
  // Now and then a fast, speed-favouring strip gives a negative variant.
  if (g.condition == 0 && roll >= 97) g.variant = -static_cast<int>(MixHash(seed, 0xA5u, tn, day) % 16);
  return g;
}

}  // namespace turfbook::sampledata

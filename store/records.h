// SPDX-License-Identifier: MIT
// The record kinds of the racing database, each with its encoded size, one decode
// function and, beside it, the encode function that writes the same layout. Encoders
// write only the bytes of their fields; the other bytes of the record stay as they
// were. Layouts are described in FORMAT.md beside this file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "coding.h"

namespace turfbook {

using DayNumber = uint16_t;
// A chart key read as one big-endian 32-bit value: day number (bits 31..16), track
// field (15..9), race number (8..5), line index (4..0).
using ChartKey = uint32_t;
using Record32 = std::array<uint8_t, 32>;

// Four 0xFF bytes: no previous start, and the end marker of a start list.
inline constexpr ChartKey kNoStart = 0xFFFFFFFFu;
inline constexpr DayNumber kNoDay = 0xFFFF;

// The twelve database files, in the order the stores open them.
inline constexpr std::array<const char*, 12> kDatabaseFiles = {
    "CHART.MAP",  "CHART.IDX",  "HORSE.IDX",  "HORSE.MAP", "trainer.IDX", "trainer.MAP",
    "Barn.IDX",   "Barn.MAP",   "jockey.IDX", "jockey.MAP", "Jock.IDX",   "Jock.MAP"};

inline constexpr size_t kChartMapEntrySize = 8;
inline constexpr size_t kChartRecordSize = 32;
inline constexpr size_t kHorseRecordSize = 32;
inline constexpr size_t kHorseMapEntrySize = 4;
inline constexpr size_t kRegistryRecordSize = 32;
inline constexpr size_t kPersonMapEntrySize = 2;
inline constexpr size_t kHorseListEntrySize = 4;

// ---- the format's limits ----
inline constexpr uint16_t kTrainerNumberMask = 0x7FFF;  // trainer numbers keep 15 bits
inline constexpr uint16_t kJockeyNumberMask = 0x3FFF;   // jockey numbers keep 14 bits
inline constexpr uint32_t kHorseNumberMax = 0xFFFFF;    // the 20 bits of a starter record
inline constexpr int kMaxStarters = 31;                 // line indexes 1..31
inline constexpr int kMaxRaceNumber = 15;               // the 4 bits of a key's race number
inline constexpr int kMaxTrackNumber = 127;             // the 7 bits of a key's track field
inline constexpr int32_t kChartRecordLimit = 4194304;   // CHART.IDX record numbers are below 2^22
inline constexpr int64_t kChartMapLimit = 524288;       // the chart map cache's reach
inline constexpr uint32_t kHorseNumberLimit = 524288;   // positions and numbers the horse index reaches
inline constexpr int64_t kRegistryRecordMax = 65535;    // registry positions are 16 bits
inline constexpr int64_t kHorseListPositions = 65536;   // Jock.IDX and Barn.IDX positions are 16 bits
inline constexpr size_t kMaxListHorses = 255;           // a person's horse list

inline constexpr int kHorseNameBytes = 16;
inline constexpr int kHorseNameChars = 24;
inline constexpr int kPersonNameBytes = 30;
inline constexpr int kPersonNameChars = 48;

// ---- chart keys ----
inline DayNumber KeyDay(ChartKey k) { return static_cast<DayNumber>(k >> 16); }
inline uint16_t KeyLowWord(ChartKey k) { return static_cast<uint16_t>(k); }
inline int KeyLineIndex(ChartKey k) { return static_cast<int>(k & 0x1F); }
// A key whose first two bytes are both 0xFF stands for no key and is never found.
inline bool IsNoKey(ChartKey k) { return KeyDay(k) == kNoDay; }
inline ChartKey KeyFromBytes(const uint8_t* p) { return DecodeBig32(p); }

// Track number 0..127 rotated left by one place within 7 bits, and back.
inline int TrackField(int track) { return ((track << 1) | (track >> 6)) & 0x7F; }
inline int TrackFromField(int field) { return ((field >> 1) | ((field & 1) << 6)) & 0x7F; }

inline ChartKey MakeChartKey(DayNumber day, int track, int race, int line) {
  return (static_cast<ChartKey>(day) << 16) | (static_cast<ChartKey>(TrackField(track)) << 9) |
         (static_cast<ChartKey>(race & 0xF) << 5) | static_cast<ChartKey>(line & 0x1F);
}
inline ChartKey WithLineIndex(ChartKey k, int line) {
  return (k & ~ChartKey{0x1F}) | static_cast<ChartKey>(line & 0x1F);
}

// ---- index headers ----
// Run counts of an index header record.
struct RunCounts {
  int64_t first = 0;
  int64_t second = 0;
};
// CHART.MAP and HORSE.IDX: two signed 32-bit counts at offsets 0 and 4.
inline RunCounts DecodeWideRunCounts(const uint8_t* p) {
  return {DecodeLittleSigned32(p), DecodeLittleSigned32(p + 4)};
}
inline void EncodeWideRunCounts(const RunCounts& runs, uint8_t* p) {
  EncodeLittle32(p, static_cast<uint32_t>(runs.first));
  EncodeLittle32(p + 4, static_cast<uint32_t>(runs.second));
}
// jockey.IDX and trainer.IDX: two 16-bit counts at offsets 0 and 2.
inline RunCounts DecodeNarrowRunCounts(const uint8_t* p) {
  return {DecodeLittle16(p), DecodeLittle16(p + 2)};
}
inline void EncodeNarrowRunCounts(const RunCounts& runs, uint8_t* p) {
  EncodeLittle16(p, static_cast<uint16_t>(runs.first));
  EncodeLittle16(p + 2, static_cast<uint16_t>(runs.second));
}

// ---- CHART.MAP ----
struct ChartMapEntry {
  ChartKey key = 0;
  int32_t record = 0;  // CHART.IDX record number of the race header record
};
inline ChartMapEntry DecodeChartMapEntry(const uint8_t* p) {
  return {DecodeBig32(p), DecodeLittleSigned32(p + 4)};
}
inline void EncodeChartMapEntry(const ChartMapEntry& e, uint8_t* p) {
  EncodeBig32(p, e.key);
  EncodeLittle32(p + 4, static_cast<uint32_t>(e.record));
}

// ---- CHART.IDX ----
struct RaceHeader {
  ChartKey key = 0;
  uint16_t distance = 0;  // yards
  uint8_t surface = 0;    // bit 0 turf, bit 1 second surface, bits 2..4 condition, bit 5 star
  uint8_t variant = 0;    // excess-120
  uint16_t final_time = 0;  // hundredths of a second
  uint8_t starters = 0;
  std::array<uint8_t, 3> par{};  // excess-120

  bool Turf() const { return surface & 1; }
  int SurfaceCode() const { return surface & 3; }
  int Condition() const { return (surface >> 2) & 7; }
  bool Star() const { return surface & 0x20; }
};
inline RaceHeader DecodeRaceHeader(const Record32& r) {
  RaceHeader h;
  h.key = DecodeBig32(&r[0]);
  h.distance = DecodeLittle16(&r[4]);
  h.surface = r[6];
  h.variant = r[7];
  h.final_time = DecodeLittle16(&r[26]);
  h.starters = r[28];
  h.par = {r[29], r[30], r[31]};
  return h;
}
inline void EncodeRaceHeader(const RaceHeader& h, Record32& r) {
  EncodeBig32(&r[0], h.key);
  EncodeLittle16(&r[4], h.distance);
  r[6] = h.surface;
  r[7] = h.variant;
  EncodeLittle16(&r[26], h.final_time);
  r[28] = h.starters;
  r[29] = h.par[0];
  r[30] = h.par[1];
  r[31] = h.par[2];
}

struct StarterRecord {
  ChartKey key = 0;
  ChartKey previous = kNoStart;
  uint32_t horse = 0;     // 20 bits
  uint16_t trainer = 0;   // 15 bits
  uint16_t jockey = 0;    // 14 bits
  uint8_t finish = 0;     // raw byte; FinishPosition() gives bits 0..4
  uint8_t margin = 0;     // quarter lengths behind the winner; 241..255 none
  std::array<uint8_t, 3> partial{};  // excess-120
  uint8_t final_figure = 0;          // excess-120
  // Byte 16: how a starter of a race known from past-performance lines is known (see
  // kKnownFrom...); 0 for a chart's starter.
  uint8_t known = 0;

  int FinishPosition() const { return finish & 0x1F; }
  // A place held for a starter that nothing names (horse 0).
  bool IsFiller() const { return horse == 0; }
};
inline StarterRecord DecodeStarterRecord(const Record32& r) {
  StarterRecord s;
  s.key = DecodeBig32(&r[0]);
  s.previous = DecodeBig32(&r[4]);
  s.horse = DecodeLittle32(&r[8]) & 0xFFFFF;
  s.trainer = DecodeLittle16(&r[12]) & kTrainerNumberMask;
  s.jockey = DecodeLittle16(&r[14]) & kJockeyNumberMask;
  s.finish = r[26];
  s.margin = r[27];
  s.partial = {r[28], r[29], r[30]};
  s.final_figure = r[31];
  s.known = r[16];
  return s;
}
// The numbers are written whole: the decoder's masks keep their low bits.
inline void EncodeStarterRecord(const StarterRecord& s, Record32& r) {
  EncodeBig32(&r[0], s.key);
  EncodeBig32(&r[4], s.previous);
  EncodeLittle32(&r[8], s.horse);
  EncodeLittle16(&r[12], s.trainer);
  EncodeLittle16(&r[14], s.jockey);
  r[26] = s.finish;
  r[27] = s.margin;
  r[28] = s.partial[0];
  r[29] = s.partial[1];
  r[30] = s.partial[2];
  r[31] = s.final_figure;
  r[16] = s.known;
}

// Starter byte 16 in a race known from past-performance lines: the horse's own line
// (or a chart), the last start a result chart names, a company line of another horse.
inline constexpr uint8_t kKnownFromOwnLine = 0;
inline constexpr uint8_t kKnownFromLastStart = 1;
inline constexpr uint8_t kKnownFromCompanyLine = 2;
// Trailer byte 9: bit 0 the race is known from past-performance lines (or a chart's
// last start) and not from its own chart; bit 1 nothing but a last start names it (its
// header holds no distance, surface or time).
inline constexpr uint8_t kPartialRace = 0x01;
inline constexpr uint8_t kHeaderUnknown = 0x02;

struct RaceTrailer {
  uint8_t class_flags = 0;  // byte 8
  uint8_t class_byte = 0;   // byte 9, not used by the pages
  uint16_t price = 0;       // bytes 10..11, little-endian
};
inline RaceTrailer DecodeRaceTrailer(const Record32& r) {
  return {r[8], r[9], DecodeLittle16(&r[10])};
}
// Bytes 12..15 carry a copy of the class bytes 8..11, which nothing reads.
inline void EncodeRaceTrailer(const RaceTrailer& t, Record32& r) {
  r[8] = t.class_flags;
  r[9] = t.class_byte;
  EncodeLittle16(&r[10], t.price);
  std::memcpy(&r[12], &r[8], 4);
}

// The race's class, held in the trailer's class flags: bit 0 a maiden race (a maiden
// special weight when a bit of 3..7 is also set, else a maiden claimer), bit 1 a
// starter race, bits 3..4 the kind (1 allowance, 2 handicap, 3 stake; 0 a claimer),
// bits 5..7 a digit (the allowance level or the stake's grade).
enum class RaceClass : uint8_t {
  kMaidenSpecial, kMaidenClaiming, kClaiming, kStarter, kAllowance, kOptionalClaiming,
  kHandicap, kStakes
};
inline uint8_t EncodeClassFlags(RaceClass kind, int digit = 0) {
  const uint8_t high = static_cast<uint8_t>((digit & 7) << 5);
  switch (kind) {
    case RaceClass::kMaidenSpecial: return 0x09;
    case RaceClass::kMaidenClaiming: return 0x01;
    case RaceClass::kClaiming: return 0x00;
    case RaceClass::kStarter: return 0x02;
    case RaceClass::kAllowance: return static_cast<uint8_t>(0x08 | high);
    case RaceClass::kOptionalClaiming: return 0x08;
    case RaceClass::kHandicap: return 0x10;
    case RaceClass::kStakes: return static_cast<uint8_t>(0x18 | high);
  }
  return 0;
}
struct ClassOfRace {
  RaceClass kind = RaceClass::kClaiming;  // an optional claimer reads as an allowance
  int digit = 0;
};
inline ClassOfRace DecodeClassFlags(uint8_t flags) {
  const int digit = flags >> 5;
  if (flags & 0x01) return {(flags & 0xF8) ? RaceClass::kMaidenSpecial : RaceClass::kMaidenClaiming, 0};
  if (flags & 0x02) return {RaceClass::kStarter, 0};
  switch ((flags >> 3) & 3) {
    case 1: return {RaceClass::kAllowance, digit};
    case 2: return {RaceClass::kHandicap, 0};
    case 3: return {RaceClass::kStakes, digit};
    default: return {RaceClass::kClaiming, 0};
  }
}

// ---- HORSE.IDX ----
struct HorseRecord {
  std::array<uint8_t, kHorseNameBytes> packed_name{};
  uint32_t number = 0;
  ChartKey latest_start = kNoStart;
  uint16_t trainer = 0;  // 15 bits
  uint16_t jockey = 0;   // as stored; name look-ups use its low 14 bits
  uint8_t foaling = 0;   // bits 0..6 foaling year - 1980, bit 7 the mark bit

  int FoalingYearOffset() const { return foaling & 0x7F; }
  // Year bits of 0 hold no year (a horse known only from past-performance lines): the
  // pages show no age for it.
  bool KnowsFoalingYear() const { return FoalingYearOffset() != 0; }
  // The age the pages show: the current year minus the foaling year.
  int AgeIn(int current_year) const { return current_year - 1980 - FoalingYearOffset(); }
  bool Marked() const { return foaling & 0x80; }
  char MarkChar() const { return Marked() ? '+' : '^'; }
};
inline HorseRecord DecodeHorseRecord(const Record32& r) {
  HorseRecord h;
  for (int i = 0; i < kHorseNameBytes; ++i) h.packed_name[i] = r[i];
  h.number = DecodeLittle32(&r[16]);
  h.latest_start = DecodeBig32(&r[20]);
  h.trainer = DecodeLittle16(&r[24]) & kTrainerNumberMask;
  h.jockey = DecodeLittle16(&r[26]);
  h.foaling = r[31];
  return h;
}
inline void EncodeHorseRecord(const HorseRecord& h, Record32& r) {
  for (int i = 0; i < kHorseNameBytes; ++i) r[i] = h.packed_name[i];
  EncodeLittle32(&r[16], h.number);
  EncodeBig32(&r[20], h.latest_start);
  EncodeLittle16(&r[24], h.trainer);
  EncodeLittle16(&r[26], h.jockey);
  r[31] = h.foaling;
}

// ---- registries ----
struct RegistryRecord {
  std::array<uint8_t, kPersonNameBytes> packed_name{};
  uint16_t number = 0;  // the person's number, as stored at offset 30
};
inline RegistryRecord DecodeRegistryRecord(const Record32& r) {
  RegistryRecord p;
  for (int i = 0; i < kPersonNameBytes; ++i) p.packed_name[i] = r[i];
  p.number = DecodeLittle16(&r[30]);
  return p;
}
inline void EncodeRegistryRecord(const RegistryRecord& p, Record32& r) {
  for (int i = 0; i < kPersonNameBytes; ++i) r[i] = p.packed_name[i];
  EncodeLittle16(&r[30], p.number);
}

struct PersonEntry {
  std::string name;     // 48 characters
  uint16_t number = 0;  // as stored at offset 30
};

}  // namespace turfbook

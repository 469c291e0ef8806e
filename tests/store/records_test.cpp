// SPDX-License-Identifier: MIT
// Each encoder against its decoder, and the packed-name codec.
#include "store/records.h"

#include <gtest/gtest.h>

#include <string>

#include "store/packed_name.h"

namespace turfbook {
namespace {

// A record of bytes that no encoder writes: what an encoder leaves alone stays.
Record32 Background() {
  Record32 r;
  // The bytes run from 0xA0 to 0xBF with no value twice, so a byte moved to another place shows as
  // well as one overwritten.
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(0xA0 + i);
  return r;
}

// Both ends of a range count as written. The record must have started as Background(), since it is
// compared with a new copy of it. Bytes inside the ranges are not checked here; the round trip
// covers them.
void ExpectUntouchedOutside(const Record32& r, std::initializer_list<std::pair<int, int>> written) {
  const Record32 before = Background();
  for (int i = 0; i < 32; ++i) {
    bool inside = false;
    for (auto [from, to] : written) inside = inside || (i >= from && i <= to);
    if (!inside) {
      EXPECT_EQ(r[i], before[i]) << "byte " << i;
    }
  }
}

TEST(Encoders, EachRecordKindRoundTripsAndLeavesOtherBytesAlone) {
  RaceHeader header;
  header.key = MakeChartKey(17000, 66, 9, 0);
  header.distance = 1430;
  header.surface = 0x2D;
  header.variant = 133;
  header.final_time = 10345;
  header.starters = 12;
  header.par = {101, 241, 140};
  Record32 r = Background();
  EncodeRaceHeader(header, r);
  const RaceHeader h = DecodeRaceHeader(r);
  EXPECT_EQ(h.key, header.key);
  EXPECT_EQ(h.distance, header.distance);
  EXPECT_EQ(h.surface, header.surface);
  EXPECT_EQ(h.variant, header.variant);
  EXPECT_EQ(h.final_time, header.final_time);
  EXPECT_EQ(h.starters, header.starters);
  EXPECT_EQ(h.par, header.par);
  // Bytes 8 to 25 are not the header's. The trailer below writes 8 to 15, so the two kinds do not
  // overlap.
  ExpectUntouchedOutside(r, {{0, 7}, {26, 31}});

  StarterRecord starter;
  starter.key = WithLineIndex(header.key, 3);
  starter.previous = kNoStart;
  // The horse, trainer and jockey numbers are all ones, 20, 15 and 14 bits wide, so a lost top bit
  // changes the value read back.
  starter.horse = 0xFFFFF;
  starter.trainer = 0x7FFF;
  starter.jockey = 0x3FFF;
  starter.finish = 3;
  starter.margin = 17;
  starter.partial = {1, 2, 3};
  starter.final_figure = 240;
  starter.known = kKnownFromCompanyLine;
  // Each kind starts from a fresh background, or bytes of the kind before would look like stray
  // writes.
  r = Background();
  EncodeStarterRecord(starter, r);
  const StarterRecord s = DecodeStarterRecord(r);
  EXPECT_EQ(s.key, starter.key);
  EXPECT_EQ(s.previous, starter.previous);
  EXPECT_EQ(s.horse, starter.horse);
  EXPECT_EQ(s.trainer, starter.trainer);
  EXPECT_EQ(s.jockey, starter.jockey);
  EXPECT_EQ(s.finish, starter.finish);
  EXPECT_EQ(s.margin, starter.margin);
  EXPECT_EQ(s.partial, starter.partial);
  EXPECT_EQ(s.final_figure, starter.final_figure);
  EXPECT_EQ(s.known, starter.known);
  ExpectUntouchedOutside(r, {{0, 16}, {26, 31}});

  r = Background();
  EncodeRaceTrailer({0x41, 0x07, 0x1234}, r);
  const RaceTrailer t = DecodeRaceTrailer(r);
  EXPECT_EQ(t.class_flags, 0x41);
  EXPECT_EQ(t.class_byte, 0x07);
  EXPECT_EQ(t.price, 0x1234);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[12 + i], r[8 + i]) << "bytes 12..15 copy 8..11";
  ExpectUntouchedOutside(r, {{8, 15}});

  HorseRecord horse;
  // Arbitrary bytes, not a packed text: the encoder has to carry the name field over unchanged.
  for (int i = 0; i < kHorseNameBytes; ++i) horse.packed_name[i] = static_cast<uint8_t>(i * 13);
  horse.number = 524287;
  horse.latest_start = starter.key;
  horse.trainer = 0x7FFF;
  // Both bits above the lower 14 are set, unlike in the starter's jockey number, so masking the
  // field to 14 bits would show.
  horse.jockey = 0xC123;  // kept whole
  horse.foaling = 0x9F;
  r = Background();
  EncodeHorseRecord(horse, r);
  const HorseRecord back = DecodeHorseRecord(r);
  EXPECT_EQ(back.packed_name, horse.packed_name);
  EXPECT_EQ(back.number, horse.number);
  EXPECT_EQ(back.latest_start, horse.latest_start);
  EXPECT_EQ(back.trainer, horse.trainer);
  EXPECT_EQ(back.jockey, horse.jockey);
  EXPECT_EQ(back.foaling, horse.foaling);
  // Bytes 28 to 30 must stay as they were.
  ExpectUntouchedOutside(r, {{0, 27}, {31, 31}});

  RegistryRecord person;
  for (int i = 0; i < kPersonNameBytes; ++i) person.packed_name[i] = static_cast<uint8_t>(255 - i);
  person.number = 0x7FFE;
  r = Background();
  EncodeRegistryRecord(person, r);
  const RegistryRecord p = DecodeRegistryRecord(r);
  EXPECT_EQ(p.packed_name, person.packed_name);
  EXPECT_EQ(p.number, person.number);
}

TEST(Encoders, MapEntriesAndRunCountsRoundTrip) {
  uint8_t entry[kChartMapEntrySize];
  // The record number 4194303 is 0x3FFFFF, stored as FF FF 3F 00. In the other byte order entry[4]
  // would be 0, so the two checks below fix both orders, which a round trip alone cannot do.
  EncodeChartMapEntry({0x42C3A8E0u, 4194303}, entry);
  EXPECT_EQ(entry[0], 0x42) << "the key is big-endian";
  EXPECT_EQ(entry[4], 0xFF) << "the record number little-endian";
  const ChartMapEntry e = DecodeChartMapEntry(entry);
  EXPECT_EQ(e.key, 0x42C3A8E0u);
  EXPECT_EQ(e.record, 4194303);

  uint8_t header[8];
  EncodeWideRunCounts({300000, -1}, header);
  const RunCounts wide = DecodeWideRunCounts(header);
  EXPECT_EQ(wide.first, 300000);
  EXPECT_EQ(wide.second, -1) << "the wide counts are signed";
  // The narrow counts are 16 bits and unsigned: 65535 must not come back as -1, as the same bits
  // would if signed.
  EncodeNarrowRunCounts({65535, 7}, header);
  const RunCounts narrow = DecodeNarrowRunCounts(header);
  EXPECT_EQ(narrow.first, 65535);
  EXPECT_EQ(narrow.second, 7);
}

// The result is the index of the first character not packed, or the length of the name when all of
// it went in.
TEST(PackedNames, PackNameIntoGivesThePlaceOfWhatItLeftOut) {
  struct Case {
    std::string name;
    size_t bytes;
    size_t result;
  };
  // Packing stops at the first character without a code: "AB#C" gives 2, and the C after the # is
  // dropped too. Lower case has no codes, so "ab" gives 0. Characters take 5 bits, so 15 bytes
  // hold 120 / 5 = 24 of them.
  const Case cases[] = {
      {"AB", 16, 2},
      {"", 16, 0},
      {std::string(24, 'Z'), 15, 24},
      {std::string(25, 'Z'), 15, 24},   // the 25th does not fit 15 bytes
      {"O'NEIL-SMITH JR.", 30, 16},
      {"AB#C", 16, 2},
      {"ab", 16, 0},
      {std::string("A\x7F"), 16, 2},
  };
  for (const Case& c : cases) {
    // The filler is not blank, so a byte that the packing fails to clear shows up in the unpacked
    // text.
    std::vector<uint8_t> out(c.bytes, 0xEE);
    EXPECT_EQ(PackNameInto(c.name, out), c.result) << c.name;
    // Unpacks as many characters as the name has, but no more than fit: 4 for "AB#C", 24 for the
    // 25 Zs in 15 bytes.
    const int n = static_cast<int>(std::min(c.name.size(), PackedNameCapacity(c.bytes)));
    const std::string packed = c.name.substr(0, c.result);
    EXPECT_EQ(UnpackName(out, n).substr(0, c.result), packed) << c.name;
    // What was left out, and everything after it, reads as blanks.
    EXPECT_EQ(UnpackName(out, n).substr(c.result), std::string(static_cast<size_t>(n) - c.result, ' '))
        << c.name;
  }
}

TEST(PackedNames, CodesAndCharactersAreOneTable) {
  // Going from code to character and back gives the same code, so no two codes share a character.
  for (unsigned code = 0; code < 32; ++code)
    EXPECT_EQ(PackedNameCode(static_cast<unsigned char>(PackedNameChar(code))), static_cast<int>(code));
  int held = 0;
  for (int ch = 0; ch < 256; ++ch) held += PackedNameCode(static_cast<unsigned char>(ch)) >= 0;
  // Exactly 32 characters have a code, so none exists beyond those reached from the 32 codes
  // above.
  EXPECT_EQ(held, 32);
  // 16 bytes are 128 bits, which is 25 characters with 3 bits left over; 30 bytes are 240 bits,
  // exactly 48.
  EXPECT_EQ(PackedNameCapacity(16), 25u);
  EXPECT_EQ(PackedNameCapacity(30), 48u);
}

}  // namespace
}  // namespace turfbook

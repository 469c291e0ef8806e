// SPDX-License-Identifier: MIT
// The database writer: packed names, and the bytes of every file of a small
// database read back record by record.
#include "store/db_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/coding.h"
#include "store/records.h"
#include "store/stores.h"
#include "store/text.h"
#include "support/temp_dir.h"

namespace turfbook::sampledata {
namespace {

// Every character a packed name can hold, in code order.
const std::string kCodeSet = std::string(" '-.@ABCDEFGHIJKLMNOPQRSTUVWXYZ") + '\x7F';

// Puts a space before each byte except the first, so a row can be extended with Z(), whose bytes
// each bring their own leading space. The four characters of buf are a space, two digits and the
// closing zero.
std::string Hex(const uint8_t* p, size_t n) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", p[i]);
    out += buf;
  }
  return out;
}

// The record must be whole in the file: at() checks its first byte, and Hex then reads record_size
// bytes from there.
std::string RecordHex(const std::vector<uint8_t>& file, size_t record_size, int64_t record) {
  return Hex(&file.at(static_cast<size_t>(record) * record_size), record_size);
}

// Every record of a file as a hex row.
std::vector<std::string> AllRows(const std::vector<uint8_t>& file, size_t record_size) {
  // Rows are counted from record 0, so a file's header or unused first entry is the first row. An
  // empty file gives no rows.
  std::vector<std::string> rows;
  for (size_t r = 0; r * record_size < file.size(); ++r) rows.push_back(RecordHex(file, record_size, r));
  return rows;
}

// Copies one 32-byte record into the array type the decoders take. Each byte goes through at(), so
// a record that runs past the end throws instead of yielding a partly filled array.
Record32 Rec(const std::vector<uint8_t>& file, int64_t record) {
  Record32 r;
  for (size_t i = 0; i < 32; ++i) r[i] = file.at(static_cast<size_t>(record) * 32 + i);
  return r;
}

// The result starts with a space and is meant to follow other hex text: "00" + Z(31) is a full
// 32-byte record of zeros.
std::string Z(int n) {  // n zero bytes as hex
  std::string out;
  for (int i = 0; i < n; ++i) out += " 00";
  return out;
}

// ---- packed names ----

TEST(PackName, StoresTheExampleAndRoundTripsEveryCharacter) {
  // Each character takes five bits, highest bit first, and its code is its place in kCodeSet. A is
  // 5 (00101) and B is 6 (00110); joined they give 00101001 10 and then zeros, which is 29 80. The
  // blank has code 0, so the unused tail reads as blanks.
  std::vector<uint8_t> ab(16, 0);
  ab[0] = 0x29;
  ab[1] = 0x80;
  EXPECT_EQ(Hex(PackName("AB", 16).data(), 16), Hex(ab.data(), 16));

  // chars is how many characters are unpacked, not the length of the name. 24 characters fill 15
  // of the 16 bytes, and 48 fill all 30 bytes exactly.
  struct Case {
    std::string name;
    size_t bytes;
    int chars;
  };
  const Case cases[] = {
      {"", 16, 24},
      {"O'BRIEN-SMITH JR. @HOME", 16, 24},
      {"ZZZZZZZZZZZZZZZZZZZZZZZZ", 16, 24},
      {kCodeSet.substr(0, 24), 16, 24},
      {kCodeSet, 30, 48},
      {std::string(48, '\x7F'), 30, 48},
      {"VELAZQUEZ JOHN R.", 30, 48},
  };
  // Unpacking gives back the name padded with blanks to the full width, so a short or empty name
  // is compared with its padded form, not with the text that went in.
  for (const Case& c : cases) {
    std::vector<uint8_t> packed = PackName(c.name, c.bytes);
    ASSERT_EQ(packed.size(), c.bytes);
    EXPECT_EQ(UnpackName(packed, c.chars), PadText(c.name, static_cast<size_t>(c.chars)))
        << "name \"" << c.name << "\"";
  }
}

// The indexes are sorted by name and searched by it, so comparing packed bytes must give the same
// order as comparing characters. This holds because the codes rise in character order and the
// first character fills the highest bits. The loops try every ordered pair, equal ones included,
// where neither side may be less.
TEST(PackName, PackedBytesSortAsTheCharacters) {
  // Two-character names so that the second character's code crosses a byte boundary.
  for (char a : kCodeSet) {
    for (char b : kCodeSet) {
      // After the leading A, the second character takes bits 5 to 9: three bits end the first byte
      // and two begin the next.
      std::vector<uint8_t> pa = PackName(std::string("A") + a, 16);
      std::vector<uint8_t> pb = PackName(std::string("A") + b, 16);
      EXPECT_EQ(pa < pb, static_cast<unsigned char>(a) < static_cast<unsigned char>(b))
          << "characters " << int(static_cast<unsigned char>(a)) << " and "
          << int(static_cast<unsigned char>(b));
    }
  }
}

// Nothing is folded or dropped to make a name fit: lower case, digits, tabs and an embedded zero
// byte all throw. The explicit length 3 keeps the zero byte and the B in the last string, which
// would otherwise end after the A.
TEST(PackName, RefusesCharactersOutsideTheCodesAndNamesTooLong) {
  for (const std::string& bad :
       std::vector<std::string>{"Smith", "NO#1", "TAB\tNAME", "DIGIT9", std::string("A\0B", 3)})
    EXPECT_THROW(PackName(bad, 16), std::invalid_argument) << bad;
  EXPECT_NO_THROW(PackName(std::string(25, 'A'), 16));  // 125 bits fit 16 bytes
  // 26 characters need 130 bits and 16 bytes hold 128. The packer limits only by bits; the limit
  // of 24 characters for a horse name is applied by Build. Below, 49 characters need 245 bits
  // against the 240 of 30 bytes.
  EXPECT_THROW(PackName(std::string(26, 'A'), 16), std::invalid_argument);
  EXPECT_THROW(PackName(std::string(49, 'A'), 30), std::invalid_argument);
  // The place in the message counts from 1, so the '#' at index 2 is reported at place 3.
  try {
    PackName("AB#", 16);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()),
              "the name \"AB#\" has the character '#' at place 3, which a packed name cannot "
              "hold (blank, ' - . @ and A..Z only)");
  }
}

// ---- a small database ----
//
// Races in draft order (key order in brackets):
//   0  day 16836 track 2   race 5  horses 1 2 3      [4th, second run]
//   1  day 16835 track 2   race 5  horses 2 1        [1st]
//   2  day 16836 track 64  race 5  horses 3 10       [3rd: track 64 has field 1]
//   3  day 16840 track 127 race 1  horses 1 4 5 6    [5th, second run]
//   4  day 16835 track 3   race 1  horse 5           [2nd]
DatabaseDraft SmallDraft() {
  // Races, horses and people are listed out of the order the files need, so the rows expected
  // below come from the writer's own sorting. A change to any number, name or starter order here
  // moves records and keys in most of the tests that follow.
  DatabaseDraft draft;
  auto horse = [](uint32_t number, const char* name, uint16_t trainer, uint16_t jockey,
                  uint8_t foaling) {
    HorseDraft h;
    h.number = number;
    h.name = name;
    h.trainer = trainer;
    h.jockey = jockey;
    h.foaling = foaling;
    return h;
  };
  // No horse has number 9. That gap gives HORSE.MAP a zero entry and lets the look-up test ask for
  // a number inside the map that no horse has.
  draft.horses = {horse(5, "A.J. FOX", 12, 4, 0x05),   horse(1, "ZEPHYR", 3, 7, 0x8A),
                 horse(10, "BRAVO", 9, 2, 0x10),      horse(3, "A-TEAM", 9, 4, 0x0C),
                 horse(7, "NEVER RAN", 0, 0, 0x11),   horse(2, "ALPHA'S GIRL", 9, 2, 0x0B),
                 horse(8, "FORCED", 3, 2, 0x12),      horse(4, "ALPHA BET", 3, 7, 0x0D),
                 horse(6, "A@LIST", 0, 0, 0x0E)};
  // Index 6 is horse 8, FORCED, which is in no race. A latest start given in the draft is written
  // as it stands, while horse 7, also without a race but with nothing set, gets FFFFFFFF.
  draft.horses[6].latest_start = 0x12345678;

  // Finish, margin and figures keep the defaults of StarterDraft unless a race below sets them. In
  // the written records an unset finish comes out as the starter's line number, and unset figures
  // as 78 hex (120).
  auto starter = [](uint32_t horse, uint16_t trainer, uint16_t jockey) {
    StarterDraft s;
    s.horse = horse;
    s.trainer = trainer;
    s.jockey = jockey;
    return s;
  };
  auto race = [](DayNumber day, int track, int number) {
    RaceDraft r;
    r.day = day;
    r.track = track;
    r.race = number;
    return r;
  };
  // The only race with its header and trailer fields filled in. The values differ from one
  // another, so a field written to the wrong place shows up in the block test.
  RaceDraft r0 = race(16836, 2, 5);
  r0.distance = 1760;
  r0.surface = 0x25;
  r0.variant = 118;
  r0.final_time = 7234;
  r0.par = {121, 122, 123};
  r0.class_flags = 0x41;
  r0.class_byte = 7;
  r0.price = 25000;
  r0.starters = {starter(1, 3, 7), starter(2, 9, 2), starter(3, 9, 4)};
  r0.starters[0].partial = {130, 131, 132};
  r0.starters[0].final_figure = 140;
  // A finish of 0 is a value of its own and is written as 00, not replaced by the line number 2.
  r0.starters[1].finish = 0;
  r0.starters[1].margin = 250;
  r0.starters[2].margin = 6;

  RaceDraft r1 = race(16835, 2, 5);
  r1.starters = {starter(2, 9, 2), starter(1, 3, 7)};
  // Same day as race 0 but earlier in key order, because track 64 becomes track field 1. Horse 3
  // runs in both, so its start in race 0 must link back to this one.
  RaceDraft r2 = race(16836, 64, 5);
  r2.starters = {starter(3, 9, 4), starter(10, 9, 2)};
  RaceDraft r3 = race(16840, 127, 1);
  r3.starters = {starter(1, 3, 7), starter(4, 3, 7), starter(5, 12, 4), starter(6, 0, 0)};
  RaceDraft r4 = race(16835, 3, 1);
  r4.starters = {starter(5, 12, 4)};
  draft.races = {r0, r1, r2, r3, r4};
  // The second run takes the last races in key order, not the last in the draft: races 0 and 3,
  // although race 4 is listed last.
  draft.second_run_races = 2;
  // For horses the second run takes the highest numbers, here 7, 8 and 10, wherever they stand in
  // the list.
  draft.second_run_horses = 3;

  auto person = [](uint16_t number, const char* name, std::vector<int32_t> horses) {
    PersonDraft p;
    p.number = number;
    p.name = name;
    p.horses = std::move(horses);
    return p;
  };
  // Trainer 5 has no horses, which covers the empty list. The one trainer in the second run is
  // number 12, the highest. For the jockeys below, a second run of two takes 4 and 7 and leaves
  // only number 2 in the first.
  draft.trainers = {person(3, "SMITH JOHN", {1, 4}), person(12, "ZITO NICK", {5}),
                   person(5, "O'BRIEN AIDAN", {}), person(9, "BAFFERT BOB", {2, 3, 10})};
  draft.second_run_trainers = 1;
  draft.jockeys = {person(7, "VELAZQUEZ JOHN", {1}), person(2, "ORTIZ IRAD", {2, 10}),
                  person(4, "ALVARADO JR.", {3, 5})};
  draft.second_run_jockeys = 2;
  return draft;
}

// Builds the image in memory without touching the disk. The test framework makes a new fixture for
// each test, so tests may edit or cut image_ without affecting one another.
class SmallDatabase : public ::testing::Test {
 protected:
  SmallDatabase() : image_(DatabaseImage::Build(SmallDraft())) {}
  const std::vector<uint8_t>& File(const char* name) const { return image_.files.at(name); }
  DatabaseImage image_;
};

// Entry 0 holds the lengths of the two runs. In the others the key is stored high byte first, so
// that comparing bytes compares keys, while the record number is stored low byte first. Record
// numbers carry on from the first run into the second.
TEST_F(SmallDatabase, ChartMapHoldsBothRunsInKeyOrder) {
  const std::vector<std::string> expected = {
      "03 00 00 00 02 00 00 00",  // c1 = 3, c2 = 2
      "41 C3 08 A0 01 00 00 00",  // race 1
      "41 C3 0C 20 05 00 00 00",  // race 4
      "41 C4 02 A0 08 00 00 00",  // race 2, track 64
      "41 C4 08 A0 0C 00 00 00",  // race 0: second run
      "41 C8 FE 20 11 00 00 00",  // race 3, track 127
  };
  EXPECT_EQ(AllRows(File("CHART.MAP"), kChartMapEntrySize), expected);
  // A race takes one header, its starters and one trailer. In key order that is 4 + 3 + 4 + 5 + 6
  // = 22 records, and the zeroed record 0 makes 23.
  EXPECT_EQ(File("CHART.IDX").size(), 23 * kChartRecordSize);
  EXPECT_EQ(RecordHex(File("CHART.IDX"), 32, 0), "00" + Z(31));
}

// Race 0 is the fourth in key order. The three races before it take records 1 to 11, so its header
// is record 12 and its trailer record 16. Keys are written high byte first and the other numbers
// low byte first: distance 1760 is 06E0 and appears as E0 06.
TEST_F(SmallDatabase, RaceBlockHoldsHeaderStartersAndTrailer) {
  const std::vector<uint8_t>& idx = File("CHART.IDX");
  ASSERT_EQ(image_.RaceHeaderRecord(0), 12);
  const std::vector<std::string> expected = {
      // key, distance, surface, variant, 18 unread, final time, n, par bytes
      "41 C4 08 A0 E0 06 25 76" + Z(18) + " 42 1C 03 79 7A 7B",
      // own key, previous start, horse, trainer, jockey, 10 unread, finish, margin, figures
      "41 C4 08 A1 41 C3 08 A2 01 00 00 00 03 00 07 00" + Z(10) + " 01 00 82 83 84 8C",
      "41 C4 08 A2 41 C3 08 A1 02 00 00 00 09 00 02 00" + Z(10) + " 00 FA 78 78 78 78",
      "41 C4 08 A3 41 C4 02 A1 03 00 00 00 09 00 04 00" + Z(10) + " 03 06 78 78 78 78",
      // class flags, class byte, price, the copy of bytes 8..11
      "00" + Z(7) + " 41 07 A8 61 41 07 A8 61" + Z(16),
  };
  std::vector<std::string> block;
  for (int64_t r = 12; r <= 16; ++r) block.push_back(RecordHex(idx, 32, r));
  EXPECT_EQ(block, expected);

  // Every block is contiguous: each header's count leads to the next header.
  int64_t rec = 1;
  // Walks the file by the starter counts alone, stepping over header, starters and trailer: 1, 5,
  // 8, 12, 17 and finally 23. Each map entry must point to the header the walk has reached, and
  // the last step must land exactly on the end of the file.
  for (size_t pos = 1; pos <= 5; ++pos) {
    ChartMapEntry e = DecodeChartMapEntry(&File("CHART.MAP")[pos * 8]);
    ASSERT_EQ(e.record, rec);
    RaceHeader h = DecodeRaceHeader(Rec(idx, rec));
    EXPECT_EQ(h.key, e.key);
    for (int line = 1; line <= h.starters; ++line)
      EXPECT_EQ(DecodeStarterRecord(Rec(idx, rec + line)).key, WithLineIndex(e.key, line));
    rec += h.starters + 2;
  }
  EXPECT_EQ(rec * 32, static_cast<int64_t>(idx.size()));
}

// The high word of a key is the day. The low word has seven bits of track, four of race and five
// of starter line, which is 0 for the race itself. The track is rotated left by one within its
// seven bits: 2 becomes 4, 64 wraps round to 1, and 127 is unchanged. Key order is therefore not
// track order.
TEST_F(SmallDatabase, TracksOf64AndAboveRotateIntoTheKey) {
  EXPECT_EQ(image_.RaceKey(1), 0x41C308A0u);  // track 2: field 4
  EXPECT_EQ(image_.RaceKey(2), 0x41C402A0u);  // track 64: field 1, key bit 9
  EXPECT_EQ(image_.RaceKey(3), 0x41C8FE20u);  // track 127: field 127
  // Splitting must undo the rotation, so field 1 comes back as track 64.
  KeyWordParts parts = SplitKeyWord(KeyLowWord(image_.RaceKey(2)));
  EXPECT_EQ(parts.track, 64);
  EXPECT_EQ(parts.race, 5);
  EXPECT_EQ(Hex(&File("CHART.IDX")[image_.RaceHeaderRecord(2) * 32], 4), "41 C4 02 A0");
}

// The small database written to a folder and opened as the main program opens it.
class SmallDatabaseOnDisk : public SmallDatabase {
 protected:
  // The base class has already built the image when this runs. The files must be written before
  // the stores open them.
  SmallDatabaseOnDisk() {
    image_.WriteTo(tmp_.path().string());
    stores_.OpenForTurfbook(tmp_.prefix());
  }
  // Closes the stores in the destructor's body, while the folder object tmp_ still exists; members
  // are destroyed only afterwards.
  ~SmallDatabaseOnDisk() override { stores_.CloseForTurfbook(); }

  // Follows a horse's starts as the horse page does: the horse record's latest-start
  // key, then each starter record's previous-start key, each found in the chart store.
  std::vector<ChartKey> Chain(const std::string& name) {
    // The store is searched with a name of full width, so the short name is padded to 24
    // characters first.
    HorseRecord h;
    int32_t found = stores_.horses.FindHorseName(PadText(name, kHorseNameChars), h);
    // A fatal assertion needs a function that returns void, so this one records the failure and
    // goes on. The found > 0 test in the loop then keeps a record that was not found from being
    // followed.
    EXPECT_GT(found, 0) << name;
    std::vector<ChartKey> keys;
    // kNoStart ends the chain at the horse's first start. The limit of ten keys stops the loop if
    // links should ever form a circle; the longest chain in this database has three.
    for (ChartKey k = h.latest_start; found > 0 && k != kNoStart && keys.size() < 10;) {
      keys.push_back(k);
      Record32 rec;
      if (stores_.charts.FindChartKey(k, kMatchStart, rec) < 1) {
        ADD_FAILURE() << name << ": start " << std::hex << k << " is not in the chart store";
        break;
      }
      StarterRecord s = DecodeStarterRecord(rec);
      // The record found must be the very start asked for and belong to the same horse, so a link
      // to another starter of the right race fails too.
      EXPECT_EQ(s.key, k);
      EXPECT_EQ(s.horse, h.number);
      k = s.previous;
    }
    return keys;
  }

  testing::TempDir tmp_;
  RacingStores stores_;
};

TEST_F(SmallDatabaseOnDisk, StartersLinkToTheSameHorsesPreviousStart) {
  EXPECT_EQ(Chain("ZEPHYR"), (std::vector<ChartKey>{0x41C8FE21, 0x41C408A1, 0x41C308A2}));
  EXPECT_EQ(Chain("A-TEAM"), (std::vector<ChartKey>{0x41C408A3, 0x41C402A1}));
  EXPECT_EQ(Chain("A.J. FOX"), (std::vector<ChartKey>{0x41C8FE23, 0x41C30C21}));
  EXPECT_EQ(Chain("BRAVO"), (std::vector<ChartKey>{0x41C402A2}));
  EXPECT_EQ(Chain("NEVER RAN"), (std::vector<ChartKey>{}));
}

TEST_F(SmallDatabaseOnDisk, StoresFindEveryEntryInEitherRun) {
  EXPECT_EQ(stores_.charts.Runs().first, 3);
  EXPECT_EQ(stores_.charts.Runs().second, 2);
  Record32 rec;
  // Races 0 and 3 are found in the second run and the others in the first. A hit returns the
  // header's record number in the whole file, not a position within its run.
  for (size_t race = 0; race < 5; ++race)
    EXPECT_EQ(stores_.charts.FindChartKey(image_.RaceKey(race), kMatchRace, rec),
              image_.RaceHeaderRecord(race))
        << "race " << race;
  // The first day comes from the first run and the latest from the second, so both runs count
  // towards the range.
  EXPECT_EQ(stores_.dates.first, 16835);
  EXPECT_EQ(stores_.dates.latest, 16840);

  // The loop's reference to the horses member keeps the whole temporary draft alive until the loop
  // ends. The same would not hold in general for a reference returned by a function called on the
  // temporary.
  for (const HorseDraft& h : SmallDraft().horses) {
    HorseRecord found;
    EXPECT_EQ(stores_.horses.FindHorseName(PadText(h.name, kHorseNameChars), found),
              image_.HorseRecordNumber(h.number))
        << h.name;
    EXPECT_EQ(found.number, h.number);
  }

  // A prefix is enough, and both runs are searched: ZITO and ALVARADO are in second runs, O'BRIEN
  // and ORTIZ in first runs.
  EXPECT_EQ(stores_.trainers.FindPersonPrefix("ZITO"), image_.TrainerRecordNumber(12));
  EXPECT_EQ(stores_.trainers.FindPersonPrefix("O'B"), image_.TrainerRecordNumber(5));
  EXPECT_EQ(stores_.jockeys.FindPersonPrefix("ALVARADO"), image_.JockeyRecordNumber(4));
  EXPECT_EQ(stores_.jockeys.FindPersonPrefix("ORTIZ"), image_.JockeyRecordNumber(2));
  EXPECT_EQ(stores_.jockeys.PersonNameByNumber(7), PadText("VELAZQUEZ JOHN", 48));
  EXPECT_EQ(stores_.trainers.ReadHorseList(9), (std::vector<int32_t>{2, 3, 10}));
  // A person without horses gives an empty list, not an error.
  EXPECT_EQ(stores_.trainers.ReadHorseList(5), (std::vector<int32_t>{}));
  EXPECT_EQ(stores_.jockeys.ReadHorseList(4), (std::vector<int32_t>{3, 5}));
}

// A horse record as "name|number|latest|trainer|jockey|foaling".
std::string HorseRow(const Record32& r) {
  // The name keeps its padding to 24 characters, which is why the expected rows have blanks before
  // the first bar.
  HorseRecord h = DecodeHorseRecord(r);
  char buf[64];
  std::snprintf(buf, sizeof buf, "|%u|%08X|%u|%u|%02X", h.number, h.latest_start, h.trainer,
                h.jockey, h.foaling);
  return UnpackName(h.packed_name, kHorseNameChars) + buf;
}

// Names are in order within each run but not across the file: BRAVO begins the second run after
// ZEPHYR ends the first. Record 0 holds the run lengths, 6 and 3.
TEST_F(SmallDatabase, HorseIndexSortsEachRunByName) {
  const std::vector<uint8_t>& idx = File("HORSE.IDX");
  EXPECT_EQ(RecordHex(idx, 32, 0), "06 00 00 00 03 00 00 00" + Z(24));
  const std::vector<std::string> expected = {
      // first run: numbers 1..6; - . @ sort before letters, blank before apostrophe
      "A-TEAM                  |3|41C408A3|9|4|0C",
      "A.J. FOX                |5|41C8FE23|12|4|05",
      "A@LIST                  |6|41C8FE24|0|0|0E",
      "ALPHA BET               |4|41C8FE22|3|7|0D",
      "ALPHA'S GIRL            |2|41C408A2|9|2|0B",
      "ZEPHYR                  |1|41C8FE21|3|7|8A",
      // second run: the three highest numbers; a forced key, and one never started
      "BRAVO                   |10|41C402A2|9|2|10",
      "FORCED                  |8|12345678|3|2|12",
      "NEVER RAN               |7|FFFFFFFF|0|0|11",
  };
  std::vector<std::string> rows;
  for (int64_t r = 1; r * 32 < static_cast<int64_t>(idx.size()); ++r) {
    rows.push_back(HorseRow(Rec(idx, r)));
    // 24 packed characters end at byte 14, so byte 15 is left over. It and bytes 28 to 30 must be
    // written as zero.
    for (size_t unread : {15, 28, 29, 30}) EXPECT_EQ(idx[r * 32 + unread], 0) << "record " << r;
  }
  EXPECT_EQ(rows, expected);
}

// The position is the horse number and the value its record in HORSE.IDX. Record 0 is the header,
// so 0 can stand for "no such horse", as for numbers 0 and 9. The map ends at the highest number,
// 10, which gives eleven entries.
TEST_F(SmallDatabase, HorseMapGivesEachNumbersRecord) {
  const std::vector<std::string> expected = {"00 00 00 00", "06 00 00 00", "05 00 00 00",
                                             "01 00 00 00", "04 00 00 00", "02 00 00 00",
                                             "03 00 00 00", "09 00 00 00", "08 00 00 00",
                                             "00 00 00 00", "07 00 00 00"};
  EXPECT_EQ(AllRows(File("HORSE.MAP"), kHorseMapEntrySize), expected);
  EXPECT_EQ(image_.HorseRecordNumber(10), 7);
}

TEST_F(SmallDatabase, RegistriesHoldNamesListsAndMaps) {
  struct Case {
    const char* idx;
    const char* map;
    const char* lists;
    const char* lists_map;
    std::string header;
    std::vector<std::string> rows;  // name|number, in record order
    std::vector<uint16_t> map_values;
    std::vector<int32_t> list_values;
    std::vector<int32_t> list_starts;
  };
  // In the list file each person has a count followed by that many horses, in order of person
  // number. Trainer 9's list starts at position 4: 3, then 2, 3, 10. Position 0 is kept unused, so
  // a start of 0 means no list; trainer 5 has 0 and takes no room at all.
  const Case cases[] = {
      {"trainer.IDX", "trainer.MAP", "Barn.IDX", "Barn.MAP", "03 00 01 00",
       {PadText("BAFFERT BOB", 48) + "|9", PadText("O'BRIEN AIDAN", 48) + "|5",
        PadText("SMITH JOHN", 48) + "|3", PadText("ZITO NICK", 48) + "|12"},
       {0, 0, 0, 3, 0, 2, 0, 0, 0, 1, 0, 0, 4},
       {0, 2, 1, 4, 3, 2, 3, 10, 1, 5},
       {0, 0, 0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 8}},
      {"jockey.IDX", "jockey.MAP", "Jock.IDX", "Jock.MAP", "01 00 02 00",
       {PadText("ORTIZ IRAD", 48) + "|2", PadText("ALVARADO JR.", 48) + "|4",
        PadText("VELAZQUEZ JOHN", 48) + "|7"},
       {0, 0, 1, 0, 2, 0, 0, 3},
       {0, 2, 2, 10, 2, 3, 5, 1, 1},
       {0, 0, 1, 0, 4, 0, 0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idx);
    const std::vector<uint8_t>& idx = File(c.idx);
    EXPECT_EQ(RecordHex(idx, 32, 0), c.header + Z(28));
    // Each record is 30 bytes of packed name followed by the number in two bytes. Reading starts
    // after the header in record 0.
    std::vector<std::string> rows;
    for (size_t r = 1; r * 32 < idx.size(); ++r)
      rows.push_back(UnpackName(std::span(&idx[r * 32], 30), kPersonNameChars) + "|" +
                     std::to_string(DecodeLittle16(&idx[r * 32 + 30])));
    EXPECT_EQ(rows, c.rows);

    std::vector<uint16_t> map_values;
    for (size_t k = 0; k * 2 < File(c.map).size(); ++k) map_values.push_back(DecodeLittle16(&File(c.map)[k * 2]));
    EXPECT_EQ(map_values, c.map_values);
    // Reads a whole file as 32-bit numbers; the lists and the map of their starts share that
    // layout.
    auto values32 = [&](const char* name) {
      std::vector<int32_t> v;
      for (size_t k = 0; k * 4 < File(name).size(); ++k) v.push_back(DecodeLittleSigned32(&File(name)[k * 4]));
      return v;
    };
    EXPECT_EQ(values32(c.lists), c.list_values);
    EXPECT_EQ(values32(c.lists_map), c.list_starts);
  }
  EXPECT_EQ(image_.TrainerRecordNumber(12), 4);
  EXPECT_EQ(image_.JockeyRecordNumber(4), 2);
}

// Starter lines count from 1 and races from 0. The refused numbers cover both kinds of miss: 9 is
// a gap inside the horse map, and 11 lies beyond its end. Neither may come back as record 0.
TEST_F(SmallDatabase, LookUpsRefuseWhatTheDraftDoesNotHold) {
  EXPECT_EQ(image_.StarterRecordNumber(0, 3), 15);
  EXPECT_EQ(image_.StarterRecordNumber(4, 1), 6);
  EXPECT_THROW(image_.StarterRecordNumber(0, 4), std::out_of_range);
  EXPECT_THROW(image_.StarterRecordNumber(0, 0), std::out_of_range);
  EXPECT_THROW(image_.RaceKey(5), std::out_of_range);
  EXPECT_THROW(image_.RaceHeaderRecord(5), std::out_of_range);
  EXPECT_THROW(image_.HorseRecordNumber(9), std::out_of_range);
  EXPECT_THROW(image_.HorseRecordNumber(11), std::out_of_range);
  EXPECT_THROW(image_.TrainerRecordNumber(4), std::out_of_range);
  EXPECT_THROW(image_.JockeyRecordNumber(0), std::out_of_range);
}

TEST_F(SmallDatabase, RawEditsChangeOneByteOrShortenAFile) {
  const int64_t starter = image_.StarterRecordNumber(3, 2);
  image_.SetByte("CHART.IDX", starter, 32, 27, 250);
  image_.SetByte("HORSE.MAP", 10, 4, 3, 0x80);
  EXPECT_EQ(File("CHART.IDX")[starter * 32 + 27], 250);
  EXPECT_EQ(RecordHex(File("HORSE.MAP"), 4, 10), "07 00 00 80");
  // The file has records 0 to 22, so 23 is the first one past the end. A negative record, a byte
  // equal to the record size and an unknown file name are refused as well.
  EXPECT_THROW(image_.SetByte("CHART.IDX", 23, 32, 0, 1), std::out_of_range);
  EXPECT_THROW(image_.SetByte("CHART.IDX", -1, 32, 0, 1), std::out_of_range);
  EXPECT_THROW(image_.SetByte("CHART.IDX", 0, 32, 32, 1), std::out_of_range);
  EXPECT_THROW(image_.SetByte("CHART.DAT", 0, 32, 0, 1), std::out_of_range);

  image_.Truncate("CHART.IDX", 22 * 32 + 5);
  EXPECT_EQ(File("CHART.IDX").size(), 22u * 32 + 5);
  // The cut record is no longer whole.
  EXPECT_THROW(image_.SetByte("CHART.IDX", 22, 32, 0, 1), std::out_of_range);
  // Truncate only shortens: the file now has 709 bytes, and 736 would lengthen it.
  EXPECT_THROW(image_.Truncate("CHART.IDX", 23 * 32), std::out_of_range);
  EXPECT_THROW(image_.Truncate("NONE", 0), std::out_of_range);
}

// Neither "a" nor "Data" exists beforehand, so WriteTo has to create both levels.
TEST_F(SmallDatabase, WritesEveryFileIntoTheFolder) {
  testing::TempDir tmp;
  const std::string folder = (tmp.path() / "a" / "Data").string();
  // A file taken out of the image is simply not written. The loop must skip it before calling
  // File(), which throws for a name the image lacks.
  image_.files.erase("Jock.IDX");
  image_.WriteTo(folder);
  for (const char* name : kDatabaseFiles) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    if (std::string(name) == "Jock.IDX") {
      EXPECT_FALSE(in.is_open()) << name;
      continue;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, File(name)) << name;
  }
  EXPECT_EQ(image_.files.size(), kDatabaseFiles.size() - 1);
}

// ---- validation ----

TEST(DatabaseWriter, RefusesDraftsTheFormatCannotHold) {
  struct Case {
    const char* what;
    std::function<void(DatabaseDraft&)> change;
    std::string message;  // a part of the error's text
  };
  // In the messages races, horses and people count from 0 in draft order, but starters count from
  // 1, as their lines do. The 65536 trainers all have number 3, so the size of the registry must
  // be checked before duplicates. For the horse lists, 65529 horses and a count, 6 positions for
  // the other two jockeys and the unused position 0 add up to 65537, one too many.
  const Case cases[] = {
      {"duplicate race", [](DatabaseDraft& s) { s.races.push_back(s.races[1]); },
       "races 1 and 5 are the same race (day 16835, track 2, race 5)"},
      {"unknown horse", [](DatabaseDraft& s) { s.races[2].starters[1].horse = 9; },
       "starter 2 of race 2 is horse 9, which is not among the horses"},
      {"horse 0", [](DatabaseDraft& s) { s.horses[0].number = 0; }, "has number 0"},
      {"horse number above 20 bits", [](DatabaseDraft& s) { s.horses[0].number = 1048576; },
       "horse number 1048576 is above the largest 1048575"},
      {"duplicate horse", [](DatabaseDraft& s) { s.horses[3].number = 5; },
       "horse 3 (\"A-TEAM\") has number 5, already given to horse 0"},
      {"horse name too long", [](DatabaseDraft& s) { s.horses[1].name = std::string(25, 'Z'); },
       "25 characters; at most 24 fit"},
      {"horse name in lower case", [](DatabaseDraft& s) { s.horses[1].name = "Zephyr"; },
       "horse 1 (\"Zephyr\"): the name has the character 'e' at place 2"},
      {"more than 31 starters",
       [](DatabaseDraft& s) { s.races[4].starters.resize(32, s.races[4].starters[0]); },
       "race 4 has 32 starters; at most 31 fit"},
      {"track 128", [](DatabaseDraft& s) { s.races[0].track = 128; }, "tracks are 0..127"},
      {"track -1", [](DatabaseDraft& s) { s.races[0].track = -1; }, "tracks are 0..127"},
      {"race 16", [](DatabaseDraft& s) { s.races[0].race = 16; }, "race numbers are 0..15"},
      {"starter jockey above 14 bits", [](DatabaseDraft& s) { s.races[0].starters[0].jockey = 16384; },
       "starter 1 of race 0 has jockey number 16384, above the largest 16383"},
      {"starter trainer above 15 bits",
       [](DatabaseDraft& s) { s.races[0].starters[0].trainer = 32768; }, "above the largest 32767"},
      {"horse trainer above 15 bits", [](DatabaseDraft& s) { s.horses[0].trainer = 32768; },
       "has trainer number 32768"},
      {"jockey number above 14 bits", [](DatabaseDraft& s) { s.jockeys[0].number = 16384; },
       "jockey 0 (\"VELAZQUEZ JOHN\") has jockey number 16384, above the largest 16383"},
      {"trainer number 0", [](DatabaseDraft& s) { s.trainers[0].number = 0; }, "has number 0"},
      {"duplicate trainer", [](DatabaseDraft& s) { s.trainers[1].number = 3; },
       "already given to trainer 0"},
      {"person name too long", [](DatabaseDraft& s) { s.jockeys[1].name = std::string(49, 'A'); },
       "49 characters; at most 48 fit"},
      {"person name with a digit", [](DatabaseDraft& s) { s.trainers[2].name = "O'BRIEN 2"; },
       "has the character '2' at place 9"},
      {"more than 65535 registry records",
       [](DatabaseDraft& s) { s.trainers.assign(65536, s.trainers[0]); },
       "there are 65536 trainers; a registry holds at most 65535"},
      {"horse lists beyond 65536 positions",
       [](DatabaseDraft& s) { s.jockeys[0].horses.assign(65534 - 5, 1); },
       "the jockey horse lists take 65537 positions; Jock.IDX holds at most 65536"},
      {"second run longer than the races", [](DatabaseDraft& s) { s.second_run_races = 6; },
       "the second run of races is to hold 6 entries, but there are 5"},
      {"negative second run", [](DatabaseDraft& s) { s.second_run_horses = -1; },
       "the second run of horses"},
      {"second run longer than the jockeys", [](DatabaseDraft& s) { s.second_run_jockeys = 4; },
       "the second run of jockeys"},
  };
  // Each case changes a new copy of the draft, so one fault cannot hide another. A case that fails
  // is recorded and the remaining ones still run.
  for (const Case& c : cases) {
    DatabaseDraft draft = SmallDraft();
    c.change(draft);
    try {
      DatabaseImage::Build(draft);
      ADD_FAILURE() << c.what << ": built without an error";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << "\n  expected a part: " << c.message << "\n  got:             " << e.what();
    }
  }
}

TEST(DatabaseWriter, AcceptsTheLargestValuesTheFormatHolds) {
  DatabaseDraft draft = SmallDraft();
  draft.horses[0].number = 1048575;  // A.J. FOX
  // The starters must be renumbered along with the horse, or Build would refuse them as naming an
  // unknown horse.
  for (RaceDraft& r : draft.races)
    for (StarterDraft& s : r.starters)
      if (s.horse == 5) s.horse = 1048575;
  // All 31 starters are copies of one, so a horse may appear more than once in a race.
  draft.races[4].starters.resize(31, draft.races[4].starters[0]);
  draft.races[4].race = 15;
  draft.races[4].starters[0].jockey = 16383;
  draft.races[4].starters[0].trainer = 32767;
  // The starters and horses that name trainer 3 are left as they are, and the build still
  // succeeds: those numbers need not be in the registry. The same goes for jockey 7 below.
  draft.trainers[0].number = 32767;
  draft.jockeys[0].number = 16383;
  // With the other lists (3 + 3 positions) and position 0: exactly 65536 positions.
  draft.jockeys[0].horses.assign(65534 - 6, 1);
  DatabaseImage image = DatabaseImage::Build(draft);

  // Maps have one entry for each number from 0 to the highest, so a single horse numbered 1048575
  // makes the map 4 MiB long however few horses there are.
  EXPECT_EQ(image.files.at("HORSE.MAP").size(), 1048576u * 4);
  EXPECT_EQ(image.files.at("Jock.IDX").size(), 65536u * 4);
  EXPECT_EQ(image.files.at("trainer.MAP").size(), 32768u * 2);
  EXPECT_EQ(image.files.at("jockey.MAP").size(), 16384u * 2);
  EXPECT_EQ(KeyLineIndex(DecodeStarterRecord(Rec(image.files.at("CHART.IDX"),
                                                  image.StarterRecordNumber(4, 31))).key),
            31);
  // Horse 1048575's newest start is line 3 of race 3.
  EXPECT_EQ(DecodeHorseRecord(Rec(image.files.at("HORSE.IDX"), image.HorseRecordNumber(1048575))).latest_start,
            0x41C8FE23u);
}

// An empty draft is valid and still gives every file. Each keeps just its entry 0, which is the
// header or the unused position, so the sizes are those of a single record or entry.
TEST(DatabaseWriter, WritesAnEmptyDatabase) {
  DatabaseImage image = DatabaseImage::Build(DatabaseDraft{});
  EXPECT_EQ(AllRows(image.files.at("CHART.MAP"), 8), std::vector<std::string>{"00" + Z(7)});
  EXPECT_EQ(image.files.at("CHART.IDX").size(), 32u);
  EXPECT_EQ(image.files.at("HORSE.IDX").size(), 32u);
  EXPECT_EQ(image.files.at("HORSE.MAP").size(), 4u);
  EXPECT_EQ(image.files.at("jockey.MAP").size(), 2u);
  EXPECT_EQ(image.files.at("Barn.IDX").size(), 4u);
  EXPECT_EQ(image.files.size(), kDatabaseFiles.size());
}

}  // namespace
}  // namespace turfbook::sampledata

// SPDX-License-Identifier: MIT
#include "store/card_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store/store_error.h"
#include "store/text.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

// Checks the card file format end to end: one fully filled card is encoded to bytes, and the tests
// decode those bytes whole, cut, lengthened and altered. Decoding must either give back an equal
// card or throw a StoreError that carries the path it was given. Further tests cover the rule for
// file names and the listing of a folder, where name and contents can disagree. The damage tests
// rest on the exact byte layout of the filled card, so a change to its first fields moves the
// offsets they use.
CardRecord Record(int base) { return {base, base + 1, base + 2, base + 3, 1000000007LL * base}; }

// A card in which every field holds a value of its own, none the default.
Card FullCard() {
  Card card;
  card.track_code = "CD";
  card.track_name = "Churchill Downs";
  card.day = DateToDay(2025, 4, 26);
  for (int r = 1; r <= 2; ++r) {
    CardRace race;
    race.number = r;
    race.post_time = "5:0" + std::to_string(r) + "PM";
    race.distance = 1320 + r;
    race.distance_text = "6F";
    race.surface = static_cast<uint8_t>(r);
    race.race_type = "CLM";
    race.class_text = "Clm 25000";
    race.grade = r;
    // Above 4,294,967,295, so a purse squeezed into 32 bits on its way through the file would come
    // back different.
    race.purse = 5000000000LL + r;
    race.claiming_price = 25000;
    race.age_restriction = "3U";
    race.sex_restriction = "F";
    // The two escaped bytes are one accented letter in UTF-8, which shows that text beyond ASCII
    // survives and is not taken for damage.
    race.conditions = "FOR FILLIES AND MARES \xC3\xA9 THREE YEARS OLD AND UPWARD";
    race.class_rating = 87;
    race.par_time = 7012;
    for (int e = 0; e < 3; ++e) {
      CardEntrant x;
      // Gives "1", "2" and "3A": the letter means a program number can only come back right if it
      // is kept as text.
      x.program = std::to_string(e + 1) + (e == 2 ? "A" : "");
      // Runs 2, 3, 4 against programs 1, 2, 3A, so a mix-up of the two fields shows.
      x.post = e + 2;
      x.name = "HORSE " + std::to_string(r) + std::to_string(e);
      x.morning_line = "9/5";
      x.weight = 120 + e;
      x.sex = "F";
      x.color = "B";
      x.foaled = 2021;
      x.medication = "L";
      x.equipment = "b";
      x.first_lasix = true;
      x.blinkers = e == 1 ? CardChange::kOff : CardChange::kOn;
      x.jockey = "Ortiz Irad";
      x.trainer = "Pletcher Todd";
      // Each record starts from another base, so swapped records compare unequal. With base 10 the
      // last value is 10,000,000,070, too large for 32 bits.
      x.jockey_30_days = Record(10);
      x.trainer_30_days = Record(20);
      x.claiming_price = 30000;
      x.also_eligible = true;
      x.sire = "SIRE";
      x.dam = "DAM";
      x.damsire = "DAMSIRE";
      x.owner = "Owner LLC";
      x.breeder = "Breeder (KY)";
      x.splits = {{"Lifetime", Record(30)}, {"Turf", Record(40)}};
      CardWorkout w;
      w.day = DateToDay(2025, 4, 19);
      w.distance = 880;
      w.course = "TT";
      w.condition = "GD";
      w.time = 4860;
      w.manner = "Bg";
      w.rank = 3;
      w.rank_group = 41;
      w.text = "4F(GD)CDT:48.6Bg";
      x.workouts = {w, w};
      // The second workout starts as a copy of the first; its own date makes a lost order or a
      // repeated entry visible.
      x.workouts[1].day = DateToDay(2025, 4, 12);
      race.entrants.push_back(x);
    }
    card.races.push_back(race);
  }
  return card;
}

// Returns the refusal's message, or an empty string if the bytes decode. Callers search the result
// for expected words, so a wrongly accepted file fails their check too.
std::string DecodeError(const std::vector<uint8_t>& bytes) {
  try {
    DecodeCard(bytes.data(), bytes.size(), "/data/CD-20250426.card");
  } catch (const StoreError& e) {
    EXPECT_EQ(e.path(), "/data/CD-20250426.card");
    return e.what();
  }
  return "";
}

TEST(CardFile, EveryFieldComesBackAsItWasWritten) {
  const Card card = FullCard();
  const std::vector<uint8_t> bytes = EncodeCard(card);
  EXPECT_EQ(DecodeCard(bytes.data(), bytes.size(), "x.card"), card);
  // The smallest case: a track code and a day with no races, every other field left at its
  // default.
  Card empty;
  empty.track_code = "BAQ";
  empty.day = 1;
  const std::vector<uint8_t> none = EncodeCard(empty);
  EXPECT_EQ(DecodeCard(none.data(), none.size(), "x.card"), empty);
}

TEST(CardFile, EveryCutAndEveryAddedByteIsRefusedNamingTheFile) {
  const std::vector<uint8_t> bytes = EncodeCard(FullCard());
  // Starts at 0, so a file with no bytes at all must be refused as well, and stops one short of
  // the full size, which is valid.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::string what = DecodeError(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
    ASSERT_NE(what.find("/data/CD-20250426.card"), std::string::npos) << n;
  }
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_NE(DecodeError(longer).find("cut short or added to"), std::string::npos);
}

// The offsets hold only for a two-letter track code: a third letter would push everything after
// offset 18 along by one.
TEST(CardFile, DamagedContentsAreNamed) {
  const std::vector<uint8_t> good = EncodeCard(FullCard());
  struct Case {
    size_t offset;
    uint8_t value;
    const char* expected;
  };
  // Offsets: 0 the magic, 8 the version, 14..17 the track code's length, 18 its first
  // letter, 20 the name's length (15 bytes), 41 the race count.
  const Case cases[] = {
      {0, 'X', "is not a card file"},
      {8, 2, "is of version 2, which this Turfbook cannot read"},
      {16, 0xFF, "the length of the track code goes beyond the end of the file"},
      {18, 0x07, "the track code is not plain UTF-8 text"},
      {18, 0xC3, "the track code is not plain UTF-8 text"},
      {41, 0xFF, "the number of races (255) cannot fit in the rest of the file"},
  };
  // Each case damages a fresh copy, so the faults don't add up. At offset 18, 0x07 is a control
  // character, while 0xC3 opens a two-byte sequence that the "D" after it doesn't continue.
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes[c.offset] = c.value;
    EXPECT_NE(DecodeError(bytes).find(c.expected), std::string::npos) << c.offset << ": " << DecodeError(bytes);
  }
  // Every single byte changed either reads or is refused with the store's error.
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> bytes = good;
    // XOR with a nonzero value changes the byte whatever it held, so no round tests the good file
    // by accident.
    bytes[i] ^= 0xA5;
    try {
      // The result is ignored because a changed letter or number may still form a readable card.
      // Any exception other than StoreError escapes the catch and fails the test.
      DecodeCard(bytes.data(), bytes.size(), "x.card");
    } catch (const StoreError&) {
    }
  }
}

TEST(CardFile, Names) {
  const DayNumber day = DateToDay(2025, 4, 26);
  EXPECT_EQ(CardFileName("cd", day), "CD-20250426.card");
  // Letters are raised to capitals, and the hyphen and the space are dropped: "G-P x" becomes
  // "GPX".
  EXPECT_EQ(CardFileName("G-P x", DateToDay(2024, 1, 2)), "GPX-20240102.card");
  for (const char* name : {"CD-20250426.card", "BAQ-20240229.card", "A1-19991231.card"})
    EXPECT_TRUE(IsCardFileName(name)) << name;
  // The date must exist, not just have eight digits: February 30 is refused here, while the leap
  // day 20240229 passes above.
  for (const char* name : {"-20250426.card", "cd-20250426.card", "CD-20250230.card", "CD-2025042.card",
                           "CD-20250426.card.tmp", "CD_20250426.card", "CD-20250426.CARD", "CHART.MAP",
                           "C D-20250426.card", ".CD-20250426.card", "CD-2025o426.card"})
    EXPECT_FALSE(IsCardFileName(name)) << name;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(CardFile, ListsTheCardsOfAFolderNewestFirstWithTheDamagedOnesNamed) {
  testing::TempDir dir;
  Card card = FullCard();
  const DayNumber day = card.day;
  WriteBytes(dir.path() / CardFileName("CD", day), EncodeCard(card));
  card.track_code = "BAQ";
  // One race against the two of the CD card, so the listing's race counts tell the files apart.
  card.races.resize(1);
  WriteBytes(dir.path() / CardFileName("BAQ", day), EncodeCard(card));
  card.day = static_cast<DayNumber>(day - 1);
  WriteBytes(dir.path() / CardFileName("BAQ", card.day), EncodeCard(card));
  std::vector<uint8_t> cut = EncodeCard(card);
  cut.resize(cut.size() / 2);
  // The bytes were encoded for BAQ, but the entry is expected under GP and January 1, 2025, which
  // only the file name supplies.
  WriteBytes(dir.path() / "GP-20250101.card", cut);
  WriteBytes(dir.path() / "notes.txt", {1, 2, 3});
  // A folder with a card's name is listed with an error, whereas notes.txt is passed over.
  std::filesystem::create_directory(dir.path() / "AQU-20250101.card");

  const std::vector<CardListing> cards = ListCards(dir.prefix());
  // Three good cards, the cut one and the folder. Within one day the order goes by track code: BAQ
  // before CD, AQU before GP.
  ASSERT_EQ(cards.size(), 5u);
  EXPECT_EQ(cards[0].track_code, "BAQ");
  EXPECT_EQ(cards[0].day, day);
  EXPECT_EQ(cards[0].races, 1);
  EXPECT_EQ(cards[1].track_code, "CD");
  EXPECT_EQ(cards[1].races, 2);
  EXPECT_EQ(cards[1].path, dir.prefix() + "CD-20250426.card");
  EXPECT_EQ(cards[2].day, day - 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cards[i].error, "") << i;
  // The two damaged ones, listed by their names' tracks and dates.
  EXPECT_EQ(cards[3].track_code, "AQU");
  EXPECT_NE(cards[3].error.find("AQU-20250101.card"), std::string::npos);
  EXPECT_EQ(cards[4].track_code, "GP");
  EXPECT_EQ(cards[4].day, DateToDay(2025, 1, 1));
  EXPECT_NE(cards[4].error.find("GP-20250101.card is damaged"), std::string::npos) << cards[4].error;
  // A folder that doesn't exist gives an empty list, not an exception.
  EXPECT_TRUE(ListCards(dir.prefix() + "missing/").empty());
}

TEST(CardFile, ReadCardFileNamesAMissingFile) {
  testing::TempDir dir;
  try {
    ReadCardFile(dir.prefix() + "CD-20250426.card");
    // Reached only if the read didn't throw; FAIL records the failure and returns, so the catch
    // below never sees it.
    FAIL();
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot open the card file " + dir.prefix() + "CD-20250426.card: it does not exist");
  }
}

}  // namespace
}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "store/registries.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "store/text.h"

namespace turfbook {
namespace {

using testing::TempDir;

// Writes small databases to temporary folders, opens the jockey and trainer registries on them,
// and checks prefix search, names by number and horse lists. The fixture gives both registries the
// same people and runs its tests with second-run counts of 0, 4 and 11, the last being the number
// of people here. The plain tests need other data: one reopens the same objects on a second
// database, the other edits the image's bytes before writing it.
const std::vector<std::string> kPeople = {"SMITH JOHN", "SMITHERS ANNE", "SMALL BOB", "SMYTHE CARL",
                                          "JONES MARY", "ABBOTT TED", "ZITO NICK", "BROWN LEE",
                                          "SMITH ADAM", "O'NEIL DOUG", "PRICE-JONES AL"};

class Registries : public ::testing::TestWithParam<int64_t> {
 protected:
  void SetUp() override {
    DatabaseDraft draft;
    for (uint32_t h = 1; h <= 6; ++h) draft.horses.push_back({h, testing::NameFor("H ", h), 0, 0, 0, {}});
    for (size_t i = 0; i < kPeople.size(); ++i) {
      // Numbers go 10, 13, 16 and so on up to 40. The gaps leave numbers such as 11 with no person
      // behind them.
      uint16_t number = static_cast<uint16_t>(10 + i * 3);
      std::vector<int32_t> horses;
      // The list is out of numeric order, so a reader that sorted it would be noticed.
      if (i == 0) horses = {3, 1, 6};
      draft.trainers.push_back({number, kPeople[i], horses});
      draft.jockeys.push_back({number, kPeople[i], horses});
    }
    draft.second_run_trainers = GetParam();
    draft.second_run_jockeys = GetParam();
    DatabaseImage::Build(draft).WriteTo(dir_.path().string());
    jockeys_.OpenJockeyRegistry(dir_.prefix());
    trainers_.OpenTrainerRegistry(dir_.prefix());
  }
  TempDir dir_;
  Jockeys jockeys_;
  Trainers trainers_;
};

TEST_P(Registries, PrefixSearchInBothRegistries) {
  for (Registry* reg : std::initializer_list<Registry*>{&jockeys_, &trainers_}) {
    struct Case {
      const char* text;
      bool found;
    };
    // The misses cover different places: AA sorts before ABBOTT, SMX falls between SMITHERS and
    // SMYTHE, ZZ comes after ZITO, and SMITH JOHN X matches a whole name but then asks for more
    // than its blanks.
    for (const Case& c : {Case{"SMI", true}, Case{"smi", true}, Case{"SMITHERS", true}, Case{"S", true},
                          Case{"O'N", true}, Case{"PRICE-", true}, Case{"SMX", false}, Case{"ZZ", false},
                          Case{"A", true}, Case{"AA", false}, Case{"SMITH JOHN X", false}}) {
      PersonEntry entry;
      uint16_t at = reg->FindPersonPrefix(c.text, &entry);
      EXPECT_EQ(at != 0, c.found) << c.text;
      if (!at) continue;
      std::string want = UpperText(c.text);
      // Several people can share a prefix, as five do for "S", so the test accepts whichever one
      // is found and checks only that the name begins with the text.
      EXPECT_EQ(entry.name.substr(0, want.size()), want) << c.text;
      EXPECT_EQ(entry.name.size(), 48u);
      PersonEntry again;
      EXPECT_EQ(reg->ReadRegistryRecord(at, &again), entry.number);
      EXPECT_EQ(again.name, entry.name);
    }
  }
}

TEST_P(Registries, NamesByNumberAndMissingPeople) {
  const std::string missing(48, char(127));
  EXPECT_EQ(jockeys_.PersonNameByNumber(10), PadText("SMITH JOHN", 48));
  EXPECT_EQ(trainers_.PersonNameByNumber(13), PadText("SMITHERS ANNE", 48));
  EXPECT_EQ(jockeys_.PersonNameByNumber(0), missing);
  // Jockey numbers are cut to 14 bits, so 16384 becomes 0 and 16394 becomes 10. Trainer numbers
  // keep 15 bits, which is why the trainer case below adds 32768.
  EXPECT_EQ(jockeys_.PersonNameByNumber(16384), missing);       // masked to 0
  EXPECT_EQ(jockeys_.PersonNameByNumber(16384 + 10), PadText("SMITH JOHN", 48));
  EXPECT_EQ(trainers_.PersonNameByNumber(32768 + 13), PadText("SMITHERS ANNE", 48));
  EXPECT_EQ(jockeys_.PersonNameByNumber(11), missing);          // map value 0
  EXPECT_EQ(jockeys_.ReadPersonMapEntry(11), 0);
}

TEST_P(Registries, HorseLists) {
  EXPECT_EQ(trainers_.ReadHorseList(10), (std::vector<int32_t>{3, 1, 6}));
  EXPECT_EQ(jockeys_.ReadHorseList(10), (std::vector<int32_t>{3, 1, 6}));
  EXPECT_TRUE(trainers_.ReadHorseList(13).empty());
  int32_t start = trainers_.ReadHorseListStart(10);
  // The entry at the start is the list's count, three here, which happens to equal the first
  // horse's number. A later test sets this entry to -1 and gets an empty list.
  EXPECT_EQ(trainers_.ReadHorseListEntry(static_cast<uint32_t>(start)), 3);
}

TEST(RegistryFiles, ReopeningForgetsTheNamesOfTheEarlierFiles) {
  TempDir a, b;
  for (auto [dir, name] : {std::pair<TempDir*, const char*>{&a, "FIRST NAME"}, {&b, "SECOND NAME"}}) {
    DatabaseDraft draft;
    draft.jockeys.push_back({10, name, {}});
    draft.trainers.push_back({10, name, {}});
    DatabaseImage::Build(draft).WriteTo(dir->path().string());
  }
  Jockeys jockeys;
  Trainers trainers;
  jockeys.OpenJockeyRegistry(a.prefix());
  trainers.OpenTrainerRegistry(a.prefix());
  // These lookups come before the reopening on purpose: they let the objects keep a name for
  // number 10, which the second database gives to someone else.
  EXPECT_EQ(jockeys.PersonNameByNumber(10), PadText("FIRST NAME", 48));
  EXPECT_EQ(trainers.PersonNameByNumber(10), PadText("FIRST NAME", 48));
  jockeys.OpenJockeyRegistry(b.prefix());
  trainers.OpenTrainerRegistry(b.prefix(), RegistryFiles::kNamesOnly);
  EXPECT_EQ(jockeys.PersonNameByNumber(10), PadText("SECOND NAME", 48));
  EXPECT_EQ(trainers.PersonNameByNumber(10), PadText("SECOND NAME", 48));
}

TEST(RegistryFiles, HorseListPositionsAreSixteenBitsAndANegativeCountListsNothing) {
  DatabaseDraft draft;
  for (uint32_t h = 1; h <= 6; ++h) draft.horses.push_back({h, testing::NameFor("H ", h), 0, 0, 0, {}});
  draft.jockeys.push_back({10, "SMITH JOHN", {3, 1, 6}});
  draft.jockeys.push_back({13, "JONES MARY", {5}});
  DatabaseImage image = DatabaseImage::Build(draft);
  // Person 10's start with bit 16 set: readers use only its low 16 bits.
  image.SetByte("Jock.MAP", 10, 4, 2, 0x01);
  // Person 13's count becomes -1.
  const int64_t start13 = DecodeLittle32(&image.files.at("Jock.MAP")[13 * 4]);
  // SetByte takes the file, the entry's index, the entry size, the byte within the entry and the
  // value. Four bytes of 0xFF read as a signed 32-bit number are -1.
  for (size_t b = 0; b < 4; ++b) image.SetByte("Jock.IDX", start13, 4, b, 0xFF);
  TempDir dir;
  image.WriteTo(dir.path().string());
  Jockeys jockeys;
  jockeys.OpenJockeyRegistry(dir.prefix());
  // The start comes back with bit 16 still set; the cut to 16 bits happens when the list is read,
  // so the list below is unchanged.
  EXPECT_GE(jockeys.ReadHorseListStart(10), 65536);
  EXPECT_EQ(jockeys.ReadHorseList(10), (std::vector<int32_t>{3, 1, 6}));
  EXPECT_EQ(jockeys.ReadHorseListEntry(static_cast<uint32_t>(start13)), -1);
  EXPECT_TRUE(jockeys.ReadHorseList(13).empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, Registries, ::testing::Values(0, 4, 11));

}  // namespace
}  // namespace turfbook

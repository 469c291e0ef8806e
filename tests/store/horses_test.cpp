// SPDX-License-Identifier: MIT
#include "store/horses.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "store/text.h"

namespace turfbook {
namespace {

using testing::TempDir;

// Searches a horse index built from a draft, written to a temporary folder and opened from there,
// by name and by horse number. The fixture repeats its tests with different shares of these names
// in the second run, and the later tests build their own drafts for an empty first run and for an
// index larger than the usual halving covers. The list is not in name order, so a horse's number,
// its place here plus one, differs from its record number.
const std::vector<std::string> kNames = {
    "A. P. INDY", "ALYDAR", "ALYSHEBA", "BOLD RULER", "CIGAR", "CITATION", "DAMASCUS",
    "DR. FAGER", "EASY GOER", "FOREGO", "GALLANT FOX", "JOHN HENRY", "KELSO", "MAN O' WAR",
    "NATIVE DANCER", "NORTHERN DANCER", "OMAHA", "PERSONAL ENSIGN", "SEABISCUIT",
    "SECRETARIAT", "SEATTLE SLEW", "SPECTACULAR BID", "SWAPS", "TOM FOOL", "WAR ADMIRAL",
    "WHIRLAWAY", "ZENYATTA", "ZIPPY CHIPPY", "CAN'T STOP-ME", "AB"};

class HorseSearch : public ::testing::TestWithParam<int64_t> {
 protected:
  void SetUp() override {
    DatabaseDraft draft;
    for (size_t i = 0; i < kNames.size(); ++i) {
      HorseDraft h;
      h.number = static_cast<uint32_t>(i + 1);
      h.name = kNames[i];
      h.foaling = static_cast<uint8_t>(i);
      draft.horses.push_back(h);
    }
    draft.second_run_horses = GetParam();
    image_ = DatabaseImage::Build(draft);
    image_.WriteTo(dir_.path().string());
    horses_.OpenHorseIndex(dir_.prefix());
  }
  // Members are destroyed in reverse order, so horses_ goes before the folder it opened its files
  // in.
  TempDir dir_;
  DatabaseImage image_;
  Horses horses_;
};

TEST_P(HorseSearch, EveryNameIsFoundInEitherRunAlsoInLowerCase) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    HorseRecord rec;
    int32_t got = horses_.FindHorseName(PadText(kNames[i], 24), rec);
    // FindHorseName returns a position in the name-sorted index, so the expected value is looked
    // up from the horse number instead of being i + 1.
    ASSERT_EQ(got, image_.HorseRecordNumber(static_cast<uint32_t>(i + 1))) << kNames[i];
    EXPECT_EQ(rec.number, i + 1);
    EXPECT_EQ(horses_.FindHorseName(PadText(LowerText(kNames[i]), 24), rec), got);
  }
}

TEST_P(HorseSearch, AMissStopsNextToWhereTheNameWouldStandInTheFirstRun) {
  std::vector<std::string> first_run;
  for (int64_t p = 1; p <= horses_.Runs().first; ++p)
    first_run.push_back(UnpackName(horses_.ReadHorseRecord(p).packed_name, 24));
  ASSERT_TRUE(std::is_sorted(first_run.begin(), first_run.end()));
  for (const char* missing : {"AA", "ALYDAS", "BOLD RULERS", "CIGAR A", "MAN O WAR", "ZZZ", "@",
                              "SECRETARIA", "ZIPPY CHIPPZ", "A"}) {
    // A search compares only as many characters as the text has, so without the padding SECRETARIA
    // could match SECRETARIAT.
    std::string name = PadText(missing, 24);
    HorseRecord rec;
    int32_t got = horses_.FindHorseName(name, rec);
    ASSERT_LT(got, 0) << missing;
    // Names of the first run before the stop position sort before the name, those
    // after it sort after it: the stop position is next to the name's place.
    int64_t stop = -got;
    // place counts the names that sort before the missing one, which is also the 1-based position
    // of the last of them. With all names in the first run only A. P. INDY precedes AA, so place
    // is 1 and the stop may be 1 or 2. With an empty first run place is 0 and the stop must be 1.
    auto place = std::lower_bound(first_run.begin(), first_run.end(), name) - first_run.begin();
    EXPECT_GE(stop, place) << missing;
    EXPECT_LE(stop, place + 1) << missing;
  }
}

// With 0 the second run is empty; with 30, the length of kNames, the first one is.
INSTANTIATE_TEST_SUITE_P(Runs, HorseSearch, ::testing::Values(0, 1, 7, 30));

TEST(HorseIndex, TrailingCharacterEmptyFirstRunAndNumbers) {
  TempDir dir;
  DatabaseDraft draft;
  std::string full = "ABCDEFGHIJKLMNOPQRSTUVWX";  // 24 characters
  draft.horses.push_back({1, full, 0, 0, 0, {}});
  draft.horses.push_back({2, "SOLO", 0, 0, 0, {}});
  draft.horses.push_back({5, "NO STARTS", 0, 0, 0, {}});
  draft.second_run_horses = 3;  // every horse in the second run: c1 = 0
  DatabaseImage image = DatabaseImage::Build(draft);
  image.WriteTo(dir.path().string());
  Horses horses;
  horses.OpenHorseIndex(dir.prefix());
  ASSERT_EQ(horses.Runs().first, 0);
  HorseRecord rec;
  // Every probe lies above an empty first run, so the halving steps down from 262144 to 1 and
  // reports -1, even though the second run holds names.
  EXPECT_EQ(horses.FindHorseName(PadText("MISSING", 24), rec), -1);
  EXPECT_GT(horses.FindHorseName(full, rec), 0);
  // Only the 24th character differs from the stored name, so this misses only if the last
  // character is compared too.
  EXPECT_LT(horses.FindHorseName("ABCDEFGHIJKLMNOPQRSTUVWY", rec), 0);
  EXPECT_EQ(rec.latest_start, kNoStart);

  HorseRecord by_number;
  std::string packed = horses.HorseNameByNumber(2, &by_number);
  ASSERT_EQ(packed.size(), 16u);
  EXPECT_EQ(UnpackName(std::span(reinterpret_cast<const uint8_t*>(packed.data()), 16), 20),
            PadText("SOLO", 20));
  EXPECT_EQ(by_number.number, 2u);
  EXPECT_EQ(horses.HorseNameByNumber(3), "");       // map value 0
  EXPECT_EQ(horses.HorseNameByNumber(524288), "");  // beyond the range
}

TEST(HorseIndex, AnIndexBeyondTheSearchRangeIsSearchedWhole) {
  TempDir dir;
  DatabaseDraft draft;
  const uint32_t count = 530000;
  for (uint32_t i = 1; i <= count; ++i) draft.horses.push_back({i, testing::NameFor("H ", i), 0, 0, 0, {}});
  // This leaves 529,000 horses in the first run, while a halving that starts at 262144 reaches
  // only 2 * 262144 - 1 = 524287.
  draft.second_run_horses = 1000;
  DatabaseImage image = DatabaseImage::Build(draft);
  image.WriteTo(dir.path().string());
  Horses horses;
  horses.OpenHorseIndex(dir.prefix());
  for (uint32_t i : {1u, 262144u, 400000u, 524287u, 524288u, 528999u, 529000u, 530000u}) {
    HorseRecord rec;
    std::string name = PadText(testing::NameFor("H ", i), 24);
    EXPECT_EQ(horses.FindHorseName(name, rec), image.HorseRecordNumber(i)) << i;
    EXPECT_EQ(rec.number, i);
  }
  // The highest-sorting names sit beyond position 524287 of the first run.
  HorseRecord last = horses.ReadHorseRecord(horses.Runs().first);
  HorseRecord rec;
  EXPECT_EQ(horses.FindHorseName(UnpackName(last.packed_name, 24), rec), horses.Runs().first);
}

}  // namespace
}  // namespace turfbook

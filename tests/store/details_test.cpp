// SPDX-License-Identifier: MIT
#include "store/details.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "store/db_writer.h"
#include "store/stores.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

// Encodes races into details files, writes them to temporary directories, opens them through
// Details and compares what comes back with the RaceDetails that went in. FullRace gives a race
// with nearly everything filled in and Bare one with a key alone, and the key constants tie both
// to the lookups. Other tests damage the bytes, open the store beside the main database, merge
// added blocks into the update and main files, and read a fixed file of the first version. That
// fixed file is compared with FullRace(kKeyA), so changing a value in FullRace breaks the
// comparison unless the bytes change with it.
RaceDetails FullRace(ChartKey key) {
  RaceDetails r;
  r.key = key;
  r.race_type = "Stakes";
  r.grade = 2;
  r.race_name = "Sample Stakes";
  r.purse = 150000;
  r.age_restrictions = "3UF";
  r.conditions = "FOR FILLIES AND MARES THREE YEARS OLD AND UPWARD.";
  r.fractions = {2255, 4589, 7188};
  r.final_time = 8584;
  r.par_time = 8439;
  r.variant = 43;
  r.class_rating = 104;
  r.pace_ratings[0] = 113;
  r.pace_ratings[1] = 95;
  r.pace_ratings[2] = 74;
  r.scratches = {{"Left At Home", "Veterinarian"}};
  r.claims = {{"Quick Step", 10000, "JONES MICHAEL", "Some Farm"}};
  r.wagers = {{"Exacta", "4-1", 200, 9896, 72033}, {"Trifecta", "4-1-2", 50, 6746, 52069}};
  r.footnotes = "QUICK STEP bobbled at the start, checked 3/8, eased.";
  // The two starters differ in most fields, so a decoder that mixed up lines or dropped a default
  // value would fail the comparison of the whole race.
  for (int line = 1; line <= 2; ++line) {
    StartDetails s;
    s.line = static_cast<uint8_t>(line);
    s.horse = line == 1 ? "Quick Step" : "Dq Runner";
    s.program = line == 1 ? "1A" : "4";
    s.post = static_cast<uint8_t>(line + 2);
    s.odds = line == 1 ? 273 : 1250;
    s.favourite = line == 1;
    s.weight = 118;
    s.medication = "L";
    s.equipment = line == 1 ? "bf" : "";
    s.claiming_price = 10000;
    s.claimed_price = line == 1 ? 10000 : 0;
    s.claimed_by = line == 1 ? "JONES MICHAEL" : "";
    s.start_position = 1;
    s.calls = {{1, 2, 150}, {2, 1, 0}, {kFinalCall, static_cast<uint8_t>(line), line == 1 ? 0u : 175u}};
    s.official_finish = static_cast<uint8_t>(line == 1 ? 1 : 3);
    s.crossed = static_cast<uint8_t>(line);
    s.dead_heat = line == 1;
    s.disqualified = line == 2;
    s.speed_rating = static_cast<int16_t>(line == 1 ? 98 : 0);
    s.comment = "bobbled start,checked 3/8";
    s.win_payoff = line == 1 ? 746 : kNoAmount;
    s.place_payoff = line == 1 ? 384 : kNoAmount;
    s.show_payoff = 294;
    r.starters.push_back(s);
  }
  return r;
}

// The stream closes when the function returns, so the bytes have been handed to the file before a
// test opens it.
void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

RaceDetails Bare(ChartKey key) {
  RaceDetails r;
  r.key = key;
  return r;
}

// kKeyA and kKeyB differ only in the race number, while kKeyC has another day and track. The line
// index is 0 in all three, which makes them race keys and not starter keys.
const ChartKey kKeyA = MakeChartKey(17000, 7, 3, 0);
const ChartKey kKeyB = MakeChartKey(17000, 7, 4, 0);
const ChartKey kKeyC = MakeChartKey(17001, 11, 1, 0);

TEST(Details, EveryFieldComesBackByRaceKeyWhateverTheLineIndex) {
  testing::TempDir dir;
  // The races are passed as C, A, B, out of key order, so the lookups below must not depend on the
  // order given to the encoder.
  WriteFile(dir.path() / kDetailsFile, EncodeDetailsFile({FullRace(kKeyC), FullRace(kKeyA), Bare(kKeyB)}));
  Details d;
  d.Open(dir.prefix());
  ASSERT_EQ(d.state(), Details::State::kOpen) << d.Problem();
  EXPECT_EQ(d.RaceCount(), 3);
  for (ChartKey k : {kKeyA, kKeyC}) {
    const std::optional<RaceDetails> r = d.Race(WithLineIndex(k, 2));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, FullRace(k));
    ASSERT_NE(r->Start(2), nullptr);
    EXPECT_DOUBLE_EQ(r->Start(2)->Odds(), 12.5);
    EXPECT_TRUE(r->Start(1)->HasBlinkers());
    EXPECT_TRUE(r->Start(2)->HasLasix());
    EXPECT_EQ(r->Start(3), nullptr);
  }
  EXPECT_EQ(*d.Race(kKeyB), Bare(kKeyB));
  ASSERT_TRUE(d.Start(WithLineIndex(kKeyC, 1)));
  EXPECT_EQ(*d.Start(WithLineIndex(kKeyC, 1)), FullRace(kKeyC).starters[0]);
  EXPECT_FALSE(d.Start(WithLineIndex(kKeyC, 3)));
  // Two ways to miss: a race number one past kKeyB on the same day and track, and a day before
  // that of any stored race.
  EXPECT_FALSE(d.Race(MakeChartKey(17000, 7, 5, 0)));
  EXPECT_FALSE(d.Race(MakeChartKey(16999, 7, 3, 0)));
  // A race or line that is not found is an ordinary answer and must not be reported as a problem.
  EXPECT_TRUE(d.Problem().empty());
  EXPECT_EQ(d.AllBlocks().size(), 3u);
}

TEST(Details, AMissingFileIsNoDetailsAndNoProblem) {
  testing::TempDir dir;
  Details d;
  d.Open(dir.prefix());
  // A missing file gives kNone, which stays distinct from kDamaged, so a database without details
  // opens quietly.
  EXPECT_EQ(d.state(), Details::State::kNone);
  EXPECT_TRUE(d.Problem().empty());
  EXPECT_FALSE(d.Race(kKeyA));
}

TEST(Details, DamageIsNamedWithTheFileAndGivesNoDetails) {
  const std::vector<uint8_t> good = EncodeDetailsFile({FullRace(kKeyA), FullRace(kKeyB)});
  struct Case {
    const char* what;
    // Edits the bytes in place, so each case is given its own copy of the good file.
    std::function<void(std::vector<uint8_t>&)> damage;
    bool opens;  // the damage shows only when the race is read
  };
  // The offsets rest on a file of two races: a 16-byte header with the version at byte 8, two
  // 16-byte entries, then the first block at 3 * 16 = 48, starting with its codec byte. Damage to
  // the header is found on opening; damage to an entry or a block only when that race is read. A
  // change of layout or of the number of races in the good file moves these offsets.
  const std::vector<Case> cases = {
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, false},
      {"not a details file", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, false},
      {"another version", [](std::vector<uint8_t>& b) { b[8] = 9; }, false},
      {"more races than it holds", [](std::vector<uint8_t>& b) { b[14] = 0x7F; }, false},
      {"cut short", [](std::vector<uint8_t>& b) { b.erase(b.end() - 40, b.end()); }, true},
      {"a block's byte flipped", [](std::vector<uint8_t>& b) { b[3 * 16 + 5] ^= 0x5A; }, true},
      {"a block of an unknown codec", [](std::vector<uint8_t>& b) { b[3 * 16] = 0x7F; }, true},
      {"an entry pointing outside", [](std::vector<uint8_t>& b) { b[16 + 4] = 0xF0; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    testing::TempDir dir;
    WriteFile(dir.path() / kDetailsFile, bytes);
    Details d;
    d.Open(dir.prefix());
    EXPECT_EQ(d.HasDetails(), c.opens);
    // Only one of the two races has to fail, as damage to one block may leave the other readable.
    // This must run before the check of Problem(), because in the cases that open it is the
    // reading that finds the damage.
    EXPECT_FALSE(d.Race(kKeyA) && d.Race(kKeyB));
    EXPECT_NE(d.Problem().find(dir.prefix() + kDetailsFile), std::string::npos) << d.Problem();
  }
}

TEST(Details, TheMainProgramsStoresOpenWithoutDetailsAndPastDamagedOnes) {
  DatabaseDraft draft;
  draft.trainers.push_back({1, "TRAINER ONE", {}});
  draft.jockeys.push_back({1, "JOCKEY ONE", {}});
  draft.horses.push_back({1, "ONE HORSE", 1, 1, 40, {}});
  RaceDraft race;
  race.day = 17000;
  race.track = 7;
  race.race = 3;
  StarterDraft starter;
  starter.horse = 1;
  starter.trainer = 1;
  starter.jockey = 1;
  race.starters.push_back(starter);
  draft.races.push_back(race);

  testing::TempDir plain;
  WriteDatabase(draft, plain.prefix());
  EXPECT_FALSE(std::filesystem::exists(plain.path() / kDetailsFile));
  RacingStores stores;
  stores.OpenForTurfbook(plain.prefix());
  EXPECT_EQ(stores.details.state(), Details::State::kNone);
  stores.CloseForTurfbook();

  // The details are given key 0, and the race is later found under kKeyA with that key in it: the
  // writer takes the key from the draft's day 17000, track 7 and race 3.
  draft.races[0].details = FullRace(0);
  // The draft race has a single starter, so the second one of FullRace is dropped to match.
  draft.races[0].details->starters.resize(1);
  testing::TempDir with;
  WriteDatabase(draft, with.prefix());
  stores.OpenForTurfbook(with.prefix());
  const std::optional<RaceDetails> r = stores.details.Race(kKeyA);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->key, kKeyA);
  EXPECT_EQ(r->starters[0].program, "1A");
  stores.CloseForTurfbook();

  // Ten bytes are fewer than the 16 of the header, so the damage shows on opening. The stores are
  // closed first, so the file is not cut while they hold it open.
  std::filesystem::resize_file(with.path() / kDetailsFile, 10);
  stores.OpenForTurfbook(with.prefix());
  EXPECT_EQ(stores.details.state(), Details::State::kDamaged);
  // The charts still open and count their one race, so damaged details do not take the main
  // database down with them.
  EXPECT_EQ(stores.charts.Runs().first, 1);
  stores.CloseForTurfbook();
}

// An import writes the new races into DETAILS.UPD, searched first, and DETAILS.DAT
// whole only now and then; either way the old races stay and the new ones are put in.
TEST(Details, AnImportAddsToTheUpdateFileAndNowAndThenWritesBothWhole) {
  testing::TempDir dir;
  std::vector<RaceDetails> many;
  // Fifteen filler races make the main file large enough that the two added blocks stay under an
  // eighth of it; otherwise the main file would be written even when whole is false.
  for (int r = 1; r <= 15; ++r) many.push_back(FullRace(MakeChartKey(16000, 3, r, 0)));
  many.push_back(FullRace(kKeyA));
  many.push_back(FullRace(kKeyB));
  WriteFile(dir.path() / kDetailsFile, EncodeDetailsFile(many));
  Details old;
  old.Open(dir.prefix());
  RaceDetails newer = Bare(kKeyB);
  newer.footnotes = "newer";
  const std::vector<DetailsBlock> added = {EncodeDetailsBlock(newer), EncodeDetailsBlock(FullRace(kKeyC))};
  for (bool whole : {false, true}) {
    for (bool added_wins : {true, false}) {
      SCOPED_TRACE(std::to_string(whole) + std::to_string(added_wins));
      const auto files = DetailsFilesAfter(old, added, added_wins, whole);
      EXPECT_EQ(files.count(kDetailsFile), whole ? 1u : 0u);
      testing::TempDir next;
      // With whole false only the update file is returned, so the old main file has to be there
      // already; with whole true it is overwritten by the new one.
      std::filesystem::copy_file(dir.path() / kDetailsFile, next.path() / kDetailsFile);
      for (const auto& [name, bytes] : files) WriteFile(next.path() / name, bytes);
      Details merged;
      merged.Open(next.prefix());
      ASSERT_TRUE(merged.HasDetails());
      // 15 filler races, kKeyA and kKeyB make 17; the added kKeyB replaces or yields to the old
      // one and kKeyC is new, which gives 18. A race held in both files is counted once.
      EXPECT_EQ(merged.AllBlocks().size(), 18u);
      EXPECT_EQ(*merged.Race(kKeyA), FullRace(kKeyA));
      EXPECT_EQ(*merged.Race(kKeyC), FullRace(kKeyC));
      EXPECT_EQ(merged.Race(kKeyB)->footnotes, added_wins ? "newer" : FullRace(kKeyB).footnotes);
    }
  }
  // An update file beyond an eighth of the main one: both are written whole.
  std::vector<DetailsBlock> lots;
  // Fifteen full races against the 17 of the main file are far beyond an eighth, so the main file
  // is written although whole is false.
  for (int r = 1; r <= 15; ++r) lots.push_back(EncodeDetailsBlock(FullRace(MakeChartKey(18000, 3, r, 0))));
  const auto files = DetailsFilesAfter(old, lots, true, false);
  ASSERT_EQ(files.count(kDetailsFile), 1u);
  // The update file is then a header with no entries, since its races have moved into the main
  // file.
  EXPECT_EQ(files.at(kDetailsUpdateFile).size(), 16u);
}

// DETAILS.DAT as the first version of the store wrote it (zlib blocks): FullRace(kKeyA)
// and Bare(kKeyB).
std::vector<uint8_t> FirstVersionFile() {
  // The bytes are fixed here and not made by the encoder, so a change to the encoder cannot alter
  // what the reading of old files is tested against.
  const std::string hex =
    "544244455441494c010000000200000042681c60030000007301000008020000"
    "42681c801b000000170000002a00000078017d8eb14e02411445efcc22410389"
    "2636188b67a3858041286c5758c2ea2ab20b1a6d74168640804597d1585afa05"
    "7e839dbf6162e13f589a98d859ea009aa8314e329337efdef7cedd6c2f9e44e1"
    "29d195439e8027faa73d4993ffabcd6120572f6551aab854b21dc7b63c32778b"
    "b463babaaa955dcba243cb743daa38c5b152df3b30dd62c6788c012f73c0fc22"
    "70bd04bc11b08a36ce708c2db0381cd952642a2a0ffa328e7da964d80944d811"
    "019b41f5bcd3e8ea18f27476054860abb2ab793b76a16c5ace343c3d432511f6"
    "7914d6a5682861209fcede03b85d06449221865ad869492d4d8da4f4faba168f"
    "1600f900e451addb856df26ad61ef903dfefc9260945aa2d69a844a852d468cb"
    "465777736b1b299262289b19fe231847d634e618605c80c1e1f05ba3ac7fe465"
    "06e3379aceb519888e5fc67c24f1859e30bf219f3970a58dcbfaf26914cfc83d"
    "0f021932e4234f112032664e68a3a5c02f08bfd33d436ff907f2fe7946900f73"
    "867a3d00000000000000000000000000780173ca9069604001ffa180a101ce02"
    "cb0300321d11b7000000000000000000";
  std::vector<uint8_t> bytes;
  // Each pair of digits becomes one byte, so "1f" would give 31; the test i + 1 < size keeps a
  // lone last digit from being read as a pair.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// An older import's file reads, and the files an import writes from it, carrying its
// blocks over undecoded beside new ones, read every race.
TEST(Details, AFirstVersionFileReadsAndItsBlocksCarryIntoTheFilesAnImportWrites) {
  testing::TempDir dir;
  WriteFile(dir.path() / kDetailsFile, FirstVersionFile());
  Details old;
  old.Open(dir.prefix());
  ASSERT_EQ(old.state(), Details::State::kOpen) << old.Problem();
  EXPECT_EQ(*old.Race(kKeyA), FullRace(kKeyA));
  EXPECT_EQ(*old.Race(kKeyB), Bare(kKeyB));
  // With whole false the old main file stays in its first version beside an update file of the
  // current one, so the merged store must read both layouts at once.
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole);
    RaceDetails newer = Bare(kKeyB);
    newer.footnotes = "newer";
    const auto files = DetailsFilesAfter(old, {EncodeDetailsBlock(newer), EncodeDetailsBlock(FullRace(kKeyC))}, true, whole);
    testing::TempDir next;
    std::filesystem::copy_file(dir.path() / kDetailsFile, next.path() / kDetailsFile);
    for (const auto& [name, bytes] : files) {
      WriteFile(next.path() / name, bytes);
      EXPECT_EQ(bytes.at(8), kDetailsVersion) << name;
    }
    Details merged;
    merged.Open(next.prefix());
    ASSERT_EQ(merged.state(), Details::State::kOpen) << merged.Problem();
    EXPECT_EQ(*merged.Race(kKeyA), FullRace(kKeyA));
    EXPECT_EQ(merged.Race(kKeyB)->footnotes, "newer");
    EXPECT_EQ(*merged.Race(kKeyC), FullRace(kKeyC));
  }
}

// Footnotes name the starters in capitals; whatever they hold comes back as written.
TEST(Details, FootnotesComeBackAsWrittenWhateverNamesTheyHold) {
  RaceDetails race = Bare(kKeyA);
  // "Al" begins "Alpha", which begins "Alpha Beta", so names overlap as prefixes; a name with
  // non-ASCII bytes and an empty name are the other awkward cases.
  for (const char* name : {"Alpha", "Alpha Beta", "Al", "Zo\xc3\xab Star", ""}) {
    StartDetails s;
    s.line = static_cast<uint8_t>(race.starters.size() + 1);
    s.horse = name;
    race.starters.push_back(s);
  }
  // The texts hold names in a sentence, names run together without spaces, the raw bytes \x01 and
  // \xff, names in mixed or partial capitals, a name alone, and nothing. The non-ASCII bytes of
  // "Zoë" are the same here as in the starter's name; only its ASCII letters are in capitals.
  for (const std::string& footnotes : std::vector<std::string>{
           "ALPHA BETA led, ALPHA chased, AL was slow, ZO\xc3\xab STAR closed.", "ALPHAALPHA BETAALPHA",
           "a mark \x01 and \x01\xff and \xff\x01", "alpha Alpha ALPH", "ALPHA", ""}) {
    SCOPED_TRACE(footnotes);
    race.footnotes = footnotes;
    std::string problem;
    const std::optional<RaceDetails> back = DecodeDetailsBlock(EncodeDetailsBlock(race), &problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, race);
  }
}

TEST(Details, TwoRacesOfOneKeyAreRefused) {
  // The two keys differ as numbers but name one race, so duplicates are judged without the line
  // index.
  EXPECT_THROW(EncodeDetailsFile({FullRace(kKeyA), FullRace(WithLineIndex(kKeyA, 3))}), std::invalid_argument);
}

}  // namespace
}  // namespace turfbook

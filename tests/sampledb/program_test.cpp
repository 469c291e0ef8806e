// SPDX-License-Identifier: MIT
// The sampledb program as a user runs it: its files, its refusals and its messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_sampledb.h"
#include "store/db_writer.h"
#include "store/horses.h"
#include "store/text.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using turfbook::testing::ProgramRun;
using turfbook::testing::ReadWholeFile;
using turfbook::testing::RunSampledb;
using turfbook::testing::TempDir;

// The fixed --today keeps the clock out of the result, so the seed alone decides what differs
// between two runs. The folder comes last; tests that need --force insert it at the front.
std::vector<std::string> TinyArgs(const std::string& seed, const fs::path& out) {
  return {"--scale", "tiny", "--seed", seed, "--today", "2025-06-15", out.string()};
}

// The contents stand in the order of kDatabaseFiles, so index i names the same file in two results
// and in that list.
std::vector<std::string> ReadDatabase(const fs::path& folder) {
  std::vector<std::string> files;
  for (const char* name : kDatabaseFiles) files.push_back(ReadWholeFile(folder / name));
  return files;
}

TEST(SampledbProgram, SameOptionsGiveTheSameBytesAndAnotherSeedOtherBytes) {
  TempDir dir;
  ASSERT_EQ(RunSampledb(TinyArgs("3", dir.path() / "a")).status, 0);
  ASSERT_EQ(RunSampledb(TinyArgs("3", dir.path() / "b")).status, 0);
  ASSERT_EQ(RunSampledb(TinyArgs("4", dir.path() / "c")).status, 0);
  const auto a = ReadDatabase(dir.path() / "a");
  const auto b = ReadDatabase(dir.path() / "b");
  const auto c = ReadDatabase(dir.path() / "c");
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_FALSE(a[i].empty()) << kDatabaseFiles[i];
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files on a mismatch.
    EXPECT_TRUE(a[i] == b[i]) << kDatabaseFiles[i] << " differs between two runs";
  }
  EXPECT_FALSE(a[1] == c[1]) << "another seed gives another CHART.IDX";
  EXPECT_FALSE(a[2] == c[2]) << "and another HORSE.IDX";
}

// The files of one fixed run, as a 64-bit FNV-1a digest each: a change to the writer or
// the generator that moves any byte shows here.
TEST(SampledbProgram, AFixedRunGivesTheSameBytesAsBefore) {
  struct Digest {
    const char* file;
    uint64_t fnv1a;
  };
  // A deliberate change to the writer or generator needs new digests for the files it touches.
  // Seed, scale and date must stay those of TinyArgs("3", ...), or the whole table is void.
  const Digest expected[] = {
      {"CHART.MAP", 0xd84e666ca0beda49u},
      {"CHART.IDX", 0xbcc3e249e91999ffu},
      {"HORSE.IDX", 0x1d8b3601b3a2c82cu},
      {"HORSE.MAP", 0x65cf6dd603c77606u},
      {"trainer.IDX", 0xd4419a6e24415a56u},
      {"trainer.MAP", 0xf4973c57dc5c3d41u},
      {"Barn.IDX", 0x071b0890a0b5bed9u},
      {"Barn.MAP", 0xc02744cfc1a6a2b1u},
      {"jockey.IDX", 0xd6ee37ab50127da8u},
      {"jockey.MAP", 0x5dd60372b68724b2u},
      {"Jock.IDX", 0xe3078880b56451e7u},
      {"Jock.MAP", 0x161824e110cca164u},
  };
  TempDir dir;
  const fs::path data = dir.path() / "Data";  // the lock file goes beside it, in dir
  ASSERT_EQ(RunSampledb(TinyArgs("3", data)).status, 0);
  for (const Digest& d : expected) {
    uint64_t h = 0xcbf29ce484222325u;
    // The bytes are taken as unsigned char: where char is signed, a byte from 0x80 up would be
    // sign-extended and flip the upper bits of the digest.
    for (unsigned char c : ReadWholeFile(data / d.file)) {
      // FNV-1a mixes the byte in before it multiplies; the other order is FNV-1 and gives other
      // digests. The product wraps modulo 2^64 by design.
      h ^= c;
      h *= 0x100000001b3u;
    }
    EXPECT_EQ(h, d.fnv1a) << d.file;
  }
}

TEST(SampledbProgram, RefusesToOverwriteADatabaseUnlessForced) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";  // the lock file goes beside it, in dir
  ASSERT_EQ(RunSampledb(TinyArgs("3", data)).status, 0);
  const auto before = ReadDatabase(data);

  // Another seed than the first run's, so files that were overwritten despite the refusal would
  // differ from `before`.
  const ProgramRun refused = RunSampledb(TinyArgs("9", data));
  // A refusal ends with status 1, while a bad command line ends with status 2.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find((data / "CHART.MAP").string()), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  EXPECT_TRUE(ReadDatabase(data) == before) << "a refused run leaves the files alone";

  std::vector<std::string> forced = TinyArgs("9", data);
  forced.insert(forced.begin(), "--force");
  EXPECT_EQ(RunSampledb(forced).status, 0);
  EXPECT_FALSE(ReadDatabase(data) == before);
}

// A single stray file, not the CHART.MAP that the previous test sees reported, must be enough to
// stop the run. The stray file keeps its content, and no CHART.MAP appears beside it.
TEST(SampledbProgram, RefusesWhenAnyOneDatabaseFileIsThere) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";  // the lock file goes beside it, in dir
  fs::create_directories(data);
  {
    // The inner block closes the stream, so the byte is on disk before the program looks.
    std::ofstream stray(data / "Jock.MAP");
    stray << "x";
  }
  const ProgramRun run = RunSampledb(TinyArgs("3", data));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Jock.MAP"), std::string::npos) << run.err;
  EXPECT_EQ(ReadWholeFile(data / "Jock.MAP"), "x");
  EXPECT_FALSE(fs::exists(data / "CHART.MAP"));
}

// A new sample database over an imported folder takes the import's side files with
// the old database (keys of another database would give its people's numbers to the
// next import); a folder of other files is not taken at all.
TEST(SampledbProgram, ForceReplacesTheWholeDatabaseWithItsSideFiles) {
  TempDir dir;
  const fs::path out = dir.path() / "Data";
  ASSERT_EQ(RunSampledb(TinyArgs("3", out)).status, 0);
  // The unnamed stream is destroyed at the end of the statement, which writes and closes the file
  // before the next run.
  std::ofstream(out / "chartimport.keys") << "T 77 1\n";
  std::ofstream(out / "CD-20250426.card") << "card";
  std::vector<std::string> forced = TinyArgs("9", out);
  forced.insert(forced.begin(), "--force");
  const ProgramRun run = RunSampledb(forced);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(out / "chartimport.keys"));
  EXPECT_FALSE(fs::exists(out / "CD-20250426.card"));
  for (const char* name : kDatabaseFiles) EXPECT_TRUE(fs::exists(out / name)) << name;

  // The folder holds no database file, just a foreign one. Even with --force the run must name
  // that file, leave it as it was and write nothing beside it.
  const fs::path mine = dir.path() / "Mine";
  fs::create_directories(mine);
  std::ofstream(mine / "notes.txt") << "mine";
  forced = TinyArgs("9", mine);
  forced.insert(forced.begin(), "--force");
  const ProgramRun refused = RunSampledb(forced);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("notes.txt"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadWholeFile(mine / "notes.txt"), "mine");
  EXPECT_FALSE(fs::exists(mine / "CHART.MAP"));
}

TEST(SampledbProgram, CreatesTheFolderWithItsParents) {
  TempDir dir;
  // Neither "home" nor "Data" exists yet, so one missing level more than in the other tests has to
  // be made.
  const fs::path out = dir.path() / "home" / "Data";
  ASSERT_EQ(RunSampledb(TinyArgs("3", out)).status, 0);
  for (const char* name : kDatabaseFiles) EXPECT_TRUE(fs::exists(out / name)) << name;
}

TEST(SampledbProgram, ReportsWhatItWroteAndHorsesThatCanBeLookedUp) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";  // the lock file goes beside it, in dir
  const ProgramRun run = RunSampledb(TinyArgs("3", data));
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* word : {"races", "starters", "horses", "trainers", "jockeys"})
    EXPECT_NE(run.out.find(word), std::string::npos) << word << "\n" << run.out;
  EXPECT_NE(run.out.find("to Sat 14-Jun-2025"), std::string::npos) << "the data end the day before today";

  std::vector<std::string> lines;
  // Collects the lines that end in a newline; text after the last newline would be left out.
  for (size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(run.out.substr(at, end - at));
  const auto heading = std::find(lines.begin(), lines.end(), "Horses to try:");
  ASSERT_NE(heading, lines.end()) << run.out;
  Horses horses;
  // The store takes a path prefix, not a folder, so the closing slash is needed.
  horses.OpenHorseIndex(data.string() + "/");
  size_t tried = 0;
  // Each line after the heading is taken for a horse, so the list must stay the last thing the
  // program prints. A line shorter than two characters would make substr throw.
  for (auto line = heading + 1; line != lines.end(); ++line) {
    // "  NAME (padded to 18)  why"
    const std::string name = line->substr(2, 18);
    HorseRecord record;
    // The printed name has 18 columns and the lookup wants 24, hence the padding. A result above 0
    // means the name was found.
    EXPECT_GT(horses.FindHorseName(PadText(name, 24), record), 0) << "\"" << name << "\"";
    ++tried;
  }
  horses.CloseHorseIndex();
  // Without this an empty list would pass, as the loop above would check nothing.
  EXPECT_GE(tried, 3u);
}

TEST(SampledbProgram, HelpShowsTheOptions) {
  const ProgramRun run = RunSampledb({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* word : {"usage: sampledb", "--scale", "--seed", "--today", "--force", "OUTDIR"})
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(SampledbProgram, BadOptionsGiveOneLineOfUsageAndStatusTwo) {
  TempDir dir;
  const std::string out = (dir.path() / "db").string();
  // The twenty nines exceed the largest 64-bit number, so they test overflow rather than spelling.
  // 2025-02-30 has the right form but is no day of the calendar, and 1990-01-01 is a real date
  // outside the accepted years.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "OUTDIR is missing"},
      {{"--scale", "huge", out}, "--scale must be tiny, demo or full"},
      {{"--scale"}, "--scale needs a value"},
      {{"--seed", "x1", out}, "--seed must be a whole number"},
      {{"--seed", "99999999999999999999", out}, "--seed must be a whole number"},
      {{"--today", "2025-02-30", out}, "--today must be a date"},
      {{"--today", "1990-01-01", out}, "--today must lie in the years 2000 to 2099"},
      {{"--bogus", out}, "unknown option --bogus"},
      {{out, out}, "only one OUTDIR"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunSampledb(c.args);
    SCOPED_TRACE(c.says);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: sampledb [--scale"), std::string::npos) << run.err;
    // Together with the two searches above, this shows that the complaint and the usage share one
    // line on the error stream.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // Checked once after the loop, since every case that names a folder names this one.
  EXPECT_FALSE(fs::exists(out)) << "nothing is written after a bad option";
}

}  // namespace
}  // namespace turfbook

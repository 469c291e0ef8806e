// SPDX-License-Identifier: MIT
// DETAILS.DAT written whole as it is made: the bytes of the file made in memory, from
// old files on disk or in memory, with blocks of the update file and added blocks
// winning, across reads larger than one window of the old file.
#include "store/details.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "support/temp_dir.h"

namespace turfbook {
namespace {

// A race whose footnotes do not compress, so that a few races fill megabytes.
RaceDetails Race(int number, const std::string& tag, size_t footnote_bytes) {
  RaceDetails r;
  r.key = MakeChartKey(static_cast<DayNumber>(17000 + number / 16), 5, number % 16, 0);
  r.race_name = tag + " " + std::to_string(number);
  std::mt19937 random(static_cast<unsigned>(number * 31 + tag.size()));
  for (size_t i = 0; i < footnote_bytes; ++i) r.footnotes += static_cast<char>('A' + random() % 26);
  return r;
}

std::vector<uint8_t> Streamed(const DetailsFileStream& plan) {
  std::vector<uint8_t> out;
  plan.Put([&](std::string_view piece) { out.insert(out.end(), piece.begin(), piece.end()); });
  return out;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

TEST(DetailsFileStream, GivesTheBytesOfTheWholeFileMadeInMemory) {
  // DETAILS.DAT: races 1..139, about 5 MB (more than a window of reads).
  std::vector<RaceDetails> main, update;
  for (int n = 1; n <= 139; ++n) main.push_back(Race(n, "old", n % 7 == 0 ? 300 + 37 * n : 60000));
  // DETAILS.UPD: a newer race 4 and a race 140.
  update = {Race(4, "newer", 900), Race(140, "update", 1200)};
  // Added: a newest race 4, a newer race 10 and a race 0.
  const std::vector<DetailsBlock> added = {EncodeDetailsBlock(Race(4, "newest", 50)),
                                           EncodeDetailsBlock(Race(10, "added", 2000)),
                                           EncodeDetailsBlock(Race(0, "added", 10))};
  testing::TempDir dir;
  WriteFile(dir.path() / kDetailsFile, EncodeDetailsFile(main));
  WriteFile(dir.path() / kDetailsUpdateFile, EncodeDetailsFile(update));
  ASSERT_GT(std::filesystem::file_size(dir.path() / kDetailsFile), uintmax_t{4} << 20);
  Details on_disk;
  on_disk.Open(dir.prefix());
  Details in_memory;
  in_memory.OpenBytes(EncodeDetailsFile(main), "memory");
  // The same blocks in a file of version 1, whose blocks are carried over with the
  // codec byte of its layout put before them.
  testing::TempDir first;
  std::vector<uint8_t> version_1 = EncodeDetailsFile(main);
  version_1[8] = 1;
  version_1[9] = 0;
  WriteFile(first.path() / kDetailsFile, version_1);
  Details of_version_1;
  of_version_1.Open(first.prefix());
  for (const Details* old : {&on_disk, &in_memory, &of_version_1}) {
    SCOPED_TRACE(old == &on_disk ? "on disk" : old == &in_memory ? "in memory" : "version 1");
    const std::vector<uint8_t> whole = DetailsFilesAfter(*old, added, true, true).at(kDetailsFile);
    const std::shared_ptr<const DetailsFileStream> plan = DetailsFileStream::Plan(*old, added);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->Size(), whole.size());
    EXPECT_EQ(Streamed(*plan), whole);
  }
  // Races left out (those a past-performance import holds as partial races): the file
  // of the past-performance layout.
  const std::vector<ChartKey> left_out = {Race(4, "", 0).key, Race(7, "", 0).key, Race(140, "", 0).key};
  const std::shared_ptr<const DetailsFileStream> without = DetailsFileStream::Plan(on_disk, added, left_out);
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(Streamed(*without), CanonicalDetailsFiles(on_disk, added, {}, left_out).at(kDetailsFile));
  // Nothing old: the added blocks alone.
  Details none;
  const std::shared_ptr<const DetailsFileStream> fresh = DetailsFileStream::Plan(none, added);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Streamed(*fresh), DetailsFilesAfter(none, added, true, true).at(kDetailsFile));
}

TEST(DetailsFileStream, ADamagedOldFileIsLeftToTheFileMadeInMemory) {
  const std::vector<uint8_t> bytes =
      EncodeDetailsFile(std::vector<RaceDetails>{Race(1, "old", 100), Race(2, "old", 100)});
  Details old;
  old.OpenBytes(std::vector<uint8_t>(bytes.begin(), bytes.end() - 20), "cut");  // the last block cut short
  EXPECT_EQ(DetailsFileStream::Plan(old, {}), nullptr);
  EXPECT_EQ(DetailsFileStream::Plan(old, {EncodeDetailsBlock(Race(1, "a", 1)), EncodeDetailsBlock(Race(1, "b", 1))}),
            nullptr);
}

}  // namespace
}  // namespace turfbook

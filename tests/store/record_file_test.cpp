// SPDX-License-Identifier: MIT
#include "store/record_file.h"

#include <gtest/gtest.h>

#include "store/store_error.h"
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdio>

namespace turfbook {
namespace {

// Checks that RecordFile returns the right bytes for whole records and raises StoreError
// otherwise: from memory at several record sizes and lengths, from a missing path, and from a real
// file that shrinks and grows while open. Counting supplies the bytes; i * 7 alone repeats after
// 256 bytes, so i / 256 is added, and offset 256 gives 1 where offset 0 gives 0. Neighbouring
// stretches of 256 bytes therefore differ.
std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return v;
}

TEST(RecordFile, ReadsEveryRecordAndRejectsEveryCutLength) {
  for (size_t record_size : {2u, 4u, 8u, 32u}) {
    for (size_t length : {size_t{0}, record_size - 1, record_size, 3 * record_size + 1,
                          RecordFile::kBlockSize - 1, RecordFile::kBlockSize + record_size,
                          5 * RecordFile::kBlockSize + 3}) {
      std::vector<uint8_t> bytes = Counting(length);
      RecordFile f;
      f.Open(MemorySource(bytes), "/data/TEST.IDX", record_size);
      int64_t whole = static_cast<int64_t>(length / record_size);
      EXPECT_EQ(f.RecordCount(), whole);
      std::vector<uint8_t> out(record_size);
      // Backwards, so that blocks are fetched out of order.
      for (int64_t r = whole - 1; r >= 0; --r) {
        f.Read(r, out.data());
        ASSERT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + r * record_size));
      }
      std::string what;
      try {
        f.Read(whole, out.data());
      } catch (const StoreError& e) {
        what = e.what();
      }
      std::string head = "cannot read record " + std::to_string(whole) + " of /data/TEST.IDX: ";
      // The remainder picks the message. With 8-byte records, 25 bytes hold three, and record 3
      // has one byte left at offset 24, so it is cut short; 8 bytes hold one, and record 1 starts
      // exactly at the end.
      EXPECT_EQ(what, head + (length % record_size ? "the file ends inside the record (cut short)"
                                                    : "beyond the end of the file"));
      EXPECT_THROW(f.Read(-1, out.data()), StoreError);
      if (whole > 0) {
        // Room for one record more than exists, so the failing run of whole + 1 records below
        // cannot write past the buffer.
        std::vector<uint8_t> run((whole + 1) * record_size);
        f.ReadRun(0, whole, run.data());
        EXPECT_TRUE(std::equal(run.begin(), run.begin() + whole * record_size, bytes.begin()));
        EXPECT_THROW(f.ReadRun(0, whole + 1, run.data()), StoreError);
      }
    }
  }
}

TEST(RecordFile, AMissingFileNamesItself) {
  RecordFile f;
  try {
    f.Open("/nonexistent/folder/CHART.MAP", 8);
    FAIL();
  } catch (const StoreError& e) {
    EXPECT_STREQ(e.what(), "cannot open /nonexistent/folder/CHART.MAP: No such file or directory");
    EXPECT_EQ(e.path(), "/nonexistent/folder/CHART.MAP");
  }
}

}  // namespace
}  // namespace turfbook

namespace turfbook {
namespace {

TEST(RecordFile, AMappedFileCutShortUnderTheReaderRaisesTheErrorNotACrash) {
  testing::TempDir dir;
  const std::string path = (dir.path() / "CHART.IDX").string();
  {
    std::vector<uint8_t> bytes = Counting(64 * 1024);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  RecordFile file;
  file.Open(path, 32);
  uint8_t out[32];
  file.Read(1500, out);
  // Record 1500 starts at byte 48000, while 4096 bytes keep only records 0 to 127. Touching a
  // mapped page past the end of its file raises SIGBUS, which has to surface here as StoreError.
  ASSERT_EQ(truncate(path.c_str(), 4096), 0);
  // Not yet revalidated: the page under record 1500 is gone from the file.
  std::string what;
  try {
    file.Read(1500, out);
  } catch (const StoreError& e) {
    what = e.what();
  }
  EXPECT_EQ(what, "cannot read record 1500 of " + path +
                      ": beyond the end of the file (it was cut short while open)");
  EXPECT_TRUE(file.Revalidate());
  EXPECT_THROW(file.Read(1500, out), StoreError);
  file.Read(100, out);
  EXPECT_EQ(out[0], Counting(3201)[3200]);
  // Emptied, then filled again: read through blocks, then mapped again.
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  EXPECT_TRUE(file.Revalidate());
  EXPECT_THROW(file.Read(0, out), StoreError);
  ASSERT_EQ(truncate(path.c_str(), 8192), 0);
  EXPECT_TRUE(file.Revalidate());
  // Growing a file with truncate fills it with zeros; record 255 is bytes 8160 to 8191, the last
  // ones.
  file.Read(255, out);
  EXPECT_EQ(out[31], 0);
}

}  // namespace
}  // namespace turfbook

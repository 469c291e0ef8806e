// SPDX-License-Identifier: MIT
// The import's input files: plain, compressed and zipped charts read as the plain
// ones, other compression named, the size limit before and after uncompressing,
// files that are not regular files; the person keys file; the names' helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chartimport/chart_names.h"
#include "chartimport/input_file.h"
#include "chartimport/person_keys.h"
#include "support/temp_dir.h"

namespace turfbook::chartimport {
namespace {

namespace fs = std::filesystem;

// Opens in binary mode so that compressed fixtures arrive byte for byte. A path that cannot be
// opened gives an empty string, not a failure, so a missing fixture shows up only in the checks
// that use the result.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// CHARTS_DIR is a macro holding the path as a string, and the build has to define it.
const fs::path kCharts = CHARTS_DIR;

// The fixtures were made with gzip -9n, xz -9 and zip -X of the plain files.
TEST(InputFile, CompressedChartsReadAsThePlainOnes) {
  const std::string plain = Bytes(kCharts / "prx_dead_heat.xml");
  for (const auto& [name, compression] : {std::pair{"prx_dead_heat.xml", ""}, std::pair{"prx_dead_heat.xml.gz", "gzip"},
                                          std::pair{"prx_dead_heat.xml.xz", "xz"}}) {
    const std::string path = (kCharts / name).string();
    const InputFile f = ReadInputFile(path);
    EXPECT_EQ(f.error, "") << name;
    EXPECT_EQ(f.compression, compression);
    // An ASSERT, because the next lines index parts[0], which an empty list does not have.
    ASSERT_EQ(f.parts.size(), 1u) << name;
    // A single chart keeps the path it was read from, with any .gz or .xz ending; a file in a zip
    // is named by the zip's path, a slash and its own name.
    EXPECT_EQ(f.parts[0].name, path);
    EXPECT_EQ(f.parts[0].bytes, plain) << name;
  }
  const std::string zip = (kCharts / "two_days.zip").string();
  const InputFile f = ReadInputFile(zip);
  EXPECT_EQ(f.error, "");
  EXPECT_EQ(f.compression, "zip");
  ASSERT_EQ(f.parts.size(), 3u);
  EXPECT_EQ(f.parts[0].name, zip + "/cd_day1.xml");
  EXPECT_EQ(f.parts[0].bytes, Bytes(kCharts / "cd_day1.xml"));
  // The readme comes back as a part too, in its place between the charts: reading does not pick
  // files by their ending, so callers must expect parts that are no charts.
  EXPECT_EQ(f.parts[1].name, zip + "/readme.txt");
  EXPECT_EQ(f.parts[2].name, zip + "/cd_day2.xml");
  EXPECT_EQ(f.parts[2].bytes, Bytes(kCharts / "cd_day2.xml"));
}

TEST(InputFile, OtherCompressionIsNamed) {
  // The lengths are given where the bytes hold a NUL, at which a plain literal would end: the zstd
  // sample would shrink from 6 bytes to 4.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string("BZh91AY&SY\x01\x02", 12), "bzip2"}, {std::string("\x28\xB5\x2F\xFD\x00\x58", 6), "zstd"},
      {std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8), "7-Zip"}, {"LZIP\x01\x0C", "lzip"},
      {std::string("\x04\x22\x4D\x18\x64\x40", 6), "lz4"}, {std::string("\x5D\x00\x00\x80\x00", 5), "lzma"},
      {std::string("\x1F\x9D\x90<", 4), "compress"}, {std::string("Rar!\x1A\x07\x00", 7), "RAR"}};
  for (const auto& [bytes, name] : cases) {
    EXPECT_EQ(CompressionOf(bytes), name);
    const InputFile f = DecodeInputBytes("day.xml", bytes);
    EXPECT_TRUE(f.parts.empty()) << name;
    // rfind from position 0 can match only at the start, so this checks the beginning of the
    // message and leaves its ending free.
    EXPECT_EQ(f.error.rfind("day.xml: is compressed with " + name + ", which is not read", 0), 0u) << f.error;
  }
  EXPECT_EQ(CompressionOf("<?xml version=\"1.0\"?>"), "");
  EXPECT_EQ(CompressionOf(""), "");
}

TEST(InputFile, DamagedCompressionIsRefused) {
  const std::string gz = Bytes(kCharts / "prx_dead_heat.xml.gz");
  // Half the file still starts with the gzip signature, so it is taken for gzip and fails only
  // while it is uncompressed. What came out before the cut must not be handed on as a part.
  const InputFile cut = DecodeInputBytes("cut.xml.gz", gz.substr(0, gz.size() / 2));
  EXPECT_TRUE(cut.parts.empty());
  EXPECT_EQ(cut.error.rfind("cut.xml.gz: cannot be uncompressed: ", 0), 0u) << cut.error;
  const std::string zip = Bytes(kCharts / "two_days.zip");
  // The first 40 bytes keep the signature at the front but lose the directory that a zip has at
  // its end.
  const InputFile torn = DecodeInputBytes("torn.zip", zip.substr(0, 40));
  EXPECT_TRUE(torn.parts.empty());
  EXPECT_NE(torn.error.find("torn.zip"), std::string::npos) << torn.error;
}

// The limit holds for the file as it is and for what it holds uncompressed (a small
// file of zeros can uncompress to gigabytes).
TEST(InputFile, NothingOverTheLimitIsRead) {
  const std::string plain = Bytes(kCharts / "prx_dead_heat.xml");
  // The limit is inclusive: a file of exactly that many bytes is read, and with a limit one byte
  // lower it is refused.
  EXPECT_EQ(DecodeInputBytes("p.xml", plain, plain.size()).error, "");
  EXPECT_EQ(DecodeInputBytes("p.xml", plain, plain.size() - 1).error,
            "p.xml: is larger than " + std::to_string(plain.size() - 1) + " bytes; larger files are not read");
  for (const char* name : {"prx_dead_heat.xml.gz", "prx_dead_heat.xml.xz", "two_days.zip"}) {
    const InputFile f = DecodeInputBytes(name, Bytes(kCharts / name), 1000);
    EXPECT_TRUE(f.parts.empty()) << name;
    EXPECT_EQ(f.error, std::string(name) + ": holds more than 1000 bytes uncompressed; larger files are not read");
  }
  // A file over 64 MB is refused by its size, before a byte of it is read.
  testing::TempDir dir;
  const fs::path big = dir.path() / "big.xml";
  // The temporary stream is closed at the end of this statement, so its byte is in the file before
  // resize_file extends it with zeros.
  std::ofstream(big).put('<');
  // The limit of 64 MB plus 1 << 20 bytes makes the 65 MB that the message has to name.
  fs::resize_file(big, kMaxInputBytes + (1 << 20));
  EXPECT_EQ(ReadInputFile(big.string()).error,
            big.string() + ": is 65 MB, larger than 64 MB; larger files are not read");
}

// A zip of empty files stored as they are.
std::string ZipOfEmptyFiles(int count) {
  // One pass fills both halves of the archive, the local headers and the central directory. The
  // local half comes first in the finished zip, so positions in it are also offsets in the file.
  std::string local, central;
  // Writes the low `bytes` bytes of the value, lowest first, as zip wants them: 0x04034b50 in 4
  // bytes becomes 50 4B 03 04, which starts with "PK".
  auto put = [](std::string& to, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  for (int i = 0; i < count; ++i) {
    const std::string name = "f" + std::to_string(i) + ".xml";
    // Taken before the header is appended, as the directory must point at the header's first byte.
    // A header is 30 bytes plus the name, so f0.xml starts at 0, f1.xml at 36 and f2.xml at 72.
    const auto offset = static_cast<uint32_t>(local.size());
    put(local, 0x04034b50, 4);
    for (uint32_t v : {10u, 0u, 0u, 0u, 0x21u}) put(local, v, 2);  // version, flags, stored, time, date
    // Zeros are the true values here: the CRC-32 of no data is 0, and both sizes are 0, so no data
    // follows the name.
    for (int k = 0; k < 3; ++k) put(local, 0, 4);                  // crc, sizes
    put(local, static_cast<uint32_t>(name.size()), 2);
    put(local, 0, 2);
    local += name;
    put(central, 0x02014b50, 4);
    // One field more than in the local header: the version that made the entry comes before the
    // version needed to read it. The rest must agree with the local header.
    for (uint32_t v : {20u, 10u, 0u, 0u, 0u, 0x21u}) put(central, v, 2);
    for (int k = 0; k < 3; ++k) put(central, 0, 4);
    put(central, static_cast<uint32_t>(name.size()), 2);
    for (int k = 0; k < 4; ++k) put(central, 0, 2);  // extra, comment, disk, internal
    put(central, 0, 4);                               // external
    put(central, offset, 4);
    central += name;
  }
  std::string zip = local + central;
  put(zip, 0x06054b50, 4);
  put(zip, 0, 2);
  put(zip, 0, 2);
  // The entry count is written twice, for this disk and for the whole archive. Each field has 2
  // bytes, so a count above 65535 would lose its high bits; the 10001 used below fits.
  put(zip, static_cast<uint32_t>(count), 2);
  put(zip, static_cast<uint32_t>(count), 2);
  put(zip, static_cast<uint32_t>(central.size()), 4);
  put(zip, static_cast<uint32_t>(local.size()), 4);
  put(zip, 0, 2);
  return zip;
}

TEST(InputFile, AZipOfTooManyFilesIsRefused) {
  // Three files made by the same helper are accepted, which shows that its zips are well formed
  // and that the refusal below comes from the count alone.
  const InputFile some = DecodeInputBytes("some.zip", ZipOfEmptyFiles(3));
  EXPECT_EQ(some.error, "");
  ASSERT_EQ(some.parts.size(), 3u);
  EXPECT_EQ(some.parts[2].name, "some.zip/f2.xml");
  // One file over the limit of 10000 is the smallest count that must be refused.
  const InputFile many = DecodeInputBytes("many.zip", ZipOfEmptyFiles(static_cast<int>(kMaxZipFiles) + 1));
  EXPECT_TRUE(many.parts.empty());
  EXPECT_EQ(many.error, "many.zip: holds more than 10000 files; larger zip files are not read");
}

// A FIFO would hold the reader until something writes into it; a device never ends.
TEST(InputFile, OnlyARegularFileIsRead) {
  testing::TempDir dir;
  const fs::path fifo = dir.path() / "fifo.xml";
  // Without the FIFO the checks below would be made on a path that does not exist.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadInputFile(fifo.string()).error, fifo.string() + ": cannot be read: it is a FIFO, not a file");
  EXPECT_EQ(ReadInputFile("/dev/zero").error, "/dev/zero: cannot be read: it is a device, not a file");
  EXPECT_EQ(ReadInputFile(dir.path().string()).error, dir.path().string() + ": cannot be read: it is a folder, not a file");
  // `missing` is kept for a path where nothing exists; a FIFO is there but cannot be read, so it
  // must not be reported as missing.
  EXPECT_FALSE(ReadInputFile(fifo.string()).missing);
  const InputFile none = ReadInputFile((dir.path() / "none.xml").string());
  EXPECT_TRUE(none.missing);
  EXPECT_NE(none.error.find("none.xml: cannot be read: "), std::string::npos);
}

TEST(PersonKeys, AnyKeyComesBackAsItWas) {
  // Each key holds something that could break a line-based file: a space, a percent sign, a tab, a
  // newline or bytes outside ASCII. Unescaped, the fourth key would leave "J 999 1" as a line of
  // its own.
  const std::vector<PersonKey> keys = {
      {'T', "201", 1}, {'T', "7 7", 2}, {'J', "50%", 3}, {'J', "a\tb\nJ 999 1", 4}, {'J', "\xC3\xA9", 5}, {'J', "%41", 6}};
  const std::string text = EncodePersonKeys(keys);
  // Each line is tag, number, key. The percent sign is escaped as well, so the key "%41" is
  // written "%2541" and comes back as "%41", not as "A".
  EXPECT_EQ(text, "chartimport.keys 2\nT 1 201\nT 2 7%207\nJ 3 50%25\nJ 4 a%09b%0AJ%20999%201\nJ 5 %C3%A9\nJ 6 %2541\n");
  const std::vector<PersonKey> back = DecodePersonKeys(text);
  ASSERT_EQ(back.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(back[i].tag, keys[i].tag);
    EXPECT_EQ(back[i].key, keys[i].key);
    EXPECT_EQ(back[i].number, keys[i].number);
  }
}

TEST(PersonKeys, TheOlderFormIsRead) {
  // With no "chartimport.keys 2" line first, the fields stand as tag, key, number: "J 101 12" is
  // key 101 with number 12. "nonsense" and "J 102", which lacks a number, are skipped without
  // losing the lines around them.
  const std::vector<PersonKey> keys = DecodePersonKeys("T 201 1\nJ 101 12\nnonsense\nJ 102\n");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].tag, 'J');
  EXPECT_EQ(keys[1].key, "101");
  EXPECT_EQ(keys[1].number, 12u);
  // Lines of the new form that say nothing readable are passed over.
  EXPECT_EQ(DecodePersonKeys("chartimport.keys 2\nT x 201\nT 3 %4\nT 3 \nJ 4 ok\n").size(), 1u);
}

TEST(ChartNames, MaybeSamePerson) {
  // The surname has to match whole, so MOTTE is not MOTT, while a given name may be missing or cut
  // to an initial on either side. Different initials rule a match out. WM. passes for WILLIAM
  // although it is no prefix of it, and an empty name matches nobody here.
  const std::vector<std::tuple<const char*, const char*, bool>> cases = {
      {"PLETCHER TODD A", "PLETCHER TODD", true},    {"ORTIZ IRAD JR", "ORTIZ IRAD", true},
      {"CASTELLANO JAVIER", "CASTELLANO J.", true},  {"CASTELLANO J", "CASTELLANO JAVIER", true},
      {"ORTIZ JOSE L", "ORTIZ IRAD JR", false},      {"MARTINEZ REYNALDO E.", "PLETCHER TODD A", false},
      {"CASTELLANO JAVIER", "CASTELLANO K", false},  {"VAN BERG THOMAS", "VAN BERG", true},
      {"MOTT WM.", "MOTT WILLIAM I", true},           {"MOTT", "MOTT WILLIAM", true},
      {"MOTTE WILLIAM", "MOTT WILLIAM", false},       {"", "MOTT", false},
  };
  for (const auto& [a, b, same] : cases) EXPECT_EQ(MaybeSamePerson(a, b), same) << a << " / " << b;
}

TEST(ChartNames, ControlCharactersAreWrittenOut) {
  // The bytes C2 9B are the UTF-8 form of the control U+009B and are written as a code point,
  // while a lone 9B is not valid UTF-8 and is written as a byte. The literal is split before "2J"
  // because the compiler would read the 2 as part of the hex escape. Backslashes stay as they are,
  // so the result cannot be turned back without doubt.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain \xC3\xA9 text", "plain \xC3\xA9 text"},
      {"red \x1B[31m", "red \\x1B[31m"},
      {std::string("nul\0!", 5), "nul\\x00!"},
      {"del\x7F", "del\\x7F"},
      {"csi \xC2\x9B" "2J", "csi \\u009B2J"},
      {"latin \x9B", "latin \\x9B"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(EscapeControls(text), want);
}

}  // namespace
}  // namespace turfbook::chartimport

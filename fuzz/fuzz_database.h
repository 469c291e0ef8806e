// SPDX-License-Identifier: MIT
// What the fuzz targets share: a whole database framed in one input, written into a
// memory-backed folder, and the rest of the input handed out as names and numbers.
//
// Input layout: twelve little-endian 32-bit lengths, one per file in the order of
// kDatabaseFileNames; then the files' bytes one after another; then the query bytes.
// A length beyond what is left takes what is left; the length FFFFFFFF leaves the
// file out of the folder altogether (a missing file).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/store_error.h"

namespace turfbook {
struct RacingStores;
}

namespace turfbook::fuzz {

inline constexpr std::array<const char*, 12> kDatabaseFileNames = {
    "CHART.MAP", "CHART.IDX", "HORSE.IDX",   "HORSE.MAP",   "jockey.IDX", "jockey.MAP",
    "Jock.IDX",  "Jock.MAP",  "trainer.IDX", "trainer.MAP", "Barn.IDX",   "Barn.MAP"};
inline constexpr uint32_t kMissingFile = 0xFFFFFFFFu;

// The database of one input, written into the folder of this process (below /dev/shm
// where it exists), which is emptied first and removed when the process ends.
class FuzzDatabase {
 public:
  FuzzDatabase(const uint8_t* data, size_t size);

  // The folder as a store prefix, with its trailing "/".
  const std::string& Prefix() const;
  // The bytes of a file as written (empty for a missing one).
  const std::vector<uint8_t>& File(std::string_view name) const;

  // The query bytes, as lines of text (at most `limit` of them, each at most 64
  // characters).
  std::vector<std::string> Lines(size_t limit) const;
  // The query bytes as a stream of numbers: the next four bytes, wrapping round; 0
  // when there are none.
  uint32_t NextNumber();
  // The query bytes themselves.
  std::string_view Queries() const { return queries_; }
  // Names to look up: those of the first `stored` horse records of HORSE.IDX, then at
  // most `typed` query lines.
  std::vector<std::string> Names(size_t stored, size_t typed) const;

 private:
  std::map<std::string, std::vector<uint8_t>, std::less<>> files_;
  std::string_view queries_;
  size_t at_ = 0;
};

// The folder of this process (the one the databases go to), with its trailing "/".
const std::string& FolderPrefix();
// Writes the bytes to that folder's file `name` and gives the file's path.
std::string WriteFolderFile(std::string_view name, const uint8_t* data, size_t size);

// The names of the first horse records of a HORSE.IDX image, unpacked to 24
// characters: names that the index holds, so that the searches find something.
std::vector<std::string> StoredHorseNames(const std::vector<uint8_t>& horse_index, size_t limit);

// Opens the stores on the database as Turfbook32's start-up does; false where start-up
// refuses it.
bool OpenForTurfbook(RacingStores& stores, const FuzzDatabase& db);

// Runs one operation; the store's error, the one failure a damaged database may give,
// ends only that operation.
template <typename F>
void Try(F&& f) {
  try {
    f();
  } catch (const StoreError&) {
  }
}

// Frames a database (file name to bytes; a file not in the map is missing) and query
// text as one input. The seed maker writes its seeds with it.
std::string FrameDatabase(const std::map<std::string, std::vector<uint8_t>>& files,
                          std::string_view queries);

}  // namespace turfbook::fuzz

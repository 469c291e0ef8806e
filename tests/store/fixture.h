// SPDX-License-Identifier: MIT
// Small databases for the store's tests, written by the project's writer.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/db_writer.h"
#include "store/records.h"
#include "support/temp_dir.h"

namespace turfbook::testing {

// A unique upper-case name for number i: "HORSE " followed by letters.
inline std::string NameFor(const std::string& stem, uint32_t i) {
  std::string letters;
  do {
    letters.insert(letters.begin(), static_cast<char>('A' + i % 26));
    i /= 26;
  } while (i > 0);
  return stem + letters;
}

struct RaceAt {
  DayNumber day;
  int track;
  int race;
  int starters;
};

// Races with fresh horses (one per starter), one trainer and one jockey.
inline DatabaseDraft RacesDraft(const std::vector<RaceAt>& races, int64_t second_run = 0) {
  DatabaseDraft draft;
  draft.trainers.push_back({1, "TRAINER ONE", {}});
  draft.jockeys.push_back({1, "JOCKEY ONE", {}});
  uint32_t next_horse = 1;
  for (const RaceAt& r : races) {
    RaceDraft race;
    race.day = r.day;
    race.track = r.track;
    race.race = r.race;
    for (int i = 0; i < r.starters; ++i) {
      HorseDraft h;
      h.number = next_horse++;
      h.name = NameFor("H ", h.number);
      h.trainer = 1;
      h.jockey = 1;
      draft.horses.push_back(h);
      StarterDraft s;
      s.horse = h.number;
      s.trainer = 1;
      s.jockey = 1;
      race.starters.push_back(s);
    }
    draft.races.push_back(race);
  }
  draft.second_run_races = second_run;
  return draft;
}

// Map position of the entry of a race key in a built CHART.MAP.
inline int64_t MapPositionOf(const DatabaseImage& image, ChartKey key) {
  const std::vector<uint8_t>& map = image.files.at("CHART.MAP");
  for (size_t p = 1; p * 8 < map.size(); ++p)
    if (DecodeBig32(&map[p * 8]) == key) return static_cast<int64_t>(p);
  return -1;
}

// Changes bytes of an existing file where they stand, without truncating or replacing
// it: a store that has the file open reads the new bytes through its mapping, and
// notices no change of size or identity. The stream stays open for many changes.
class InPlaceWriter {
 public:
  explicit InPlaceWriter(const std::filesystem::path& path)
      : path_(path), out_(path, std::ios::in | std::ios::out | std::ios::binary) {
    if (!out_) throw std::runtime_error("cannot open " + path.string() + " for writing");
  }
  void Write(uint64_t offset, const uint8_t* bytes, size_t n) {
    out_.seekp(static_cast<std::streamoff>(offset));
    out_.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
    out_.flush();
    if (!out_) throw std::runtime_error("cannot write " + path_.string());
  }

 private:
  std::filesystem::path path_;
  std::fstream out_;
};

}  // namespace turfbook::testing

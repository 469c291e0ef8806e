// SPDX-License-Identifier: MIT
// Writes the twelve files of a racing database from records held in memory, each
// record through its encoder in records.h. The sample database and the tests' fixtures
// are made with it; the programs that only read the database do not link it.
//
// The writer computes what the format derives: every chart key (track field
// rotation, line index), each starter's link to the same horse's previous start,
// each horse's latest-start key, the packed names, the sort of each run, and the
// split of every index into a first run and a second run holding a chosen number of
// the newest entries (as if a daily update had been appended to the last full
// build). After Build, any raw byte can be changed before the files are written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/details.h"
#include "store/records.h"

namespace turfbook {

struct StarterDraft {
  // A horse number of DatabaseDraft::horses; 0 a filler, a place held for a starter
  // nothing names (no chain, no horse list).
  uint32_t horse = 0;
  uint16_t trainer = 0;
  uint16_t jockey = 0;
  // Raw finish byte; nullopt gives the line index (the place in finish order).
  std::optional<uint8_t> finish;
  uint8_t margin = 0;  // quarter lengths behind the winner; 241..255 none
  std::array<uint8_t, 3> partial{120, 120, 120};  // excess-120
  uint8_t final_figure = 120;                     // excess-120
  // The previous-start key when the horse has no earlier start among the races
  // written (one before the data, or in a race the database does not hold).
  ChartKey previous_elsewhere = kNoStart;
  uint8_t known = 0;  // starter byte 16
};

struct RaceDraft {
  DayNumber day = 0;
  int track = 0;  // 0..127
  int race = 0;   // 0..15
  uint16_t distance = 1320;  // yards
  uint8_t surface = 0;       // bit 0 turf, bit 1 second surface, bits 2..4 condition, bit 5 star
  uint8_t variant = 120;     // excess-120
  uint16_t final_time = 0;   // hundredths of a second
  std::array<uint8_t, 3> par{120, 120, 120};  // excess-120
  uint8_t class_flags = 0;
  uint8_t class_byte = 0;
  uint16_t price = 0;
  std::vector<StarterDraft> starters;  // in finish order: starters[i] gets line index i + 1
  // The race's details for DETAILS.DAT (its key is set by the writer); the file is
  // written when any race of the draft has them.
  std::optional<RaceDetails> details;
};

struct HorseDraft {
  uint32_t number = 0;  // 1..1048575; HORSE.MAP is indexed by it
  std::string name;     // upper case, at most 24 characters
  uint16_t trainer = 0;
  uint16_t jockey = 0;
  uint8_t foaling = 0;  // raw byte: bits 0..6 foaling year - 1980, bit 7 mark bit
  // Normally derived from the races; set to force another value.
  std::optional<ChartKey> latest_start;
};

struct PersonDraft {
  uint16_t number = 0;  // 1..; the MAP files are indexed by it
  std::string name;     // "LASTNAME FIRSTNAME", upper case, at most 48 characters
  std::vector<int32_t> horses;  // the horse list
};

struct DatabaseDraft {
  std::vector<RaceDraft> races;
  std::vector<HorseDraft> horses;
  std::vector<PersonDraft> trainers;
  std::vector<PersonDraft> jockeys;
  // How many of the newest entries of each index go into its second run: the races
  // with the highest keys, the horses and people with the highest numbers.
  int64_t second_run_races = 0;
  int64_t second_run_horses = 0;
  int64_t second_run_trainers = 0;
  int64_t second_run_jockeys = 0;
};

class DatabaseImage {
 public:
  // Throws FormatError (store/store_error.h) naming what is wrong (a duplicate race key, a
  // starter of an unknown horse, a duplicate or out-of-range horse or person number,
  // a name too long or with a character the packed names cannot hold, more than 31
  // starters, a track above 127 or a race above 15, more than 65,535 registry
  // records, horse lists beyond the 65,536 positions of the list files, a second-run
  // count below 0 or above the number of entries).
  static DatabaseImage Build(const DatabaseDraft& draft);

  // File name ("CHART.MAP", "Jock.IDX", ...) to its bytes.
  std::map<std::string, std::vector<uint8_t>> files;

  // Where the records of the draft landed. Races are named by their place in
  // DatabaseDraft::races, horses and people by their numbers. Each throws
  // std::out_of_range for a race index, line or number that the draft does not hold.
  ChartKey RaceKey(size_t race_index) const;                // line index 0
  int64_t RaceHeaderRecord(size_t race_index) const;        // CHART.IDX record number
  int64_t StarterRecordNumber(size_t race_index, int line) const;  // line 1..n
  int64_t HorseRecordNumber(uint32_t horse_number) const;   // HORSE.IDX record number
  int64_t TrainerRecordNumber(uint16_t number) const;       // trainer.IDX record number
  int64_t JockeyRecordNumber(uint16_t number) const;        // jockey.IDX record number

  // Raw edits: byte `offset` of record `record` of a file whose records are
  // record_size bytes long. Throws std::out_of_range beyond the file.
  void SetByte(const std::string& file, int64_t record, size_t record_size, size_t offset,
               uint8_t value);
  // Shortens a file to `size` bytes. Throws std::out_of_range for an unknown file or
  // a size beyond its end.
  void Truncate(const std::string& file, size_t size);

  // Writes every file of `files` into folder (created with its parents when
  // missing) in place, over the files there; a file erased from `files` is not
  // written. For tests and benchmarks, which also change files under open stores:
  // programs put a database on disk through DataFolderWriter (store/data_folder.h).
  // Throws StoreError naming the path that could not be written.
  void WriteTo(const std::string& folder) const;

 private:
  std::vector<int64_t> race_header_records_;  // by place in DatabaseDraft::races
  std::vector<ChartKey> race_keys_;
  std::vector<uint8_t> race_starters_;
  // Indexed by number; 0 where the draft has no such horse or person.
  std::vector<int32_t> horse_records_;
  std::vector<int32_t> trainer_records_;
  std::vector<int32_t> jockey_records_;
};

inline void WriteDatabase(const DatabaseDraft& draft, const std::string& folder) {
  DatabaseImage::Build(draft).WriteTo(folder);
}

// Races given one at a time in key order: a walk calls `visit` for each race, and gives
// the same races each time it is called.
using RaceWalk = std::function<void(const std::function<void(const RaceDraft&)>& visit)>;

// A database of more races than are worth holding: built from a walk of its races, its
// CHART.IDX made as it is written.
struct StreamedImage {
  // Every file but CHART.IDX, as DatabaseImage::Build writes them.
  std::map<std::string, std::vector<uint8_t>> files;
  uint64_t chart_bytes = 0;  // CHART.IDX's size
  // Gives CHART.IDX's bytes to `put` in order, in pieces of about a MB, walking the races
  // again. Throws what the walk throws.
  std::function<void(const std::function<void(std::string_view)>& put)> chart_pieces;
};

// The files Build writes for `draft` with the walk's races as its races (the draft
// itself holds none, and no second run of races). Throws FormatError as Build does,
// and for a race that does not sort after the one before it.
StreamedImage BuildFromWalk(const DatabaseDraft& draft, const RaceWalk& walk);

// A daily update of a database: what AppendToDatabase adds to it.
struct UpdateDraft {
  // New races, every key above those of the database, in key order.
  std::vector<RaceDraft> races;
  // New horses and people, their numbers from the database's next ones on; the
  // people's horse lists are ignored here.
  std::vector<HorseDraft> horses;
  std::vector<PersonDraft> trainers;
  std::vector<PersonDraft> jockeys;
  // Every person's horse list after the update, indexed by number (0 unused).
  std::vector<std::vector<int32_t>> trainer_lists;
  std::vector<std::vector<int32_t>> jockey_lists;
};

// The files of an updated database. CHART.IDX is the old file (at chart_base) with
// files["CHART.IDX"] appended to it; every other file is whole in `files`.
struct DatabaseUpdate {
  std::map<std::string, std::vector<uint8_t>> files;
  std::string chart_base;
};

// A horse's trainer and jockey after a start: the start's, or where the start names
// none (a race known from past-performance lines), those known before it. The rule of
// every writer of the horse index.
struct HorsePeople {
  uint16_t trainer = 0;
  uint16_t jockey = 0;
};
inline HorsePeople PeopleAfterStart(HorsePeople before, const StarterDraft& start) {
  return {start.trainer != 0 ? start.trainer : before.trainer, start.jockey != 0 ? start.jockey : before.jockey};
}

class RacingStores;
// Appends `update` to the database open in `stores` (read from `folder`, a prefix
// ending in "/") as a data service's daily update does: the race blocks after the
// last CHART.IDX record and their entries after CHART.MAP's second run; the new horses
// and people sorted into the second run of their index with the entries there; each
// horse that runs gets its latest start, trainer and jockey, each new start the
// horse's latest start as its previous start. The first runs stay as they are.
// Throws FormatError for a race key not above the database's, or a result
// beyond the format (record numbers of 2^22, 524,288 map entries or horses, 65,535
// registry records, horse lists beyond 65,536 positions).
DatabaseUpdate AppendToDatabase(RacingStores& stores, const std::string& folder, const UpdateDraft& update);

// Packs an upper-case name (blank, ' - . @, A..Z and the character 127; anything
// else is an error) into `bytes` bytes of packed name (PackNameInto). Throws FormatError for another character or a name
// longer than the bytes hold.
std::vector<uint8_t> PackName(std::string_view name, size_t bytes);

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// The racing database a chart import builds: what the data folder holds already (read
// through the store), the races of the chart files added to it, and the twelve files
// that result.
//
// New races, horses and people go into the second sorted run of each index, as a data
// service's daily update does; the first run and the race blocks already written stay
// as they are. Everything is rewritten into one first run instead (a rebuild) when
// asked, for a new database, when a new race sorts before a race the database holds
// (charts imported out of date order), when a second run would grow larger than its
// first run, or when the horse lists no longer fit beside the old ones.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "chartimport/chart_file.h"
#include "store/data_folder.h"
#include "store/db_writer.h"
#include "store/stores.h"

namespace turfbook::chartimport {

// The list of the chart's person keys and the numbers they got (kPersonKeysFile) is
// kept in the data folder beside the twelve files, so that the next import knows them.

struct DayOutcome {
  size_t races = 0;        // races added
  size_t starters = 0;     // their starters
  size_t known_races = 0;  // races the database (or an earlier file) holds already
  // "FILE:LINE: what": a person's KEY met with another person's name (the two are kept
  // apart).
  std::vector<std::string> warnings;
};

// The files an import writes. For an update, CHART.IDX is the old file (at
// chart_base) with files["CHART.IDX"] appended to it; otherwise files holds every file.
struct DatabaseFiles {
  std::map<std::string, std::vector<uint8_t>> files;
  std::string chart_base;
  bool rebuilt = false;
};

class ChartDatabase {
 public:
  // Reads the database in folder (a prefix ending in "/") when it holds CHART.MAP;
  // otherwise starts an empty one. Throws StoreError for a damaged database.
  explicit ChartDatabase(const std::string& folder);
  ~ChartDatabase();
  ChartDatabase(const ChartDatabase&) = delete;
  ChartDatabase& operator=(const ChartDatabase&) = delete;

  bool HasDatabase() const { return existing_; }

  // Adds the races of a day that the database does not hold yet. Notes (two horses
  // that share a name) are appended to notes.
  DayOutcome Add(const ChartDay& day, std::vector<std::string>& notes);
  size_t AddedRaces() const { return races_.size(); }
  // What is wrong with the database's DETAILS.DAT, empty when nothing is: a damaged
  // file's readable races are carried over, the rest are lost.
  const std::string& DetailsProblem() const { return old_details_.Problem(); }

  // The files of the database with everything added. Throws std::runtime_error when
  // the result would not fit the format (naming the limit).
  DatabaseFiles Build(bool rebuild);

 private:
  struct NewStarter {
    uint32_t horse = 0;
    uint16_t trainer = 0;
    uint16_t jockey = 0;
    const ChartStarter* chart = nullptr;
  };
  struct NewRace {
    ChartKey key = 0;
    ChartRace race;
    std::vector<NewStarter> starters;
  };
  struct NewHorse {
    uint32_t number = 0;
    std::string name;
    uint8_t foaling = 0;
  };
  struct NewPerson {
    uint16_t number = 0;
    std::string name;
  };
  struct People {
    const char* role;   // "trainer"
    char tag;           // 'T' in the key list
    uint16_t mask;
    Registry* registry = nullptr;
    uint32_t next = 1;
    std::unordered_map<std::string, uint16_t> by_key;
    std::unordered_map<std::string, uint16_t> by_name;
    std::vector<NewPerson> added;
    std::unordered_map<uint16_t, std::string> name_of;  // each number's name, to tell a KEY's person
  };

  static RaceDraft DraftOf(const NewRace& race);
  template <typename Draft>
  void AddNewHorsesAndPeople(Draft& draft) const;
  uint32_t HorseNumber(const ChartStarter& s, std::vector<std::string>& notes);
  uint16_t PersonNumber(People& people, const ChartPerson& p, const std::string& path,
                        std::vector<std::string>& warnings);
  void ReadPeople(People& people);
  void ReadPersonKeys();
  std::vector<uint8_t> PersonKeysFile() const;
  bool NeedsRebuild() const;
  DatabaseFiles Update();
  DatabaseFiles Rebuild();
  std::vector<uint8_t> DetailsFile() const;

  std::string folder_;
  bool existing_ = false;
  RacingStores stores_;
  Details old_details_;
  ChartKey highest_key_ = 0;  // of the races the database holds
  std::vector<NewRace> races_;
  std::unordered_map<ChartKey, bool> added_keys_;
  std::unordered_map<std::string, uint32_t> horse_by_name_;  // horses met in this run
  std::unordered_map<uint32_t, std::string> chart_name_;     // as first met, by number
  std::vector<NewHorse> new_horses_;
  uint32_t next_horse_ = 1;
  People trainers_{"trainer", 'T', kTrainerNumberMask, nullptr, 1, {}, {}, {}, {}};
  People jockeys_{"jockey", 'J', kJockeyNumberMask, nullptr, 1, {}, {}, {}, {}};
  std::set<std::string> reported_keys_;  // keys met with another person's name
};

}  // namespace turfbook::chartimport

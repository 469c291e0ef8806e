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

#include <array>
#include <cstdint>
#include <functional>
#include <tuple>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "chartimport/chart_file.h"
#include "chartimport/pp_file.h"
#include "store/data_folder.h"
#include "store/tracks.h"
#include "store/db_writer.h"
#include "store/stores.h"

namespace turfbook::chartimport {

// The list of the chart's person keys and the numbers they got (kPersonKeysFile) is
// kept in the data folder beside the twelve files, so that the next import knows them.

struct RebuildRaces;

struct DayOutcome {
  size_t races = 0;        // races added
  size_t starters = 0;     // their starters
  size_t known_races = 0;  // races the database (or an earlier file) holds already
  // "FILE:LINE: what": a person's KEY met with another person's name (the two are kept
  // apart).
  std::vector<std::string> warnings;
};

struct PastOutcome {
  size_t lines = 0;      // running lines kept as starts
  size_t races = 0;      // the past races they name
  size_t new_races = 0;  // of those, races the database did not hold
  size_t charted = 0;    // lines of races whose result chart the database holds
  std::map<std::string, size_t> dropped;  // lines not kept, by track code
};

// The files an import writes. For an update, CHART.IDX is the old file (at
// chart_base) with files["CHART.IDX"] appended to it; otherwise files holds every file.
struct StreamedFile {
  uint64_t size = 0;
  FilePieces pieces;  // gives its bytes, as DataFolderWriter takes them
};
struct DatabaseFiles {
  std::map<std::string, std::vector<uint8_t>> files;
  // Large files written as they are made rather than held in `files`.
  std::map<std::string, StreamedFile> streamed;
  std::string chart_base;
  bool rebuilt = false;
  // The files whose bytes are the same as the data folder's: nothing would change.
  bool unchanged = false;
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

  // Adds the past races of a past-performance file's running lines (a race whose
  // result chart the database holds keeps what its chart says) and keeps its card.
  // From then on the database is written in its canonical layout.
  PastOutcome AddPast(const PastFile& file, std::vector<std::string>& notes);
  // Whether anything of a past-performance file or a partial race is involved: the
  // files are then written as a function of the set of races alone.
  bool Canonical();

  // The files of the database with everything added. Throws FormatError when
  // the result would not fit the format (naming the limit).
  DatabaseFiles Build(bool rebuild);

 private:
  struct NewRace {
    ChartKey key = 0;
    RaceDraft race;                    // as the writer takes it, without its details
    std::vector<ChartKey> last_start;  // by starter: its horse's last start the chart names
    DetailsBlock details;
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

  // A starter of a race known from past-performance lines, and the race.
  struct Claim {
    uint8_t known = 0;
    uint8_t finish = 0;
    uint8_t margin = 255;
    std::array<uint8_t, 3> partial{255, 255, 255};
    uint8_t final_figure = 255;
    uint16_t trainer = 0;
    uint16_t jockey = 0;
  };
  struct PartialHeader {
    uint16_t distance = 0;
    uint8_t surface = 0;
    uint8_t variant = 255;
    uint16_t final_time = 0;
    uint8_t par = 255;
    uint8_t class_flags = 0;
    uint16_t price = 0;
    auto Tuple() const { return std::tie(distance, surface, variant, final_time, par, class_flags, price); }
  };
  // A start's details as a line tells them, and how that line knows the horse.
  struct StartFacts {
    uint8_t known = 0;
    StartDetails details;  // its line index 0 until the race is laid out
  };
  struct Partial {
    bool header_known = false;
    PartialHeader header;
    int field = 0;
    std::map<uint32_t, Claim> claims;  // by horse number
    std::optional<RaceDetails> details;    // the race's, without starters
    std::map<uint32_t, StartFacts> starts;  // by horse number
  };

  // A chart race as the writer takes it, its starters not yet numbered.
  static RaceDraft DraftOf(ChartKey key, const ChartRace& race);
  static void Merge(Partial& into, const Partial& from);
  Partial HeldPartial(ChartKey key, const RaceDraft& stored) const;
  RaceDraft LayOut(ChartKey key, const Partial& p) const;
  // The details block of a partial race as laid out, nothing when the lines told none.
  static std::optional<DetailsBlock> PartialDetails(ChartKey key, const Partial& p, const RaceDraft& laid_out);
  std::string HorseNameOf(uint32_t number) const;
  uint32_t HorseNumberOf(const std::string& horse, const std::string& chart_name, uint8_t foaling,
                         std::vector<std::string>& notes);
  int TrackOfLine(const PastRace& race);
  void ReadAddedTracks();
  template <typename Draft>
  void AddNewHorsesAndPeople(Draft& draft) const;
  uint32_t HorseNumber(const ChartStarter& s, std::vector<std::string>& notes) {
    return HorseNumberOf(s.horse, s.chart_name, s.foaling, notes);
  }
  uint16_t PersonNumber(People& people, const ChartPerson& p, const std::string& path,
                        std::vector<std::string>& warnings);
  void ReadPeople(People& people);
  void ReadPersonKeys();
  std::vector<uint8_t> PersonKeysFile() const;
  bool NeedsRebuild() const;
  DatabaseFiles Update();
  DatabaseFiles Rebuild();
  // The steps of Rebuild.
  size_t GatherRaces(RebuildRaces& races, DatabaseDraft& draft, std::array<bool, kMaxTrackNumber + 1>& old_tracks);
  void PlaceAddedTracks(RebuildRaces& races, const std::array<bool, kMaxTrackNumber + 1>& old_tracks);
  void RenumberHorsesAndPeople(DatabaseDraft& draft, const RebuildRaces& races);
  void DeriveHorsesAndLists(DatabaseDraft& draft, RebuildRaces& races);
  // The bytes of the files the data folder holds now are `files`'.
  bool SameAsFolder(const DatabaseFiles& files) const;
  // DETAILS.UPD, or both details files when `whole` (DETAILS.DAT into `files.streamed`
  // where the old files allow).
  void DetailsFiles(bool whole, DatabaseFiles& files) const;

  std::string folder_;
  bool existing_ = false;
  RacingStores stores_;
  Details old_details_;
  ChartKey highest_key_ = 0;  // of the races the database holds
  std::vector<NewRace> races_;
  std::unordered_map<ChartKey, bool> added_keys_;
  std::unordered_map<std::string, uint32_t> horse_by_name_;  // horses met in this run
  std::unordered_map<uint32_t, std::string> chart_name_;     // as first met, by number
  std::unordered_map<uint32_t, std::string> name_of_;        // horses met in this run, by number
  std::vector<NewHorse> new_horses_;
  uint32_t next_horse_ = 1;
  People trainers_{"trainer", 'T', kTrainerNumberMask, nullptr, 1, {}, {}, {}, {}};
  std::map<ChartKey, Partial> partials_;  // what this run's lines say, by race key
  std::vector<DetailsBlock> partial_details_;  // of the partial races the last rebuild laid out
  std::vector<ChartKey> partial_keys_;         // those races' keys, sorted
  bool past_lines_ = false;
  bool replaces_partial_ = false;  // a chart of a race held as a partial race
  int held_partials_ = -1;  // whether the database holds partial races; -1 not looked at
  std::map<std::string, std::vector<uint8_t>> cards_;  // card file name to its bytes
  std::map<std::string, int> added_tracks_;            // code to row
  std::map<std::string, std::string> added_track_names_;
  std::unordered_map<uint32_t, uint8_t> foaling_known_;  // a foaling year found for a horse held without one
  People jockeys_{"jockey", 'J', kJockeyNumberMask, nullptr, 1, {}, {}, {}, {}};
  std::set<std::string> reported_keys_;  // keys met with another person's name
};

}  // namespace turfbook::chartimport

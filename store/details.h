// SPDX-License-Identifier: MIT
// The details store, DETAILS.DAT beside the twelve database files: everything a result
// chart tells about a race and its starters that the chart records have no room for
// (odds, post, weight, medication and equipment, calls, the trip comment, claims,
// fractions, payoffs, footnotes). Keyed by race key; a start is found by its line
// index in the race.
//
// The file is optional and read with care: a database without it has no details, and
// a damaged one (named in Problem) gives no details while every other file reads as
// before. Nothing here throws while reading. Layout: FORMAT.md beside this file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/record_file.h"
#include "store/records.h"

namespace turfbook {

inline constexpr const char* kDetailsFile = "DETAILS.DAT";
inline constexpr const char* kDetailsUpdateFile = "DETAILS.UPD";
inline constexpr uint16_t kDetailsVersion = 2;  // files of version 1 read too
// Money and times are kept in hundredths (cents, hundredths of a second); this is
// "none" for any of them.
inline constexpr uint32_t kNoAmount = 0xFFFFFFFFu;
inline constexpr int16_t kNoRating = -1;      // speed, class and pace ratings
inline constexpr int16_t kNoVariant = -32768;  // the track variant

// A horse's place and distance behind the leader at one point of call.
struct CallDetail {
  uint8_t which = 0;        // 1..5 the points of call, kFinalCall the finish
  uint8_t position = 0;     // 1.., 0 none
  uint32_t lengths = 0;     // behind the leader, in hundredths of a length
  bool operator==(const CallDetail&) const = default;
};
inline constexpr uint8_t kFinalCall = 6;

struct StartDetails {
  uint8_t line = 0;          // the start's line index in the race block (1..31)
  std::string horse;         // the name as the chart spells it
  std::string program;       // program number ("1", "1A"), empty when none
  uint8_t post = 0;          // post position, 0 none
  uint32_t odds = kNoAmount;  // dollar odds to 1 in hundredths (2.73 to 1 is 273)
  bool favourite = false;    // the lowest odds of the race
  uint16_t weight = 0;       // pounds carried, 0 none
  std::string medication;    // as the chart writes it: "L" Lasix
  std::string equipment;     // as the chart writes it: "b" blinkers, "f" front bandages, ...
  uint32_t claiming_price = 0;  // dollars the horse was entered to be claimed for, 0 none
  uint32_t claimed_price = 0;   // dollars it was claimed for in this race, 0 not claimed
  std::string claimed_by;       // the new trainer, "LAST FIRST"
  uint8_t start_position = 0;   // 0 none
  std::vector<CallDetail> calls;  // in the order of the race
  uint8_t official_finish = 0;  // the official placing, 0 none
  uint8_t crossed = 0;          // the place it crossed the line in (before a disqualification), 0 none
  bool dead_heat = false;
  bool disqualified = false;
  int16_t speed_rating = kNoRating;  // the chart's own rating, kept as it is
  std::string comment;              // the trip comment
  // Payoffs for $2 in cents, kNoAmount where the start paid none.
  uint32_t win_payoff = kNoAmount;
  uint32_t place_payoff = kNoAmount;
  uint32_t show_payoff = kNoAmount;

  // The odds as a number (2.73), a negative number when there are none.
  double Odds() const { return odds == kNoAmount ? -1.0 : odds / 100.0; }
  bool HasLasix() const;
  bool HasBlinkers() const;
  bool operator==(const StartDetails&) const = default;
};

struct ScratchDetail {
  std::string horse;
  std::string reason;
  bool operator==(const ScratchDetail&) const = default;
};

struct ClaimDetail {
  std::string horse;
  uint32_t price = 0;   // dollars
  std::string trainer;  // the new trainer
  std::string owner;
  bool operator==(const ClaimDetail&) const = default;
};

struct WagerDetail {
  std::string kind;       // "Exacta"
  std::string winners;    // "4-1-2"
  uint32_t base = kNoAmount;    // the bet the payoff is for, in cents (50 for $0.50)
  uint32_t payoff = kNoAmount;  // cents
  uint32_t pool = kNoAmount;    // dollars
  bool operator==(const WagerDetail&) const = default;
};

struct RaceDetails {
  ChartKey key = 0;        // the race's key, line index 0
  std::string race_type;   // in words: "Maiden Claiming"
  uint8_t grade = 0;       // 1..3 for a graded stake, 0 otherwise
  std::string race_name;   // a stake's name, empty when none
  uint32_t purse = 0;      // dollars
  std::string age_restrictions;  // as the chart writes them ("3UF")
  std::string conditions;  // the conditions text
  std::vector<uint32_t> fractions;  // the chart's fractional times, hundredths of a second
  uint32_t final_time = kNoAmount;  // hundredths of a second
  uint32_t par_time = kNoAmount;    // hundredths of a second
  int16_t variant = kNoVariant;     // the track variant as the chart writes it
  int16_t class_rating = kNoRating;  // the race's par rating
  int16_t pace_ratings[3] = {kNoRating, kNoRating, kNoRating};  // pace 1, pace 2, final
  std::vector<ScratchDetail> scratches;
  std::vector<ClaimDetail> claims;
  std::vector<WagerDetail> wagers;  // the exotic wagers
  std::string footnotes;
  std::vector<StartDetails> starters;  // in line order

  // The start of line index `line`, nullptr when the race has none.
  const StartDetails* Start(int line) const;
  bool operator==(const RaceDetails& o) const;
};

// The bytes of a details file holding `races` (in any order; the file is sorted by
// key). Throws std::invalid_argument for two races of one key or a text longer than
// 65,535 bytes.
std::vector<uint8_t> EncodeDetailsFile(std::vector<RaceDetails> races);

// One race's block as the file stores it (its codec's byte, then the compressed
// fields), and its decoded length. An import that carries old races over copies
// their blocks with this, undecoded; a block read from a version 1 file comes with
// the codec byte of that file's zlib blocks, so that any file it goes into reads it.
struct DetailsBlock {
  ChartKey key = 0;
  std::vector<uint8_t> stored;
  uint32_t length = 0;
};
std::vector<uint8_t> EncodeDetailsFile(std::vector<DetailsBlock> blocks);
DetailsBlock EncodeDetailsBlock(const RaceDetails& race);

// One details file (DETAILS.DAT or DETAILS.UPD), read with care: nothing here throws.
class DetailsRun {
 public:
  enum class State { kNone, kOpen, kDamaged };

  DetailsRun();
  ~DetailsRun();
  DetailsRun(DetailsRun&&) noexcept;
  DetailsRun& operator=(DetailsRun&&) noexcept;

  // Opens the file at path, or the file `name` of an open folder. A missing file
  // leaves the run without details; a damaged one too, with Problem naming the file.
  void Open(const std::string& path);
  void Open(const StoreFolder& folder, const std::string& name);
  // The same over bytes in memory (tests, fuzzing); path names them in messages.
  void OpenBytes(std::vector<uint8_t> bytes, const std::string& path);
  void Close();

  State state() const { return state_; }
  bool HasDetails() const { return state_ == State::kOpen; }
  const std::string& Problem() const { return problem_; }
  int64_t RaceCount() const { return count_; }
  // The file's size in bytes (0 when it is not open).
  uint64_t FileBytes() const;

  std::optional<DetailsBlock> Block(ChartKey key) const;
  std::vector<DetailsBlock> AllBlocks() const;
  void Revalidate();

 private:
  struct Entry {
    ChartKey key = 0;
    uint32_t first = 0;
    uint32_t stored = 0;
    uint32_t length = 0;
  };
  void Check();
  bool ReadEntry(int64_t position, Entry& out) const;
  bool Find(ChartKey key, Entry& out) const;
  std::optional<DetailsBlock> ReadBlock(const Entry& e) const;
  void Damaged(const std::string& what) const;
  friend class Details;
  friend class DetailsFileStream;

  RecordFile file_;
  std::string path_;
  State state_ = State::kNone;
  uint16_t version_ = 0;
  int64_t count_ = 0;
  mutable std::string problem_;
};

// The details of a database: DETAILS.DAT and the races added since it was last
// written whole, DETAILS.UPD, which is searched first (as a second run is).
class Details {
 public:
  using State = DetailsRun::State;

  // Opens folder + "DETAILS.DAT" and folder + "DETAILS.UPD" (folder ends with "/").
  // A missing file leaves the store without its details; a damaged one too, with
  // Problem naming the file.
  void Open(const std::string& folder);
  // The same in a folder the other stores opened.
  void Open(const StoreFolder& folder);
  // DETAILS.DAT's bytes in memory (tests, fuzzing); path names them in messages.
  void OpenBytes(std::vector<uint8_t> bytes, const std::string& path);
  void Close();

  // Damaged when either file is, open when either is, else none.
  State state() const;
  bool HasDetails() const { return main_.HasDetails() || update_.HasDetails(); }
  // "PATH: what is wrong" once a damage was met (at open or in a race's block).
  const std::string& Problem() const;
  int64_t RaceCount() const { return main_.RaceCount() + update_.RaceCount(); }

  // The details of the race of `key` (its line index ignored); nothing when the
  // store holds none for it. A damaged block gives nothing and sets Problem.
  std::optional<RaceDetails> Race(ChartKey key) const;
  // The details of one start, by its own key (the race's key with its line index).
  std::optional<StartDetails> Start(ChartKey start_key) const;
  // The race's block as stored, for an import that carries it over; nothing as above.
  std::optional<DetailsBlock> Block(ChartKey key) const;
  // Every block in key order, DETAILS.UPD's where both files have a race (an
  // import's carry-over). Each file's walk stops at a damaged entry.
  std::vector<DetailsBlock> AllBlocks() const;

  const DetailsRun& Main() const { return main_; }
  const DetailsRun& Update() const { return update_; }

  // Drops cached blocks when a file changed while open.
  void Revalidate();

 private:
  DetailsRun main_;
  DetailsRun update_;
};

// The details files an import writes (name to bytes): the races `old` holds with
// `added` put in. Where both have a race, the added one wins when `added_wins` (a
// chart replaces what a past-performance line said), else the old one stays. Only
// DETAILS.UPD is written, with the races added since DETAILS.DAT was written whole,
// until it would grow beyond an eighth of DETAILS.DAT, or `whole` is asked (a
// rebuild), or there is no good DETAILS.DAT: then DETAILS.DAT holds everything and
// DETAILS.UPD none.
std::map<std::string, std::vector<uint8_t>> DetailsFilesAfter(const Details& old, std::vector<DetailsBlock> added,
                                                              bool added_wins, bool whole);

// The details files of a database laid out as a function of its races alone (one that
// holds races known from past-performance lines): DETAILS.DAT every race held as a
// chart, the old files' blocks with `charts` put in (theirs where both have a race),
// DETAILS.UPD exactly `partials`, the blocks of the partial races whose keys are
// `partial_keys` (sorted). When no chart is added and DETAILS.DAT already holds no
// partial race nor DETAILS.UPD anything but them, only DETAILS.UPD is given: the old
// DETAILS.DAT stays as it is.
std::map<std::string, std::vector<uint8_t>> CanonicalDetailsFiles(const Details& old, std::vector<DetailsBlock> charts,
                                                                  std::vector<DetailsBlock> partials,
                                                                  const std::vector<ChartKey>& partial_keys);

// The decoded race of a stored block; nothing for a block that does not decode, with
// what is wrong in *problem.
std::optional<RaceDetails> DecodeDetailsBlock(const DetailsBlock& block, std::string* problem);


// DETAILS.DAT written whole after an import (the whole file of DetailsFilesAfter, the
// added blocks winning) without the file or the old blocks held in memory: the same
// bytes, the old files' blocks copied undecoded from plain reads of the old files.
class DetailsFileStream {
 public:
  // The file of the blocks `old` holds, but those of the keys in `left_out` (sorted),
  // with `added` put in; nothing when either old file is damaged or a file holds a race
  // twice (then the file is made in memory).
  static std::shared_ptr<const DetailsFileStream> Plan(const Details& old, std::vector<DetailsBlock> added,
                                                       const std::vector<ChartKey>& left_out = {});
  uint64_t Size() const { return size_; }
  // Gives the file's bytes to `put` in order, in pieces of about a MB. Throws
  // StoreError naming an old file that cannot be read.
  void Put(const std::function<void(std::string_view)>& put) const;

 private:
  struct Piece {
    ChartKey key = 0;
    uint32_t stored = 0;
    uint32_t length = 0;
    int source = 0;       // 0 DETAILS.DAT, 1 DETAILS.UPD, 2 an added block
    uint64_t offset = 0;  // where its bytes start in the old file; the added block's index
  };
  std::vector<Piece> pieces_;
  std::vector<DetailsBlock> added_;
  const DetailsRun* runs_[2] = {nullptr, nullptr};
  uint64_t size_ = 0;
};

}  // namespace turfbook

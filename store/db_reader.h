// SPDX-License-Identifier: MIT
// Reads a database back into the writer's terms (store/db_writer.h): its races in key
// order as race drafts, its horses and its people, so that a program that rewrites a
// database (the chart import's rebuild) hands the writer what the files hold without
// decoding a record itself.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/db_writer.h"

namespace turfbook {

class Charts;
class Horses;
class Registry;

// The races of a chart store, one at a time in key order: CHART.MAP's two runs merged
// as they are walked. CHART.IDX is read in large plain reads through a window of its
// own rather than through the store's mapping, so that a walk of a whole database
// leaves its pages out of this program's memory.
class StoredRaces {
 public:
  explicit StoredRaces(const Charts& charts);

  // The next race, false after the last. Each starter as stored: its previous-start
  // key in previous_elsewhere, its raw finish byte, its `known` byte; the trailer's
  // class bytes and price. `key` is the race's key (line index 0). The race's starter
  // vector is reused from call to call.
  bool Next(RaceDraft& race, ChartKey& key);

  // How many races the store holds.
  int64_t Count() const { return first_ + second_; }

 private:
  ChartMapEntry EntryAt(int64_t position) const;
  // Records first..first + count - 1 of CHART.IDX, from the window.
  const uint8_t* Records(int64_t first, size_t count);

  const Charts& charts_;
  int64_t first_ = 0;   // entries of the first run
  int64_t second_ = 0;  // entries of the second run
  int64_t a_ = 1;       // the next position of the first run
  int64_t b_ = 1;       // the next position of the second run, counted from its start
  std::unique_ptr<ByteSource> source_;  // nullptr: read through the store
  std::vector<uint8_t> window_;          // records from window_first_ on
  int64_t window_first_ = 0;
};

// The horses of a horse index in record order, each with its number, trimmed name,
// trainer, jockey, foaling byte and, as latest_start, the latest start its record holds.
std::vector<HorseDraft> StoredHorses(const Horses& horses);

// The people of a registry in record order, numbered as their records say (masked by
// `number_mask`), names trimmed, horse lists left empty.
std::vector<PersonDraft> StoredPeople(const Registry& registry, uint16_t number_mask);

}  // namespace turfbook

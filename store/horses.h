// SPDX-License-Identifier: MIT
// The horse index: HORSE.IDX, horse records sorted by name in two runs, and
// HORSE.MAP, from horse number to HORSE.IDX record number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record_file.h"
#include "records.h"
#include "search.h"

namespace turfbook {


class Horses {
 public:
  // Opens folder + "HORSE.IDX", then folder + "HORSE.MAP".
  void OpenHorseIndex(const std::string& folder);
  void OpenHorseIndex(const StoreFolder& folder);
  void CloseHorseIndex();
  bool IsOpen() const { return open_; }
  RunCounts Runs() const { return runs_; }
  int64_t RecordCount() const { return runs_.first + runs_.second; }

  int32_t ReadHorseMapEntry(uint32_t horse_number) const;
  // Entries HORSE.MAP holds now: horse numbers at or above it have no map entry.
  int64_t MapEntryCount() const { return map_.RecordCount(); }
  HorseRecord ReadHorseRecord(int64_t record) const;

  // Above 0: the record number of the horse of that name, whose record is put in
  // `record`. Below 0: minus the stop position of the search of the first run.
  // Callers pass names padded to 24 characters; a shorter text matches prefixes.
  int32_t FindHorseName(std::string_view name, HorseRecord& record) const;

  // The 16 stored (packed) name bytes as a text, or an empty text when there is no
  // such horse; on success the horse's record is put in *record when given.
  std::string HorseNameByNumber(uint32_t horse_number, HorseRecord* record = nullptr) const;

  // Reads every name the name cache holds now rather than each at its first use, in
  // one pass over the index: for a program that looks up many names.
  void FillNameCache() const;

  void Revalidate();

 private:
  int32_t SearchRun(RunBounds run, std::string_view text, bool first_run, HorseRecord& record,
                    bool& found) const;
  void SizeNameCache();

  RecordFile idx_;
  RecordFile map_;
  std::string folder_;
  RunCounts runs_;
  bool open_ = false;
  int64_t first_probe_ = 262144;
  // The packed names at the positions the first probes of every search visit (the
  // multiples of kNameCacheStride), filled at their first use: a compact table
  // instead of a record in another page of the file for each of those probes. A
  // slot holds the 120 name bits with bit 127 set, or 0 while empty.
  static constexpr int64_t kNameCacheStride = 64;
  mutable std::vector<unsigned __int128> name_cache_;
};

}  // namespace turfbook

// The horse index: HORSE.IDX, horse records sorted by name in two runs, and
// HORSE.MAP, from horse number to HORSE.IDX record number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record_file.h"
#include "records.h"

namespace turfbook {

inline constexpr uint32_t kHorseNumberLimit = 524288;

class Horses {
 public:
  // Opens folder + "HORSE.IDX", then folder + "HORSE.MAP".
  void OpenHorseIndex(const std::string& folder);
  void CloseHorseIndex();
  bool IsOpen() const { return open_; }
  RunCounts Runs() const { return runs_; }
  int64_t RecordCount() const { return runs_.first + runs_.second; }

  int32_t ReadHorseMapEntry(uint32_t horse_number) const;
  HorseRecord ReadHorseRecord(int64_t record) const;

  // Above 0: the record number of the horse of that name, whose record is put in
  // `record`. Below 0: minus the stop position of the search of the first run.
  // Callers pass names padded to 24 characters; a shorter text matches prefixes.
  int32_t FindHorseName(std::string_view name, HorseRecord& record) const;

  // The 16 stored (packed) name bytes as a text, or an empty text when there is no
  // such horse; on success the horse's record is put in *record when given.
  std::string HorseNameByNumber(uint32_t horse_number, HorseRecord* record = nullptr) const;

  void Revalidate();

 private:
  int32_t SearchRun(int64_t lo, int64_t hi, const std::string& text, bool first_run,
                    HorseRecord& record, bool& found) const;

  RecordFile idx_;
  RecordFile map_;
  std::string folder_;
  RunCounts runs_;
  bool open_ = false;
  int64_t first_probe_ = 262144;
};

}  // namespace turfbook

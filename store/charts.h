// SPDX-License-Identifier: MIT
// The chart store: CHART.MAP, a sorted index of race keys in two runs, and CHART.IDX,
// the race blocks (header record, starter records in finish order, trailer record).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "record_file.h"
#include "records.h"
#include "search.h"

namespace turfbook {

// Match kinds of FindChartKey: how many low bits of the key's low word are ignored.
inline constexpr int kMatchStart = 0;   // the race, then the start at the key's line index
inline constexpr int kMatchRace = 5;    // the race header record
inline constexpr int kMatchTrack = 10;  // some race of that day at that track (low six bits)
inline constexpr int kMatchDay = 16;    // some race of that day

inline constexpr int32_t kChartNotFound = -4194304;  // -(2^22)

struct ChartDateRange {
  DayNumber first = 0;   // day of map entry 1
  DayNumber latest = 0;  // the later of entries c1 and c1 + c2
};

struct RaceCalendarRow {
  DayNumber day = 0;
  std::array<uint8_t, 128> marks{};  // 1 = at least one race of that track number that day
};

// One row per distinct day met walking the map from its last entry down to entry 1.
struct RaceCalendar {
  std::vector<RaceCalendarRow> rows;
  size_t Count() const { return rows.size(); }
};

class Charts {
 public:
  static constexpr int kMapCacheSlots = 4096;
  static constexpr int kMapCacheStride = 128;

  Charts();

  // Opens folder + "CHART.MAP" and folder + "CHART.IDX" (no separator is added).
  void OpenChartStore(const std::string& folder);
  // The same files of a folder opened once for all the stores.
  void OpenChartStore(const StoreFolder& folder);
  void CloseChartStore();
  bool IsOpen() const { return open_; }
  const std::string& Folder() const { return folder_; }
  RunCounts Runs() const { return runs_; }

  ChartMapEntry ReadChartMapEntry(int64_t position) const;
  Record32 ReadChartRecord(int64_t record) const;

  // On success the CHART.IDX record number of the match, whose record is then in
  // `record`; otherwise a value below 1. A race found by kMatchRace has the starter
  // record at the key's line index loaded with its header, for the read that follows.
  int32_t FindChartKey(ChartKey key, int kind, Record32& record);

  // The trailer record of the race block whose header record (number header_record)
  // is `header`: record header_record + starters + 1.
  RaceTrailer ReadRaceTrailer(int32_t header_record, const RaceHeader& header) const;
  // Asks for the trailer record to be loaded, ahead of ReadRaceTrailer.
  void PrefetchRaceTrailer(int32_t header_record, const RaceHeader& header) const;
  // The starter record at line index `line` of the race block whose header record is
  // header_record.
  StarterRecord ReadStarter(int32_t header_record, int line) const;

  void ClearMapCache();
  // Reads every entry the map cache holds now rather than each at its first use, in
  // one pass over the map: for a program that looks up many keys.
  void FillMapCache();
  // Reads the whole map once and keeps, in memory for as long as the store is open,
  // where each day's entries begin in each run. A race (kMatchRace, kMatchStart) is
  // then looked for among its day's entries only, a few loads rather than a halving
  // of the whole map. The answers are the halving's: a key the day's entries do not
  // hold is looked for by the halving, and a map that is not wholly mapped, that the
  // counts overrun, or whose runs are not in strictly rising race order gets no
  // table at all (nothing is raised here; the searches meet what is wrong as before).
  // Revalidate() builds the table anew for a changed map. For a program that looks
  // up many keys.
  void BuildDayTable();
  bool HasDayTable() const { return !day_starts_.empty(); }
  ChartDateRange ReadChartDateRange() const;
  RaceCalendar BuildRaceCalendar() const;

  // Drops cached file blocks when a file changed while open.
  void Revalidate();

  const RecordFile& MapFile() const { return map_; }
  const RecordFile& ChartFile() const { return idx_; }

 private:
  int32_t SearchRun(RunBounds run, uint32_t masked_key, uint16_t mask, int line, int next_line,
                    Record32& record, bool& found);
  void SizeMapCache();
  // The map position of the race whose key masked to its race is masked_key, found
  // through the day table, with the record number its entry names: 0 when its day's
  // entries do not hold it, -1 when the map could not be read in place.
  int64_t FindInDayTable(uint32_t masked_key, int32_t& record_number) const;
  // What a match at the map entry naming record_number gives, with the record read.
  int32_t LoadMatch(int32_t record_number, int line, int next_line, Record32& record) const;

  // Where day day_base_ + i begins in each run: entries first[i]..first[i+1]-1 of
  // the first run are that day's, and the same of the second.
  struct DayStarts {
    uint32_t first = 0;
    uint32_t second = 0;
  };

  RecordFile map_;
  RecordFile idx_;
  std::string folder_;
  RunCounts runs_;
  bool open_ = false;
  int64_t first_probe_ = kChartMapLimit;
  std::vector<std::array<uint8_t, kChartMapEntrySize>> map_cache_;
  std::vector<DayStarts> day_starts_;
  DayNumber day_base_ = 0;
  int64_t last_position_ = 0;  // of the map's last entry, when the table was built
  bool wants_day_table_ = false;
};

}  // namespace turfbook

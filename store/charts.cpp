// SPDX-License-Identifier: MIT
#include "charts.h"

#include <algorithm>
#include <cstring>

#include "search.h"
#include "store_error.h"
#include "text.h"

namespace turfbook {

namespace {

// Finds races and starters by key and reads the day range and calendar of the chart store. A
// lookup masks off the key bits its match kind ignores, halves the map's first run and then its
// second, and turns the matching entry into a record number of the chart file. OpenChartStore has
// to come first, as it reads the run counts that the searches rely on and sizes the cache of map
// entries. That cache is filled by the searches and has to be emptied when the map file changes.
uint32_t Masked(ChartKey key, uint16_t mask) { return (key & 0xFFFF0000u) | (key & mask); }

// A key masked to its race: day, track and race number, without the line index.
constexpr uint32_t kRaceBits = 0xFFFFFFE0u;

uint32_t RaceOf(const uint8_t* entry) { return DecodeBig32(entry) & kRaceBits; }

// The first and the last day of each run, read in place.
struct DayBounds {
  const uint8_t* mapped;
  RunBounds runs[2];
  DayNumber low = kNoDay;
  DayNumber high = 0;
};

void ReadDayBounds(void* context) {
  DayBounds& b = *static_cast<DayBounds*>(context);
  for (const RunBounds& run : b.runs) {
    if (run.hi < run.lo || run.lo < 1) continue;
    b.low = std::min(b.low, KeyDay(DecodeBig32(b.mapped + run.lo * kChartMapEntrySize)));
    b.high = std::max(b.high, KeyDay(DecodeBig32(b.mapped + run.hi * kChartMapEntrySize)));
  }
}

// One pass over a run, read in place: where each day's entries begin. A run whose
// races do not rise strictly clears `sorted`.
struct DayScan {
  const uint8_t* mapped;
  RunBounds run;
  DayNumber low;
  size_t days;  // the table holds days + 1 starts
  uint32_t* start;
  size_t stride;  // between the starts of two days, in uint32_t
  bool sorted = true;
};

void ScanDays(void* context) {
  DayScan& s = *static_cast<DayScan*>(context);
  size_t next = 0;  // the first day whose start is not yet set
  if (s.run.lo >= 1 && s.run.hi >= s.run.lo) {
    uint32_t previous = 0;
    for (int64_t p = s.run.lo; p <= s.run.hi; ++p) {
      const ChartKey key = DecodeBig32(s.mapped + p * kChartMapEntrySize);
      const uint32_t race = key & kRaceBits;
      const size_t day = static_cast<size_t>(KeyDay(key) - s.low);
      if ((p > s.run.lo && race <= previous) || KeyDay(key) < s.low || day >= s.days) {
        s.sorted = false;
        return;
      }
      previous = race;
      for (; next <= day; ++next) s.start[next * s.stride] = static_cast<uint32_t>(p);
    }
  }
  // The days after the run's last, and every day of an empty run, begin past its end.
  const uint32_t end = s.run.hi >= s.run.lo ? static_cast<uint32_t>(s.run.hi + 1) : 0;
  for (; next <= s.days; ++next) s.start[next * s.stride] = end;
}

// The search of one day's entries of each run, read in place.
struct DaySearch {
  const uint8_t* mapped;
  uint32_t ranges[2][2];  // first and past-last position in each run
  uint32_t masked_key;
  const uint8_t* last_entry;  // the map's last entry
  int64_t position = 0;
  int32_t record_number = 0;
  uint8_t last_byte = 0;
};

void SearchDays(void* context) {
  DaySearch& s = *static_cast<DaySearch*>(context);
  // A map cut short while open below its last entry faults here, whatever day is
  // looked for, so that the halving then raises the error it always raised.
  s.last_byte = *s.last_entry;
  for (const auto& range : s.ranges) {
    if (range[1] <= range[0]) continue;
    size_t len = range[1] - range[0];
    const uint8_t* base = s.mapped + size_t{range[0]} * kChartMapEntrySize;
    // The day's entries lie in a few cache lines: their loads go out together.
    const uint8_t* end = base + len * kChartMapEntrySize;
    for (const uint8_t* at = base; at < end; at += 64) __builtin_prefetch(at);
    __builtin_prefetch(end - 1);
    // The last entry not above the key.
    while (len > 1) {
      const size_t half = len / 2;
      base = RaceOf(base + half * kChartMapEntrySize) <= s.masked_key ? base + half * kChartMapEntrySize : base;
      len -= half;
    }
    if (RaceOf(base) == s.masked_key) {
      s.position = (base - s.mapped) / static_cast<int64_t>(kChartMapEntrySize);
      s.record_number = DecodeLittleSigned32(base + 4);
      return;
    }
  }
}

}  // namespace

Charts::Charts() : map_cache_(kMapCacheSlots) { ClearMapCache(); }

void Charts::OpenChartStore(const std::string& folder) { OpenChartStore(StoreFolder(folder)); }

void Charts::OpenChartStore(const StoreFolder& folder) {
  CloseChartStore();
  folder_ = folder.Prefix();
  map_.Open(folder, "CHART.MAP", kChartMapEntrySize);
  uint8_t header[kChartMapEntrySize];
  map_.Read(0, header);
  runs_ = DecodeWideRunCounts(header);
  idx_.Open(folder, "CHART.IDX", kChartRecordSize);
  Record32 reserved;
  idx_.Read(0, reserved.data());
  SizeMapCache();
  open_ = true;
}

void Charts::SizeMapCache() {
  int64_t highest = HighestPosition(runs_, map_.RecordCount());
  first_probe_ = FirstProbeFor(kChartMapLimit, highest);
  size_t slots = std::max<size_t>(kMapCacheSlots, static_cast<size_t>(highest / kMapCacheStride) + 1);
  map_cache_.assign(slots, {});
}

void Charts::CloseChartStore() {
  day_starts_.clear();
  wants_day_table_ = false;
  if (!open_) return;
  open_ = false;
  idx_.Close();
  map_.Close();
}

void Charts::ClearMapCache() {
  for (auto& slot : map_cache_) slot.fill(0);
}

void Charts::FillMapCache() {
  const int64_t highest = HighestPosition(runs_, map_.RecordCount());
  for (size_t i = 1; i < map_cache_.size(); ++i) {
    const int64_t p = static_cast<int64_t>(i) * kMapCacheStride;
    if (p > highest) break;
    map_.Read(p, map_cache_[i].data());
  }
}

void Charts::BuildDayTable() {
  wants_day_table_ = true;
  day_starts_.clear();
  if (runs_.first < 0 || runs_.second < 0) return;
  const int64_t total = int64_t{runs_.first} + runs_.second;
  if (total == 0 || total >= INT32_MAX || total > map_.RecordCount() - 1) return;
  uint64_t mapped_size = 0;
  const uint8_t* mapped = map_.MappedBytes(mapped_size);
  if (!mapped || static_cast<uint64_t>(total + 1) * kChartMapEntrySize > mapped_size) return;

  DayBounds bounds{mapped, {FirstRunBounds(runs_), SecondRunBounds(runs_)}};
  if (!map_.RunGuarded(ReadDayBounds, &bounds) || bounds.high < bounds.low) return;
  const size_t days = static_cast<size_t>(bounds.high - bounds.low) + 1;
  std::vector<DayStarts> starts(days + 1);
  static_assert(sizeof(DayStarts) == 2 * sizeof(uint32_t));
  for (int r = 0; r < 2; ++r) {
    DayScan scan{mapped, bounds.runs[r], bounds.low, days,
                 reinterpret_cast<uint32_t*>(starts.data()) + r, 2};
    if (!map_.RunGuarded(ScanDays, &scan) || !scan.sorted) return;
  }
  day_base_ = bounds.low;
  last_position_ = total;
  day_starts_ = std::move(starts);
}

int64_t Charts::FindInDayTable(uint32_t masked_key, int32_t& record_number) const {
  const DayNumber day = KeyDay(masked_key);
  if (day < day_base_ || static_cast<size_t>(day - day_base_) + 1 >= day_starts_.size()) return 0;
  const DayStarts& from = day_starts_[static_cast<size_t>(day - day_base_)];
  const DayStarts& to = (&from)[1];
  uint64_t mapped_size = 0;
  const uint8_t* mapped = map_.MappedBytes(mapped_size);
  if (!mapped) return -1;
  DaySearch search{mapped, {{from.first, to.first}, {from.second, to.second}}, masked_key,
                   mapped + last_position_ * kChartMapEntrySize};
  if (!map_.RunGuarded(SearchDays, &search)) return -1;
  record_number = search.record_number;
  return search.position;
}

ChartMapEntry Charts::ReadChartMapEntry(int64_t position) const {
  uint8_t raw[kChartMapEntrySize];
  map_.Read(position, raw);
  return DecodeChartMapEntry(raw);
}

Record32 Charts::ReadChartRecord(int64_t record) const {
  Record32 r;
  idx_.Read(record, r.data());
  return r;
}

int32_t Charts::SearchRun(RunBounds run, uint32_t masked_key, uint16_t mask, int line, int next_line,
                          Record32& record, bool& found) {
  // The record number of the entry compared last: on a match, the matching entry's.
  int32_t record_number = 0;
  auto compare = [&](const uint8_t* e, Probed where) {
    ChartKey candidate = where == Probed::kBelowRun ? 0 : kNoStart;
    if (where == Probed::kInRun) {
      candidate = DecodeBig32(e);
      record_number = DecodeLittleSigned32(e + 4);
    }
    const uint32_t masked = Masked(candidate, mask);
    return masked < masked_key ? -1 : masked > masked_key ? 1 : 0;
  };
  // Map entries at multiples of kMapCacheStride come from the map cache; a slot whose
  // first byte is 0 counts as empty, so such an entry is read every time.
  auto cached = [this](int64_t p) -> std::array<uint8_t, kChartMapEntrySize>* {
    if (p % kMapCacheStride != 0 || static_cast<size_t>(p / kMapCacheStride) >= map_cache_.size())
      return nullptr;
    return &map_cache_[static_cast<size_t>(p / kMapCacheStride)];
  };
  HalvingEnd end;
  SearchInPlaceOrChecked(
      map_, kChartMapEntrySize, run.hi,
      [&](const uint8_t* mapped) {
        bool window_loaded = false;
        end = HalveRun(first_probe_, run, [&](int64_t p, Probed where) {
          if (where != Probed::kInRun) return compare(nullptr, where);
          const uint8_t* at = mapped + p * kChartMapEntrySize;
          if (auto* slot = cached(p)) {
            // The loads of the next two levels go out now, so that the halving does
            // not wait for a whole load at each level.
            ForNextProbes(p, run, [&](int64_t q) {
              if (auto* next = cached(q)) __builtin_prefetch(next->data());
              else map_.Prefetch(q);
            });
            if ((*slot)[0] == 0) std::memcpy(slot->data(), at, kChartMapEntrySize);
            return compare(slot->data(), where);
          }
          // The probes after the map cache's all lie within 63 entries of the first of
          // them: their loads go out together, not one after another.
          if (!window_loaded) {
            window_loaded = true;
            map_.Prefetch(std::max(p - 63, run.lo), std::min(p + 63, run.hi));
          }
          return compare(at, where);
        });
      },
      [&] {
        uint8_t raw[kChartMapEntrySize];
        end = HalveRun(first_probe_, run, [&](int64_t p, Probed where) {
          if (where != Probed::kInRun) return compare(nullptr, where);
          if (auto* slot = cached(p)) {
            if ((*slot)[0] == 0) map_.Read(p, slot->data());
            return compare(slot->data(), where);
          }
          map_.Read(p, raw);
          return compare(raw, where);
        });
      });
  if (end.matched != 0) {
    found = true;
    return LoadMatch(record_number, line, next_line, record);
  }
  return static_cast<int32_t>(std::max<int64_t>(end.stop, INT32_MIN));
}

int32_t Charts::LoadMatch(int32_t record_number, int line, int next_line, Record32& record) const {
  const int64_t match = static_cast<int64_t>(record_number) + line;
  // Beyond the format's record range (or a damaged entry): not found, and nothing
  // is read.
  if (match <= 0 || match >= kChartRecordLimit) return kChartNotFound;
  // The two loads go out together rather than one after the other.
  if (next_line != 0) idx_.Prefetch(match + next_line);
  idx_.Read(match, record.data());
  return static_cast<int32_t>(match);
}

int32_t Charts::FindChartKey(ChartKey key, int kind, Record32& record) {
  if (IsNoKey(key)) return kChartNotFound;
  int line = 0;
  if (kind == kMatchStart) {
    line = KeyLineIndex(key);
  } else if (kind != kMatchRace && kind != kMatchTrack && kind != kMatchDay) {
    return kChartNotFound;
  }
  int shift = kind == kMatchStart ? kMatchRace : kind;
  uint16_t mask = static_cast<uint16_t>(0xFFFFu << shift);
  uint32_t masked_key = Masked(key, mask);

  const int next_line = kind == kMatchRace ? KeyLineIndex(key) : 0;
  // A race the day table finds is the one the halving finds, keys being unique per
  // race in runs that rise strictly; a key it does not find is left to the halving,
  // which also meets whatever is wrong with the map as it always did.
  if (!day_starts_.empty() && (kind == kMatchRace || kind == kMatchStart)) {
    int32_t record_number = 0;
    if (FindInDayTable(masked_key, record_number) > 0) {
      const int32_t match = LoadMatch(record_number, line, next_line, record);
      return match < 1 ? kChartNotFound : match;
    }
  }
  bool found = false;
  int32_t result = SearchRun(FirstRunBounds(runs_), masked_key, mask, line, next_line, record, found);
  if (!found) result = SearchRun(SecondRunBounds(runs_), masked_key, mask, line, next_line, record, found);
  if (result == 0 || result >= kChartRecordLimit) return kChartNotFound;
  return result;
}

RaceTrailer Charts::ReadRaceTrailer(int32_t header_record, const RaceHeader& header) const {
  return DecodeRaceTrailer(ReadChartRecord(static_cast<int64_t>(header_record) + header.starters + 1));
}

void Charts::PrefetchRaceTrailer(int32_t header_record, const RaceHeader& header) const {
  idx_.Prefetch(static_cast<int64_t>(header_record) + header.starters + 1);
}

StarterRecord Charts::ReadStarter(int32_t header_record, int line) const {
  return DecodeStarterRecord(ReadChartRecord(static_cast<int64_t>(header_record) + line));
}

ChartDateRange Charts::ReadChartDateRange() const {
  ChartDateRange r;
  r.first = KeyDay(ReadChartMapEntry(1).key);
  DayNumber end_first = KeyDay(ReadChartMapEntry(runs_.first).key);
  // Each run is sorted by key, so its last entry has its latest day and the later of the two ends
  // is the latest of all.
  r.latest = end_first;
  if (runs_.second > 0) {
    DayNumber end_second = KeyDay(ReadChartMapEntry(int64_t{runs_.first} + runs_.second).key);
    r.latest = std::max(end_first, end_second);
  }
  return r;
}

RaceCalendar Charts::BuildRaceCalendar() const {
  RaceCalendar calendar;
  int64_t total = std::max<int64_t>(0, runs_.first) + std::max<int64_t>(0, runs_.second);
  // Walk from the last entry down to entry 1, reading the map in large blocks.
  constexpr int64_t kChunk = 65536;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(total, kChunk)) * kChartMapEntrySize);
  bool have_row = false;
  DayNumber previous = 0;
  for (int64_t end = total; end >= 1;) {
    int64_t first = std::max<int64_t>(1, end - kChunk + 1);
    size_t count = static_cast<size_t>(end - first + 1);
    map_.ReadRun(first, count, buffer.data());
    for (size_t i = count; i-- > 0;) {
      ChartKey key = DecodeBig32(&buffer[i * kChartMapEntrySize]);
      DayNumber d = KeyDay(key);
      if (!have_row || d != previous) {
        calendar.rows.push_back({});
        calendar.rows.back().day = d;
        previous = d;
        have_row = true;
      }
      calendar.rows.back().marks[TrackFromField((key >> 9) & 0x7F)] = 1;
    }
    end = first - 1;
  }
  return calendar;
}

void Charts::Revalidate() {
  if (map_.Revalidate()) {
    ClearMapCache();
    if (wants_day_table_) BuildDayTable();
  }
  idx_.Revalidate();
}

}  // namespace turfbook

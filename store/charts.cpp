// SPDX-License-Identifier: MIT
#include "charts.h"

#include <algorithm>
#include <cstring>

#include "search.h"
#include "store_error.h"
#include "text.h"

namespace turfbook {

namespace {

uint32_t Masked(ChartKey key, uint16_t mask) { return (key & 0xFFFF0000u) | (key & mask); }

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
    const int64_t match = static_cast<int64_t>(record_number) + line;
    // Beyond the format's record range (or a damaged entry): not found, and nothing
    // is read.
    if (match <= 0 || match >= kChartRecordLimit) return kChartNotFound;
    // The two loads go out together rather than one after the other.
    if (next_line != 0) idx_.Prefetch(match + next_line);
    idx_.Read(match, record.data());
    return static_cast<int32_t>(match);
  }
  return static_cast<int32_t>(std::max<int64_t>(end.stop, INT32_MIN));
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
  if (map_.Revalidate()) ClearMapCache();
  idx_.Revalidate();
}

}  // namespace turfbook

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

void Charts::OpenChartStore(const std::string& folder) {
  CloseChartStore();
  folder_ = folder;
  map_.Open(folder_ + "CHART.MAP", kChartMapEntrySize);
  uint8_t header[kChartMapEntrySize];
  map_.Read(0, header);
  runs_ = DecodeWideRunCounts(header);
  idx_.Open(folder_ + "CHART.IDX", kChartRecordSize);
  Record32 reserved;
  idx_.Read(0, reserved.data());
  SizeMapCache();
  open_ = true;
}

void Charts::SizeMapCache() {
  int64_t highest = HighestPosition(runs_, map_.RecordCount());
  first_probe_ = FirstProbeFor(524288, highest);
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

// One halving search of one run: its bounds and key, and where it ended.
struct Charts::Probe {
  int64_t lo = 0;
  int64_t hi = 0;
  uint32_t masked_key = 0;
  uint16_t mask = 0;
  int64_t result = kChartNotFound;
  bool matched = false;
  int32_t record_number = 0;  // of the matching entry
};

// The halving itself. entry(p) gives the 8 bytes of map entry p (within the run's
// bounds): from its cache slot when p is a multiple of 128, else from the file.
template <typename Entry>
void Charts::Halve(Probe& probe, Entry&& entry) {
  int64_t p = first_probe_;
  int64_t step = first_probe_;
  while (step != 0) {
    int32_t record_number = 0;
    ChartKey candidate;
    const bool in_bounds = p >= probe.lo && p <= probe.hi;
    if (p < probe.lo) {
      candidate = 0;
    } else if (p > probe.hi) {
      candidate = kNoStart;
    } else {
      const uint8_t* e = entry(p);
      candidate = DecodeBig32(e);
      record_number = DecodeLittleSigned32(e + 4);
    }
    step /= 2;
    const uint32_t masked = Masked(candidate, probe.mask);
    if (masked < probe.masked_key)
      p += step;
    else if (masked > probe.masked_key)
      p -= step;
    probe.result = -p;
    if (in_bounds && masked == probe.masked_key) {
      probe.matched = true;
      probe.record_number = record_number;
      return;
    }
  }
}

int32_t Charts::SearchRun(int64_t lo, int64_t hi, uint32_t masked_key, uint16_t mask, int line,
                          Record32& record, bool& found) {
  Probe probe{lo, hi, masked_key, mask};
  uint64_t mapped_size = 0;
  const uint8_t* mapped = map_.MappedBytes(mapped_size);
  bool searched = false;
  // A run that lies wholly inside the mapped file is searched in place, under one
  // guard, without copying entries out of the mapping one by one. A run that
  // reaches beyond the file's end is searched through Read, which raises the error.
  if (mapped && hi < 0x7FFFFFFFFFFFLL &&
      static_cast<uint64_t>(hi + 1) * kChartMapEntrySize <= mapped_size) {
    struct Context {
      Charts* charts;
      Probe* probe;
      const uint8_t* mapped;
      uint64_t direct_reads;
      bool window_loaded;
    } context{this, &probe, mapped, 0, false};
    searched = map_.RunGuarded(
        [](void* c) {
          Context& ctx = *static_cast<Context*>(c);
          auto& cache = ctx.charts->map_cache_;
          ctx.charts->Halve(*ctx.probe, [&ctx, &cache](int64_t p) -> const uint8_t* {
            const uint8_t* at = ctx.mapped + p * kChartMapEntrySize;
            if (p % kMapCacheStride == 0 && static_cast<size_t>(p / kMapCacheStride) < cache.size()) {
              auto& slot = cache[p / kMapCacheStride];
              // A first byte of 0 marks the slot empty, so such an entry is read every time.
              if (slot[0] == 0) {
                ++ctx.direct_reads;
                std::memcpy(slot.data(), at, kChartMapEntrySize);
              }
              return slot.data();
            }
            // The probes after the map cache's all lie within 63 entries of the
            // first of them: their loads go out together, not one after another.
            if (!ctx.window_loaded) {
              ctx.window_loaded = true;
              ctx.charts->map_.Prefetch(std::max(p - 63, ctx.probe->lo),
                                        std::min(p + 63, ctx.probe->hi));
            }
            ++ctx.direct_reads;
            return at;
          });
        },
        &context);
    map_.CountDirectReads(context.direct_reads);
    // A file cut short under the search: search again through Read, which names
    // the record that is gone.
    if (!searched) probe = Probe{lo, hi, masked_key, mask};
  }
  if (!searched) {
    uint8_t raw[kChartMapEntrySize];
    Halve(probe, [&](int64_t p) -> const uint8_t* {
      if (p % kMapCacheStride == 0 && static_cast<size_t>(p / kMapCacheStride) < map_cache_.size()) {
        auto& slot = map_cache_[p / kMapCacheStride];
        if (slot[0] == 0) map_.Read(p, slot.data());
        return slot.data();
      }
      map_.Read(p, raw);
      return raw;
    });
  }
  if (probe.matched) {
    found = true;
    const int64_t match = static_cast<int64_t>(probe.record_number) + line;
    // Beyond the format's record range (or a damaged entry): not found, and nothing
    // is read.
    if (match <= 0 || match >= kChartRecordLimit) return kChartNotFound;
    idx_.Read(match, record.data());
    return static_cast<int32_t>(match);
  }
  return static_cast<int32_t>(std::max<int64_t>(probe.result, INT32_MIN));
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

  bool found = false;
  RunBounds run = FirstRunBounds(runs_);
  int32_t result = SearchRun(run.lo, run.hi, masked_key, mask, line, record, found);
  if (!found) {
    run = SecondRunBounds(runs_);
    result = SearchRun(run.lo, run.hi, masked_key, mask, line, record, found);
  }
  if (result == 0 || result >= kChartRecordLimit) return kChartNotFound;
  return result;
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
      calendar.rows.back().marks[SplitKeyWord(KeyLowWord(key)).track] = 1;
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

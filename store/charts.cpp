#include "charts.h"

#include <algorithm>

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
  runs_ = {DecodeLittleSigned32(header), DecodeLittleSigned32(header + 4)};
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

ChartKey Charts::CandidateKey(int64_t p, int64_t lo, int64_t hi, int32_t& record_number) {
  if (p < lo) return 0;
  if (p > hi) return kNoStart;
  if (p % kMapCacheStride == 0 && static_cast<size_t>(p / kMapCacheStride) < map_cache_.size()) {
    auto& slot = map_cache_[p / kMapCacheStride];
    // A first byte of 0 marks the slot empty, so such an entry is read every time.
    if (slot[0] == 0) map_.Read(p, slot.data());
    ChartMapEntry e = DecodeChartMapEntry(slot.data());
    record_number = e.record;
    return e.key;
  }
  ChartMapEntry e = ReadChartMapEntry(p);
  record_number = e.record;
  return e.key;
}

int32_t Charts::SearchRun(int64_t lo, int64_t hi, uint32_t masked_key, uint16_t mask, int line,
                          Record32& record, bool& found) {
  int64_t p = first_probe_;
  int64_t step = first_probe_;
  int64_t result = kChartNotFound;
  while (step != 0) {
    int32_t record_number = 0;
    ChartKey candidate = CandidateKey(p, lo, hi, record_number);
    bool in_bounds = p >= lo && p <= hi;
    step /= 2;
    uint32_t masked = Masked(candidate, mask);
    if (masked < masked_key)
      p += step;
    else if (masked > masked_key)
      p -= step;
    result = -p;
    if (in_bounds && masked == masked_key) {
      found = true;
      int64_t match = static_cast<int64_t>(record_number) + line;
      // Beyond the format's record range (or a damaged entry): not found, and
      // nothing is read.
      if (match <= 0 || match >= kChartRecordLimit) return kChartNotFound;
      idx_.Read(match, record.data());
      return static_cast<int32_t>(match);
    }
  }
  return static_cast<int32_t>(std::max<int64_t>(result, INT32_MIN));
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

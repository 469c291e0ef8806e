// SPDX-License-Identifier: MIT
#include "store/db_reader.h"

#include <algorithm>
#include <cstring>

#include "store/charts.h"
#include "store/horses.h"
#include "store/packed_name.h"
#include "store/registries.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook {

// CHART.IDX is opened here a second time, apart from the store's own access. `charts` is kept by
// reference and must outlive this object. When the path cannot be opened, source_ stays null and
// Records reads through the store instead.
StoredRaces::StoredRaces(const Charts& charts) : charts_(charts) {
  const RunCounts runs = charts.Runs();
  first_ = runs.first;
  second_ = runs.second;
  try {
    source_ = OpenFileSource(charts.ChartFile().Path());
  } catch (const StoreError&) {
    source_ = nullptr;  // bytes of a test's or a fuzzer's
  }
}

const uint8_t* StoredRaces::Records(int64_t first, size_t count) {
  constexpr size_t kWindowRecords = 32768;  // 1 MB
  const int64_t have = static_cast<int64_t>(window_.size() / kChartRecordSize);
  // The window is refilled when the run asked for is not wholly inside it, and the new one starts
  // at `first`, which suits a forward walk. With records 1..32768 held, 12 records from 32760 on
  // would end at 32771, so the window moves to start at 32760. A returned pointer is good until
  // the next refill.
  if (first < window_first_ || first + static_cast<int64_t>(count) > window_first_ + have) {
    window_first_ = first;
    size_t want = std::max(count, kWindowRecords);
    if (source_) {
      window_.resize(want * kChartRecordSize);
      const size_t got = source_->ReadAt(static_cast<uint64_t>(first) * kChartRecordSize, window_.data(),
                                         window_.size()) / kChartRecordSize;
      // A short read is normal near the end of the file; it is an error when the requested records
      // themselves are missing.
      if (got < count)
        throw StoreError(charts_.ChartFile().Path(), "cannot read " + charts_.ChartFile().Path() + ": record " +
                                                         std::to_string(first + static_cast<int64_t>(got)) +
                                                         " lies beyond its end");
      window_.resize(got * kChartRecordSize);
    } else {
      window_.resize(count * kChartRecordSize);
      charts_.ChartFile().ReadRun(first, count, window_.data());
    }
  }
  return &window_[static_cast<size_t>(first - window_first_) * kChartRecordSize];
}

ChartMapEntry StoredRaces::EntryAt(int64_t position) const { return charts_.ReadChartMapEntry(position); }

bool StoredRaces::Next(RaceDraft& race, ChartKey& key) {
  // Both positions count from 1, b_ within the second run: with first_ 3 and second_ 2, b_ 1 is
  // map position 4.
  if (a_ > first_ && b_ > second_) return false;
  ChartMapEntry e;
  if (b_ > second_) {
    e = EntryAt(a_++);
  } else if (a_ > first_) {
    e = EntryAt(first_ + b_++);
  } else {
    const ChartMapEntry from_first = EntryAt(a_), from_second = EntryAt(first_ + b_);
    if (from_second.key < from_first.key) {
      e = from_second;
      ++b_;
    } else {
      e = from_first;
      ++a_;
    }
  }
  key = e.key & ~ChartKey{0x1F};
  auto record_at = [&](const uint8_t* p) {
    Record32 r;
    std::memcpy(r.data(), p, r.size());
    return r;
  };
  const RaceHeader h = DecodeRaceHeader(record_at(Records(e.record, 1)));
  // The header had to be decoded first for the field size. The block is then asked for as a whole,
  // since it may cross the window's end and move it. The 2 counts header and trailer.
  const uint8_t* block = Records(e.record, size_t{h.starters} + 2);
  auto block_record = [&](size_t i) { return record_at(block + (i + 1) * kChartRecordSize); };

  const KeyWordParts parts = SplitKeyWord(KeyLowWord(key));
  race.day = KeyDay(key);
  race.track = parts.track;
  race.race = parts.race;
  race.distance = h.distance;
  race.surface = h.surface;
  race.variant = h.variant;
  race.final_time = h.final_time;
  race.par = h.par;
  race.details.reset();
  race.starters.resize(h.starters);
  for (size_t i = 0; i < h.starters; ++i) {
    const StarterRecord s = DecodeStarterRecord(block_record(i));
    StarterDraft& d = race.starters[i];
    d.horse = s.horse;
    d.trainer = s.trainer;
    d.jockey = s.jockey;
    d.finish = s.finish;
    d.margin = s.margin;
    d.partial = s.partial;
    d.final_figure = s.final_figure;
    // LinkToLatest in the writer takes this stored link for a horse's first start of a build and
    // its own running link after that.
    d.previous_elsewhere = s.previous;
    d.known = s.known;
  }
  const RaceTrailer t = DecodeRaceTrailer(block_record(h.starters));
  race.class_flags = t.class_flags;
  race.class_byte = t.class_byte;
  race.price = t.price;
  return true;
}

std::vector<HorseDraft> StoredHorses(const Horses& horses) {
  std::vector<HorseDraft> out;
  out.reserve(static_cast<size_t>(horses.RecordCount()));
  for (int64_t pos = 1; pos <= horses.RecordCount(); ++pos) {
    const HorseRecord h = horses.ReadHorseRecord(pos);
    HorseDraft d;
    d.number = h.number & kHorseNumberMax;
    d.name = std::string(TrimmedRight(UnpackName(h.packed_name, kHorseNameChars)));
    d.trainer = h.trainer;
    d.jockey = h.jockey & kJockeyNumberMask;
    d.foaling = h.foaling;
    // With a value set here, WriteHorseIndex keeps it in place of the latest start it works out
    // from the races.
    d.latest_start = h.latest_start;
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<PersonDraft> StoredPeople(const Registry& registry, uint16_t number_mask) {
  std::vector<PersonDraft> out;
  const RunCounts runs = registry.Runs();
  out.reserve(static_cast<size_t>(runs.first + runs.second));
  for (int64_t pos = 1; pos <= runs.first + runs.second; ++pos) {
    PersonEntry e;
    PersonDraft d;
    d.number = registry.ReadRegistryRecord(static_cast<uint32_t>(pos), &e) & number_mask;
    d.name = std::string(TrimmedRight(e.name));
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace turfbook

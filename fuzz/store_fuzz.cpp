// SPDX-License-Identifier: MIT
// libFuzzer target for the data store: the four stores opened on arbitrary file
// contents, then every search and read they offer, with keys, names and numbers taken
// from the input and from the records themselves. A damaged database may raise the
// store's error anywhere; nothing else may happen: no crash, no read out of bounds,
// no hang, no runaway allocation.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_database.h"
#include "store/store_error.h"
#include "store/stores.h"
#include "store/text.h"

namespace {

using turfbook::ChartKey;
using turfbook::RacingStores;
using turfbook::Registry;
using turfbook::StoreError;
using turfbook::fuzz::Try;

void CheckPersonName(const std::string& name) {
  if (name.size() != static_cast<size_t>(turfbook::kPersonNameChars)) std::abort();
}

void SearchRegistry(Registry& registry, turfbook::fuzz::FuzzDatabase& db,
                    const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    for (size_t n = 1; n <= 16 && n <= line.size(); n += 5) {
      Try([&] {
        turfbook::PersonEntry entry;
        const uint16_t at = registry.FindPersonPrefix(line.substr(0, n), &entry);
        if (at != 0) CheckPersonName(entry.name);
      });
    }
  }
  for (int i = 0; i < 8; ++i) {
    const uint32_t number = db.NextNumber();
    Try([&] { CheckPersonName(registry.PersonNameByNumber(number)); });
    Try([&] { CheckPersonName(registry.PersonNameByNumber(number & registry.NumberMask())); });
    // The name without a copy is the same name, before and after it is cached.
    Try([&] {
      const std::string copied = registry.PersonNameByNumber(number);
      if (registry.PersonName(number) != copied) std::abort();
    });
    Try([&] { (void)registry.ReadPersonMapEntry(number & 0xFFFF); });
    Try([&] {
      turfbook::PersonEntry entry;
      (void)registry.ReadRegistryRecord(number & 0xFFFF, &entry);
    });
    Try([&] { (void)registry.ReadHorseList(number & 0xFFFF); });
    Try([&] { (void)registry.ReadHorseListStart(number & 0xFFFF); });
    Try([&] { (void)registry.ReadHorseListEntry(number); });
  }
  // The middle record, as start-up takes it for the first current person.
  Try([&] {
    const int64_t total = registry.Runs().first + registry.Runs().second;
    (void)registry.ReadRegistryRecord(static_cast<uint32_t>(total / 2 + 1));
  });
}

void SearchCharts(RacingStores& stores, turfbook::fuzz::FuzzDatabase& db,
                  std::vector<ChartKey>& keys) {
  Try([&] { stores.dates = stores.charts.ReadChartDateRange(); });
  Try([&] {
    const turfbook::RaceCalendar calendar = stores.charts.BuildRaceCalendar();
    for (const auto& row : calendar.rows) (void)turfbook::LongDateText(row.day);
  });
  // Keys the map holds, and their neighbours.
  for (int64_t p : {int64_t{1}, stores.charts.Runs().first, stores.charts.Runs().first + 1,
                    stores.charts.Runs().first + stores.charts.Runs().second}) {
    Try([&] {
      const turfbook::ChartMapEntry e = stores.charts.ReadChartMapEntry(p);
      keys.push_back(e.key);
      keys.push_back(e.key + 1);
      keys.push_back(e.key - 0x20);
      (void)stores.charts.ReadChartRecord(e.record);
    });
  }
  for (int i = 0; i < 6; ++i) keys.push_back(db.NextNumber());
  for (ChartKey key : keys) {
    for (int kind : {turfbook::kMatchStart, turfbook::kMatchRace, turfbook::kMatchTrack,
                     turfbook::kMatchDay, 3}) {
      Try([&] {
        turfbook::Record32 record;
        const int32_t found = stores.charts.FindChartKey(key, kind, record);
        // A found start's record is the starter record: follow its chain a little.
        if (found >= 1 && kind == turfbook::kMatchStart) {
          const ChartKey previous = turfbook::DecodeStarterRecord(record).previous;
          (void)stores.charts.FindChartKey(previous, kind, record);
        }
      });
    }
  }
}

// What a look-up gives: the record number and the record, or the error's text.
std::string Outcome(turfbook::Charts& charts, ChartKey key, int kind) {
  turfbook::Record32 record{};
  try {
    const int32_t found = charts.FindChartKey(key, kind, record);
    std::string s = std::to_string(found);
    if (found >= 1) s.append(record.begin(), record.end());
    return s;
  } catch (const StoreError& e) {
    return e.what();
  }
}

// The chart map's day table gives every race and start what the halving gives.
void CompareDayTable(RacingStores& stores, turfbook::fuzz::FuzzDatabase& db, const std::vector<ChartKey>& keys) {
  turfbook::Charts with_table;
  try {
    with_table.OpenChartStore(db.Prefix());
  } catch (const StoreError&) {
    return;
  }
  with_table.BuildDayTable();
  for (ChartKey key : keys)
    for (int kind : {turfbook::kMatchStart, turfbook::kMatchRace})
      if (Outcome(with_table, key, kind) != Outcome(stores.charts, key, kind)) std::abort();
}

void SearchHorses(RacingStores& stores, turfbook::fuzz::FuzzDatabase& db, std::vector<ChartKey>& keys) {
  const std::vector<std::string> names = db.Names(4, 8);
  for (const std::string& name : names) {
    for (bool padded : {true, false}) {
      Try([&] {
        turfbook::HorseRecord horse;
        const std::string text = padded ? turfbook::PadText(turfbook::UpperText(name), 24) : name;
        if (stores.horses.FindHorseName(text, horse) > 0) keys.push_back(horse.latest_start);
      });
    }
  }
  for (int i = 0; i < 8; ++i) {
    const uint32_t number = db.NextNumber();
    for (uint32_t n : {number, number & 0xFFFFF, number & 0x3FF}) {
      Try([&] {
        turfbook::HorseRecord horse;
        const std::string packed = stores.horses.HorseNameByNumber(n, &horse);
        if (!packed.empty() && packed.size() != 16) std::abort();
      });
    }
    Try([&] { (void)stores.horses.ReadHorseMapEntry(number & 0xFFFFF); });
    Try([&] { (void)stores.horses.ReadHorseRecord(number & 0xFFFF); });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  turfbook::fuzz::FuzzDatabase db(data, size);
  const std::vector<std::string> lines = db.Lines(8);
  RacingStores stores;
  try {
    stores.OpenForTurfbook(db.Prefix());
  } catch (const StoreError&) {
    // The console look-up needs fewer files; with those the searches still run.
    try {
      stores.OpenForGlance(db.Prefix());
    } catch (const StoreError&) {
      return 0;
    }
  }
  std::vector<ChartKey> keys;
  SearchHorses(stores, db, keys);
  SearchCharts(stores, db, keys);
  CompareDayTable(stores, db, keys);
  SearchRegistry(stores.trainers, db, lines);
  SearchRegistry(stores.jockeys, db, lines);
  Try([&] { stores.Revalidate(); });
  stores.CloseForTurfbook();
  return 0;
}

// SPDX-License-Identifier: MIT
// libFuzzer target for the console look-up: one run on a fuzzed database with fuzzed
// names (and the names of the first horse records, so that pages get written).
// Whatever the bytes, a look-up prints a page, prints nothing, or raises the store's
// error; it never crashes, reads out of bounds or loops.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_database.h"
#include "glance/glance_page.h"
#include "store/store_error.h"
#include "store/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  turfbook::fuzz::FuzzDatabase db(data, size);
  const std::vector<std::string> names = db.Names(4, 8);
  try {
    turfbook::RacingStores stores;
    std::string page;
    stores.OpenForGlance(db.Prefix(), [&](const turfbook::ChartDateRange& dates) {
      page = turfbook::LongDateText(dates.latest);
    });
    const turfbook::DayNumber today =
        static_cast<turfbook::DayNumber>(stores.dates.latest + (db.NextNumber() & 0x3FF));
    for (const std::string& name : names) {
      stores.Revalidate();
      page.clear();
      turfbook::glance::AppendHorsePage(stores, name, today, turfbook::DayToDate(today).year, page);
      // Seven starts with every trainer-change and layoff line stay far below this.
      if (page.size() > 4096) std::abort();
    }
    stores.CloseForGlance();
  } catch (const turfbook::StoreError&) {
    // The look-up's one way of refusing a database.
  }
  return 0;
}

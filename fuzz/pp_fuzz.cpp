// SPDX-License-Identifier: MIT
// libFuzzer target for the past-performance reader: arbitrary bytes read as a
// past-performance file. A file is read or refused with a message naming it; nothing
// else may happen. The card of a file that reads goes through its file's bytes and
// must come back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chartimport/pp_file.h"
#include "store/card_file.h"
#include "store/store_error.h"
#include "store/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  turfbook::chartimport::NameReport names;
  const turfbook::chartimport::PastReading reading = turfbook::chartimport::ReadPastPerformanceText(
      "fuzz.xml", text, turfbook::DateToDay(2025, 4, 25), names);
  if (!reading.file) {
    if (reading.error.rfind("fuzz.xml:", 0) != 0) std::abort();
    return 0;
  }
  const std::vector<uint8_t> bytes = turfbook::EncodeCard(reading.file->card);
  try {
    if (!(turfbook::DecodeCard(bytes.data(), bytes.size(), "fuzz.card") == reading.file->card)) std::abort();
  } catch (const turfbook::StoreError&) {
    std::abort();
  }
  for (const turfbook::chartimport::PastRace& r : reading.file->races)
    if (r.number < 1 || r.number > turfbook::kMaxRaceNumber || r.starters.empty()) std::abort();
  return 0;
}

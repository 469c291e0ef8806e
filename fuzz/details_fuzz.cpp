// SPDX-License-Identifier: MIT
// libFuzzer target for the details store: DETAILS.DAT made of arbitrary bytes, then
// every race the index names looked up (and what decodes written again and read back),
// the keys around them, and the carry-over walk an import makes. A damaged file gives no details and a problem naming the file;
// nothing may throw, crash, read out of bounds or allocate without bound.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "store/coding.h"
#include "store/details.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  turfbook::Details details;
  details.OpenBytes(std::vector<uint8_t>(data, data + size), "/fuzz/DETAILS.DAT");
  if (details.state() == turfbook::Details::State::kDamaged && details.Problem().empty()) std::abort();
  // The keys the index holds, and their neighbours.
  const int64_t count = details.RaceCount();
  for (int64_t p = 1; p <= count && p <= 64; ++p) {
    const size_t at = static_cast<size_t>(p) * 16;
    if (at + 4 > size) break;
    const turfbook::ChartKey key = turfbook::DecodeBig32(data + at);
    for (turfbook::ChartKey k : {key, key + 32, key - 32}) {
      const std::optional<turfbook::RaceDetails> race = details.Race(k);
      if (race && (race->key & ~turfbook::ChartKey{0x1F}) != (k & ~turfbook::ChartKey{0x1F})) std::abort();
      if (race)
        for (const turfbook::StartDetails& s : race->starters)
          if (race->Start(s.line) == nullptr) std::abort();
      // What decodes is written again as it was read.
      if (race) {
        const std::optional<turfbook::RaceDetails> again =
            turfbook::DecodeDetailsBlock(turfbook::EncodeDetailsBlock(*race), nullptr);
        if (!again || !(*again == *race)) std::abort();
      }
    }
  }
  const std::vector<turfbook::DetailsBlock> blocks = details.AllBlocks();
  // What an import carries over writes a file that reads back.
  if (!blocks.empty()) {
    try {
      turfbook::Details again;
      again.OpenBytes(turfbook::EncodeDetailsFile(blocks), "/fuzz/again");
      if (!again.HasDetails()) std::abort();
    } catch (const std::invalid_argument&) {
      // Two blocks of one key in a damaged index.
    }
  }
  return 0;
}

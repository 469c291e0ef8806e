// SPDX-License-Identifier: MIT
// libFuzzer target for the card files: arbitrary bytes decoded as a card. A damaged
// card raises the store's error; nothing else may happen. A card that decodes is
// written again and must come back the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "store/card_file.h"
#include "store/store_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  turfbook::Card card;
  try {
    card = turfbook::DecodeCard(data, size, "fuzz.card");
  } catch (const turfbook::StoreError&) {
    return 0;
  }
  const std::vector<uint8_t> again = turfbook::EncodeCard(card);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  return 0;
}

// SPDX-License-Identifier: MIT
#include "platform/memory.h"

#include <malloc.h>

namespace turfbook::platform {

void TakeMemoryInLargeSteps() {
  // Each thread's heap grows 16 MB at a time, nothing under 32 MB gets a mapping of
  // its own, and the top of a heap is given back only past 64 MB free.
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace turfbook::platform

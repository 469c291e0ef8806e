// SPDX-License-Identifier: MIT
// Whether this is a 64-bit system. TURFBOOK_64BIT_SYSTEM=0 or 1 in the environment
// overrides the answer (tests use it to play a 32-bit machine).
#pragma once

namespace turfbook::platform {

bool Is64BitSystem();

}  // namespace turfbook::platform

// SPDX-License-Identifier: MIT
// How a short program that allocates much from several threads at once takes its
// memory from the system.
#pragma once

namespace turfbook::platform {

// Memory comes from the system in large steps and stays with the program once freed,
// and large blocks come from the heap rather than mappings of their own: threads that
// allocate at the same time then seldom wait for one another to map, unmap or protect
// pages. For a program that ends once its work is done (its peak stays what it was).
void TakeMemoryInLargeSteps();

}  // namespace turfbook::platform

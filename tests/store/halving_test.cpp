// SPDX-License-Identifier: MIT
// The shared halving against a plain model: a sorted vector searched with
// std::binary_search.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "store/search.h"

namespace turfbook {
namespace {

// Runs HalveRun over small runs of distinct rising values, for several first probes, run starts
// and lengths, and holds each result against std::binary_search on the same values. The lambda
// stands in for a store's comparison: outside the run it answers from the Probed flag alone, and
// it reads a value only inside.
TEST(HalveRun, FindsWhatTheRunHoldsAndNothingElseWhateverTheFirstProbe) {
  // Positions 0..n: the run lies at lo..hi, the values of other positions must never
  // be looked at.
  for (int64_t first_probe : {1, 4, 8, 64}) {
    for (int64_t lo : {1, 5}) {
      for (int64_t length : {0, 1, 2, 3, 7, 16, 50, 127}) {
        const int64_t hi = length == 0 ? 0 : lo + length - 1;
        const RunBounds run = length == 0 ? RunBounds{} : RunBounds{lo, hi};
        // A halving reaches at most twice its first probe less one (from 4, steps of 2 and 1 end
        // at 7), so runs past that are skipped.
        if (2 * FirstProbeFor(first_probe, hi) - 1 < hi) continue;
        const int64_t probe = FirstProbeFor(first_probe, hi);
        std::vector<int> values(static_cast<size_t>(hi + 1), -1000);
        std::vector<int> model;
        for (int64_t p = run.lo; length > 0 && p <= run.hi; ++p) {
          // From lo = 1 the values are 1, 3, 7, 9: strictly rising, with gaps such as 2 and 8 that
          // give misses inside the run.
          values[static_cast<size_t>(p)] = static_cast<int>(3 * (p - lo) + (p % 2));
          model.push_back(values[static_cast<size_t>(p)]);
        }
        for (int want = -2; want < 3 * length + 3; ++want) {
          bool outside_read = false;
          const HalvingEnd end = HalveRun(probe, run, [&](int64_t p, Probed where) {
            if (where != Probed::kInRun) {
              EXPECT_EQ(where == Probed::kBelowRun, p < run.lo);
              return where == Probed::kBelowRun ? -1 : 1;
            }
            outside_read = outside_read || p < run.lo || p > run.hi;
            const int v = values[static_cast<size_t>(p)];
            return v < want ? -1 : v > want ? 1 : 0;
          });
          EXPECT_FALSE(outside_read);
          const bool held = std::binary_search(model.begin(), model.end(), want);
          ASSERT_EQ(end.matched != 0, held) << "probe " << probe << " run " << lo << ".." << hi
                                            << " value " << want;
          if (held) {
            EXPECT_EQ(values[static_cast<size_t>(end.matched)], want);
            EXPECT_EQ(end.stop, -end.matched);
          } else {
            EXPECT_LT(end.stop, 0) << "a miss ends at a position";
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace turfbook

// SPDX-License-Identifier: MIT
// What the halving searches of the index files share: the bounds of a run, the first
// probe position, the halving itself, and the choice between searching a mapped file
// in place and reading it record by record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "record_file.h"
#include "records.h"

namespace turfbook {

// One run of an index: positions lo..hi, or 0..0 when the run is empty.
struct RunBounds {
  int64_t lo = 0;
  int64_t hi = 0;
};

inline RunBounds FirstRunBounds(RunCounts runs) {
  if (runs.first <= 0) return {};
  return {1, runs.first};
}

inline RunBounds SecondRunBounds(RunCounts runs) {
  if (runs.second <= 0) return {};
  return {runs.first + 1, runs.first + runs.second};
}

// A search from probe p with step p reaches positions 1..2p-1. An index longer than
// the default reach starts from the smallest power of two that covers it.
inline int64_t FirstProbeFor(int64_t default_probe, int64_t highest) {
  int64_t p = default_probe;
  while (2 * p - 1 < highest) p *= 2;
  return p;
}

// The highest position the counts name that the file can hold: a count larger than
// the file makes the search read beyond its end, which raises the error there.
inline int64_t HighestPosition(RunCounts runs, int64_t records_in_file) {
  int64_t highest = std::max<int64_t>(0, runs.first) + std::max<int64_t>(0, runs.second);
  return std::min(highest, records_in_file - 1);
}

// Where a probe of the halving stands against the run it searches.
enum class Probed { kBelowRun, kInRun, kAboveRun };

// How a halving over one run ended.
struct HalvingEnd {
  int64_t matched = 0;  // the position whose record compared equal, 0 for none
  int64_t stop = 0;     // minus the last position the halving reached
};

// The halving search that every index shares. It starts at first_probe with the step
// first_probe and halves the step after each probe; compare(p, where) gives the sign of
// the candidate at p against the sought value, where `where` says whether p lies below
// the run, inside it, or above it. Outside the run the candidate is the lowest
// (below) or highest (above) possible one, so the probes keep to the run's order
// whatever the first probe. The search ends at the first match inside the run, or when
// the step reaches 0.
template <typename Compare>
HalvingEnd HalveRun(int64_t first_probe, RunBounds run, Compare&& compare) {
  HalvingEnd end;
  int64_t p = first_probe;
  int64_t step = first_probe;
  while (step != 0) {
    const Probed where = p < run.lo ? Probed::kBelowRun : p > run.hi ? Probed::kAboveRun
                                                                    : Probed::kInRun;
    const int cmp = compare(p, where);
    step /= 2;
    if (cmp < 0) {
      // The candidate sorts before the sought value: what is sought lies above p.
      p += step;
    } else if (cmp > 0) {
      // The candidate sorts after it: what is sought lies below p.
      p -= step;
    } else if (where == Probed::kInRun) {
      // The candidate inside the run is the one sought.
      end.matched = p;
      end.stop = -p;
      return end;
    }
    // Equal to a position outside the run: nothing moves, the step still halves.
    end.stop = -p;
  }
  return end;
}

// The positions the halving may probe in the two levels after probe p, inside the run:
// p +- s/2, then p +- s/2 +- s/4, where s, the step at p, is p's lowest set bit (a first
// probe that is a power of two makes every probe an odd multiple of its step). A search
// asks for their loads while it compares p, so that the next level's candidates are at
// hand when it gets there.
template <typename Each>
void ForNextProbes(int64_t p, RunBounds run, Each&& each) {
  const int64_t half = (p & -p) / 2;
  const int64_t quarter = half / 2;
  if (half == 0) return;
  for (const int64_t q : {p - half, p + half}) {
    if (q >= run.lo && q <= run.hi) each(q);
    if (quarter == 0) continue;
    if (q - quarter >= run.lo && q - quarter <= run.hi) each(q - quarter);
    if (q + quarter >= run.lo && q + quarter <= run.hi) each(q + quarter);
  }
}

// Runs one search of a run that ends at record `hi`, reading the records in place
// where it can: in_place(mapped) when the file is mapped and the run lies wholly inside
// the mapping, under the file's guard; checked() when it is not, or when the file was
// cut short under the in-place search (checked then reads through RecordFile::Read,
// which names the record that is gone). in_place follows RunGuarded's rules: it must
// not allocate, throw or call Read.
template <typename InPlace, typename Checked>
void SearchInPlaceOrChecked(const RecordFile& file, size_t record_size, int64_t hi,
                            InPlace&& in_place, Checked&& checked) {
  uint64_t mapped_size = 0;
  const uint8_t* mapped = file.MappedBytes(mapped_size);
  if (mapped && hi < 0x7FFFFFFFFFFFLL &&
      static_cast<uint64_t>(hi + 1) * record_size <= mapped_size) {
    struct Context {
      std::remove_reference_t<InPlace>* search;
      const uint8_t* mapped;
    } context{&in_place, mapped};
    const bool searched = file.RunGuarded(
        [](void* c) {
          Context& ctx = *static_cast<Context*>(c);
          (*ctx.search)(ctx.mapped);
        },
        &context);
    if (searched) return;
  }
  checked();
}

}  // namespace turfbook

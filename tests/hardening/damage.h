// SPDX-License-Identifier: MIT
// Kinds of damage that a failed download, a full disk or a copy in progress leave in
// a database, made on the writer's image of it before it is written out.
#pragma once

#include <cstdint>
#include <string>

#include "store/db_writer.h"

namespace turfbook::testing {

enum class DamageKind {
  kMissing,
  kEmpty,
  kCutMidRecord,    // ends in the middle of a record half way through the file
  kCutOneByte,      // its last byte gone
  kFlippedHeader,   // bits of record 0 flipped, chosen by the seed
  kFlippedBody,     // bits of the other records flipped, chosen by the seed
  kHugeCounts,      // record 0's counts at their largest; every horse list's count too
  kLoopToItself,    // CHART.IDX: SAMPLE NAME's oldest start names itself as the start before
  kLoopToLater,     // CHART.IDX: ... names the horse's latest start
};

struct Damage {
  std::string file;
  DamageKind kind;
  uint32_t seed = 0;
};

std::string DamageName(const Damage& damage);

// Record size of each of the twelve files.
size_t RecordSizeOf(const std::string& file);

// Applies damage to image, built from a draft in which SAMPLE NAME (horse 1) ran in
// the races at places 0 (line 2, its oldest start), 1 and 3 (line 1, its latest).
void ApplyDamage(DatabaseImage& image, const Damage& damage);

}  // namespace turfbook::testing

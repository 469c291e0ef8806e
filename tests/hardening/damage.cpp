// SPDX-License-Identifier: MIT
#include "damage.h"

#include <random>
#include <stdexcept>

namespace turfbook::testing {

namespace {

// Breaks one file of an in-memory database image in a chosen, repeatable way. ApplyDamage picks
// the edit by kind and takes the record boundaries from RecordSizeOf, while DamageName turns the
// same case into a label. Bit flips draw positions from a generator seeded by the case, within
// from up to but not including to; an empty range changes nothing.
void FlipBits(DatabaseImage& image, const std::string& file, size_t from, size_t to,
              int bits, uint32_t seed) {
  if (from >= to) return;
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> byte(from, to - 1);
  std::uniform_int_distribution<int> bit(0, 7);
  std::vector<uint8_t>& bytes = image.files.at(file);
  // Draws may repeat, and the same bit drawn twice is restored, so bits is an upper limit.
  for (int i = 0; i < bits; ++i) bytes[byte(random)] ^= static_cast<uint8_t>(1u << bit(random));
}

// Every field of record 0 at its largest value: 32-bit counts as 0x7FFFFFFF, 16-bit
// ones as 0xFFFF.
void LargestRecordZero(std::vector<uint8_t>& bytes, size_t record_size, size_t field) {
  for (size_t at = 0; at + field <= record_size && at + field <= bytes.size(); at += field) {
    for (size_t i = 0; i < field; ++i) bytes[at + i] = 0xFF;
    // The low byte comes first: FF FF FF 7F reads as 0x7FFFFFFF, still positive as a signed
    // number.
    if (field == 4) bytes[at + 3] = 0x7F;
  }
}

void HugeCounts(DatabaseImage& image, const std::string& file) {
  std::vector<uint8_t>& bytes = image.files.at(file);
  const size_t size = RecordSizeOf(file);
  const bool registry = file == "trainer.IDX" || file == "jockey.IDX";
  // The condition is (registry or size 2): a 32-byte registry record gets sixteen 0xFFFF fields, a
  // CHART.MAP record two 32-bit ones.
  LargestRecordZero(bytes, size, registry || size == 2 ? 2 : 4);
  if (file != "Barn.IDX" && file != "Jock.IDX") return;
  // The count at the start of every person's horse list.
  const std::vector<uint8_t>& map = image.files.at(file == "Barn.IDX" ? "Barn.MAP" : "Jock.MAP");
  for (size_t k = 1; k * 4 + 4 <= map.size(); ++k) {
    // The entry's first two bytes, low byte first, number a 4-byte record: 2C 01 gives 300, so the
    // count starts at byte 1200.
    const size_t p = map[k * 4] | (map[k * 4 + 1] << 8);
    if (p * 4 + 4 > bytes.size()) continue;
    bytes[p * 4] = bytes[p * 4 + 1] = bytes[p * 4 + 2] = 0xFF;
    bytes[p * 4 + 3] = 0x7F;
  }
}

void SetPreviousStart(DatabaseImage& image, int64_t starter, int64_t target) {
  const std::vector<uint8_t>& chart = image.files.at("CHART.IDX");
  // Copies the target's first four bytes over bytes 4 to 7 of the starter. The ranges do not
  // overlap, so both may be the same record.
  for (size_t i = 0; i < 4; ++i)
    image.SetByte("CHART.IDX", starter, 32, 4 + i, chart.at(static_cast<size_t>(target) * 32 + i));
}

}  // namespace

std::string DamageName(const Damage& d) {
  std::string name;
  for (char c : d.file) name += c == '.' ? '_' : c;
  switch (d.kind) {
    case DamageKind::kMissing: return name + "_Missing";
    case DamageKind::kEmpty: return name + "_Empty";
    case DamageKind::kCutMidRecord: return name + "_CutMidRecord";
    case DamageKind::kCutOneByte: return name + "_CutOneByte";
    // The seed is part of the name only for flips, so CHART.IDX with seed 4 gives
    // CHART_IDX_FlippedHeader4.
    case DamageKind::kFlippedHeader: return name + "_FlippedHeader" + std::to_string(d.seed);
    case DamageKind::kFlippedBody: return name + "_FlippedBody" + std::to_string(d.seed);
    case DamageKind::kHugeCounts: return name + "_HugeCounts";
    case DamageKind::kLoopToItself: return name + "_LoopToItself";
    case DamageKind::kLoopToLater: return name + "_LoopToLater";
  }
  return name;
}

size_t RecordSizeOf(const std::string& file) {
  if (file == "CHART.MAP") return 8;
  if (file == "CHART.IDX" || file == "HORSE.IDX" || file == "trainer.IDX" || file == "jockey.IDX")
    return 32;
  if (file == "trainer.MAP" || file == "jockey.MAP") return 2;
  if (file == "HORSE.MAP" || file == "Barn.IDX" || file == "Barn.MAP" || file == "Jock.IDX" ||
      file == "Jock.MAP")
    return 4;
  throw std::invalid_argument("no database file " + file);
}

void ApplyDamage(DatabaseImage& image, const Damage& d) {
  const size_t record = RecordSizeOf(d.file);
  const size_t size = image.files.at(d.file).size();
  switch (d.kind) {
    case DamageKind::kMissing:
      image.files.erase(d.file);
      return;
    case DamageKind::kEmpty:
      image.Truncate(d.file, 0);
      return;
    case DamageKind::kCutMidRecord:
      // Ten 32-byte records make 320 bytes: five whole records are kept plus half of the sixth,
      // 176 in all.
      image.Truncate(d.file, (size / record / 2) * record + record / 2);
      return;
    case DamageKind::kCutOneByte:
      image.Truncate(d.file, size - 1);
      return;
    case DamageKind::kFlippedHeader:
      FlipBits(image, d.file, 0, record, 3, d.seed);
      return;
    case DamageKind::kFlippedBody:
      FlipBits(image, d.file, record, size, 8, d.seed);
      return;
    case DamageKind::kHugeCounts:
      HugeCounts(image, d.file);
      return;
    case DamageKind::kLoopToItself:
      SetPreviousStart(image, image.StarterRecordNumber(0, 2), image.StarterRecordNumber(0, 2));
      return;
    case DamageKind::kLoopToLater:
      // Following the links back now visits places 3, 1, 0 and then 3 again, where the case above
      // stays at 0.
      SetPreviousStart(image, image.StarterRecordNumber(0, 2), image.StarterRecordNumber(3, 1));
      return;
  }
}

}  // namespace turfbook::testing

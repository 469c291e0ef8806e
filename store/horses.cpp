// SPDX-License-Identifier: MIT
#include "horses.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "coding.h"
#include "packed_name.h"
#include "search.h"
#include "store_error.h"
#include "text.h"

namespace turfbook {

namespace {

constexpr unsigned __int128 kFilledSlot = static_cast<unsigned __int128>(1) << 127;

// The 120 bits of the 15 bytes that carry a packed 24-character name.
unsigned __int128 NameBits(const uint8_t* packed) {
  // Bytes 0..6, then bytes 7..14.
  return (static_cast<unsigned __int128>(DecodeBig64(packed) >> 8) << 64) | DecodeBig64(packed + 7);
}

// Compares the first min(L, 24) decoded characters of a packed 24-character name
// with text (length L), as texts: a proper prefix is the smaller. Decodes only as far
// as the first difference.
int ComparePackedName(unsigned __int128 bits, std::string_view text) {
  size_t n = std::min<size_t>(text.size(), kHorseNameChars);
  for (size_t c = 0; c < n; ++c) {
    const auto ch = static_cast<unsigned char>(
        PackedNameChar(static_cast<unsigned>(bits >> (115 - 5 * c))));
    unsigned char want = static_cast<unsigned char>(text[c]);
    if (ch != want) return ch < want ? -1 : 1;
  }
  return n < text.size() ? -1 : 0;
}

constexpr unsigned __int128 kNameBitsMask = (static_cast<unsigned __int128>(1) << 120) - 1;

// The first min(L, 24) characters of a text of length L, when packed names can hold
// them all, packed in the places of a name's first characters, with a mask of those
// places. The codes run in the order of the characters, so comparing a name's bits
// under the mask compares its first characters with the text's. False when the text
// holds a character that no packed name holds.
bool PackSearchText(std::string_view text, unsigned __int128& bits, unsigned __int128& mask) {
  const size_t n = std::min<size_t>(text.size(), kHorseNameChars);
  bits = 0;
  for (size_t c = 0; c < n; ++c) {
    const int code = PackedNameCode(static_cast<unsigned char>(text[c]));
    if (code < 0) return false;
    bits = (bits << 5) | static_cast<unsigned>(code);
  }
  const unsigned unused = 5 * static_cast<unsigned>(kHorseNameChars - n);
  bits <<= unused;
  mask = (kNameBitsMask >> unused) << unused;
  return true;
}

}  // namespace

void Horses::OpenHorseIndex(const std::string& folder) { OpenHorseIndex(StoreFolder(folder)); }

void Horses::OpenHorseIndex(const StoreFolder& folder) {
  CloseHorseIndex();
  folder_ = folder.Prefix();
  idx_.Open(folder, "HORSE.IDX", kHorseRecordSize);
  map_.Open(folder, "HORSE.MAP", kHorseMapEntrySize);
  uint8_t map0[kHorseMapEntrySize];
  map_.Read(0, map0);
  Record32 header;
  idx_.Read(0, header.data());
  runs_ = DecodeWideRunCounts(header.data());
  first_probe_ = FirstProbeFor(262144, HighestPosition(runs_, idx_.RecordCount()));
  SizeNameCache();
  open_ = true;
}

void Horses::CloseHorseIndex() {
  if (!open_) return;
  open_ = false;
  map_.Close();
  idx_.Close();
}

int32_t Horses::ReadHorseMapEntry(uint32_t horse_number) const {
  uint8_t raw[kHorseMapEntrySize];
  map_.Read(horse_number, raw);
  return DecodeLittleSigned32(raw);
}

HorseRecord Horses::ReadHorseRecord(int64_t record) const {
  Record32 r;
  idx_.Read(record, r.data());
  return DecodeHorseRecord(r);
}

int32_t Horses::SearchRun(RunBounds run, std::string_view text, bool first_run,
                          HorseRecord& record, bool& found) const {
  // The text packed, when names can hold its characters: then one comparison of the
  // bits under the mask stands for the comparison character by character.
  unsigned __int128 text_bits = 0;
  unsigned __int128 text_mask = 0;
  const bool packed = PackSearchText(text, text_bits, text_mask);
  const int equal = text.size() > static_cast<size_t>(kHorseNameChars) ? -1 : 0;
  // The sign of a name's bits against the text. Captured by value, the text's bits
  // stay in registers while the search stores into the name cache.
  auto compare = [packed, text_bits, text_mask, equal, text](unsigned __int128 bits) {
    if (!packed) return ComparePackedName(bits, text);
    const unsigned __int128 name_bits = bits & text_mask;
    // Equal in its first 24 characters, a longer text sorts after the name.
    return name_bits < text_bits ? -1 : name_bits > text_bits ? 1 : equal;
  };
  // Below the run: no bits at all; above it: 15 bytes of FF.
  auto outside = [&compare](Probed where) {
    return compare(where == Probed::kBelowRun ? 0 : ~static_cast<unsigned __int128>(0) >> 8);
  };
  // The names at multiples of kNameCacheStride come from the name cache.
  auto cached = [this](int64_t p) -> unsigned __int128* {
    if (p % kNameCacheStride != 0 || static_cast<size_t>(p / kNameCacheStride) >= name_cache_.size())
      return nullptr;
    return &name_cache_[static_cast<size_t>(p / kNameCacheStride)];
  };
  Record32 candidate;
  HalvingEnd end;
  SearchInPlaceOrChecked(
      idx_, kHorseRecordSize, run.hi,
      [&](const uint8_t* mapped) {
        bool window_loaded = false;
        end = HalveRun(first_probe_, run, [&](int64_t p, Probed where) {
          if (where != Probed::kInRun) return outside(where);
          const uint8_t* at = mapped + p * kHorseRecordSize;
          if (unsigned __int128* slot = cached(p)) {
            // The loads of the next two levels go out now, so that the halving does
            // not wait for a whole load at each level.
            ForNextProbes(p, run, [&](int64_t q) {
              if (unsigned __int128* next = cached(q)) __builtin_prefetch(next);
              else idx_.Prefetch(q);
            });
            if (*slot == 0) *slot = NameBits(at) | kFilledSlot;
            return compare(*slot);
          }
          // The probes after the cache's all lie within 31 records of the first of
          // them: their loads go out together, not one after another.
          if (!window_loaded) {
            window_loaded = true;
            idx_.Prefetch(std::max(p - 31, run.lo), std::min(p + 31, run.hi));
          }
          return compare(NameBits(at));
        });
        if (end.matched != 0)
          std::memcpy(candidate.data(), mapped + end.matched * kHorseRecordSize, kHorseRecordSize);
      },
      [&] {
        end = HalveRun(first_probe_, run, [&](int64_t p, Probed where) {
          if (where != Probed::kInRun) return outside(where);
          if (unsigned __int128* slot = cached(p)) {
            if (*slot == 0) {
              idx_.Read(p, candidate.data());
              *slot = NameBits(candidate.data()) | kFilledSlot;
            }
            return compare(*slot);
          }
          idx_.Read(p, candidate.data());
          return compare(NameBits(candidate.data()));
        });
        if (end.matched != 0) idx_.Read(end.matched, candidate.data());
      });
  if (end.matched != 0) {
    found = true;
    record = DecodeHorseRecord(candidate);
    return static_cast<int32_t>(end.matched);
  }
  // Only the first run's search gives the stop position.
  return first_run ? static_cast<int32_t>(end.stop) : 0;
}

namespace {

// A name in upper case, held in place when it is as short as the names looked up.
class UpperName {
 public:
  explicit UpperName(std::string_view name) {
    if (name.size() > sizeof short_) {
      long_ = UpperText(name);
      text_ = long_;
      return;
    }
    for (size_t i = 0; i < name.size(); ++i) short_[i] = UpperChar(name[i]);
    text_ = std::string_view(short_, name.size());
  }
  std::string_view Text() const { return text_; }

 private:
  char short_[64];
  std::string long_;
  std::string_view text_;
};

}  // namespace

int32_t Horses::FindHorseName(std::string_view name, HorseRecord& record) const {
  const UpperName upper(name);
  const std::string_view text = upper.Text();
  bool found = false;
  const int32_t result = SearchRun(FirstRunBounds(runs_), text, true, record, found);
  if (found) return result;
  const int32_t second = SearchRun(SecondRunBounds(runs_), text, false, record, found);
  return found ? second : result;
}

std::string Horses::HorseNameByNumber(uint32_t horse_number, HorseRecord* record) const {
  // Numbers the search range reaches, or more when the index is larger than it.
  uint32_t limit = std::max<uint32_t>(kHorseNumberLimit, static_cast<uint32_t>(2 * first_probe_));
  if (horse_number >= limit) return {};
  int32_t at = ReadHorseMapEntry(horse_number);
  if (at <= 0) return {};
  HorseRecord h = ReadHorseRecord(at);
  if (record) *record = h;
  return std::string(h.packed_name.begin(), h.packed_name.end());
}

void Horses::SizeNameCache() {
  const int64_t highest = HighestPosition(runs_, idx_.RecordCount());
  name_cache_.assign(static_cast<size_t>(std::max<int64_t>(0, highest) / kNameCacheStride) + 1, 0);
}

void Horses::FillNameCache() const {
  const int64_t highest = HighestPosition(runs_, idx_.RecordCount());
  Record32 r;
  for (size_t i = 1; i < name_cache_.size(); ++i) {
    const int64_t p = static_cast<int64_t>(i) * kNameCacheStride;
    if (p > highest) break;
    idx_.Read(p, r.data());
    name_cache_[i] = NameBits(r.data()) | kFilledSlot;
  }
}

void Horses::Revalidate() {
  if (idx_.Revalidate()) SizeNameCache();
  map_.Revalidate();
}

}  // namespace turfbook

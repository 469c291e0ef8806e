// SPDX-License-Identifier: MIT
#include "horses.h"

#include <algorithm>
#include <cstring>

#include "packed_name.h"
#include "search.h"
#include "store_error.h"
#include "text.h"

namespace turfbook {

namespace {

constexpr unsigned __int128 kFilledSlot = static_cast<unsigned __int128>(1) << 127;

// The 120 bits of the 15 bytes that carry a packed 24-character name.
unsigned __int128 NameBits(const uint8_t* packed) {
  unsigned __int128 bits = 0;
  for (int i = 0; i < 15; ++i) bits = (bits << 8) | packed[i];
  return bits;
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

// A text of 24 characters that packed names can hold, packed as they are: the codes
// run in the order of the characters, so comparing the packed bits compares the
// texts. False for any other text.
bool PackSearchText(std::string_view text, unsigned __int128& bits) {
  if (text.size() != static_cast<size_t>(kHorseNameChars)) return false;
  bits = 0;
  for (char ch : text) {
    const int code = PackedNameCode(static_cast<unsigned char>(ch));
    if (code < 0) return false;
    bits = (bits << 5) | static_cast<unsigned>(code);
  }
  return true;
}

}  // namespace

void Horses::OpenHorseIndex(const std::string& folder) {
  CloseHorseIndex();
  folder_ = folder;
  idx_.Open(folder_ + "HORSE.IDX", kHorseRecordSize);
  map_.Open(folder_ + "HORSE.MAP", kHorseMapEntrySize);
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

// One halving search of one run: its bounds and text, and where it ended.
struct Horses::Probe {
  int64_t lo = 0;
  int64_t hi = 0;
  std::string_view text;
  bool first_run = false;
  int64_t result = 0;
  int64_t matched = 0;  // the position of the match, 0 for none
  // The text packed, when it is a whole name of characters that names hold.
  bool packed = false;
  unsigned __int128 text_bits = 0;
};

// The halving itself. name(p) gives the name bits of record p (within the run's
// bounds).
template <typename Name>
void Horses::Halve(Probe& probe, Name&& name) const {
  constexpr unsigned __int128 kBelow = 0;
  const unsigned __int128 kAbove = ~static_cast<unsigned __int128>(0) >> 8;  // 15 bytes of FF
  int64_t p = first_probe_;
  int64_t step = first_probe_;
  while (step != 0) {
    const bool in_bounds = p >= probe.lo && p <= probe.hi;
    const unsigned __int128 bits = in_bounds ? name(p) : p < probe.lo ? kBelow : kAbove;
    step /= 2;
    int cmp;
    if (probe.packed) {
      const unsigned __int128 name_bits = bits & kNameBitsMask;
      cmp = name_bits < probe.text_bits ? -1 : name_bits > probe.text_bits ? 1 : 0;
    } else {
      cmp = ComparePackedName(bits, probe.text);
    }
    if (cmp < 0)
      p += step;
    else if (cmp > 0)
      p -= step;
    if (probe.first_run) probe.result = -p;
    if (cmp == 0 && in_bounds) {
      probe.matched = p;
      return;
    }
  }
}

int32_t Horses::SearchRun(int64_t lo, int64_t hi, std::string_view text, bool first_run,
                          HorseRecord& record, bool& found) const {
  Probe probe{lo, hi, text, first_run};
  probe.packed = PackSearchText(text, probe.text_bits);
  Record32 candidate;
  uint64_t mapped_size = 0;
  const uint8_t* mapped = idx_.MappedBytes(mapped_size);
  bool searched = false;
  // A run that lies wholly inside the mapped file is searched in place, under one
  // guard; one that reaches beyond the file's end goes through Read, which raises
  // the error there.
  if (mapped && hi < 0x7FFFFFFFFFFFLL &&
      static_cast<uint64_t>(hi + 1) * kHorseRecordSize <= mapped_size) {
    struct Context {
      const Horses* horses;
      Probe* probe;
      const uint8_t* mapped;
      Record32* candidate;
      bool window_loaded;
    } context{this, &probe, mapped, &candidate, false};
    searched = idx_.RunGuarded(
        [](void* c) {
          Context& ctx = *static_cast<Context*>(c);
          auto& cache = ctx.horses->name_cache_;
          ctx.horses->Halve(*ctx.probe, [&ctx, &cache](int64_t p) {
            const uint8_t* at = ctx.mapped + p * kHorseRecordSize;
            if (p % kNameCacheStride == 0 && static_cast<size_t>(p / kNameCacheStride) < cache.size()) {
              unsigned __int128& slot = cache[p / kNameCacheStride];
              if (slot == 0) slot = NameBits(at) | kFilledSlot;
              return slot;
            }
            // The probes after the cache's all lie within 31 records of the first
            // of them: their loads go out together, not one after another.
            if (!ctx.window_loaded) {
              ctx.window_loaded = true;
              ctx.horses->idx_.Prefetch(std::max(p - 31, ctx.probe->lo),
                                        std::min(p + 31, ctx.probe->hi));
            }
            return NameBits(at);
          });
          if (ctx.probe->matched != 0)
            std::memcpy(ctx.candidate->data(), ctx.mapped + ctx.probe->matched * kHorseRecordSize,
                        kHorseRecordSize);
        },
        &context);
    // A file cut short under the search: search again through Read, which names
    // the record that is gone.
    if (!searched) {
      probe.result = 0;
      probe.matched = 0;
    }
  }
  if (!searched) {
    Halve(probe, [&](int64_t p) {
      if (p % kNameCacheStride == 0 && static_cast<size_t>(p / kNameCacheStride) < name_cache_.size()) {
        unsigned __int128& slot = name_cache_[p / kNameCacheStride];
        if (slot == 0) {
          idx_.Read(p, candidate.data());
          slot = NameBits(candidate.data()) | kFilledSlot;
        }
        return slot;
      }
      idx_.Read(p, candidate.data());
      return NameBits(candidate.data());
    });
    if (probe.matched != 0) idx_.Read(probe.matched, candidate.data());
  }
  if (probe.matched != 0) {
    found = true;
    record = DecodeHorseRecord(candidate);
    return static_cast<int32_t>(probe.matched);
  }
  return static_cast<int32_t>(probe.result);
}

int32_t Horses::FindHorseName(std::string_view name, HorseRecord& record) const {
  std::string text = UpperText(name);
  bool found = false;
  RunBounds run = FirstRunBounds(runs_);
  int32_t result = SearchRun(run.lo, run.hi, text, true, record, found);
  if (found) return result;
  run = SecondRunBounds(runs_);
  int32_t second = SearchRun(run.lo, run.hi, text, false, record, found);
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

void Horses::Revalidate() {
  if (idx_.Revalidate()) SizeNameCache();
  map_.Revalidate();
}

}  // namespace turfbook

#include "horses.h"

#include <algorithm>

#include "search.h"
#include "store_error.h"
#include "text.h"

namespace turfbook {

namespace {

// Compares the first min(L, 24) decoded characters of a packed 24-character name
// with text (length L), as texts: a proper prefix is the smaller. Decodes only as far
// as the first difference.
int ComparePackedName(const uint8_t* packed, const std::string& text) {
  unsigned __int128 bits = 0;
  for (int i = 0; i < 15; ++i) bits = (bits << 8) | packed[i];
  size_t n = std::min<size_t>(text.size(), kHorseNameChars);
  for (size_t c = 0; c < n; ++c) {
    int code = static_cast<int>((bits >> (115 - 5 * c)) & 31);
    unsigned char ch;
    if (code == 31)
      ch = 127;
    else if (code < 5)
      ch = static_cast<unsigned char>(" '-.@"[code]);
    else
      ch = static_cast<unsigned char>(code + 60);
    unsigned char want = static_cast<unsigned char>(text[c]);
    if (ch != want) return ch < want ? -1 : 1;
  }
  return n < text.size() ? -1 : 0;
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
  runs_ = {DecodeLittleSigned32(&header[0]), DecodeLittleSigned32(&header[4])};
  first_probe_ = FirstProbeFor(262144, HighestPosition(runs_, idx_.RecordCount()));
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

int32_t Horses::SearchRun(int64_t lo, int64_t hi, const std::string& text, bool first_run,
                          HorseRecord& record, bool& found) const {
  static const std::array<uint8_t, 16> kBelow{};
  static const std::array<uint8_t, 16> kAbove = [] {
    std::array<uint8_t, 16> a;
    a.fill(0xFF);
    return a;
  }();
  int64_t p = first_probe_;
  int64_t step = first_probe_;
  int64_t result = 0;
  Record32 candidate;
  while (step != 0) {
    bool in_bounds = p >= lo && p <= hi;
    const uint8_t* name = p < lo ? kBelow.data() : kAbove.data();
    if (in_bounds) {
      idx_.Read(p, candidate.data());
      name = candidate.data();
    }
    step /= 2;
    int cmp = ComparePackedName(name, text);
    if (cmp < 0)
      p += step;
    else if (cmp > 0)
      p -= step;
    if (first_run) result = -p;
    if (cmp == 0 && in_bounds) {
      found = true;
      record = DecodeHorseRecord(candidate);
      return static_cast<int32_t>(p);
    }
  }
  return static_cast<int32_t>(result);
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

void Horses::Revalidate() {
  idx_.Revalidate();
  map_.Revalidate();
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "registries.h"

#include <algorithm>

#include "search.h"
#include "store_error.h"
#include "text.h"

namespace turfbook {

// Finds jockeys and trainers by number or by the start of a name, and reads the horse list kept
// for each person. A number goes through the map file to a 16-bit position in the names file,
// whose record holds the packed name; a name search halves the two sorted runs counted in that
// file's header record. Names looked up by number stay in memory until Open, or until Revalidate
// sees either of those two files change.
const RegistryLayout kJockeyLayout{"jockey.IDX", "jockey.MAP", "Jock.IDX", "Jock.MAP", kJockeyNumberMask, 8192};
const RegistryLayout kTrainerLayout{"trainer.IDX", "trainer.MAP", "Barn.IDX", "Barn.MAP", kTrainerNumberMask, 16384};

namespace {

const std::string kMissingPerson(kPersonNameChars, static_cast<char>(127));
const std::string kBelowNames(kPersonNameChars, ' ');

}  // namespace

void Registry::Open(const std::string& folder, RegistryFiles files) { Open(StoreFolder(folder), files); }

void Registry::Open(const StoreFolder& folder, RegistryFiles files) {
  Close();
  // Close leaves the loaded names in place, so they are dropped here, before numbers can refer to
  // another folder's files.
  name_index_.clear();
  names_.clear();
  folder_ = folder.Prefix();
  idx_.Open(folder, layout_.names_file, kRegistryRecordSize);
  map_.Open(folder, layout_.names_map_file, kPersonMapEntrySize);
  uint8_t map0[kPersonMapEntrySize];
  map_.Read(0, map0);
  Record32 header;
  idx_.Read(0, header.data());
  runs_ = DecodeNarrowRunCounts(header.data());
  // Record positions are 16 bits wide: a longer registry is still searched whole.
  first_probe_ = FirstProbeFor(layout_.first_probe, HighestPosition(runs_, idx_.RecordCount()));
  // The registry counts as open before its horse list files are opened.
  open_ = true;
  // Horse lists can be read only after an open with kAll. If a list file fails to open, the error
  // leaves the registry open and names can still be looked up.
  if (files == RegistryFiles::kAll) {
    lists_.Open(folder, layout_.lists_file, kHorseListEntrySize);
    lists_map_.Open(folder, layout_.lists_map_file, kHorseListEntrySize);
  }
}

void Registry::Close() {
  if (!open_) return;
  open_ = false;
  map_.Close();
  idx_.Close();
  lists_map_.Close();
  lists_.Close();
}

uint16_t Registry::ReadPersonMapEntry(uint32_t number) const {
  uint8_t raw[kPersonMapEntrySize];
  map_.Read(number, raw);
  return DecodeLittle16(raw);
}

// Gives the person's number, or 0 with entry untouched for position 0, the header record.
// Positions wrap at 16 bits, so 65536 also means the header.
uint16_t Registry::ReadRegistryRecord(uint32_t position, PersonEntry* entry) const {
  Record32 raw;
  position &= 0xFFFF;
  idx_.Read(position, raw.data());
  if (position < 1) return 0;
  const RegistryRecord person = DecodeRegistryRecord(raw);
  if (entry) {
    entry->name = UnpackName(person.packed_name, kPersonNameChars);
    entry->number = person.number;
  }
  return person.number;
}

uint16_t Registry::SearchRun(RunBounds run, const std::string& text, PersonEntry* entry,
                             bool& found) const {
  const size_t n = std::min<size_t>(text.size(), kPersonNameChars);
  // The record compared last: on a match, the matching one.
  PersonEntry candidate;
  // Probes outside the run read no record: blanks sort below letters and character 127 above them,
  // which steers the halving back into the run.
  const HalvingEnd end = HalveRun(first_probe_, run, [&](int64_t p, Probed where) {
    // Below the run every name is blanks, above it every name is the character 127.
    const std::string* name = where == Probed::kBelowRun ? &kBelowNames : &kMissingPerson;
    if (where == Probed::kInRun) {
      ReadRegistryRecord(static_cast<uint32_t>(p), &candidate);
      name = &candidate.name;
    }
    // Only the first n characters of the name count, so "SMI" equals a name beginning "SMITH".
    return name->compare(0, n, text);
  });
  if (end.matched == 0) return 0;
  found = true;
  if (entry) *entry = candidate;
  return static_cast<uint16_t>(end.matched);
}

// Gives the registry position of a match, not the person's number, and 0 when neither run has one.
// The second run is searched only when the first has no match.
uint16_t Registry::FindPersonPrefix(std::string_view text, PersonEntry* entry) const {
  std::string upper = UpperText(text);
  bool found = false;
  const uint16_t result = SearchRun(FirstRunBounds(runs_), upper, entry, found);
  if (found) return result;
  return SearchRun(SecondRunBounds(runs_), upper, entry, found);
}

std::string Registry::PersonNameByNumber(uint32_t number) const {
  return std::string(PersonName(number));
}

// The view points into names_ or at kMissingPerson, so a caller must not keep it across Open or a
// Revalidate that finds a change.
std::string_view Registry::PersonName(uint32_t number) const {
  uint32_t masked = number & layout_.number_mask;
  if (masked == 0) return kMissingPerson;
  // Each element holds a place in names_ plus one, so 0 means not loaded yet. Numbers without a
  // map entry are not remembered and read the map again.
  if (name_index_.empty()) name_index_.assign(size_t{layout_.number_mask} + 1, 0);
  if (uint16_t at = name_index_[masked]; at != 0)
    return std::string_view(names_[at - 1].data(), kPersonNameChars);
  uint16_t at = ReadPersonMapEntry(masked);
  if (at == 0) return kMissingPerson;
  PersonEntry e;
  ReadRegistryRecord(at, &e);
  std::array<char, kPersonNameChars>& name = names_.emplace_back();
  std::copy_n(e.name.begin(), kPersonNameChars, name.begin());
  name_index_[masked] = static_cast<uint16_t>(names_.size());
  return std::string_view(name.data(), kPersonNameChars);
}

int32_t Registry::ReadHorseListStart(uint32_t number) const {
  uint8_t raw[kHorseListEntrySize];
  lists_map_.Read(number, raw);
  return DecodeLittleSigned32(raw);
}

int32_t Registry::ReadHorseListEntry(uint32_t position) const {
  uint8_t raw[kHorseListEntrySize];
  lists_.Read(position & 0xFFFF, raw);
  return DecodeLittleSigned32(raw);
}

// The entry at the start position is the count and the horses follow it: start 10 with count 3
// reads entries 11 to 13. A count of zero or less gives an empty list.
std::vector<int32_t> Registry::ReadHorseList(uint32_t number) const {
  uint32_t p = static_cast<uint32_t>(ReadHorseListStart(number)) & 0xFFFF;
  int32_t n = ReadHorseListEntry(p);
  std::vector<int32_t> horses;
  // Positions wrap at 16 bits, so a larger count could only repeat entries.
  n = std::min(n, 0xFFFF);
  for (int32_t i = 1; i <= n; ++i) horses.push_back(ReadHorseListEntry((p + static_cast<uint32_t>(i)) & 0xFFFF));
  return horses;
}

void Registry::Revalidate() {
  bool changed = idx_.Revalidate();
  // The call stands before the || so that map_ is checked even when idx_ has already changed.
  changed = map_.Revalidate() || changed;
  if (changed) {
    name_index_.clear();
    names_.clear();
  }
  lists_.Revalidate();
  lists_map_.Revalidate();
}

}  // namespace turfbook

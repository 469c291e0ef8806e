// SPDX-License-Identifier: MIT
// The jockey and trainer registries: names by number, prefix search, horse lists.
// One class for both; their layouts differ in the file names and the width of the
// person number.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record_file.h"
#include "records.h"
#include "search.h"

namespace turfbook {

enum class RegistryFiles { kAll, kNamesOnly };

struct RegistryLayout {
  const char* names_file;       // "jockey.IDX"
  const char* names_map_file;   // "jockey.MAP"
  const char* lists_file;       // "Jock.IDX"
  const char* lists_map_file;   // "Jock.MAP"
  uint16_t number_mask;         // 0x3FFF
  int64_t first_probe;          // 8192
};

extern const RegistryLayout kJockeyLayout;
extern const RegistryLayout kTrainerLayout;

class Registry {
 public:
  explicit Registry(const RegistryLayout& layout) : layout_(layout) {}

  void Open(const std::string& folder, RegistryFiles files = RegistryFiles::kAll);
  void Open(const StoreFolder& folder, RegistryFiles files = RegistryFiles::kAll);
  void Close();
  bool IsOpen() const { return open_; }
  RunCounts Runs() const { return runs_; }
  uint16_t NumberMask() const { return layout_.number_mask; }

  // The registry record position of that person (0 when there is none).
  uint16_t ReadPersonMapEntry(uint32_t number) const;
  // Entries the name map (jockey.MAP, trainer.MAP) holds now: numbers at or above it
  // have no map entry.
  int64_t MapEntryCount() const { return map_.RecordCount(); }
  // Reads the record at position; for positions 1 and above fills *entry (when
  // given) and gives the person's number, otherwise gives 0.
  uint16_t ReadRegistryRecord(uint32_t position, PersonEntry* entry = nullptr) const;
  // 0 when no name begins with text (1 to 16 characters), else the position of a
  // record whose name does; that record's entry is put in *entry when given.
  uint16_t FindPersonPrefix(std::string_view text, PersonEntry* entry = nullptr) const;
  // The 48-character name, or 48 characters 127 when there is no such person.
  std::string PersonNameByNumber(uint32_t number) const;
  // The same name without a copy: a view that stays valid until the next call of
  // PersonName or PersonNameByNumber, or until the registry is opened, closed or
  // revalidated.
  std::string_view PersonName(uint32_t number) const;
  int32_t ReadHorseListStart(uint32_t number) const;
  int32_t ReadHorseListEntry(uint32_t position) const;
  // The person's horse numbers (empty when the count is 0 or less).
  std::vector<int32_t> ReadHorseList(uint32_t number) const;

  void Revalidate();

 private:
  uint16_t SearchRun(RunBounds run, const std::string& text, PersonEntry* entry,
                     bool& found) const;

  const RegistryLayout& layout_;
  RecordFile idx_;
  RecordFile map_;
  RecordFile lists_;
  RecordFile lists_map_;
  std::string folder_;
  RunCounts runs_;
  bool open_ = false;
  int64_t first_probe_ = 0;
  // Names by masked number, filled as pages ask for them: a page names the same few
  // people over and over. The names stand side by side in names_, in the order they
  // were first asked for; name_index_ holds each number's place there plus 1 (0 for
  // one not asked for yet).
  mutable std::vector<uint16_t> name_index_;
  mutable std::vector<std::array<char, kPersonNameChars>> names_;
};

class Jockeys : public Registry {
 public:
  Jockeys() : Registry(kJockeyLayout) {}
  void OpenJockeyRegistry(const std::string& folder, RegistryFiles files = RegistryFiles::kAll) {
    Open(folder, files);
  }
  void OpenJockeyRegistry(const StoreFolder& folder, RegistryFiles files = RegistryFiles::kAll) {
    Open(folder, files);
  }
  void CloseJockeyRegistry() { Close(); }
};

class Trainers : public Registry {
 public:
  Trainers() : Registry(kTrainerLayout) {}
  void OpenTrainerRegistry(const std::string& folder, RegistryFiles files = RegistryFiles::kAll) {
    Open(folder, files);
  }
  void OpenTrainerRegistry(const StoreFolder& folder, RegistryFiles files = RegistryFiles::kAll) {
    Open(folder, files);
  }
  void CloseTrainerRegistry() { Close(); }
};

}  // namespace turfbook

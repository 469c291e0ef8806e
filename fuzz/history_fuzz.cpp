// SPDX-License-Identifier: MIT
// libFuzzer target for History.Lst: the input is the file. Reading it gives at most 30
// names of at most 31 characters, none holding a line end or the end-of-file byte;
// the list filled from them and saved reads back as the same 30 items. A list of raw
// input texts, saved and read again, gives back every text that the file's line rules
// can carry.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_database.h"
#include "logic/history_list.h"
#include "logic/history_file.h"

namespace {

using turfbook::HistoryList;

constexpr char kEndOfFile = 0x1A;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Saves the list over the file and checks the bytes: every item, each ended by CR LF.
void SaveAndCheck(const std::string& path, const HistoryList& list) {
  turfbook::SaveHistoryFile(path, list);
  std::string want;
  for (int i = 0; i < list.Size(); ++i) want += list.Item(i) + "\r\n";
  if (ReadAll(path) != want) std::abort();
}

// The names read back are the items of the list filled from them.
void CheckLoadedNames(const std::string& path, const std::vector<std::string>& names) {
  HistoryList list;
  for (size_t k = 0; k < names.size(); ++k) list.SetItem(static_cast<int>(k), names[k]);
  SaveAndCheck(path, list);
  const std::vector<std::string> again = turfbook::LoadHistoryFile(path);
  if (again.size() != static_cast<size_t>(HistoryList::kItems)) std::abort();
  for (int i = 0; i < HistoryList::kItems; ++i)
    if (again[static_cast<size_t>(i)] != list.Item(i)) std::abort();
}

// Items cut from the raw input. A LF or 0x1A in an item breaks the lines from there on,
// so only the items before the first such one are checked. Of those, an item of at most
// 31 characters comes back without its CRs; a longer one without CRs comes back cut.
void CheckRawItems(const std::string& path, std::string_view input) {
  if (input.empty()) return;
  const size_t length = 1 + static_cast<uint8_t>(input[0]) % 40;
  HistoryList list;
  for (int i = 0; i < HistoryList::kItems; ++i) {
    const size_t at = 1 + static_cast<size_t>(i) * length;
    list.SetItem(i, at < input.size() ? input.substr(at, length) : std::string_view());
  }
  SaveAndCheck(path, list);
  const std::vector<std::string> names = turfbook::LoadHistoryFile(path);
  int intact = 0;
  while (intact < HistoryList::kItems &&
         list.Item(intact).find_first_of(std::string_view("\n\x1A", 2)) == std::string::npos)
    ++intact;
  if (intact == HistoryList::kItems && names.size() != static_cast<size_t>(HistoryList::kItems))
    std::abort();
  if (names.size() < static_cast<size_t>(intact)) std::abort();
  for (int i = 0; i < intact; ++i) {
    const std::string& item = list.Item(i);
    std::string plain = item;
    plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
    const std::string& got = names[static_cast<size_t>(i)];
    if (item.size() <= turfbook::kHistoryNameChars) {
      if (got != plain) std::abort();
    } else if (plain.size() == item.size()) {
      if (got != item.substr(0, turfbook::kHistoryNameChars)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = turfbook::fuzz::WriteFolderFile("History.Lst", data, size);
  const std::vector<std::string> names = turfbook::LoadHistoryFile(path);
  if (names.size() > static_cast<size_t>(HistoryList::kItems)) std::abort();
  for (const std::string& name : names) {
    if (name.size() > turfbook::kHistoryNameChars) std::abort();
    if (name.find_first_of(std::string_view("\r\n\x1A", 3)) != std::string::npos) std::abort();
  }
  // Nothing after the end-of-file byte is read: the file cut there reads the same.
  const uint8_t* end = std::find(data, data + size, static_cast<uint8_t>(kEndOfFile));
  if (end != data + size) {
    const std::string cut = turfbook::fuzz::WriteFolderFile(
        "Cut.Lst", data, static_cast<size_t>(end - data));
    if (turfbook::LoadHistoryFile(cut) != names) std::abort();
  }

  CheckLoadedNames(path, names);
  CheckRawItems(path, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

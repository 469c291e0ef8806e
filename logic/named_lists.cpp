// SPDX-License-Identifier: MIT
#include "logic/named_lists.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "logic/history_file.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

// Characters of a UTF-8 text: every byte that does not continue a sequence.
size_t Utf8Chars(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them alone.
  // "é" is the two bytes C3 A9 and counts as one.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::optional<std::string> ListNameProblem(std::string_view name) {
  if (name.empty()) return "A list needs a name.";
  // Counted in characters, not bytes, so 31 accented letters still fit. The empty name has been
  // refused by now, which front() below relies on.
  if (Utf8Chars(name) > kListNameMaxChars)
    return "A list name has at most " + std::to_string(kListNameMaxChars) + " characters.";
  if (name.find_first_of("/\\") != std::string_view::npos) return "A list name cannot hold / or \\.";
  if (name.front() == '.') return "A list name cannot start with \".\".";
  return std::nullopt;
}

std::string NamedListPath(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name) + std::string(kListFileSuffix);
}

std::vector<std::string> SavedListNames(const std::string& folder) {
  std::vector<std::string> names;
  // With an error code the iterator does not throw. A folder that cannot be opened skips the loop,
  // and a failure while stepping ends it with the names found so far.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // The length check drops a file called just ".Lst", whose list name would be empty. Names with
    // a leading dot are left out, as ListNameProblem refuses them too.
    if (file.size() <= kListFileSuffix.size() || !file.ends_with(kListFileSuffix) || file.front() == '.') continue;
    // Has its own error code, so an entry whose type cannot be read is skipped without ending the
    // whole walk.
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    names.push_back(file.substr(0, file.size() - kListFileSuffix.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

HistoryList LoadNamedList(const std::string& path) {
  std::error_code ec;
  // LoadHistoryFile gives no names for a missing file, which would look like a list of
  // placeholders, so absence is turned into an error here first.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
    throw StoreError(path, "cannot read " + path + ": there is no such list");
  const std::vector<std::string> names = LoadHistoryFile(path);
  HistoryList list;
  for (size_t k = 0; k < names.size() && k < static_cast<size_t>(HistoryList::kItems); ++k)
    list.SetItem(static_cast<int>(k), names[k]);
  return list;
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// Saved history lists: Resources/<name>.Lst, each in History.Lst's format, written and
// read by History.Lst's own writer and reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logic/history_list.h"

namespace turfbook {

inline constexpr size_t kListNameMaxChars = 31;
inline constexpr std::string_view kListFileSuffix = ".Lst";

// Why a list name (UTF-8, as typed) cannot name a saved list, or nothing when it can.
// Refused: an empty name, one longer than 31 characters, one holding "/" or "\", and
// one starting with ".".
std::optional<std::string> ListNameProblem(std::string_view name);

// folder + "/" + name + ".Lst".
std::string NamedListPath(const std::string& folder, std::string_view name);

// The names of the saved lists in the folder (the regular files ending in ".Lst",
// without it), sorted; none when the folder cannot be read.
std::vector<std::string> SavedListNames(const std::string& folder);

// The history list that a saved list's names give, as the start-up read fills it:
// names 1..count in items 0..count-1, placeholders in the others, item 0 selected.
// A missing file, or one that cannot be read, throws StoreError naming it.
HistoryList LoadNamedList(const std::string& path);

}  // namespace turfbook

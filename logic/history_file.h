// SPDX-License-Identifier: MIT
// History.Lst: the history list between runs, one item a line, each ended by CR LF.
#pragma once

#include <string>
#include <vector>

#include "logic/history_list.h"

namespace turfbook {

inline constexpr size_t kHistoryNameChars = 31;  // what a line gives at most
// The most of the file that is read: 30 lines of the longest text the program
// handles (255 characters) with their CR LF. Beyond it nothing of 30 lines can stand,
// and a file without end (a link to a device that never stops) is not read for ever.
inline constexpr size_t kHistoryReadLimit = 30 * (255 + 2);

// The names of the file, in order: at most 30, each at most 31 characters. A line
// ends at LF or CR LF, a CR elsewhere is dropped, a byte 0x1A ends the file and an
// empty line gives an empty name; at most kHistoryReadLimit bytes are read. A missing
// file gives no names; a file that exists but cannot be read, or is not a regular file
// (a FIFO, a device), throws StoreError naming it and what failed.
std::vector<std::string> LoadHistoryFile(const std::string& path);

// Writes all 30 items, placeholders included, each followed by CR LF, and creates the
// folder when it is missing. The new text goes to a temporary file in the same folder
// that is flushed to the disk and then renamed over the old one, so the old list stays
// whole until the new one is complete. Throws StoreError naming the file on failure;
// the old file is then untouched.
void SaveHistoryFile(const std::string& path, const HistoryList& list);

// The same replace for any text: the folder made when missing, the bytes written to a
// temporary file beside the target, flushed and renamed over it. Throws StoreError
// naming the file and what failed; nothing half-written is left.
void WriteFileWhole(const std::string& path, const std::string& text);

}  // namespace turfbook

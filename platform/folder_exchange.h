// SPDX-License-Identifier: MIT
// Replacing a whole folder in one step, and making written files durable.
#pragma once

#include <string>

namespace turfbook::platform {

// Puts the folder `fresh` where `target` is, in one step: whoever opens files in
// `target` finds all the old ones or all the new ones, never a mix, whenever the
// process is stopped. The old folder is then at `fresh`. When `target` does not
// exist, `fresh` is renamed to it. Both must be on one file system. False (with the
// system's reason) when the system cannot do it.
//
// A file system that cannot swap two names in one step (NFS, FAT and others) gets
// three renames instead: `target` to `fresh` + ".old", `fresh` to `target`, and the
// old folder on to `fresh`. Between the first two `target` is missing for a moment; a
// process stopped there leaves the old folder whole at `fresh` + ".old", where it also
// stays when the last rename fails.
bool ExchangeFolders(const std::string& fresh, const std::string& target, std::string* reason = nullptr);
// Those three renames, whatever the file system can do.
bool ExchangeFoldersByRenames(const std::string& fresh, const std::string& target,
                              std::string* reason = nullptr);

// Asks the system to put a file's or a folder's contents on the disk before it
// returns. False (with the reason) when it cannot.
bool SyncToDisk(const std::string& path, std::string* reason = nullptr);

}  // namespace turfbook::platform

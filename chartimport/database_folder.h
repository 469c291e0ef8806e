// SPDX-License-Identifier: MIT
// Putting an import's files in place of the data folder's in one step.
//
// The new files are written into a sibling folder (".NAME.new-PID" beside NAME),
// together with links to any other files the data folder holds, and made durable;
// then the two folders swap names in one step of the file system and the old one is
// deleted. A process stopped at any moment leaves the data folder with the old
// database or the new one, never a mix; a program that has the old files open keeps
// reading them. Leftover sibling folders of a stopped import are deleted by the next.
//
// One import at a time reads and replaces a data folder: each holds the lock file
// ".NAME.lock" beside NAME from before it reads the database until it has replaced it.
#pragma once

#include <iosfwd>
#include <string>

#include "chartimport/chart_database.h"
#include "platform/file_lock.h"

namespace turfbook::chartimport {

// The data folder without a trailing "/" (a relative one is taken from the current
// folder); throws std::runtime_error naming the path and what failed.
void InstallDatabase(const DatabaseFiles& files, const std::string& data_folder);

// Takes the data folder's import lock into `lock`, first saying on `waiting` that it
// waits when another import holds it. Throws std::runtime_error naming the lock file
// when the lock cannot be taken.
void LockForImport(const std::string& data_folder, platform::FileLock& lock, std::ostream& waiting);

// Puts back the old data folder that an import stopped in the middle of its three
// renames left beside a missing data folder (".NAME.new-PID.old"); true when it did.
// Called with the import lock held. Throws std::runtime_error when it cannot.
bool RecoverDataFolder(const std::string& data_folder);

}  // namespace turfbook::chartimport

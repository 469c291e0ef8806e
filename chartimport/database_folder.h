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

#include <filesystem>
#include <iosfwd>
#include <string>

#include "chartimport/chart_database.h"
#include "platform/file_lock.h"

namespace turfbook::chartimport {

// The data folder an import reads and replaces. Its place is resolved once: an
// absolute path through no link (a data folder reached through a link is replaced
// where it is, and the link stays), without a trailing "/"; a relative one is taken
// from the current folder. Every step throws std::runtime_error naming the path and
// what failed.
class DataFolder {
 public:
  // Makes the parent folder when it is missing.
  explicit DataFolder(const std::string& data_folder);

  // Takes the import lock, first saying on `waiting` that it waits when another import
  // holds it. The lock is held until this object goes.
  void Lock(std::ostream& waiting);
  // Puts back the old data folder that an import stopped in the middle of its three
  // renames left beside a missing data folder (".NAME.new-PID.old"); true when it did.
  bool Recover();
  // Puts the files in place of the database's, in one step.
  void Install(const DatabaseFiles& files);

 private:
  std::filesystem::path target_;
  std::filesystem::path parent_;
  std::string leftover_prefix_;  // ".NAME.new-"
  platform::FileLock lock_;
};

}  // namespace turfbook::chartimport

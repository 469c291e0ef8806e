// SPDX-License-Identifier: MIT
// The one writer of a data folder. Every program that puts a database on disk (the
// chart import, the sample database, the importers of side files) hands it the files to
// write and the names to remove; it writes them into a new folder beside the data
// folder, carries every other database file of the old folder over unchanged, makes it
// all durable and swaps the two folders in one step, under a lock that lets one writer
// at a time read and replace the folder.
//
// A process stopped at any moment leaves the data folder with the old database or the
// new one, never a mix; a program that has the old folder open keeps reading it. The
// writer reaches every file through the descriptors of the folders it opened, never
// follows a link at the last step of a name, and removes only folders of its own making
// (named after the data folder, owned by this user). The layout and the rules are in
// store/FORMAT.md ("The data folder").
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_lock.h"
#include "platform/folder_access.h"
#include "store/records.h"
#include "store/store_error.h"

namespace turfbook {

// The chart import's list of the charts' person keys and the numbers they got.
inline constexpr char kPersonKeysFile[] = "chartimport.keys";

// Whether `name` is a file of a database folder: the twelve database files, the chart
// import's person keys, the card files, the added tracks and the details store. Only such files may be in
// a data folder; only they are written, carried over and removed.
bool IsDatabaseFileName(std::string_view name);

// A file written in pieces: it gives each piece of the file's bytes, in order, to
// `put`. What it throws fails the write, naming the file with its message.
using FilePieces = std::function<void(const std::function<void(std::string_view)>& put)>;

// A file the writer puts into the new folder.
struct NewFile {
  std::vector<uint8_t> bytes;
  // The old folder's file of the same name comes first and `bytes` are appended to it
  // (CHART.IDX of an update); a missing old file is an error.
  bool append_to_old = false;
  // When set, the file's bytes (after the old file's, when appended) are what this
  // gives, `bytes` none: a large file written as it is made, never whole in memory.
  FilePieces pieces;
};

// What one write changes. Names are database file names (IsDatabaseFileName).
struct FolderChange {
  std::map<std::string, NewFile> write;
  std::set<std::string> remove;
  // The files of `write` are a whole new database: every other database file of the
  // old folder is removed too (the person keys, the cards, the details of another one).
  bool whole_database = false;

  void Write(const std::string& name, std::vector<uint8_t> bytes) { write[name] = {std::move(bytes), false, {}}; }
  void Append(const std::string& name, std::vector<uint8_t> bytes) { write[name] = {std::move(bytes), true, {}}; }
  void WriteInPieces(const std::string& name, FilePieces pieces) { write[name] = {{}, false, std::move(pieces)}; }
  void Remove(const std::string& name) { remove.insert(name); }
};

// What the writer reports to its users, a StoreError of the folder or file that failed
// (path() is empty where the failure is the lock's, which its message names).
// Changed() tells whether the new database is in place all the same (a failure after
// the swap), so that nobody is told "nothing was changed" then.
class DataFolderError : public StoreError {
 public:
  explicit DataFolderError(const std::string& what, bool changed = false, std::string path = {})
      : StoreError(std::move(path), what), changed_(changed) {}
  bool Changed() const { return changed_; }

 private:
  bool changed_;
};

// How long Lock waits for another writer, in seconds, unless told otherwise.
inline constexpr double kDefaultLockWaitSeconds = 600;

struct LockWait {
  std::string program;  // the program's name, which starts the waiting line
  double seconds = kDefaultLockWaitSeconds;
};

class DataFolderWriter {
 public:
  // The data folder at `path`, resolved once: an absolute path through no link (a data
  // folder reached through a link is replaced where it is, and the link stays), with no
  // trailing "/"; a relative one is taken from the current folder. Makes its parent
  // folder when missing. Throws DataFolderError for an empty path, the root folder or a
  // parent that cannot be made or opened.
  explicit DataFolderWriter(const std::string& path);
  ~DataFolderWriter();
  DataFolderWriter(const DataFolderWriter&) = delete;
  DataFolderWriter& operator=(const DataFolderWriter&) = delete;

  // The data folder as resolved, without a trailing "/".
  const std::string& Path() const { return path_; }
  // Its path with a trailing "/", as the stores take it.
  std::string Prefix() const { return path_ + "/"; }

  struct Locked {
    bool recovered = false;  // an old data folder left beside a missing one was put back
    int leftovers = 0;       // folders of stopped or failed writes removed
  };
  // Takes the lock file ".NAME.lock" beside the folder, held until this object goes.
  // When another holds it, says once on `waiting` what it waits for (the import that
  // is running now, or the program and the user holding the lock file) and waits at
  // most wait.seconds (Ctrl+C gives up sooner). Then puts back an old data folder that
  // a write stopped between its renames left beside a missing one, removes what earlier
  // writes left beside the folder, and checks that the folder is missing, empty or holds
  // database files only. Throws DataFolderError naming the lock file and its holder
  // when the time is up, and naming the other files of a folder that holds any.
  Locked Lock(std::ostream& waiting, const LockWait& wait);

  // The database files the data folder holds now (after Lock): the twelve in the order
  // the stores open them, then the others by name.
  std::vector<std::string> DatabaseFiles() const;

  // Starts copying the old folder's file `name` into the folder that Install will
  // write, in the background, for an Install that appends to it (CHART.IDX of an
  // update), so that the copy runs while the caller builds the change. An Install that
  // writes the file whole drops the copy, and so does this object when it goes without
  // an Install. Nothing happens when the old folder holds no such file.
  void PrepareAppend(const std::string& name);

  // Puts the change in place of the data folder's files, in one step. Each file
  // written takes the permissions of the file it replaces (a new one 0644 under the
  // umask); the new folder takes the old one's (a new one 0755 under the umask).
  // Throws DataFolderError naming the file and what failed; Changed() is false unless
  // the swap had happened.
  void Install(const FolderChange& change);

 private:
  void Recover(Locked* locked);
  void RemoveLeftovers(Locked* locked);
  void CheckContents() const;
  bool IsOwnLeftover(const std::string& name) const;

  struct Prepared;
  void DropPrepared();

  std::unique_ptr<Prepared> prepared_;  // a copy begun by PrepareAppend
  std::string path_;         // the data folder
  std::string parent_path_;  // its parent folder
  std::string name_;         // its name in the parent
  platform::OpenFolder parent_;
  platform::FileLock lock_;
  bool locked_ = false;
};

}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "store/data_folder.h"

#include "store/details.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <system_error>
#include <thread>

#include "platform/console.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "store/card_file.h"
#include "store/tracks.h"
#include "store/details.h"
#include "store/records.h"

namespace turfbook {

namespace fs = std::filesystem;
using platform::EntryInfo;
using platform::OpenFolder;

namespace {

// The flag changed is true in one call, the last of Install, where the new database is already in
// place; every other failure leaves it false.
[[noreturn]] void Failed(const std::string& path, const std::string& what, bool changed = false) {
  throw DataFolderError(path + ": " + what, changed, path);
}

// The folders of this writer beside the data folder NAME are ".NAME.new-" and a
// suffix of letters and digits (twelve random ones; a process number in earlier
// versions), with ".old" added to an old data folder that three renames left there.
bool IsLeftoverName(const std::string& name, const std::string& prefix, bool* old) {
  // A position of 0 makes rfind test the start of the name only. When the prefix is not there,
  // *old is left as the caller set it.
  if (name.rfind(prefix, 0) != 0) return false;
  std::string_view rest(name);
  rest.remove_prefix(prefix.size());
  *old = rest.ends_with(".old");
  // With the prefix ".data.new-", the name ".data.new-a1B2.old" sets *old and leaves "a1B2", which
  // passes. ".data.new-.old" leaves nothing after the cut and is refused, though *old is set by
  // then.
  if (*old) rest.remove_suffix(4);
  return !rest.empty() && rest.size() <= 32 &&
         std::all_of(rest.begin(), rest.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

// A file descriptor closed with the object.
class Descriptor {
 public:
  // Takes ownership of fd. A negative number, from an open that failed, is allowed: Get() shows it
  // and the destructor closes nothing.
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) platform::CloseFile(fd_);
  }
  // A copy would close the same number twice, and by the second time the number may belong to
  // another file.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes it, reporting what a close can report (a write-back error).
  bool Close(std::string* reason) {
    // fd_ is given up before the close, so that the destructor does not close the number again,
    // even when this close reports an error.
    const int fd = fd_;
    fd_ = -1;
    return platform::CloseFileChecked(fd, reason);
  }

 private:
  int fd_;
};

}  // namespace

// CheckContents refuses a folder holding any name this rejects, and Install refuses to write one.
// A new kind of database file must therefore be known here first.
bool IsDatabaseFileName(std::string_view name) {
  if (name == kPersonKeysFile) return true;
  for (const char* file : kDatabaseFiles)
    if (name == file) return true;
  if (IsCardFileName(std::string(name))) return true;
  if (name == kAddedTracksFile) return true;
  return name == kDetailsFile || name == kDetailsUpdateFile;
}

// A copy begun by PrepareAppend: the new folder, made ahead of Install, and the old
// bytes of one file going into it on a thread of their own.
struct DataFolderWriter::Prepared {
  std::string name;        // the file copied
  std::string fresh_name;  // the new folder
  OpenFolder fresh;
  // The identity of the new folder, by which DropPrepared and Install tell it from another folder
  // put under the same name.
  EntryInfo fresh_info;
  OpenFolder old;
  // The data folder the bytes are copied from; Install uses the copy only while the data folder is
  // still this one.
  EntryInfo old_info;
  // Closed by the destructor, unless Install has taken it over and set this to -1.
  int out = -1;  // the new file
  std::atomic<bool> stop{false};
  // Written by the copying thread and read only after Finish() has joined it, so it needs no lock.
  std::string failure;  // what failed in the copy
  std::thread copier;

  void Finish() {
    // The test lets this be called again after a join, or when no thread was ever started.
    if (copier.joinable()) copier.join();
  }
  ~Prepared() {
    // The order matters: the copy is told to stop, then waited for, and only then is its file
    // closed. Closed earlier, the thread could go on writing to a number that by then means
    // another file.
    stop = true;
    Finish();
    if (out >= 0) platform::CloseFile(out);
  }
};

DataFolderWriter::~DataFolderWriter() { DropPrepared(); }

void DataFolderWriter::DropPrepared() {
  if (!prepared_) return;
  // These are copied out because the reset destroys their holder. The reset comes before the
  // removal, since it joins the copying thread and closes its file, so nothing is written into the
  // tree while it goes.
  const std::string fresh_name = prepared_->fresh_name;
  const EntryInfo info = prepared_->fresh_info;
  const bool opened = prepared_->fresh.IsOpen();
  prepared_.reset();
  EntryInfo there;
  std::string unused;
  // A folder that was opened must still be the same one. One that never was has no identity to
  // compare, so its name, kind and owner decide.
  if (platform::LookAt(parent_, fresh_name, &there, &unused) &&
      (opened ? there.SameAs(info) : IsOwnLeftover(fresh_name)))
    platform::RemoveTree(parent_, fresh_name, &unused);
}

void DataFolderWriter::PrepareAppend(const std::string& name) {
  // The copy is only a head start, so a call without the lock, a second one, or one for a foreign
  // name does nothing and raises nothing.
  if (!locked_ || prepared_ || !IsDatabaseFileName(name)) return;
  auto p = std::make_unique<Prepared>();
  std::string reason;
  EntryInfo file;
  // Whatever fails here is met again by Install, which names it.
  if (!platform::LookAt(parent_, name_, &p->old_info, &reason) || p->old_info.kind != EntryInfo::Kind::kFolder ||
      !platform::OpenSubfolder(parent_, name_, &p->old, &reason) || !platform::LookAt(p->old, name, &file, &reason) ||
      file.kind != EntryInfo::Kind::kFile ||
      !platform::MakeUniqueFolder(parent_, "." + name_ + ".new-", &p->fresh_name, &reason))
    return;
  // From here on there is a folder to remove, so every later failure goes through DropPrepared;
  // the returns above come before any folder was made.
  prepared_ = std::move(p);
  // The thread keeps this reference after the function has returned. It stays good because the
  // object lives on the heap, and its destructor joins the thread.
  Prepared& q = *prepared_;
  if (!platform::OpenSubfolder(parent_, q.fresh_name, &q.fresh, &reason) ||
      !platform::LookAt(q.fresh, "", &q.fresh_info, &reason) || q.fresh_info.kind != EntryInfo::Kind::kFolder ||
      q.fresh_info.owner != platform::UserId())
    return DropPrepared();
  // This descriptor belongs to the thread once that has started, and the thread closes it; until
  // then this function must.
  const int base = platform::OpenFileIn(q.old, name, false, &reason);
  if (base < 0) return DropPrepared();
  q.out = platform::CreateFileIn(q.fresh, name, &reason);
  q.name = name;
  if (q.out >= 0) {
    try {
      q.copier = std::thread([&q, base] {
        std::string why;
        if (!platform::CopyFileBytes(base, q.out, &why, true, &q.stop)) q.failure = why;
        platform::CloseFile(base);
      });
      return;
    } catch (const std::system_error&) {
      // No thread to be had: Install copies the file itself.
    }
  }
  // Reached only when the new file could not be made or no thread started, so base is still this
  // function's to close.
  platform::CloseFile(base);
  DropPrepared();
}

DataFolderWriter::DataFolderWriter(const std::string& path) {
  if (path.empty()) throw DataFolderError("the data folder is not given (an empty path)");
  fs::path target = fs::absolute(fs::path(path)).lexically_normal();
  // A path ending in a slash has an empty last part: "/x/data/" becomes "/x/data", so that name_
  // is not empty.
  if (target.filename().empty()) target = target.parent_path();
  std::error_code ec;
  // Links are followed here, so the swap happens beside the real folder and a link leading to it
  // stays a link. The weak form accepts a path whose last parts do not exist yet.
  const fs::path resolved = fs::weakly_canonical(target, ec);
  if (ec) Failed(target.string(), "cannot be followed: " + ec.message());
  if (resolved.filename().empty() || resolved == resolved.root_path())
    Failed(resolved.string(), "the root folder cannot be a data folder");
  path_ = resolved.string();
  parent_path_ = resolved.parent_path().string();
  name_ = resolved.filename().string();
  std::string reason;
  // Only the parent is made. The data folder itself appears first with the swap in Install, so a
  // writer that installs nothing leaves no empty one behind.
  if (!platform::MakeFolders(parent_path_, &reason)) Failed(parent_path_, "cannot be made: " + reason);
  if (!platform::OpenFolderAt(parent_path_, &parent_, &reason)) Failed(parent_path_, "cannot be opened: " + reason);
}

DataFolderWriter::Locked DataFolderWriter::Lock(std::ostream& waiting, const LockWait& wait) {
  // The lock file lies beside the data folder, not in it: Install swaps the whole folder, which
  // would carry a lock inside away with the old one, and CheckContents would refuse it as a
  // foreign file.
  const std::string lock_name = "." + name_ + ".lock";
  const std::string lock_path = parent_path_ + "/" + lock_name;
  std::string problem;
  if (!lock_.OpenIn(parent_, lock_name, lock_path, false, &problem)) throw DataFolderError(problem);
  // Failure with an empty problem means that somebody else holds the lock; a text in it is a real
  // error. LockWithin below is read the same way, an empty problem meaning that the time ran out.
  if (!lock_.TryLock(&problem)) {
    if (!problem.empty()) throw DataFolderError(problem);
    // Asked once, before the wait, so the message on giving up names the holder met at the start.
    // A number of 0 or less counts as unknown.
    const long holder = lock_.HolderProcess();
    const std::string holder_name = holder > 0 ? platform::ProcessName(holder) : "";
    const bool foreign = lock_.Owner() != platform::UserId();
    const std::string owner = foreign ? ", a file of the user " + platform::UserName(lock_.Owner()) + "," : "";
    std::string held_by = "the lock file " + lock_path + owner + " is held by ";
    if (holder > 0) held_by += (holder_name.empty() ? "process " : holder_name + ", process ") + std::to_string(holder);
    else held_by += "another program";
    // An import is the program chartimport, under whatever name an installation gives it.
    const bool import = holder_name == "chartimport" ||
                        (wait.program == "chartimport" && holder_name == platform::ProcessName(platform::ProcessId()));
    if (import && !foreign)
      waiting << wait.program << ": waiting for the import into " << path_ << " that is running now (process "
              << holder << "; Ctrl+C gives up)\n";
    else
      waiting << wait.program << ": waiting for " << path_ << ": " << held_by << " (Ctrl+C gives up)\n";
    // Flushed so that the reason for the delay shows before the call below blocks.
    waiting.flush();
    if (!lock_.LockWithin(wait.seconds, &problem)) {
      if (!problem.empty()) throw DataFolderError(problem);
      char seconds[32];
      // The format drops trailing zeros: 30.0 gives "30" and 2.5 gives "2.5".
      std::snprintf(seconds, sizeof seconds, "%g", wait.seconds);
      Failed(path_, std::string("gave up waiting after ") + seconds + " seconds: " + held_by +
                        " (when no other program writes the data folder, remove the lock file)");
    }
  }
  locked_ = true;
  Locked locked;
  // Recover must come first: when the data folder is missing, an ".old" folder may be the only
  // copy of the database, and RemoveLeftovers would delete it. CheckContents comes last, to judge
  // the folder just put back too.
  Recover(&locked);
  RemoveLeftovers(&locked);
  CheckContents();
  return locked;
}

bool DataFolderWriter::IsOwnLeftover(const std::string& name) const {
  bool old = false;
  if (!IsLeftoverName(name, "." + name_ + ".new-", &old)) return false;
  EntryInfo info;
  std::string reason;
  // The name alone is not enough to delete or rename something: a plain file, or a folder of
  // another user, is left alone.
  return platform::LookAt(parent_, name, &info, &reason) && info.kind == EntryInfo::Kind::kFolder &&
         info.owner == platform::UserId();
}

void DataFolderWriter::Recover(Locked* locked) {
  EntryInfo target;
  std::string reason;
  if (!platform::LookAt(parent_, name_, &target, &reason)) Failed(path_, "cannot be looked at: " + reason);
  // Anything standing at the name, even a plain file, means there is nothing to put back;
  // CheckContents judges it afterwards.
  if (target.kind != EntryInfo::Kind::kMissing) return;
  std::vector<std::string> names;
  if (!platform::ListFolder(parent_, &names, &reason)) Failed(parent_path_, "cannot be read: " + reason);
  // The listing's order is not relied on: of several old folders the first by name is taken, on
  // every run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    bool old = false;
    // Only an ".old" folder held the database before. Thus ".data.new-x9.old" is put back as
    // "data", while ".data.new-x9" may be half written and is passed over.
    if (!IsLeftoverName(name, "." + name_ + ".new-", &old) || !old || !IsOwnLeftover(name)) continue;
    if (!platform::RenameIn(parent_, name, name_, &reason))
      Failed(parent_path_ + "/" + name, "cannot be put back as " + path_ + ": " + reason);
    // The rename must be on the disk before RemoveLeftovers deletes any other folder.
    if (!platform::SyncFile(parent_.Descriptor(), &reason)) Failed(parent_path_, "cannot be put on the disk: " + reason);
    locked->recovered = true;
    return;
  }
}

void DataFolderWriter::RemoveLeftovers(Locked* locked) {
  std::vector<std::string> names;
  std::string reason;
  if (!platform::ListFolder(parent_, &names, &reason)) Failed(parent_path_, "cannot be read: " + reason);
  // This runs under the lock, so no other writer that takes the lock is still filling one of these
  // folders.
  for (const std::string& name : names) {
    if (!IsOwnLeftover(name)) continue;
    // A leftover that cannot go is tried again by the next write.
    if (platform::RemoveTree(parent_, name, &reason)) ++locked->leftovers;
  }
}

void DataFolderWriter::CheckContents() const {
  EntryInfo target;
  std::string reason;
  if (!platform::LookAt(parent_, name_, &target, &reason)) Failed(path_, "cannot be looked at: " + reason);
  // A missing folder is no error: Install then makes the first database.
  if (target.kind == EntryInfo::Kind::kMissing) return;
  if (target.kind != EntryInfo::Kind::kFolder)
    Failed(path_, "it is " + platform::KindText(target.kind) + ", not a folder");
  OpenFolder folder;
  std::vector<std::string> names;
  if (!platform::OpenSubfolder(parent_, name_, &folder, &reason) || !platform::ListFolder(folder, &names, &reason))
    Failed(path_, "cannot be read: " + reason);
  std::sort(names.begin(), names.end());
  std::vector<std::string> others;
  for (const std::string& name : names) {
    EntryInfo info;
    if (!platform::LookAt(folder, name, &info, &reason)) Failed(path_ + "/" + name, "cannot be looked at: " + reason);
    // Foreign names are gathered so that one message can list them, but a database name that is no
    // plain file fails at once.
    if (!IsDatabaseFileName(name))
      others.push_back(name + (info.kind == EntryInfo::Kind::kFolder ? "/" : ""));
    else if (info.kind != EntryInfo::Kind::kFile)
      Failed(path_ + "/" + name, "it is " + platform::KindText(info.kind) + ", not a file of a database");
  }
  if (others.empty()) return;
  std::string list;
  for (size_t i = 0; i < others.size() && i < 5; ++i) list += (i ? ", " : "") + others[i];
  // With seven foreign names the list shows five and ends in " and 2 more".
  if (others.size() > 5) list += " and " + std::to_string(others.size() - 5) + " more";
  // This refusal protects the user's files: Install carries over database files only and then
  // removes the old folder whole, so anything else in it would be lost.
  Failed(path_, "it holds files that are no part of a database (" + list +
                    "); a data folder must be missing, empty or hold a database only");
}

std::vector<std::string> DataFolderWriter::DatabaseFiles() const {
  OpenFolder folder;
  std::vector<std::string> names, files;
  std::string reason;
  // A folder that cannot be opened, such as one not made yet, gives an empty list; one that opens
  // but cannot be listed throws.
  if (!platform::OpenSubfolder(parent_, name_, &folder, &reason)) return files;
  if (!platform::ListFolder(folder, &names, &reason)) Failed(path_, "cannot be read: " + reason);
  std::sort(names.begin(), names.end());
  for (const char* file : kDatabaseFiles)
    if (std::find(names.begin(), names.end(), file) != names.end()) files.push_back(file);
  // The main files come first, in the order of their table, then the rest by name; the search
  // keeps a file from being listed twice.
  for (const std::string& name : names)
    if (IsDatabaseFileName(name) && std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
  return files;
}

void DataFolderWriter::Install(const FolderChange& change) {
  // The two checks here are for mistakes of the caller, hence standard exceptions instead of
  // DataFolderError.
  if (!locked_) throw std::logic_error("DataFolderWriter::Install without the lock");
  for (const auto& [name, file] : change.write)
    if (!IsDatabaseFileName(name)) throw std::invalid_argument(name + " is not a database file name");
  // Looked at again, though Lock did so: the lock holds back only programs that ask for it, and
  // others may have put files here since.
  CheckContents();

  std::string reason;
  OpenFolder old;
  EntryInfo old_info;
  if (!platform::LookAt(parent_, name_, &old_info, &reason)) Failed(path_, "cannot be looked at: " + reason);
  const bool has_old = old_info.kind == EntryInfo::Kind::kFolder;
  if (has_old && !platform::OpenSubfolder(parent_, name_, &old, &reason)) Failed(path_, "cannot be opened: " + reason);
  // Tested on purpose, because renaming a folder asks for write permission on its parent, so the
  // swap could replace a read-only data folder.
  if (has_old && !platform::MayWriteIn(old))
    Failed(path_, "the data folder is read-only (its permissions allow no change of its files)");
  std::vector<std::string> old_names;
  if (has_old && !platform::ListFolder(old, &old_names, &reason)) Failed(path_, "cannot be read: " + reason);

  // The new folder: a name nobody can guess, made here and now (or by PrepareAppend,
  // for this old folder), reached through its descriptor from here on.
  const bool adopted = prepared_ && has_old && prepared_->old_info.SameAs(old_info);
  if (!adopted) DropPrepared();
  std::string fresh_name;
  OpenFolder fresh;
  EntryInfo fresh_info;
  if (adopted) {
    fresh_name = prepared_->fresh_name;
    // The open folder moves out, and prepared_ keeps only the thread and its file. Resetting
    // prepared_ from here on does not remove the folder.
    fresh = std::move(prepared_->fresh);
    fresh_info = prepared_->fresh_info;
  } else if (!platform::MakeUniqueFolder(parent_, "." + name_ + ".new-", &fresh_name, &reason)) {
    Failed(path_, "cannot be replaced: no new folder can be made beside it in " + parent_path_ + ": " + reason);
  }
  const std::string fresh_path = parent_path_ + "/" + fresh_name;
  // Removes the new folder when anything fails before the swap, if it is still ours.
  auto give_up = [&](const std::string& path, const std::string& what) {
    // The copying thread is joined before the tree is removed. The lambda never returns, since
    // Failed throws.
    prepared_.reset();
    EntryInfo there;
    std::string unused;
    if (fresh.IsOpen() && platform::LookAt(parent_, fresh_name, &there, &unused) && there.SameAs(fresh_info))
      platform::RemoveTree(parent_, fresh_name, &unused);
    // What failed is named as the data folder's file: the new folder is the writer's
    // own business, which the user never sees.
    Failed(path, what);
  };
  if (!adopted &&
      (!platform::OpenSubfolder(parent_, fresh_name, &fresh, &reason) || !platform::LookAt(fresh, "", &fresh_info, &reason)))
    give_up(fresh_path, "cannot be opened: " + reason);
  if (fresh_info.kind != EntryInfo::Kind::kFolder || fresh_info.owner != platform::UserId())
    give_up(fresh_path, "is not the folder this program made");

  auto mode_of = [&](const std::string& name, unsigned fallback) {
    EntryInfo info;
    std::string unused;
    // A rewritten file keeps the permission bits of the one it replaces; a file new to the folder
    // gets the fallback.
    if (has_old && platform::LookAt(old, name, &info, &unused) && info.kind == EntryInfo::Kind::kFile)
      return info.mode & 0777u;
    return fallback;
  };
  const unsigned new_file_mode = platform::ModeUnderUmask(0644);
  if (prepared_) {
    const auto it = change.write.find(prepared_->name);
    if (it == change.write.end() || !it->second.append_to_old) {
      // The copied file is not wanted, or is to be written whole, so its name must be free again
      // for the new file or for the link to the old one. The name is copied first because the
      // reset, which also waits for the thread, destroys it.
      const std::string name = prepared_->name;
      prepared_.reset();
      if (!platform::RemoveFile(fresh, name, &reason)) give_up(path_ + "/" + name, "cannot be written: " + reason);
    }
  }

  // Every file is written and left open; all of them and the folder are put on the
  // disk together below. A file appended to its old one (the copy of the old bytes
  // takes longest) and every large one is written in a thread of its own.
  constexpr size_t kLargeFile = size_t{1} << 20;
  // One file on its way to the disk. A writing thread fills in its own entry only.
  struct Written {
    std::string shown;  // the data folder's file, as messages name it
    // Stays open after the writing, for the common sync below.
    std::unique_ptr<Descriptor> out;
    std::string failure;  // what failed, when anything did
  };
  // Runs in a thread or in line, and turns every failure into w.failure: an exception leaving a
  // thread would end the program, and give_up would remove the folder while other threads still
  // write into it.
  const auto write_new = [&](const std::string& name, const NewFile& file, Written& w) {
    try {
      std::string why;
      if (file.append_to_old && prepared_ && prepared_->name == name) {
        // Its old bytes are being copied already.
        prepared_->Finish();
        if (!prepared_->failure.empty()) return void(w.failure = "cannot be written: " + prepared_->failure);
        w.out = std::make_unique<Descriptor>(prepared_->out);
        // The descriptor now belongs to w.out; without the -1, the destructor of Prepared would
        // close it a second time.
        prepared_->out = -1;
      } else {
        w.out = std::make_unique<Descriptor>(platform::CreateFileIn(fresh, name, &why));
      }
      if (w.out->Get() < 0) return void(w.failure = "cannot be written: " + why);
      // An append without a prepared copy brings the old bytes over first, so that the new ones
      // written below follow them.
      if (file.append_to_old && w.out->Get() >= 0 && !(prepared_ && prepared_->name == name)) {
        Descriptor base(has_old ? platform::OpenFileIn(old, name, false, &why) : -1);
        if (!has_old) why = "there is no old database";
        if (base.Get() < 0) return void(w.failure = "the old file cannot be read: " + why);
        if (!platform::CopyFileBytes(base.Get(), w.out->Get(), &why, true))
          return void(w.failure = "cannot be written: " + why);
      }
      if (file.pieces) {
        file.pieces([&](std::string_view piece) {
          // The throw stops the producer of the pieces from inside its own call; the catch below
          // turns it into this file's failure.
          if (!platform::WriteAll(w.out->Get(), piece, &why)) throw std::runtime_error(why);
        });
      } else {
        const std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
        if (!platform::WriteAll(w.out->Get(), bytes, &why)) return void(w.failure = "cannot be written: " + why);
      }
      if (!platform::SetMode(w.out->Get(), mode_of(name, new_file_mode), &why))
        return void(w.failure = "its permissions cannot be set: " + why);
    } catch (const std::exception& e) {
      w.failure = std::string("cannot be written: ") + e.what();
    }
  };
  // Given its full size before any thread starts, because the threads hold references to its
  // elements and growing it would move them.
  std::vector<Written> written(change.write.size());
  std::vector<std::thread> appending;
  // Joins on every way out, exceptions included, since destroying a std::thread not yet joined
  // ends the program. Declared after the data the threads use, it is destroyed before them.
  struct Joined {
    std::vector<std::thread>& threads;
    ~Joined() { Join(); }
    void Join() {
      for (std::thread& t : threads)
        if (t.joinable()) t.join();
    }
  } joined{appending};
  size_t at = 0;
  for (const auto& [name, file] : change.write) {
    Written& w = written[at++];
    w.shown = path_ + "/" + name;
    bool started = false;
    // The limit is 1,048,576 bytes: a file of exactly that size gets a thread, one a byte smaller
    // is written here. Appended files and files in pieces get one whatever their size.
    if (file.append_to_old || file.pieces || file.bytes.size() >= kLargeFile) {
      try {
        // The name, the file and the entry are passed by reference, so all three must outlive the
        // join below.
        appending.emplace_back(write_new, std::cref(name), std::cref(file), std::ref(w));
        started = true;
      } catch (const std::system_error&) {
        // No thread to be had: written here like the others.
      }
    }
    if (!started) write_new(name, file, w);
    if (!w.failure.empty()) break;
  }
  // All threads must be done before prepared_ is destroyed, the failures are read, or the new
  // folder is removed.
  joined.Join();
  prepared_.reset();
  // Past this loop every entry has an open, fully written file. Of several failures the first in
  // the order of change.write is reported.
  for (const Written& w : written)
    if (!w.failure.empty()) give_up(w.shown, w.failure);

  // Every other database file of the old folder stays as it is.
  for (const std::string& name : old_names) {
    // With whole_database set, change.write is all the new database holds, and no old file is
    // carried over.
    if (!IsDatabaseFileName(name) || change.write.count(name) || change.remove.count(name) || change.whole_database)
      continue;
    const std::string shown = path_ + "/" + name;
    // A hard link costs no copying and keeps the file's permissions; removing the old folder later
    // takes away only the old name.
    if (platform::LinkFile(old, name, fresh, name, &reason)) continue;
    // No second name where the file system or the file's owner refuses one: a copy.
    Descriptor from(platform::OpenFileIn(old, name, false, &reason));
    if (from.Get() < 0) give_up(shown, "cannot be kept: " + reason);
    // Growing the vector is allowed now that no thread refers to its elements. The copy joins the
    // files to be synced and closed below.
    Written& w = written.emplace_back();
    w.shown = shown;
    w.out = std::make_unique<Descriptor>(platform::CreateFileIn(fresh, name, &reason));
    if (w.out->Get() < 0 || !platform::CopyFileBytes(from.Get(), w.out->Get(), &reason) ||
        !platform::SetMode(w.out->Get(), mode_of(name, new_file_mode), &reason))
      give_up(shown, "cannot be kept: " + reason);
  }

  // The new folder takes the old one's permissions: who may read the data stays so.
  const unsigned folder_mode = has_old ? (old_info.mode & 07777u) : platform::ModeUnderUmask(0755);
  if (!platform::SetMode(fresh.Descriptor(), folder_mode, &reason))
    give_up(path_, "its permissions cannot be set: " + reason);
  // The files stand in the order of written and the folder comes last, so a failed index tells
  // which it was: with three files, 0 to 2 are files and 3 is the folder. This sync must precede
  // the swap, or a crash could leave the data folder's name on files whose bytes never reached the
  // disk.
  std::vector<int> to_sync;
  for (const Written& w : written) to_sync.push_back(w.out->Get());
  to_sync.push_back(fresh.Descriptor());
  size_t failed = 0;
  if (!platform::SyncAll(to_sync, &failed, &reason))
    give_up(failed < written.size() ? written[failed].shown : path_, "cannot be put on the disk: " + reason);
  // A close can still report a write error, and here, before the swap, the old database is
  // untouched.
  for (Written& w : written)
    if (!w.out->Close(&reason)) give_up(w.shown, "cannot be written: " + reason);

  // Both names must still stand for the folders this writer opened.
  EntryInfo now;
  if (!platform::LookAt(parent_, fresh_name, &now, &reason) || !now.SameAs(fresh_info))
    give_up(fresh_path, "was replaced by another program while it was being written");
  // When there was no data folder at the start, there must still be none, or the swap would
  // displace something this writer never looked at.
  if (!platform::LookAt(parent_, name_, &now, &reason) || (has_old ? !now.SameAs(old_info) : now.kind != EntryInfo::Kind::kMissing))
    give_up(path_, "was replaced by another program while the new database was being written");
  // The last step that may end in give_up. Up to here the data folder is as it was; afterwards
  // fresh_name can stand for the old database.
  if (!platform::ExchangeFolders(parent_, fresh_name, name_, &reason))
    give_up(path_, "cannot be replaced by the new database: " + reason);

  // The swap has happened: the old folder is at fresh_name (or at fresh_name + ".old"
  // when the last of three renames failed).
  std::string sync_problem;
  // Kept for later instead of thrown, so that the old folder is still removed first.
  if (!platform::SyncFile(parent_.Descriptor(), &reason)) sync_problem = reason;
  if (has_old) {
    for (const std::string& at : {fresh_name, fresh_name + ".old"}) {
      std::string unused;
      // Only the very folder opened as the old one is removed. If that fails nothing is reported,
      // and what remains bears a leftover's name, which the next Lock tries to remove.
      if (platform::LookAt(parent_, at, &now, &unused) && now.SameAs(old_info)) platform::RemoveTree(parent_, at, &unused);
    }
  }
  if (!sync_problem.empty())
    Failed(path_, "the new database is in place and the old one removed, but putting the change on the disk failed (" +
                      sync_problem + "): a system crash now could bring the old database back", true);
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// Files and folders reached through an open folder's descriptor: once a folder is
// open, its entries are found in that folder whatever is renamed or replaced along its
// path later, and the writer's calls never follow a link at the last step.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace turfbook::platform {

// An open folder, closed with the object.
class OpenFolder {
 public:
  OpenFolder() = default;
  explicit OpenFolder(int fd) : fd_(fd) {}
  ~OpenFolder();
  OpenFolder(OpenFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  void Close();

 private:
  int fd_ = -1;
};

// Opens the folder at path (links along the path are followed); false with the reason.
bool OpenFolderAt(const std::string& path, OpenFolder* folder, std::string* reason);
// Opens the folder `name` inside `in`, refusing a link; false with the reason.
bool OpenSubfolder(const OpenFolder& in, const std::string& name, OpenFolder* folder, std::string* reason);

// What stands at a name, the link itself rather than what it points at.
struct EntryInfo {
  enum class Kind { kMissing, kFile, kFolder, kLink, kOther };
  Kind kind = Kind::kMissing;
  unsigned mode = 0;  // the permission bits
  uint32_t owner = 0;
  uint64_t device = 0, inode = 0;
  bool SameAs(const EntryInfo& other) const { return device == other.device && inode == other.inode; }
};
// The entry `name` of the folder; an empty name gives the folder itself.
bool LookAt(const OpenFolder& folder, const std::string& name, EntryInfo* info, std::string* reason);
// Whether this process may make and remove entries in the folder.
bool MayWriteIn(const OpenFolder& folder);
// Describes a kind for a message: "a link", "a folder", ...
std::string KindText(EntryInfo::Kind kind);

// The names in the folder, without "." and "..".
bool ListFolder(const OpenFolder& folder, std::vector<std::string>* names, std::string* reason);

// Makes a new folder (mode 700) in `in` named prefix + twelve random letters and
// digits, never one that exists under that name in any form; its name in *name.
bool MakeUniqueFolder(const OpenFolder& in, const std::string& prefix, std::string* name, std::string* reason);

// Makes the new file `name` in the folder for writing (mode 600 until SetMode), never
// an existing file or the target of a link; gives its descriptor, or -1 with the reason.
int CreateFileIn(const OpenFolder& folder, const std::string& name, std::string* reason);
// Opens the regular file `name` of the folder for reading; a link, a FIFO, a device or
// a folder is refused. -1 with the reason.
int OpenFileIn(const OpenFolder& folder, const std::string& name, bool follow_link, std::string* reason);

// Appends what remains of the open file `from` to `to`. With write_back, each part
// copied is started on its way to the disk at once, so that a sync of a large copy
// afterwards has little left to wait for.
// A set `stop` ends the copy between two parts (false, reason "stopped").
bool CopyFileBytes(int from, int to, std::string* reason, bool write_back = false,
                   const std::atomic<bool>* stop = nullptr);
// Sets the permission bits of an open file or folder.
bool SetMode(int fd, unsigned mode, std::string* reason);
// Puts the open file's or folder's contents on the disk.
bool SyncFile(int fd, std::string* reason);
// Puts the contents of all the open files and folders `fds` on the disk together: the
// syncs are issued at once, from threads, so that the file system writes them in one
// go rather than one after the other. False with the index of the first that failed in
// *failed and the reason.
bool SyncAll(const std::vector<int>& fds, size_t* failed, std::string* reason);

// A second name `to` in folder `into` for the file `name` of `from` (a link itself,
// never what it points at).
bool LinkFile(const OpenFolder& from, const std::string& name, const OpenFolder& into, const std::string& to,
              std::string* reason);
bool RenameIn(const OpenFolder& folder, const std::string& from, const std::string& to, std::string* reason);

// Puts the folder `fresh` where `target` is, both in `folder`, in one step: whoever
// opens `target` finds all the old files or all the new ones. The old folder is then
// at `fresh`. A missing `target` simply gets `fresh`. A file system that cannot swap
// two names in one step (NFS, FAT and others) gets three renames instead: `target` to
// `fresh` + ".old", `fresh` to `target`, the old folder on to `fresh`; a process
// stopped between the first two leaves the old folder whole at `fresh` + ".old", where
// it also stays when the last rename fails.
bool ExchangeFolders(const OpenFolder& folder, const std::string& fresh, const std::string& target,
                     std::string* reason);
// Those three renames, whatever the file system can do.
bool ExchangeFoldersByRenames(const OpenFolder& folder, const std::string& fresh, const std::string& target,
                              std::string* reason);

// Removes the entry `name` of the folder and, for a folder, all it holds, never
// following a link (a link is removed itself).
bool RemoveTree(const OpenFolder& folder, const std::string& name, std::string* reason);
// Removes the file (or link) `name` of the folder; a missing one is no failure.
bool RemoveFile(const OpenFolder& folder, const std::string& name, std::string* reason);

// The permission bits the process's umask leaves of mode.
unsigned ModeUnderUmask(unsigned mode);
// This process's user, and the name of a user (its number when it has none).
uint32_t UserId();
std::string UserName(uint32_t user);

}  // namespace turfbook::platform

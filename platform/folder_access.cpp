// SPDX-License-Identifier: MIT
#include "platform/folder_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/files.h"

namespace turfbook::platform {

namespace {

// Works on files and folders through open descriptors: an OpenFolder owns one, and the functions
// that look at, list, create, link, rename or remove entries resolve a single name against it. A
// folder can be filled under a unique name with CreateFileIn and CopyFileBytes, flushed with
// SyncAll, swapped into place by ExchangeFolders, and the old one then cleared by RemoveTree.
// Failures mostly travel as false plus a text made from errno, so Fail must run before another
// system call can overwrite errno. A null reason is accepted there.
bool Fail(std::string* reason) {
  if (reason) *reason = std::strerror(errno);
  return false;
}

EntryInfo::Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryInfo::Kind::kFile;
  if (S_ISDIR(mode)) return EntryInfo::Kind::kFolder;
  if (S_ISLNK(mode)) return EntryInfo::Kind::kLink;
  return EntryInfo::Kind::kOther;
}

// These two names are in each folder's listing; without this filter RemoveTree would recurse into
// the folder itself and its parent.
bool IsDotName(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

}  // namespace

OpenFolder::~OpenFolder() { Close(); }

// Ownership moves: the descriptor held before is closed first, and the source is left at -1 so
// that its destructor closes nothing. The self check matters because Close would otherwise shut
// the very descriptor being kept.
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// Resetting to -1 makes a second call, or the destructor after it, harmless; a descriptor number
// closed twice could by then belong to another file.
void OpenFolder::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool OpenFolderAt(const std::string& path, OpenFolder* folder, std::string* reason) {
  // An empty path means the current folder. O_DIRECTORY makes the open fail for anything but a
  // folder, and O_CLOEXEC keeps the descriptor out of programs started by exec.
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(reason);
  *folder = OpenFolder(fd);
  return true;
}

bool OpenSubfolder(const OpenFolder& in, const std::string& name, OpenFolder* folder, std::string* reason) {
  const int fd = ::openat(in.Descriptor(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fail(reason);
  *folder = OpenFolder(fd);
  return true;
}

// A missing entry is a successful answer: true with kind kMissing and the other fields zero.
// Callers must test kind as well as the result; false means the question itself could not be
// answered.
bool LookAt(const OpenFolder& folder, const std::string& name, EntryInfo* info, std::string* reason) {
  struct stat st {};
  // An empty name needs AT_EMPTY_PATH, which makes fstatat describe the descriptor itself; for
  // other names a link is described, not followed.
  const int flags = name.empty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
  *info = EntryInfo{};
  if (::fstatat(folder.Descriptor(), name.c_str(), &st, flags) != 0) {
    if (errno == ENOENT) return true;
    return Fail(reason);
  }
  info->kind = KindOf(st.st_mode);
  // 07777 keeps the nine permission bits and also set-user-id, set-group-id and sticky, while
  // dropping the file type: 0100644 becomes 0644.
  info->mode = st.st_mode & 07777;
  info->owner = st.st_uid;
  info->device = st.st_dev;
  info->inode = st.st_ino;
  return true;
}

bool MayWriteIn(const OpenFolder& folder) {
  // Making or removing an entry needs both write and search permission on the folder. AT_EACCESS
  // asks for the effective user, the one the later calls run as, where the default would be the
  // real user.
  return ::faccessat(folder.Descriptor(), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

std::string KindText(EntryInfo::Kind kind) {
  switch (kind) {
    case EntryInfo::Kind::kMissing: return "nothing";
    case EntryInfo::Kind::kFile: return "a file";
    case EntryInfo::Kind::kFolder: return "a folder";
    case EntryInfo::Kind::kLink: return "a link";
    case EntryInfo::Kind::kOther: return "a special file";
  }
  return "something else";
}

bool ListFolder(const OpenFolder& folder, std::vector<std::string>* names, std::string* reason) {
  names->clear();
  // Opening "." anew gives a separate read position and a descriptor that closedir may close, so
  // the caller's folder stays open and can be listed again from the start.
  const int fd = ::openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(reason);
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const bool failed = Fail(reason);
    ::close(fd);
    return failed;
  }
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // therefore cleared before each call, including after push_back, which may have changed it.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsDotName(entry->d_name)) names->push_back(entry->d_name);
    errno = 0;
  }
  // Taken before closedir, which could change errno. On a failure the names read so far remain in
  // *names.
  const bool ok = errno == 0 || Fail(reason);
  ::closedir(dir);
  return ok;
}

bool MakeUniqueFolder(const OpenFolder& in, const std::string& prefix, std::string* name, std::string* reason) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[12];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return Fail(reason);
    *name = prefix;
    // sizeof counts the closing null byte, so the divisor is 62. A random byte of 255 gives 255 %
    // 62 = 7, the letter H.
    for (unsigned char r : random) *name += kLetters[r % (sizeof kLetters - 1)];
    // mkdirat makes the folder or fails: it never follows a link at the name.
    if (::mkdirat(in.Descriptor(), name->c_str(), 0700) == 0) return true;
    // Only a name already in use is worth another try with fresh letters; other errors would come
    // back each time. After 100 collisions errno is still EEXIST, which becomes the reason.
    if (errno != EEXIST) return Fail(reason);
  }
  return Fail(reason);
}

int CreateFileIn(const OpenFolder& folder, const std::string& name, std::string* reason) {
  // O_EXCL together with O_CREAT makes the call fail if anything stands at the name, even a
  // dangling link, so existing contents are never opened or truncated.
  const int fd = ::openat(folder.Descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) Fail(reason);
  return fd;
}

int OpenFileIn(const OpenFolder& folder, const std::string& name, bool follow_link, std::string* reason) {
  std::string why;
  const int fd = OpenRegularFileAt(folder.Descriptor(), name, follow_link, &why);
  if (fd < 0 && reason) *reason = why;
  return fd;
}

// Tries the kernel's own copy first and falls back to read and write where that is not supported.
// Both ways use and advance the descriptors' own positions, so the fallback carries on from where
// the first loop got to.
bool CopyFileBytes(int from, int to, std::string* reason, bool write_back, const std::atomic<bool>* stop) {
  // Parts of 16 MiB let write-back start early and a stop be noticed soon; with neither wanted, up
  // to 1 GiB is asked for per call.
  const size_t part = write_back || stop ? size_t{16} << 20 : size_t{1} << 30;
  for (;;) {
    if (stop && *stop) {
      if (reason) *reason = "stopped";
      return false;
    }
    // The position before the copy marks where this part begins; copy_file_range moves it on by n,
    // and sync_file_range needs the start. It is -1 when the target cannot seek, and write-back is
    // then skipped.
    const off_t at = ::lseek(to, 0, SEEK_CUR);
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, part, 0);
    if (n == 0) return true;
    if (n > 0) {
      // A file system that clones instead of copying has nothing to write back.
      if (write_back && at >= 0) ::sync_file_range(to, at, n, SYNC_FILE_RANGE_WRITE);
      continue;
    }
    if (errno == EINTR) continue;
    // These errors mean the call cannot serve this pair of files, for example on two file systems,
    // so the plain loop takes over. Others, such as a full disk, are real failures.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return Fail(reason);
    break;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail(reason);
    }
    // write may take fewer bytes than offered: if 65536 were read and 40000 written, the next
    // round offers the remaining 25536 from buffer + 40000.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return Fail(reason);
      }
      done += put;
    }
  }
}

bool SetMode(int fd, unsigned mode, std::string* reason) { return ::fchmod(fd, mode) == 0 || Fail(reason); }

bool SyncFile(int fd, std::string* reason) { return ::fsync(fd) == 0 || Fail(reason); }

bool SyncAll(const std::vector<int>& fds, size_t* failed, std::string* reason) {
  // Each sync waits for the disk; issued together, a journalling file system puts them
  // all into one commit, after which the others have little left to do: a thread for
  // each descriptor (a database's dozen or so files and its folder), up to a bound,
  // so that all of them go into the first commit. They are not waited for to end
  // (their ending costs more than their work on a busy machine), only for their syncs:
  // what they share lives as long as the last of them.
  constexpr size_t kThreads = 16;
  struct Shared {
    // The descriptors are copied because a detached thread may still look at the list after
    // SyncAll has returned and the caller's vector is gone.
    explicit Shared(const std::vector<int>& fds) : fds(fds), errors(fds.size(), 0) {}
    const std::vector<int> fds;
    std::vector<int> errors;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable all_done;
    size_t done = 0;
    void Work() {
      // The atomic counter hands each index to exactly one thread. A thread that starts late finds
      // next past the end and leaves without touching a descriptor, so the caller may close them
      // once SyncAll returns.
      for (size_t i = next++; i < fds.size(); i = next++) {
        // errno belongs to the thread, so it is saved here for the waiting thread to report. The
        // sync runs outside the lock; holding it would make the syncs take turns.
        const int error = ::fsync(fds[i]) == 0 ? 0 : errno;
        std::lock_guard<std::mutex> lock(mutex);
        errors[i] = error;
        if (++done == fds.size()) all_done.notify_all();
      }
    }
  };
  const auto shared = std::make_shared<Shared>(fds);
  try {
    // Starts at 1 because the calling thread works too: 5 descriptors give 4 new threads, 40 give
    // 15. With one or none, no thread is started.
    for (size_t t = 1; t < std::min(fds.size(), kThreads); ++t) std::thread([shared] { shared->Work(); }).detach();
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do the rest.
  }
  shared->Work();
  std::unique_lock<std::mutex> lock(shared->mutex);
  // The condition is checked before sleeping, so a notification sent earlier is not missed, and an
  // empty list passes at once with 0 == 0.
  shared->all_done.wait(lock, [&] { return shared->done == fds.size(); });
  for (size_t i = 0; i < fds.size(); ++i) {
    if (shared->errors[i] == 0) continue;
    *failed = i;
    if (reason) *reason = std::strerror(shared->errors[i]);
    return false;
  }
  return true;
}

bool LinkFile(const OpenFolder& from, const std::string& name, const OpenFolder& into, const std::string& to,
              std::string* reason) {
  return ::linkat(from.Descriptor(), name.c_str(), into.Descriptor(), to.c_str(), 0) == 0 || Fail(reason);
}

bool RenameIn(const OpenFolder& folder, const std::string& from, const std::string& to, std::string* reason) {
  return ::renameat(folder.Descriptor(), from.c_str(), folder.Descriptor(), to.c_str()) == 0 || Fail(reason);
}

bool ExchangeFolders(const OpenFolder& folder, const std::string& fresh, const std::string& target,
                     std::string* reason) {
  const int fd = folder.Descriptor();
  struct stat st {};
  // The link itself is looked at, so a dangling link at target counts as present and takes the
  // exchange path.
  if (::fstatat(fd, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return Fail(reason);
    // RENAME_NOREPLACE: a name planted meanwhile is not replaced.
    return ::renameat2(fd, fresh.c_str(), fd, target.c_str(), RENAME_NOREPLACE) == 0 || Fail(reason);
  }
  if (::renameat2(fd, fresh.c_str(), fd, target.c_str(), RENAME_EXCHANGE) == 0) return true;
  // These errors say the exchange is not supported here, and nothing has moved yet, so the three
  // renames can start from the same state.
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return ExchangeFoldersByRenames(folder, fresh, target, reason);
  return Fail(reason);
}

bool ExchangeFoldersByRenames(const OpenFolder& folder, const std::string& fresh, const std::string& target,
                              std::string* reason) {
  const int fd = folder.Descriptor();
  const std::string old = fresh + ".old";
  // With fresh "new" and target "db": db goes to new.old, new to db, then new.old to new. Target
  // has to move away first, since a rename cannot replace a folder that holds entries.
  if (::renameat(fd, target.c_str(), fd, old.c_str()) != 0) return Fail(reason);
  if (::renameat(fd, fresh.c_str(), fd, target.c_str()) != 0) {
    // Putting the old folder back may change errno, so the error of the failed rename is kept for
    // the reason.
    const int saved = errno;
    ::renameat(fd, old.c_str(), fd, target.c_str());
    errno = saved;
    return Fail(reason);
  }
  // The swap has happened; an old folder that cannot move on is left at `old`.
  ::renameat(fd, old.c_str(), fd, fresh.c_str());
  return true;
}

bool RemoveTree(const OpenFolder& folder, const std::string& name, std::string* reason) {
  EntryInfo info;
  if (!LookAt(folder, name, &info, reason)) return false;
  if (info.kind == EntryInfo::Kind::kMissing) return true;
  if (info.kind == EntryInfo::Kind::kFolder) {
    OpenFolder inner;
    if (!OpenSubfolder(folder, name, &inner, reason)) return false;
    std::vector<std::string> names;
    // All names are collected before anything is removed, so the listing is not disturbed by the
    // removals. The folder must be empty before AT_REMOVEDIR can take it; the first failure ends
    // the work with the rest left in place.
    if (!ListFolder(inner, &names, reason)) return false;
    for (const std::string& n : names)
      if (!RemoveTree(inner, n, reason)) return false;
    return ::unlinkat(folder.Descriptor(), name.c_str(), AT_REMOVEDIR) == 0 || Fail(reason);
  }
  return RemoveFile(folder, name, reason);
}

bool RemoveFile(const OpenFolder& folder, const std::string& name, std::string* reason) {
  // The order of the tests matters: ENOENT counts as success before Fail is reached, so *reason
  // stays untouched for a missing file.
  return ::unlinkat(folder.Descriptor(), name.c_str(), 0) == 0 || errno == ENOENT || Fail(reason);
}

unsigned ModeUnderUmask(unsigned mode) {
  // The umask can only be read by setting it; one thread, so it is put back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // Clears the bits set in the mask: 0666 under a umask of 027 gives 0640.
  return mode & ~static_cast<unsigned>(mask);
}

uint32_t UserId() { return static_cast<uint32_t>(::geteuid()); }

std::string UserName(uint32_t user) {
  char buffer[4096];
  struct passwd entry {};
  struct passwd* found = nullptr;
  // getpwuid_r returns 0 even when the user is unknown and then leaves found null, so both are
  // tested. The name lies in the local buffer and is copied into the returned string.
  if (::getpwuid_r(static_cast<uid_t>(user), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return "number " + std::to_string(user);
}

}  // namespace turfbook::platform

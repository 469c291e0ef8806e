// SPDX-License-Identifier: MIT
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/console.h"

namespace turfbook::platform {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// What stands at a path instead of a regular file.
std::string NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  return "it is not a regular file";
}

// Reading a mapped page that lies beyond the end of a file that shrank raises SIGBUS.
// Reads from a mapping run under a guard that turns that fault into a failed read;
// any other SIGBUS keeps its default action. The fault is raised on the thread that
// read, so each thread has its guard.
thread_local sigjmp_buf* volatile g_guard = nullptr;

void OnBusError(int sig, siginfo_t*, void*) {
  if (sigjmp_buf* guard = g_guard) siglongjmp(*guard, 1);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void InstallBusErrorGuard() {
  static const bool installed = [] {
    struct sigaction sa {};
    sa.sa_sigaction = OnBusError;
    // SA_NODEFER: leaving the handler by siglongjmp must not leave SIGBUS blocked.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    return ::sigaction(SIGBUS, &sa, nullptr) == 0;
  }();
  (void)installed;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process id in a name ".<name>.<pid>.<n>.tmp", or 0 when it is not such a name.
pid_t TemporaryOwner(std::string_view name) {
  constexpr std::string_view kTail = ".tmp";
  if (name.size() < 8 || name.front() != '.' || !name.ends_with(kTail)) return 0;
  name.remove_suffix(kTail.size());
  auto digits_before = [](std::string_view text, size_t end) {
    size_t at = end;
    while (at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') --at;
    return at;
  };
  const size_t count_at = digits_before(name, name.size());
  if (count_at == name.size() || count_at < 2 || name[count_at - 1] != '.') return 0;
  const size_t pid_end = count_at - 1;
  const size_t pid_at = digits_before(name, pid_end);
  if (pid_at == pid_end || pid_end - pid_at > 9 || pid_at < 2 || name[pid_at - 1] != '.') return 0;
  pid_t pid = 0;
  for (size_t i = pid_at; i < pid_end; ++i) pid = pid * 10 + (name[i] - '0');
  return pid;
}

bool ProcessHasEnded(pid_t pid) {
  if (pid == ::getpid()) return true;  // this process has not written one yet
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

long ProcessId() { return static_cast<long>(::getpid()); }

int OpenRegularFile(const std::string& path, std::string* reason) {
  return OpenRegularFileAt(AT_FDCWD, path, true, reason);
}

int OpenRegularFileAt(int folder, const std::string& name, bool follow_link, std::string* reason) {
  // Looked at before the open, so that no device is opened at all, and again after it,
  // in case the path changed in between.
  struct stat before {};
  if (::fstatat(folder, name.c_str(), &before, follow_link ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    *reason = Reason(errno);
    return -1;
  }
  if (!S_ISREG(before.st_mode)) {
    *reason = S_ISLNK(before.st_mode) ? "it is a link, not a file" : NotAFile(before.st_mode);
    return -1;
  }
  const int fd = ::openat(folder, name.c_str(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    *reason = Reason(errno);
    return -1;
  }
  struct stat after {};
  if (::fstat(fd, &after) != 0) {
    *reason = Reason(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(after.st_mode)) {
    *reason = NotAFile(after.st_mode);
    ::close(fd);
    return -1;
  }
  // Reads of a regular file never wait anyway; the flag goes for what follows.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

void CloseFile(int fd) {
  if (fd >= 0) ::close(fd);
}

bool CloseFileChecked(int fd, std::string* reason) {
  if (fd < 0) return true;
  if (::close(fd) == 0) return true;
  *reason = Reason(errno);
  return false;
}

bool ReadFileAt(int fd, uint64_t offset, uint8_t* out, size_t n, size_t* done, std::string* reason) {
  *done = 0;
  while (*done < n) {
    const ssize_t got = ::pread(fd, out + *done, n - *done, static_cast<off_t>(offset + *done));
    if (got < 0) {
      if (errno == EINTR) continue;
      *reason = Reason(errno);
      return false;
    }
    if (got == 0) break;
    *done += static_cast<size_t>(got);
  }
  return true;
}

bool IdentifyFile(int fd, FileIdentity* identity, std::string* reason) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *reason = Reason(errno);
    return false;
  }
  identity->size = static_cast<uint64_t>(st.st_size);
  // Any rewrite or resize changes one of these.
  identity->version = static_cast<uint64_t>(st.st_size) * 1000003u ^
                      static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000007u ^
                      static_cast<uint64_t>(st.st_mtim.tv_nsec) ^ (static_cast<uint64_t>(st.st_ino) << 20);
  return true;
}

ReadResult ReadFileStart(const std::string& path, size_t limit, std::string* bytes,
                         std::string* reason) {
  bytes->clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return ReadResult::kMissing;
  const int fd = OpenRegularFile(path, reason);
  if (fd < 0) return ReadResult::kFailed;
  bytes->resize(limit);
  size_t done = 0;
  const bool ok = ReadFileAt(fd, 0, reinterpret_cast<uint8_t*>(bytes->data()), limit, &done, reason);
  ::close(fd);
  bytes->resize(done);
  return ok ? ReadResult::kRead : ReadResult::kFailed;
}

const uint8_t* MapFile(int fd, uint64_t size) {
  if (size == 0) return nullptr;
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return nullptr;
  InstallBusErrorGuard();
  return static_cast<const uint8_t*>(p);
}

void UnmapFile(const uint8_t* base, uint64_t size) {
  if (base) ::munmap(const_cast<uint8_t*>(base), size);
}

bool RunGuarded(void (*read)(void*), void* context) {
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    g_guard = nullptr;
    return false;
  }
  g_guard = &guard;
  read(context);
  g_guard = nullptr;
  return true;
}

bool GuardedCopy(uint8_t* out, const uint8_t* from, size_t n) {
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    g_guard = nullptr;
    return false;
  }
  g_guard = &guard;
  // The record sizes of the stores as fixed sizes, which compile to a few moves.
  switch (n) {
    case 8: std::memcpy(out, from, 8); break;
    case 32: std::memcpy(out, from, 32); break;
    default: std::memcpy(out, from, n);
  }
  g_guard = nullptr;
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, unsigned mode, bool exact_mode,
                 std::string* reason) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(path);
  const std::string stem = folder + "/." + NameOf(path) + "." + std::to_string(::getpid()) + ".";
  std::string temporary;
  int fd = -1;
  // O_EXCL with O_NOFOLLOW: the new file is made here and now, never an existing file
  // or the target of a link planted under its name.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = stem + std::to_string(counter++) + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *reason = "cannot create " + temporary + ": " + Reason(errno);
    return false;
  }
  auto give_up = [&](const std::string& what, bool open) {
    *reason = what + ": " + Reason(errno);
    if (open) ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  };
  if (exact_mode && ::fchmod(fd, mode) != 0) return give_up("setting the mode of " + temporary + " failed", true);
  std::string unused;  // give_up names errno's reason itself
  if (!WriteAll(fd, bytes, &unused)) return give_up("writing " + temporary + " failed", true);
  if (::fsync(fd) != 0) return give_up("flushing " + temporary + " to the disk failed", true);
  // A write-back error can surface only at the close.
  if (::close(fd) != 0) return give_up("closing " + temporary + " failed", false);
  if (::rename(temporary.c_str(), path.c_str()) != 0)
    return give_up("replacing the old file with " + temporary + " failed", false);

  // The rename itself reaches the disk only with its folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

int RemoveLeftoverTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = TemporaryOwner(entry->d_name);
    if (owner <= 0 || !ProcessHasEnded(owner)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace turfbook::platform

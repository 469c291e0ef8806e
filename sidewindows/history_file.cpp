/*
 * Loads and saves lists of names as text files, one name to a line. Loading reads the file in
 * blocks, cuts it into names and stops at the list's full count; a file that does not exist gives
 * an empty result. Saving joins the items into one text and writes it to a temporary file beside
 * the target, which is then renamed over it, so a reader meets either the old file or the new one
 * whole. Failures that stop either way are thrown as StoreError.
 */
#include "sidewindows/history_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "store/store_error.h"

namespace turfbook {

namespace {

constexpr char kEndOfFile = 0x1A;

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void ReadFailed(const std::string& path, const std::string& what) {
  throw StoreError(path, "cannot read " + path + ": " + what);
}

[[noreturn]] void WriteFailed(const std::string& path, const std::string& what) {
  throw StoreError(path, "cannot write " + path + ": " + what);
}

// Owns one descriptor and closes it on every way out, exceptions included. Copying is barred
// because two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result: a write-back error can surface only here.
  int Close() {
    const int rc = ::close(fd_);
    // Cleared even when close failed, so the destructor cannot close a number that another open
    // may have been given since.
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// write may take only part of the bytes: of 100, a first call that takes 60 leaves 40 to send from
// offset 60. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A name no other writer of the same folder uses at the same time.
std::string TemporaryName(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  return (target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) +
                                  "." + std::to_string(counter++) + ".tmp"))
      .string();
}

}  // namespace

std::vector<std::string> LoadHistoryFile(const std::string& path) {
  std::vector<std::string> names;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return names;
    ReadFailed(path, Reason(errno));
  }
  // Opening a folder for reading can succeed and fail only at the read, so it is told apart here.
  if (S_ISDIR(info.st_mode)) ReadFailed(path, "it is a folder, not a file");

  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) ReadFailed(path, Reason(errno));

  std::string line;
  bool line_open = false;  // bytes of a line that no LF has ended yet
  bool ended = false;      // 0x1A seen
  char buffer[4096];
  while (!ended) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ReadFailed(path, Reason(errno));
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n && !ended; ++i) {
      const char c = buffer[i];
      if (c == kEndOfFile) {
        ended = true;
      } else if (c == '\n') {
        names.push_back(std::move(line));
        line.clear();
        line_open = false;
        if (names.size() == static_cast<size_t>(HistoryList::kItems)) return names;
      } else {
        line_open = true;
        // CR is dropped wherever it stands, and characters past the limit are skipped until LF
        // ends the line.
        if (c != '\r' && line.size() < kHistoryNameChars) line.push_back(c);
      }
    }
  }
  // A last line without LF still counts: "A\r\nB" gives A and B, while "A\r\n" gives only A.
  if (line_open) names.push_back(std::move(line));
  return names;
}

void SaveHistoryFile(const std::string& path, const HistoryList& list) {
  std::string text;
  for (int i = 0; i < list.Size(); ++i) text += list.Item(i) + "\r\n";
  WriteFileWhole(path, text);
}

void WriteFileWhole(const std::string& path, const std::string& text) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) WriteFailed(path, "cannot create the folder " + folder.string() + ": " + ec.message());

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryName(target);
    // O_EXCL refuses a name that already exists, such as a leftover temporary; the next attempt
    // gets a new counter value.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) WriteFailed(path, "cannot create " + temporary + ": " + Reason(errno));
  Descriptor file(fd);

  auto give_up = [&](const std::string& what) {
    // The reason is taken before unlink, which may change errno.
    const std::string reason = what + ": " + Reason(errno);
    ::unlink(temporary.c_str());
    WriteFailed(path, reason);
  };
  if (!WriteAll(file.get(), text)) give_up("writing " + temporary + " failed");
  // The bytes must be on the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(file.get()) != 0) give_up("flushing " + temporary + " to the disk failed");
  if (file.Close() != 0) give_up("closing " + temporary + " failed");
  if (::rename(temporary.c_str(), path.c_str()) != 0)
    give_up("replacing the old file with " + temporary + " failed");

  // The rename itself reaches the disk only with its folder.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace turfbook

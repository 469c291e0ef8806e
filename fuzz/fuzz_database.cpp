// SPDX-License-Identifier: MIT
#include "fuzz/fuzz_database.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "store/stores.h"
#include "store/text.h"

namespace turfbook::fuzz {

namespace {

// Owns one temporary directory: the constructor makes it or aborts, the destructor deletes it with
// its contents.
class ProcessFolder {
 public:
  ProcessFolder() {
    std::error_code ec;
    std::filesystem::path root = "/dev/shm";
    // The error code overload makes a failed check count as "not a directory", so the system's
    // temporary folder is used instead of an exception being thrown.
    if (!std::filesystem::is_directory(root, ec)) root = std::filesystem::temp_directory_path();
    // Named by the process, so that the script that ran it can clear away what a
    // crashed run leaves.
    std::string templ =
        (root / ("turfbook-fuzz-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so templ holds the real path only after this call.
    if (!mkdtemp(templ.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = templ;
    prefix_ = path_ + "/";
  }
  ~ProcessFolder() {
    std::error_code ec;
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the process.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Prefix() const { return prefix_; }

 private:
  std::string path_;
  std::string prefix_;
};

const ProcessFolder& Folder() {
  // Built at the first call and shared by every later one, so all inputs of a process reuse one
  // directory; normal exit destroys it, std::abort does not.
  static const ProcessFolder folder;
  return folder;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  size_t done = 0;
  // write may accept only part of the bytes, so the loop goes on from what is done. Size 0 skips
  // it and leaves an empty file.
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

uint32_t Little32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

FuzzDatabase::FuzzDatabase(const uint8_t* data, size_t size) {
  constexpr size_t kFraming = 4 * kDatabaseFileNames.size();
  // File bytes start after the 48 bytes of lengths; a shorter input has none left, and its queries
  // are empty too.
  size_t at = std::min(size, kFraming);
  for (size_t i = 0; i < kDatabaseFileNames.size(); ++i) {
    const std::string path = Prefix() + kDatabaseFileNames[i];
    // A short input leaves the later files missing.
    const uint32_t length = 4 * i + 4 <= size ? Little32(data + 4 * i) : kMissingFile;
    if (length == kMissingFile) {
      ::unlink(path.c_str());
      continue;
    }
    // With 100 input bytes and a first length of 60, n is 52; later files that are not missing
    // then become empty.
    const size_t n = std::min<size_t>(length, size - at);
    std::vector<uint8_t>& bytes = files_[kDatabaseFileNames[i]];
    bytes.assign(data + at, data + at + n);
    at += n;
    WriteFile(path, bytes.data(), bytes.size());
  }
  // A view into the caller's buffer, not a copy: the input must outlive this object's use of its
  // queries.
  queries_ = std::string_view(reinterpret_cast<const char*>(data) + at, size - at);
}

const std::string& FuzzDatabase::Prefix() const { return Folder().Prefix(); }

const std::string& FolderPrefix() { return Folder().Prefix(); }

std::string WriteFolderFile(std::string_view name, const uint8_t* data, size_t size) {
  std::string path = FolderPrefix() + std::string(name);
  WriteFile(path, data, size);
  return path;
}

const std::vector<uint8_t>& FuzzDatabase::File(std::string_view name) const {
  static const std::vector<uint8_t> kNone;
  auto it = files_.find(name);
  return it == files_.end() ? kNone : it->second;
}

// "A\n\nB\n" gives "A", "" and "B": blank lines count, a final line end adds none. What exceeds 64
// characters is dropped, not carried into the next line.
std::vector<std::string> FuzzDatabase::Lines(size_t limit) const {
  std::vector<std::string> lines;
  for (size_t start = 0; start < queries_.size() && lines.size() < limit;) {
    size_t nl = queries_.find('\n', start);
    if (nl == std::string_view::npos) nl = queries_.size();
    lines.emplace_back(queries_.substr(start, std::min<size_t>(nl - start, 64)));
    start = nl + 1;
  }
  return lines;
}

std::vector<std::string> FuzzDatabase::Names(size_t stored, size_t typed) const {
  std::vector<std::string> names = StoredHorseNames(File("HORSE.IDX"), stored);
  const std::vector<std::string> lines = Lines(typed);
  names.insert(names.end(), lines.begin(), lines.end());
  return names;
}

uint32_t FuzzDatabase::NextNumber() {
  if (queries_.empty()) return 0;
  uint8_t b[4];
  for (uint8_t& byte : b) {
    // at_ carries on between calls: queries "abc" give the bytes a b c a, then b c a b.
    byte = static_cast<uint8_t>(queries_[at_ % queries_.size()]);
    ++at_;
  }
  return Little32(b);
}

std::vector<std::string> StoredHorseNames(const std::vector<uint8_t>& horse_index, size_t limit) {
  std::vector<std::string> names;
  // Counts from record 1 and takes only whole 32-byte records: an image of 96 bytes yields records
  // 1 and 2.
  for (size_t record = 1; names.size() < limit && (record + 1) * 32 <= horse_index.size(); ++record)
    names.push_back(UnpackName(std::span<const uint8_t>(horse_index.data() + record * 32, 16), 24));
  return names;
}

bool OpenForTurfbook(RacingStores& stores, const FuzzDatabase& db) {
  try {
    stores.OpenForTurfbook(db.Prefix());
  } catch (const StoreError&) {
    return false;
  }
  return true;
}

// The reverse of the FuzzDatabase constructor. All lengths precede all contents, both in
// kDatabaseFileNames order; an empty file gets length 0, and map entries under other names are
// left out.
std::string FrameDatabase(const std::map<std::string, std::vector<uint8_t>>& files,
                          std::string_view queries) {
  std::string out;
  for (const char* name : kDatabaseFileNames) {
    auto it = files.find(name);
    const uint32_t n = it == files.end() ? kMissingFile : static_cast<uint32_t>(it->second.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  }
  for (const char* name : kDatabaseFileNames) {
    auto it = files.find(name);
    if (it != files.end()) out.append(it->second.begin(), it->second.end());
  }
  out.append(queries);
  return out;
}

}  // namespace turfbook::fuzz

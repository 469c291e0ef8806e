#include "record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store_error.h"

namespace turfbook {

namespace {

class FileSource : public ByteSource {
 public:
  FileSource(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~FileSource() override { ::close(fd_); }

  size_t ReadAt(uint64_t offset, uint8_t* out, size_t n) override {
    size_t done = 0;
    while (done < n) {
      ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        throw StoreError(path_, "cannot read " + path_ + ": " + std::strerror(errno));
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  uint64_t Size() override { return Stat().st_size; }

  uint64_t Version() override {
    struct stat st = Stat();
    // Any rewrite or resize changes one of these.
    return static_cast<uint64_t>(st.st_size) * 1000003u ^
           static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000007u ^
           static_cast<uint64_t>(st.st_mtim.tv_nsec) ^ (static_cast<uint64_t>(st.st_ino) << 20);
  }

 private:
  struct stat Stat() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
      throw StoreError(path_, "cannot read " + path_ + ": " + std::strerror(errno));
    return st;
  }

  int fd_;
  std::string path_;
};

class BytesSource : public ByteSource {
 public:
  explicit BytesSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t ReadAt(uint64_t offset, uint8_t* out, size_t n) override {
    if (offset >= bytes_.size()) return 0;
    size_t got = std::min<uint64_t>(n, bytes_.size() - offset);
    std::memcpy(out, bytes_.data() + offset, got);
    return got;
  }
  uint64_t Size() override { return bytes_.size(); }
  uint64_t Version() override { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

constexpr size_t kMaxSlots = 4096;  // 16 MiB of blocks for the largest files

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw StoreError(path, "cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw StoreError(path, "cannot open " + path + ": it is a folder, not a data file");
  }
  return std::make_unique<FileSource>(fd, path);
}

std::unique_ptr<ByteSource> MemorySource(std::vector<uint8_t> bytes) {
  return std::make_unique<BytesSource>(std::move(bytes));
}

RecordFile::RecordFile(RecordFile&&) noexcept = default;
RecordFile& RecordFile::operator=(RecordFile&&) noexcept = default;
RecordFile::~RecordFile() = default;

void RecordFile::Open(const std::string& path, size_t record_size) {
  Open(OpenFileSource(path), path, record_size);
}

void RecordFile::Open(std::unique_ptr<ByteSource> source, const std::string& path,
                      size_t record_size) {
  Close();
  path_ = path;
  record_size_ = record_size;
  version_ = source->Version();
  uint64_t blocks = source->Size() / kBlockSize + 1;
  size_t slots = 1;
  while (slots < blocks && slots < kMaxSlots) slots *= 2;
  slots_.assign(slots, Slot{});
  block_data_.reset(new uint8_t[slots * kBlockSize]);
  source_ = std::move(source);
}

void RecordFile::Close() {
  source_.reset();
  slots_.clear();
  block_data_.reset();
}

void RecordFile::Fail(int64_t record, const std::string& what) const {
  throw StoreError(path_, "cannot read record " + std::to_string(record) + " of " + path_ + ": " + what);
}

const RecordFile::Slot& RecordFile::Fetch(uint64_t block) const {
  size_t index = block & (slots_.size() - 1);
  Slot& slot = slots_[index];
  if (slot.block != static_cast<int64_t>(block)) {
    slot.block = -1;
    slot.length = static_cast<uint32_t>(
        source_->ReadAt(block * kBlockSize, block_data_.get() + index * kBlockSize, kBlockSize));
    slot.block = static_cast<int64_t>(block);
    ++reads_;
  }
  return slot;
}

void RecordFile::Read(int64_t record, uint8_t* out) const {
  ++record_reads_;
  if (!source_) Fail(record, "the file is not open");
  if (record < 0) Fail(record, "not a record number");
  uint64_t offset = static_cast<uint64_t>(record) * record_size_;
  uint64_t block = offset / kBlockSize;
  const Slot& slot = Fetch(block);
  size_t within = offset % kBlockSize;
  if (within + record_size_ > slot.length) {
    if (within >= slot.length) Fail(record, "beyond the end of the file");
    Fail(record, "the file ends inside the record (cut short)");
  }
  size_t index = block & (slots_.size() - 1);
  std::memcpy(out, block_data_.get() + index * kBlockSize + within, record_size_);
}

void RecordFile::ReadRun(int64_t first, size_t count, uint8_t* out) const {
  if (!source_) Fail(first, "the file is not open");
  if (first < 0) Fail(first, "not a record number");
  if (count == 0) return;
  size_t want = count * record_size_;
  size_t got = source_->ReadAt(static_cast<uint64_t>(first) * record_size_, out, want);
  ++reads_;
  if (got < want) {
    int64_t bad = first + static_cast<int64_t>(got / record_size_);
    if (got % record_size_ != 0) Fail(bad, "the file ends inside the record (cut short)");
    Fail(bad, "beyond the end of the file");
  }
}

int64_t RecordFile::RecordCount() const {
  if (!source_) return 0;
  return static_cast<int64_t>(source_->Size() / record_size_);
}

bool RecordFile::Revalidate() {
  if (!source_) return false;
  uint64_t v = source_->Version();
  if (v == version_) return false;
  version_ = v;
  for (Slot& s : slots_) s = Slot{};
  return true;
}

}  // namespace turfbook

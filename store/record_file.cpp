// SPDX-License-Identifier: MIT
#include "record_file.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "store_error.h"

namespace turfbook {

namespace {

// Reads fixed-size records from a file or from bytes in memory, through a mapping when the source
// offers one and otherwise through a cache of blocks. StoreFolder or OpenFileSource opens the file
// and hands its descriptor to a source; RecordFile owns that source and turns record numbers into
// offsets. Read and ReadRun throw StoreError rather than give part of a record. Revalidate
// compares the source's version with the remembered one and, on a change, drops cached blocks and
// maps afresh, so pointers into the old mapping must not be kept across it.
class FileSource : public ByteSource {
 public:
  FileSource(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~FileSource() override {
    Unmap();
    platform::CloseFile(fd_);
  }

  // Mapping is tried once and a failure is remembered too; only Remap allows another try. Without
  // a mapping the size given is 0.
  const uint8_t* Mapping(uint64_t& size) override {
    if (!tried_) {
      tried_ = true;
      const uint64_t bytes = Size();
      base_ = platform::MapFile(fd_, bytes);
      size_ = base_ ? bytes : 0;
    }
    size = size_;
    return base_;
  }

  void Remap() override {
    Unmap();
    tried_ = false;
  }

  size_t ReadAt(uint64_t offset, uint8_t* out, size_t n) override {
    size_t done = 0;
    std::string reason;
    if (!platform::ReadFileAt(fd_, offset, out, n, &done, &reason))
      throw StoreError(path_, "cannot read " + path_ + ": " + reason);
    return done;
  }

  uint64_t Size() override { return Identity().size; }
  uint64_t Version() override { return Identity().version; }

 private:
  // Asks the platform at each call, so Size and Version follow a file that changes while it is
  // open.
  platform::FileIdentity Identity() const {
    platform::FileIdentity identity;
    std::string reason;
    if (!platform::IdentifyFile(fd_, &identity, &reason))
      throw StoreError(path_, "cannot read " + path_ + ": " + reason);
    return identity;
  }

  // Both fields are reset so that a later Remap or the destructor does not unmap the same range
  // again.
  void Unmap() {
    platform::UnmapFile(base_, size_);
    base_ = nullptr;
    size_ = 0;
  }

  int fd_;
  std::string path_;
  bool tried_ = false;
  const uint8_t* base_ = nullptr;
  uint64_t size_ = 0;
};

class BytesSource : public ByteSource {
 public:
  explicit BytesSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t ReadAt(uint64_t offset, uint8_t* out, size_t n) override {
    // Checked first because the subtraction below is unsigned and would wrap. With 10 bytes, a
    // read of 4 at offset 8 gives 2.
    if (offset >= bytes_.size()) return 0;
    size_t got = std::min<uint64_t>(n, bytes_.size() - offset);
    std::memcpy(out, bytes_.data() + offset, got);
    return got;
  }
  uint64_t Size() override { return bytes_.size(); }
  // The bytes are not changed after construction, so their count serves as a constant version.
  uint64_t Version() override { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

constexpr size_t kMaxCacheBytes = size_t{16} << 20;  // for the largest files

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path) {
  std::string reason;
  const int fd = platform::OpenRegularFile(path, &reason);
  if (fd < 0) throw StoreError(path, "cannot open " + path + ": " + reason);
  return std::make_unique<FileSource>(fd, path);
}

std::unique_ptr<ByteSource> MemorySource(std::vector<uint8_t> bytes) {
  return std::make_unique<BytesSource>(std::move(bytes));
}

// Splits at the last "/": "/data/old_" gives the folder "/data/" and "old_", which goes before
// every file name opened in it.
StoreFolder::StoreFolder(std::string prefix) : prefix_(std::move(prefix)) {
  const size_t slash = prefix_.rfind('/');
  if (slash != std::string::npos) {
    folder_ = prefix_.substr(0, slash + 1);
    name_prefix_ = prefix_.substr(slash + 1);
  } else {
    name_prefix_ = prefix_;
  }
  // A failure is kept, not thrown; OpenFile reports it later with the path of the file that was
  // wanted.
  if (!platform::OpenFolderAt(folder_, &opened_, &open_error_) && open_error_.empty()) open_error_ = "cannot be opened";
}

std::unique_ptr<ByteSource> StoreFolder::OpenFile(const std::string& name) const {
  const std::string path = PathOf(name);
  if (!opened_.IsOpen()) throw StoreError(path, "cannot open " + path + ": " + open_error_);
  std::string reason;
  const int fd = platform::OpenFileIn(opened_, name_prefix_ + name, true, &reason);
  if (fd < 0) throw StoreError(path, "cannot open " + path + ": " + reason);
  return std::make_unique<FileSource>(fd, path);
}

// Compares the folder held open with the one its path names now, so a folder replaced under the
// same name gives false, as does a failed lookup. A folder that was never opened counts as in
// place.
bool StoreFolder::StillInPlace() const {
  if (!opened_.IsOpen()) return true;
  platform::OpenFolder now;
  std::string reason;
  platform::EntryInfo was, is;
  return platform::OpenFolderAt(folder_, &now, &reason) && platform::LookAt(opened_, "", &was, &reason) &&
         platform::LookAt(now, "", &is, &reason) && was.SameAs(is);
}

RecordFile::RecordFile(RecordFile&&) noexcept = default;
RecordFile& RecordFile::operator=(RecordFile&&) noexcept = default;
RecordFile::~RecordFile() = default;

void RecordFile::Open(const std::string& path, size_t record_size) {
  Open(OpenFileSource(path), path, record_size);
}

void RecordFile::Open(const StoreFolder& folder, const std::string& name, size_t record_size) {
  Open(folder.OpenFile(name), folder.PathOf(name), record_size);
}

void RecordFile::Open(std::unique_ptr<ByteSource> source, const std::string& path,
                      size_t record_size) {
  Close();
  path_ = path;
  record_size_ = record_size;
  // Taken before the size and the mapping, so a change that comes in between still shows as a new
  // version at the next Revalidate.
  version_ = source->Version();
  uint64_t blocks = source->Size() / kBlockSize + 1;
  // The slot count stays a power of two because Fetch and Read find a slot by masking: 5 blocks
  // get 8 slots, unless the cache limit stops the doubling earlier.
  size_t slots = 1;
  while (slots < blocks && slots * kBlockSize < kMaxCacheBytes) slots *= 2;
  source_ = std::move(source);
  mapping_ = source_->Mapping(mapping_size_);
  if (!mapping_) {
    slots_.assign(slots, Slot{});
    block_data_.reset(new uint8_t[slots * kBlockSize]);
  }
}

void RecordFile::Close() {
  // The mapping belongs to the source, so the pointer is dropped along with it.
  mapping_ = nullptr;
  mapping_size_ = 0;
  source_.reset();
  slots_.clear();
  block_data_.reset();
}

void RecordFile::Fail(int64_t record, const std::string& what) const {
  throw StoreError(path_, "cannot read record " + std::to_string(record) + " of " + path_ + ": " + what);
}

const RecordFile::Slot& RecordFile::Fetch(uint64_t block) const {
  // Each block has just one possible slot: with 8 slots, blocks 3 and 11 both use slot 3 and
  // displace each other.
  size_t index = block & (slots_.size() - 1);
  Slot& slot = slots_[index];
  if (slot.block != static_cast<int64_t>(block)) {
    // Marked empty before the read: if ReadAt throws, the slot must not go on claiming its old
    // block over bytes that may be partly overwritten.
    slot.block = -1;
    slot.length = static_cast<uint32_t>(
        source_->ReadAt(block * kBlockSize, block_data_.get() + index * kBlockSize, kBlockSize));
    slot.block = static_cast<int64_t>(block);
  }
  return slot;
}

void RecordFile::Read(int64_t record, uint8_t* out) const {
  if (!source_) Fail(record, "the file is not open");
  if (record < 0) Fail(record, "not a record number");
  uint64_t offset = static_cast<uint64_t>(record) * record_size_;
  if (mapping_) {
    // With 32-byte records and 100 mapped bytes, record 3 starts at 96 and is cut short, while
    // record 4 starts at 128, beyond the end.
    if (offset + record_size_ > mapping_size_) {
      if (offset >= mapping_size_) Fail(record, "beyond the end of the file");
      Fail(record, "the file ends inside the record (cut short)");
    }
    // The size check uses the length at mapping time; the guarded copy covers a file that has
    // shrunk since.
    if (!platform::GuardedCopy(out, mapping_ + offset, record_size_))
      Fail(record, "beyond the end of the file (it was cut short while open)");
    return;
  }
  uint64_t block = offset / kBlockSize;
  const Slot& slot = Fetch(block);
  size_t within = offset % kBlockSize;
  // A record must lie within one block, so the record size has to divide kBlockSize. The slot's
  // length is below a full block at the end of the file.
  if (within + record_size_ > slot.length) {
    if (within >= slot.length) Fail(record, "beyond the end of the file");
    Fail(record, "the file ends inside the record (cut short)");
  }
  size_t index = block & (slots_.size() - 1);
  const uint8_t* from = block_data_.get() + index * kBlockSize + within;
  // Fixed sizes let the copy compile to a few moves.
  switch (record_size_) {
    case 2: std::memcpy(out, from, 2); break;
    case 4: std::memcpy(out, from, 4); break;
    case 8: std::memcpy(out, from, 8); break;
    case 32: std::memcpy(out, from, 32); break;
    default: std::memcpy(out, from, record_size_);
  }
}

// Goes past the block cache and reads the whole run in one piece. When it throws, out may already
// hold the records before the failing one.
void RecordFile::ReadRun(int64_t first, size_t count, uint8_t* out) const {
  if (!source_) Fail(first, "the file is not open");
  if (first < 0) Fail(first, "not a record number");
  if (count == 0) return;
  size_t want = count * record_size_;
  uint64_t offset = static_cast<uint64_t>(first) * record_size_;
  size_t got;
  if (mapping_) {
    got = offset >= mapping_size_ ? 0 : std::min<uint64_t>(want, mapping_size_ - offset);
    if (got > 0 && !platform::GuardedCopy(out, mapping_ + offset, got))
      Fail(first, "beyond the end of the file (it was cut short while open)");
  } else {
    got = source_->ReadAt(offset, out, want);
  }
  if (got < want) {
    // Names the first record not read whole: from record 10 with 32-byte records, 80 bytes got
    // point to record 12, and the 16 left over mean it was cut short.
    int64_t bad = first + static_cast<int64_t>(got / record_size_);
    if (got % record_size_ != 0) Fail(bad, "the file ends inside the record (cut short)");
    Fail(bad, "beyond the end of the file");
  }
}

bool RecordFile::RunGuarded(void (*read)(void*), void* context) const {
  return platform::RunGuarded(read, context);
}

int64_t RecordFile::RecordCount() const {
  if (!source_) return 0;
  // Uses the present size, not the mapped one, and leaves out an incomplete record at the end.
  return static_cast<int64_t>(source_->Size() / record_size_);
}

bool RecordFile::Revalidate() {
  if (!source_) return false;
  uint64_t v = source_->Version();
  if (v == version_) return false;
  version_ = v;
  // Blocks of the old content would otherwise still match by number and be served as current.
  for (Slot& s : slots_) s = Slot{};
  source_->Remap();
  mapping_ = source_->Mapping(mapping_size_);
  // A file that became empty can no longer be mapped: read it through blocks.
  if (!mapping_ && slots_.empty()) {
    // One slot is enough for the masking: the mask is 0, so every block goes to slot 0.
    slots_.assign(1, Slot{});
    block_data_.reset(new uint8_t[kBlockSize]);
  }
  return true;
}

}  // namespace turfbook

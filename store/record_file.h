// SPDX-License-Identifier: MIT
// Fixed-size record files, read by record number through a narrow byte-source
// interface. A real file is read through a read-only mapping, other sources through a
// small cache of blocks, so that a search costs memory look-ups rather than one
// system call per record. Files are only ever read.
//
// A file that is cut short while open never crashes a reader: a record beyond the
// new end raises StoreError (reads from the mapping are guarded against the fault
// the system raises for pages beyond a file's end). Until Revalidate() notices the
// change, records below the new end may still read as they were; callers
// revalidate once per look-up.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_access.h"

namespace turfbook {

// Where a record file's bytes come from: a real file, or bytes held in memory by a
// test or a fuzzer.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes at offset; returns how many were read (fewer only at the end
  // of the data). Throws StoreError on a failure of the system.
  virtual size_t ReadAt(uint64_t offset, uint8_t* out, size_t n) = 0;
  // An identity that changes when the data are replaced or resized (size and
  // modification time for a file).
  virtual uint64_t Size() = 0;
  virtual uint64_t Version() = 0;
  // A read-only mapping of the first `size` bytes, made anew after each call of
  // Remap(); nullptr when the data are not mapped.
  virtual const uint8_t* Mapping(uint64_t& size) {
    size = 0;
    return nullptr;
  }
  virtual void Remap() {}
};

// Opens path for reading; throws StoreError naming the path when it cannot.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path);
std::unique_ptr<ByteSource> MemorySource(std::vector<uint8_t> bytes);

// A data folder opened once. The stores open their files relative to it, so that a
// program reads every file from the one folder it opened, whatever renames or replaces
// that folder meanwhile (a writer swapping in a new database). `prefix` is the folder
// text the stores are given: what stands up to its last "/" names the folder (the
// current folder when there is no "/"), the rest begins every file name; "D/Charts/"
// opens D/Charts/CHART.MAP, "db-" opens db-CHART.MAP of the current folder.
class StoreFolder {
 public:
  // A folder that cannot be opened is reported by the first file opened in it.
  explicit StoreFolder(std::string prefix);
  const std::string& Prefix() const { return prefix_; }
  // The path a file of the folder is named by in messages: prefix + name.
  std::string PathOf(const std::string& name) const { return prefix_ + name; }
  // Opens the file `name` (the prefix's name part is put before it); throws StoreError
  // naming PathOf(name) when it cannot.
  std::unique_ptr<ByteSource> OpenFile(const std::string& name) const;
  // False once the prefix's folder is another folder than the one opened (or none).
  bool StillInPlace() const;

 private:
  std::string prefix_;
  std::string folder_;       // the folder part, "" for the current folder
  std::string name_prefix_;  // the part after the last "/"
  platform::OpenFolder opened_;
  std::string open_error_;   // why the folder could not be opened
};

class RecordFile {
 public:
  static constexpr size_t kBlockSize = 4096;

  RecordFile() = default;
  RecordFile(RecordFile&&) noexcept;
  RecordFile& operator=(RecordFile&&) noexcept;
  ~RecordFile();

  // Opens the file at path as records of record_size bytes (a divisor of kBlockSize).
  void Open(const std::string& path, size_t record_size);
  // Opens the file `name` of an open folder.
  void Open(const StoreFolder& folder, const std::string& name, size_t record_size);
  // Reads from a source given by the caller; path is the name errors report.
  void Open(std::unique_ptr<ByteSource> source, const std::string& path, size_t record_size);
  void Close();
  bool IsOpen() const { return source_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Copies record number `record` into out (record_size bytes). Throws StoreError
  // when the record lies beyond the end of the file or the file ends inside it.
  void Read(int64_t record, uint8_t* out) const;

  // Reads count whole records from first on into out with large reads that bypass
  // the block cache (for walks over a whole file). Same errors as Read.
  void ReadRun(int64_t first, size_t count, uint8_t* out) const;

  // Number of whole records the file holds now.
  int64_t RecordCount() const;

  // Drops every cached block when the file changed size or was rewritten; gives
  // whether it did.
  bool Revalidate();

  // The file's bytes when it is read through a mapping, with their number in size;
  // nullptr when it is not. The bytes may only be read inside RunGuarded.
  const uint8_t* MappedBytes(uint64_t& size) const {
    size = mapping_size_;
    return mapping_;
  }
  // Runs read(context), which reads MappedBytes directly, under the guard that turns
  // the fault of a mapped page beyond the end of a file cut short while open into a
  // false result. A fault leaves read at once, so read must not allocate, throw,
  // call Read, or hold anything with a destructor.
  bool RunGuarded(void (*read)(void*), void* context) const;
  // Asks the processor to start loading a record that is about to be read, so that
  // the loads of several records overlap. Nothing happens for a file that is not
  // mapped or a record outside it; a prefetch never faults.
  void Prefetch(int64_t record) const { Prefetch(record, record); }
  // The same for records first..last, as far as they lie in the file.
  void Prefetch(int64_t first, int64_t last) const {
    if (!mapping_ || last < 0 || first > last) return;
    const uint64_t from = static_cast<uint64_t>(std::max<int64_t>(first, 0)) * record_size_;
    const uint64_t to = std::min<uint64_t>(static_cast<uint64_t>(last) * record_size_ + record_size_,
                                           mapping_size_);
    for (uint64_t at = from; at < to; at += 64) __builtin_prefetch(mapping_ + at);
    if (from < to) __builtin_prefetch(mapping_ + to - 1);
  }

 private:
  struct Slot {
    int64_t block = -1;
    uint32_t length = 0;
  };
  [[noreturn]] void Fail(int64_t record, const std::string& what) const;
  const Slot& Fetch(uint64_t block) const;

  std::unique_ptr<ByteSource> source_;
  std::string path_;
  size_t record_size_ = 0;
  uint64_t version_ = 0;
  mutable std::vector<Slot> slots_;
  mutable std::unique_ptr<uint8_t[]> block_data_;
  const uint8_t* mapping_ = nullptr;
  uint64_t mapping_size_ = 0;
};

}  // namespace turfbook

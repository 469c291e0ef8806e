// SPDX-License-Identifier: MIT
#include "chartimport/input_file.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <filesystem>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/files.h"
#include "platform/shared_library.h"

namespace turfbook::chartimport {

namespace {

// Whole megabytes are rounded down by the shift: 1048575 gives "1048575 bytes", 1048576 gives "1
// MB", and so does anything below 2097152.
std::string Megabytes(uint64_t bytes) {
  return bytes < (1 << 20) ? std::to_string(bytes) + " bytes" : std::to_string(bytes >> 20) + " MB";
}

// Leaves parts empty and compression unset, so a caller can tell a refusal by error alone.
InputFile Refused(const std::string& name, const std::string& what) {
  InputFile f;
  f.error = name + ": " + what;
  return f;
}

// libarchive, loaded when the first compressed file is read: a run of plain files
// starts without it and the many libraries it brings with it.
struct Archive {
  // The operand of decltype is never evaluated, so each pointer takes its exact type from the
  // libarchive headers without the program having to link to the library.
  decltype(&archive_read_new) read_new = nullptr;
  decltype(&archive_read_free) read_free = nullptr;
  decltype(&archive_read_support_format_zip) support_format_zip = nullptr;
  decltype(&archive_read_support_filter_gzip) support_filter_gzip = nullptr;
  decltype(&archive_read_support_filter_xz) support_filter_xz = nullptr;
  decltype(&archive_read_support_format_raw) support_format_raw = nullptr;
  decltype(&archive_error_string) error_string = nullptr;
  decltype(&archive_read_open_memory) open_memory = nullptr;
  decltype(&archive_read_next_header) next_header = nullptr;
  decltype(&archive_read_data) read_data = nullptr;
  decltype(&archive_entry_filetype) entry_filetype = nullptr;
  decltype(&archive_entry_pathname) entry_pathname = nullptr;
  std::string problem;  // what failed, when the library or a function of it is missing
};

const Archive& ArchiveLibrary() {
  // C++ initialises a local static once even when several threads arrive together: the others wait
  // here until the table is filled, and from then on it is only read.
  static const Archive loaded = [] {
    // Kept to the end of the program, as the functions are.
    static platform::SharedLibrary library(TURFBOOK_LIBARCHIVE_SONAME);
    Archive a;
    const auto bind = [&](auto& function, const char* name) {
      // The cast takes the type of whichever member is passed, so the compiler cannot notice a
      // name paired with the wrong member.
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.Symbol(name));
    };
    bind(a.read_new, "archive_read_new");
    bind(a.read_free, "archive_read_free");
    bind(a.support_format_zip, "archive_read_support_format_zip");
    bind(a.support_filter_gzip, "archive_read_support_filter_gzip");
    bind(a.support_filter_xz, "archive_read_support_filter_xz");
    bind(a.support_format_raw, "archive_read_support_format_raw");
    bind(a.error_string, "archive_error_string");
    bind(a.open_memory, "archive_read_open_memory");
    bind(a.next_header, "archive_read_next_header");
    bind(a.read_data, "archive_read_data");
    bind(a.entry_filetype, "archive_entry_filetype");
    bind(a.entry_pathname, "archive_entry_pathname");
    // Asked after the last bind, so that a function that could not be found is reported as well as
    // a library that could not be loaded.
    a.problem = library.Problem();
    return a;
  }();
  return loaded;
}

// Lets unique_ptr free the reader on every return from Unpack, through the loaded table rather
// than a linked function.
struct ArchiveCloser {
  void operator()(archive* a) const { ArchiveLibrary().read_free(a); }
};

// The files of bytes through libarchive: the one stream of a gzip or xz file, or the
// regular files of a zip. Throws nothing; false with the reason.
bool Unpack(const std::string& name, const std::string& bytes, bool zip, uint64_t limit,
            std::vector<InputPart>& parts, std::string& error) {
  const Archive& lib = ArchiveLibrary();
  if (!lib.problem.empty()) {
    error = name + ": cannot be uncompressed: " + lib.problem;
    return false;
  }
  std::unique_ptr<archive, ArchiveCloser> a(lib.read_new());
  if (!a) {
    error = name + ": there is not enough memory to read it";
    return false;
  }
  // The raw format hands over whatever the gzip or xz filter yields as a single entry, so the loop
  // below serves both cases.
  if (zip) {
    lib.support_format_zip(a.get());
  } else {
    lib.support_filter_gzip(a.get());
    lib.support_filter_xz(a.get());
    lib.support_format_raw(a.get());
  }
  // Must run while the reader is still open, since the text belongs to it; the text may be null.
  // Returning false lets callers write "return failed(...)".
  const auto failed = [&](const std::string& where) {
    const char* why = lib.error_string(a.get());
    error = where + ": cannot be uncompressed: " + (why ? why : "the data is damaged");
    return false;
  };
  // libarchive reads straight from this buffer without copying it, so bytes must stay unchanged
  // until the reader is freed.
  if (lib.open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return failed(name);
  uint64_t total = 0;
  std::array<char, 65536> block;
  for (;;) {
    archive_entry* entry = nullptr;
    const int next = lib.next_header(a.get(), &entry);
    if (next == ARCHIVE_EOF) break;
    // A warning still leaves a usable entry; any other result ends the whole file, not just this
    // member.
    if (next != ARCHIVE_OK && next != ARCHIVE_WARN) return failed(name);
    if (zip && lib.entry_filetype(entry) != AE_IFREG) continue;  // folders, links
    // Tested before a further file is added: the 10,000th regular file is still taken, the next
    // one refuses the zip. Skipped folders and links do not count.
    if (parts.size() == kMaxZipFiles) {
      error = name + ": holds more than " + std::to_string(kMaxZipFiles) + " files; larger zip files are not read";
      return false;
    }
    InputPart part;
    const char* member = lib.entry_pathname(entry);
    part.name = zip ? name + "/" + (member ? member : "?") : name;
    for (;;) {
      const la_ssize_t n = lib.read_data(a.get(), block.data(), block.size());
      if (n < 0) return failed(part.name);
      if (n == 0) break;
      // The total runs over all members and is tested before the append, so no more than limit
      // bytes are ever gathered, however far the data expands. With a limit of 64 MB, two members
      // of 40 MB each fail inside the second.
      total += static_cast<uint64_t>(n);
      if (total > limit) {
        error = name + ": holds more than " + Megabytes(limit) + " uncompressed; larger files are not read";
        return false;
      }
      part.bytes.append(block.data(), static_cast<size_t>(n));
    }
    parts.push_back(std::move(part));
  }
  // Reached by an empty zip and by one that holds only folders or links.
  if (zip && parts.empty()) {
    error = name + ": the zip file holds no files";
    return false;
  }
  return true;
}

}  // namespace

std::string CompressionOf(std::string_view bytes) {
  struct Magic {
    std::string_view start;
    const char* name;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps zero bytes inside a signature, where a plain C string would end. The xz
  // literal is split because a hex escape would otherwise take the 7 after it as another digit.
  static const std::array<Magic, 13> kMagic = {{
      {"\x1F\x8B"sv, "gzip"},
      {"\xFD" "7zXZ\x00"sv, "xz"},
      {"PK\x03\x04"sv, "zip"},
      {"PK\x05\x06"sv, "zip"},  // an empty zip
      {"PK\x07\x08"sv, "zip"},  // a split one
      {"BZh"sv, "bzip2"},
      {"\x28\xB5\x2F\xFD"sv, "zstd"},
      {"7z\xBC\xAF\x27\x1C"sv, "7-Zip"},
      {"LZIP"sv, "lzip"},
      {"\x04\x22\x4D\x18"sv, "lz4"},
      {"\x5D\x00\x00"sv, "lzma"},
      {"\x1F\x9D"sv, "compress"},
      {"Rar!\x1A\x07"sv, "RAR"},
  }};
  // substr stops at the end of the input, so a file shorter than a signature simply does not match
  // it.
  for (const Magic& m : kMagic)
    if (bytes.substr(0, m.start.size()) == m.start) return m.name;
  return "";
}

InputFile DecodeInputBytes(const std::string& name, std::string bytes, uint64_t limit) {
  try {
    InputFile f;
    f.compression = CompressionOf(bytes);
    // Only a plain file's size is checked here; for a compressed one Unpack counts what comes out.
    if (f.compression.empty()) {
      if (bytes.size() > limit)
        return Refused(name, "is larger than " + Megabytes(limit) + "; larger files are not read");
      f.parts.push_back({name, std::move(bytes)});
      return f;
    }
    if (f.compression != "gzip" && f.compression != "xz" && f.compression != "zip")
      return Refused(name, "is compressed with " + f.compression + ", which is not read; uncompress it first "
                           "(gzip, xz and zip files are read)");
    std::string error;
    if (!Unpack(name, bytes, f.compression == "zip", limit, f.parts, error)) {
      // Unpack may fail after some members were already added; they are dropped so that a refused
      // file has no parts. Here compression stays set.
      f.parts.clear();
      f.error = error;
    }
    return f;
  } catch (const std::bad_alloc&) {
    return Refused(name, "there is not enough memory to read it");
  }
}

InputFile ReadInputFile(const std::string& path, uint64_t limit) {
  std::string reason;
  const int fd = platform::OpenRegularFile(path, &reason);
  if (fd < 0) {
    InputFile f = Refused(path, "cannot be read: " + reason);
    std::error_code ec;
    // Missing only when the lookup itself succeeded and found nothing; a path that could not be
    // examined sets ec and is not called missing.
    f.missing = !std::filesystem::exists(path, ec) && !ec;
    return f;
  }
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { platform::CloseFile(fd); }
  } closer{fd};
  platform::FileIdentity identity;
  // The size comes from the open descriptor, not the path, and is checked before the buffer is
  // allocated, so the limit bounds that too.
  if (!platform::IdentifyFile(fd, &identity, &reason)) return Refused(path, "cannot be read: " + reason);
  if (identity.size > limit)
    return Refused(path, "is " + Megabytes(identity.size) + ", larger than " + Megabytes(limit) +
                             "; larger files are not read");
  std::string bytes;
  try {
    // One byte more than the file held when it was looked at tells a file that grew.
    bytes.resize(static_cast<size_t>(identity.size) + 1);
  } catch (const std::bad_alloc&) {
    return Refused(path, "there is not enough memory to read it");
  }
  size_t done = 0;
  if (!platform::ReadFileAt(fd, 0, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), &done, &reason))
    return Refused(path, "cannot be read: " + reason);
  // For a file of 100 bytes the buffer has 101: reading 101 means it grew, while 100 or fewer are
  // kept as read.
  if (done > identity.size) return Refused(path, "grew while it was read; read it again once it is written");
  bytes.resize(done);
  return DecodeInputBytes(path, std::move(bytes), limit);
}

}  // namespace turfbook::chartimport

// SPDX-License-Identifier: MIT
// The bytes of an input file of the import (a result chart, a past-performance file)
// as its reader takes them: a plain file as it is; a file compressed with gzip or xz
// uncompressed; each file of a zip archive (a data service's daily download)
// uncompressed, as a part of its own. Compression is told by the file's first bytes,
// not by its name. Any other compressed file is refused as "compressed with bzip2"
// (zstd, 7-Zip, lzip, lz4, lzma, compress, RAR).
//
// Only a regular file is read (a FIFO or a device is refused without waiting), and
// none over a limit (64 MB), counted before and after uncompressing, nor a zip of more
// than 10,000 files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace turfbook::chartimport {

inline constexpr uint64_t kMaxInputBytes = uint64_t{64} << 20;
// A day's download holds a file a track; more would only be many messages.
inline constexpr size_t kMaxZipFiles = 10000;

struct InputPart {
  std::string name;   // for messages: the path, or "PATH/MEMBER" for a file of a zip
  std::string bytes;  // uncompressed
};

struct InputFile {
  std::vector<InputPart> parts;  // one, or a zip's files in the zip's order
  std::string compression;       // "" for a plain file, else "gzip", "xz" or "zip"
  std::string error;             // "PATH: what is wrong" when refused; no parts then
  bool missing = false;          // refused because nothing is at the path
};

// Reads path. A failure of any kind (memory included) is an error, never an exception.
InputFile ReadInputFile(const std::string& path, uint64_t limit = kMaxInputBytes);
// The same for bytes already read; `name` names them in messages.
InputFile DecodeInputBytes(const std::string& name, std::string bytes, uint64_t limit = kMaxInputBytes);

// The compression that bytes begin with: "gzip", "xz", "zip", "bzip2", "zstd",
// "7-Zip", "lzip", "lz4", "lzma", "compress" or "RAR"; "" for none of them.
std::string CompressionOf(std::string_view bytes);

}  // namespace turfbook::chartimport

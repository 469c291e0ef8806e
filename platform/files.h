// SPDX-License-Identifier: MIT
// Files as the programs read and write them, with no toolkit: regular files opened
// without waiting, reads at an offset, read-only mappings read under a guard, and
// files replaced whole through a temporary beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace turfbook::platform {

// Opens path for reading, or gives -1 with the reason in *reason. Only a regular file
// (or a link to one) is opened: a FIFO, a device, a socket or a folder is refused
// without waiting for a writer and without reading from it.
int OpenRegularFile(const std::string& path, std::string* reason);
// The same for the entry `name` of the open folder `folder` (a descriptor); a link at
// `name` is refused unless follow_link.
int OpenRegularFileAt(int folder, const std::string& name, bool follow_link, std::string* reason);
void CloseFile(int fd);
// Closes a file that was written, reporting a write-back error that surfaces only now.
bool CloseFileChecked(int fd, std::string* reason);

// Reads up to n bytes at offset into out, going on after interrupted and short reads.
// Gives false with the reason on a failure; *done is the number read, fewer than n
// only at the end of the file.
bool ReadFileAt(int fd, uint64_t offset, uint8_t* out, size_t n, size_t* done, std::string* reason);

struct FileIdentity {
  uint64_t size = 0;
  uint64_t version = 0;  // changes when the file is rewritten, resized or replaced
};
bool IdentifyFile(int fd, FileIdentity* identity, std::string* reason);

enum class ReadResult { kRead, kMissing, kFailed };
// The first `limit` bytes of a regular file (fewer when it is shorter) into *bytes.
// kMissing when nothing is at the path (or a part of it is not a folder).
ReadResult ReadFileStart(const std::string& path, size_t limit, std::string* bytes,
                         std::string* reason);

// A read-only shared mapping of the first size bytes of the open file; nullptr when
// the system refuses. Reading a mapped page beyond the end of a file that shrank
// after mapping faults: such reads belong inside RunGuarded or GuardedCopy.
const uint8_t* MapFile(int fd, uint64_t size);
void UnmapFile(const uint8_t* base, uint64_t size);

// Runs read(context) under a guard that turns the fault of a mapped page beyond the
// end of a file into a false result. A fault leaves read at once, so read must not
// allocate, throw, or hold anything with a destructor. One thread only.
bool RunGuarded(void (*read)(void*), void* context);
// Copies n bytes from a mapping under the same guard; false when it faulted.
bool GuardedCopy(uint8_t* out, const uint8_t* from, size_t n);

// Replaces the file at path with bytes: they are written to a new file beside it
// (".<name>.<process id>.<n>.tmp", created so that it cannot be a link or an existing
// file), flushed to the disk and renamed over path, so that path holds the old or the
// new bytes whole at every moment. mode gives the permissions of the new file (the
// process's umask applies unless exact_mode). The folder must exist. False with the
// reason (naming the temporary file) on a failure; no temporary is left behind then.
bool ReplaceFile(const std::string& path, std::string_view bytes, unsigned mode, bool exact_mode,
                 std::string* reason);

// This process's number, which names the temporary files and folders it writes.
long ProcessId();

// Removes from folder the temporary files that ReplaceFile left behind when a process
// was killed before its rename: the regular files named as above whose process has
// ended. Gives how many it removed.
int RemoveLeftoverTemporaries(const std::string& folder);

}  // namespace turfbook::platform

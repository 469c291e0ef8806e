// SPDX-License-Identifier: MIT
#include "chartimport/database_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "platform/files.h"
#include "platform/folder_exchange.h"

namespace turfbook::chartimport {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Failed(const fs::path& path, const std::string& what) {
  throw std::runtime_error(path.string() + ": " + what);
}

// Turns a failed sync into an exception, so Install cannot go on to the folder swap with a file
// that is not on the disk.
void Sync(const fs::path& path) {
  std::string reason;
  if (!platform::SyncToDisk(path.string(), &reason)) Failed(path, "cannot be put on the disk: " + reason);
}

// The mode decides what happens to existing content: trunc starts the file over, app writes behind
// what is already there.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  if (!out) Failed(path, std::string("cannot be written: ") + std::strerror(errno));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close because buffered bytes may reach the file only then, so a full disk can
  // first show here. errno may still be 0, and EIO then supplies the message.
  if (!out) Failed(path, std::string("cannot be written: ") + std::strerror(errno ? errno : EIO));
}

// Leftovers of an import that was stopped: sibling folders named after this one. The
// import lock is held, so no other import is writing one of them.
void RemoveLeftovers(const fs::path& parent, const std::string& prefix) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(parent, ec)) {
    const std::string name = e.path().filename().string();
    // With a data folder "turf", this matches ".turf.new-812" and ".turf.new-812.old" but not
    // ".turf.lock". Errors go into ec and are passed over, so a leftover that cannot be deleted
    // does not stop the import.
    if (name.rfind(prefix, 0) == 0 && e.is_directory(ec)) fs::remove_all(e.path(), ec);
  }
}

}  // namespace

DataFolder::DataFolder(const std::string& data_folder) {
  fs::path target = fs::absolute(fs::path(data_folder)).lexically_normal();
  // A trailing slash leaves the filename empty: "/data/turf/" becomes "/data/turf". Without this
  // step the sibling names built from the filename would lack it.
  if (target.filename().empty()) target = target.parent_path();
  std::error_code ec;
  // The weak form accepts a path whose last parts do not exist yet, so a data folder that is still
  // missing can be named.
  target_ = fs::weakly_canonical(target, ec);
  if (ec) Failed(target, "cannot be followed: " + ec.message());
  parent_ = target_.parent_path();
  leftover_prefix_ = "." + target_.filename().string() + ".new-";
  fs::create_directories(parent_, ec);
  if (ec) Failed(parent_, "cannot be made: " + ec.message());
}

void DataFolder::Lock(std::ostream& waiting) {
  const fs::path path = parent_ / ("." + target_.filename().string() + ".lock");
  std::string problem;
  if (!lock_.Open(path.string(), false, &problem)) throw std::runtime_error(problem);
  if (lock_.TryLock(&problem)) return;
  // TryLock returning false with no problem text means that another import holds the lock; only
  // then is waiting right.
  if (!problem.empty()) throw std::runtime_error(problem);
  waiting << "chartimport: waiting for the import into " << target_.string() << " that is running now\n";
  waiting.flush();
  if (!lock_.Lock(&problem)) throw std::runtime_error(problem);
}

// Must run before Install, whose RemoveLeftovers also matches the ".old" folder and would delete
// the only remaining copy of the database.
bool DataFolder::Recover() {
  std::error_code ec;
  // symlink_status does not follow links, so even a dangling link under this name counts as
  // present and is not replaced.
  if (fs::exists(fs::symlink_status(target_, ec))) return false;
  for (const fs::directory_entry& e : fs::directory_iterator(parent_, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(leftover_prefix_, 0) != 0 || !name.ends_with(".old") || !e.is_directory(ec)) continue;
    fs::rename(e.path(), target_, ec);
    if (ec) Failed(e.path(), "cannot be put back as " + target_.string() + ": " + ec.message());
    Sync(parent_);
    return true;
  }
  return false;
}

void DataFolder::Install(const DatabaseFiles& files) {
  std::error_code ec;
  RemoveLeftovers(parent_, leftover_prefix_);
  const fs::path fresh = parent_ / (leftover_prefix_ + std::to_string(platform::ProcessId()));
  fs::create_directory(fresh, ec);
  if (ec) Failed(fresh, "cannot be made: " + ec.message());
  // The new folder takes the old one's permissions: who may read the data stays so.
  const fs::file_status old_status = fs::status(target_, ec);
  if (!ec && fs::is_directory(old_status)) fs::permissions(fresh, old_status.permissions(), ec);

  try {
    for (const auto& [name, bytes] : files.files) {
      const fs::path path = fresh / name;
      // With a chart_base, the bytes hold only what follows it: the base is copied first, then
      // they are appended.
      if (name == "CHART.IDX" && !files.chart_base.empty()) {
        fs::copy_file(files.chart_base, path, ec);
        if (ec) Failed(path, "cannot be copied from " + files.chart_base + ": " + ec.message());
        WriteBytes(path, bytes, std::ios::app);
      } else {
        WriteBytes(path, bytes, std::ios::trunc);
      }
      Sync(path);
    }
    // Whatever else the data folder holds stays in it.
    if (fs::is_directory(target_, ec)) {
      for (const fs::directory_entry& e : fs::directory_iterator(target_, ec)) {
        const fs::path to = fresh / e.path().filename();
        // Names written by the loop above win, so an old database file does not come back over its
        // new version.
        if (fs::exists(to, ec)) continue;
        // A hard link keeps the content alive when the old folder is deleted. Subfolders cannot be
        // linked this way and fall through to the recursive copy.
        fs::create_hard_link(e.path(), to, ec);
        if (ec) fs::copy(e.path(), to, fs::copy_options::recursive, ec);
        if (ec) Failed(e.path(), "cannot be kept in the new data folder: " + ec.message());
      }
    }
    // The folder's own entries must be on the disk before the swap, or a crash could leave the
    // data folder's name on an incomplete folder.
    Sync(fresh);
    std::string reason;
    if (!platform::ExchangeFolders(fresh.string(), target_.string(), &reason))
      Failed(target_, "cannot be replaced by " + fresh.string() + ": " + reason);
  } catch (...) {
    fs::remove_all(fresh, ec);
    throw;
  }
  // The swap is made durable before the old folder is deleted, so a crash cannot bring back a name
  // whose files are gone.
  Sync(parent_);
  // `fresh` now names the old folder (or, after three renames, `fresh` + ".old" may).
  fs::remove_all(fresh, ec);
  fs::remove_all(fresh.string() + ".old", ec);
}

}  // namespace turfbook::chartimport

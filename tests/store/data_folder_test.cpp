// SPDX-License-Identifier: MIT
// The data folder writer: links planted beside the folder, leftovers of its own and of
// others, the permissions of new files, folders that hold other files, the side files
// carried over or removed, and a read-only data folder.
#include "store/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/temp_dir.h"

namespace turfbook::testing {
namespace {

namespace fs = std::filesystem;

std::string Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The umask of this process for one test.
class Umask {
 public:
  explicit Umask(mode_t bits) : old_(::umask(bits)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Writes a database of one-line files through the writer: "CHART.MAP" holds "CHART.MAP 1".
void WriteDatabase(const fs::path& data, const std::string& version) {
  DataFolderWriter writer(data.string());
  std::ostringstream waiting;
  writer.Lock(waiting, {"test", 1});
  FolderChange change;
  for (const char* name : kDatabaseFiles) change.Write(name, Bytes(std::string(name) + " " + version));
  writer.Install(change);
}

void Install(const fs::path& data, const FolderChange& change) {
  DataFolderWriter writer(data.string());
  std::ostringstream waiting;
  writer.Lock(waiting, {"test", 1});
  writer.Install(change);
}

TEST(DatabaseFileNames, AreTheTwelveTheKeysTheCardsAndTheDetails) {
  for (const char* name : kDatabaseFiles) EXPECT_TRUE(IsDatabaseFileName(name)) << name;
  EXPECT_TRUE(IsDatabaseFileName("chartimport.keys"));
  EXPECT_TRUE(IsDatabaseFileName("CD-20250426.card"));
  EXPECT_TRUE(IsDatabaseFileName("DETAILS.DAT"));
  EXPECT_TRUE(IsDatabaseFileName("DETAILS.UPD"));
  for (const char* name : {"notes.txt", "chart.map", "CHART.MAP.bak", "CD-20250231.card", "", ".", "..", "a/CHART.MAP"})
    EXPECT_FALSE(IsDatabaseFileName(name)) << name;
}

// Links planted under the names of the working folder (as an earlier version named it
// after the process) point at another user's home: the writer makes a folder of its
// own, writes nothing through them, changes no permission there and leaves the links.
TEST(DataFolderWriter, PlantedLinksBesideTheFolderRedirectNothing) {
  TempDir dir;
  const fs::path home = dir.path() / "home", data = dir.path() / "Data";
  fs::create_directories(home);
  fs::permissions(home, fs::perms::owner_all);
  Put(home / ".bashrc", "mine");
  const long pid = static_cast<long>(::getpid());
  std::vector<std::string> planted;
  for (long n = pid; n < pid + 50; ++n) planted.push_back(".Data.new-" + std::to_string(n));
  planted.push_back(".Data.new-" + std::to_string(pid) + ".old");
  for (const std::string& name : planted) fs::create_directory_symlink(home, dir.path() / name);

  WriteDatabase(data, "1");
  WriteDatabase(data, "2");
  EXPECT_EQ(Names(home), std::vector<std::string>{".bashrc"});
  EXPECT_EQ(Text(home / ".bashrc"), "mine");
  EXPECT_EQ(ModeOf(home), 0700u);
  EXPECT_FALSE(fs::is_symlink(data));
  EXPECT_EQ(Text(data / "CHART.MAP"), "CHART.MAP 2");
  for (const std::string& name : planted) EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << name;
}

// Every lock clears what stopped writes left beside the folder, and only that: folders
// of its own naming, never a link, a file or another folder's.
TEST(DataFolderWriter, LeftoversOfItsOwnGoAndNothingElse) {
  TempDir dir;
  const fs::path home = dir.path() / "home", data = dir.path() / "Data";
  fs::create_directories(home);
  Put(home / "keep", "x");
  WriteDatabase(data, "1");
  for (const char* own : {".Data.new-Ab12cd34Ef56", ".Data.new-4242.old"}) {
    fs::create_directories(dir.path() / own / "inner");
    Put(dir.path() / own / "CHART.MAP", "part");
    fs::create_directory_symlink(home, dir.path() / own / "inner" / "link");
  }
  fs::create_directory_symlink(home, dir.path() / ".Data.new-link");
  Put(dir.path() / ".Data.new-file", "not a folder");
  fs::create_directories(dir.path() / ".Other.new-1");
  fs::create_directories(dir.path() / ".Data.new-not.ours");

  DataFolderWriter writer(data.string());
  std::ostringstream waiting;
  const DataFolderWriter::Locked locked = writer.Lock(waiting, {"test", 1});
  EXPECT_EQ(locked.leftovers, 2);
  EXPECT_FALSE(locked.recovered);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".Data.lock", ".Data.new-file", ".Data.new-link",
                                                         ".Data.new-not.ours", ".Other.new-1", "Data", "home"}));
  EXPECT_EQ(Names(home), std::vector<std::string>{"keep"});
  EXPECT_TRUE(waiting.str().empty()) << waiting.str();
}

// A new file takes the permissions of the file it replaces whatever the umask; a file
// new to the folder gets 0644 under the umask; read-only old files are replaced too.
TEST(DataFolderWriter, EachNewFileTakesTheModeOfTheFileItReplaces) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";
  {
    Umask mask(027);
    WriteDatabase(data, "1");
    EXPECT_EQ(ModeOf(data / "CHART.MAP"), 0640u);
    EXPECT_EQ(ModeOf(data), 0750u);
  }
  fs::permissions(data / "CHART.MAP", fs::perms(0644));
  fs::permissions(data / "CHART.IDX", fs::perms(0444));
  fs::permissions(data / "HORSE.IDX", fs::perms(0600));
  fs::permissions(data, fs::perms(0755));
  Umask mask(077);
  FolderChange change;
  change.Write("CHART.MAP", Bytes("map 2"));
  change.Append("CHART.IDX", Bytes("+more"));
  change.Write("HORSE.IDX", Bytes("horses 2"));
  change.Write(kPersonKeysFile, Bytes("T 1 1\n"));
  Install(data, change);
  EXPECT_EQ(ModeOf(data / "CHART.MAP"), 0644u);
  EXPECT_EQ(ModeOf(data / "CHART.IDX"), 0444u);
  EXPECT_EQ(ModeOf(data / "HORSE.IDX"), 0600u);
  EXPECT_EQ(ModeOf(data / kPersonKeysFile), 0600u);
  EXPECT_EQ(ModeOf(data), 0755u);
  EXPECT_EQ(Text(data / "CHART.IDX"), "CHART.IDX 1+more");
  EXPECT_EQ(Text(data / "CHART.MAP"), "map 2");
}

// The side files of the old folder stay as they are (the same file, not a copy) unless
// the change names them; a whole new database takes them all away.
TEST(DataFolderWriter, SideFilesAreCarriedOverUnlessNamed) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";
  WriteDatabase(data, "1");
  Put(data / kPersonKeysFile, "T 77 1\n");
  Put(data / "CD-20250426.card", "card");
  Put(data / "PRX-20250427.card", "card 2");
  struct stat before {};
  ::stat((data / "CD-20250426.card").c_str(), &before);

  FolderChange change;
  change.Write("CHART.MAP", Bytes("map 2"));
  change.Remove("PRX-20250427.card");
  Install(data, change);
  struct stat after {};
  ::stat((data / "CD-20250426.card").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Text(data / kPersonKeysFile), "T 77 1\n");
  EXPECT_EQ(Text(data / "HORSE.IDX"), "HORSE.IDX 1");
  EXPECT_FALSE(fs::exists(data / "PRX-20250427.card"));

  FolderChange whole;
  whole.whole_database = true;
  for (const char* name : kDatabaseFiles) whole.Write(name, Bytes("new"));
  Install(data, whole);
  std::vector<std::string> twelve(kDatabaseFiles.begin(), kDatabaseFiles.end());
  std::sort(twelve.begin(), twelve.end());
  EXPECT_EQ(Names(data), twelve);
}

// A copy begun ahead of the change serves an append to the file; a change that writes
// the file whole, or no change at all, drops it and leaves nothing beside the folder.
TEST(DataFolderWriter, AnAppendPreparedAheadIsUsedOrDropped) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";
  WriteDatabase(data, "1");
  std::ostringstream waiting;
  {
    DataFolderWriter writer(data.string());
    writer.Lock(waiting, {"test", 1});
    writer.PrepareAppend("CHART.IDX");
    FolderChange change;
    change.Append("CHART.IDX", Bytes(" and more"));
    writer.Install(change);
  }
  EXPECT_EQ(Text(data / "CHART.IDX"), "CHART.IDX 1 and more");
  {
    DataFolderWriter writer(data.string());
    writer.Lock(waiting, {"test", 1});
    writer.PrepareAppend("CHART.IDX");
    FolderChange change;
    change.Write("CHART.IDX", Bytes("whole"));
    writer.Install(change);
  }
  EXPECT_EQ(Text(data / "CHART.IDX"), "whole");
  {
    DataFolderWriter writer(data.string());
    writer.Lock(waiting, {"test", 1});
    writer.PrepareAppend("CHART.IDX");
  }
  EXPECT_EQ(Text(data / "CHART.IDX"), "whole");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".Data.lock", "Data"}));
}

// A file written in pieces holds them in order and takes the mode of the file it
// replaces; a failure while it is made leaves the old database, the file named, and
// nothing beside the folder.
TEST(DataFolderWriter, AFileWrittenInPiecesIsWholeOrTheOldOneStays) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";
  WriteDatabase(data, "1");
  fs::permissions(data / "CHART.IDX", fs::perms(0600));
  FolderChange change;
  change.WriteInPieces("CHART.IDX", [](const auto& put) {
    for (const char* piece : {"first ", "", "second ", "third"}) put(piece);
  });
  Install(data, change);
  EXPECT_EQ(Text(data / "CHART.IDX"), "first second third");
  EXPECT_EQ(ModeOf(data / "CHART.IDX"), 0600u);

  FolderChange failing;
  failing.Write("CHART.MAP", Bytes("map 2"));
  failing.WriteInPieces("CHART.IDX", [](const auto& put) {
    put("half ");
    throw StoreError("OLD", "cannot read OLD: it ends too soon");
  });
  try {
    Install(data, failing);
    ADD_FAILURE() << "no error";
  } catch (const DataFolderError& e) {
    EXPECT_FALSE(e.Changed());
    EXPECT_EQ(e.path(), (data / "CHART.IDX").string());
    EXPECT_NE(std::string(e.what()).find("it ends too soon"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Text(data / "CHART.MAP"), "CHART.MAP 1");
  EXPECT_EQ(Text(data / "CHART.IDX"), "first second third");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".Data.lock", "Data"}));
}

// A folder that holds anything but a database is refused before anything is made, its
// other files named; nothing in it or beside it changes.
TEST(DataFolderWriter, AFolderOfOtherFilesIsRefusedNamingThem) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";
  fs::create_directories(data / "photos");
  Put(data / "notes.txt", "mine");
  Put(data / "CHART.MAP", "map");
  DataFolderWriter writer(data.string());
  std::ostringstream waiting;
  try {
    writer.Lock(waiting, {"test", 1});
    ADD_FAILURE() << "a folder of other files was taken";
  } catch (const DataFolderError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(data.string()), std::string::npos) << what;
    EXPECT_NE(what.find("notes.txt, photos/"), std::string::npos) << what;
    EXPECT_FALSE(e.Changed());
  }
  EXPECT_EQ(Names(data), (std::vector<std::string>{"CHART.MAP", "notes.txt", "photos"}));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".Data.lock", "Data"}));

  fs::remove_all(data / "photos");
  fs::remove(data / "notes.txt");
  fs::create_directory_symlink(dir.path(), data / "HORSE.IDX");
  EXPECT_THROW(writer.Lock(waiting, {"test", 1}), DataFolderError);
  EXPECT_THROW(DataFolderWriter(""), DataFolderError);
  EXPECT_THROW(DataFolderWriter("/"), DataFolderError);
}

// Runs body without the superuser's rights over files: as this user, or, for the
// superuser, in a child process that has given up the capabilities that pass over
// file permissions (it stays the owner of its folders, so it reaches them wherever
// they lie).
void RunAsOrdinaryUser(const std::function<void()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t child = ::fork();
  if (child == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    if (::syscall(SYS_capget, &header, caps) != 0) _exit(2);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      caps[cap / 32].effective &= ~(1u << (cap % 32));
      caps[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    if (::syscall(SYS_capset, &header, caps) != 0) _exit(2);
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run without the superuser's rights failed";
}

// A data folder its owner made read-only is not replaced, and the message names it
// (the new folder beside it is the writer's own business).
TEST(DataFolderWriter, AReadOnlyDataFolderIsNamedAndStays) {
  TempDir dir;
  RunAsOrdinaryUser([&] {
    const fs::path data = dir.path() / "Data";
    WriteDatabase(data, "1");
    fs::permissions(data, fs::perms(0555));
    FolderChange change;
    change.Write("CHART.MAP", Bytes("map 2"));
    try {
      Install(data, change);
      ADD_FAILURE() << "a read-only data folder was replaced";
    } catch (const DataFolderError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(data.string() + ": the data folder is read-only", 0), 0u) << what;
      EXPECT_EQ(what.find(".new-"), std::string::npos) << what;
    }
    fs::permissions(data, fs::perms(0755));
    EXPECT_EQ(Text(data / "CHART.MAP"), "CHART.MAP 1");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".Data.lock", "Data"}));
  });
}

}  // namespace
}  // namespace turfbook::testing

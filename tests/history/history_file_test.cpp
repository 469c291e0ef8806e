// SPDX-License-Identifier: MIT
#include "logic/history_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "store/store_error.h"
#include "support/temp_dir.h"

namespace turfbook {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Checks loading and saving of the history list against exact bytes on disk. WriteBytes and
// ReadBytes work in binary, so loader and saver can each be tested without relying on the other,
// and Sample and FileText give a list and the bytes it should become. Each test has a temporary
// folder of its own. Reads that might hang, saves under a file size limit and saves that are to be
// killed run in forked children, and the parent judges them by how they ended.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pads to 24 characters with spaces. The text must not be longer: the unsigned subtraction would
// wrap round and the string constructor would throw.
std::string Name(const std::string& text) { return text + std::string(24 - text.size(), ' '); }

TEST(LoadHistoryFile, ReadingRules) {
  const std::string forty(40, 'A');
  std::string many;
  // Writes H0 to H34; the expected names stop at H29, so the last five lines must be ignored.
  for (int i = 0; i < 35; ++i) many += "H" + std::to_string(i) + "\r\n";
  Names thirty;
  for (int i = 0; i < 30; ++i) thirty.push_back("H" + std::to_string(i));

  struct Case {
    const char* what;
    std::string bytes;
    Names names;
  };
  // A line counts once it has any byte, even a CR that is then dropped: the CR after the last LF
  // in the lone CR case gives a third, empty name, while nothing after the last LF gives none. In
  // new cases, mind that a hex escape takes in every hex digit after it; the O and T after \x1A
  // are not hex digits.
  const Case cases[] = {
      {"three lines", "ONE\r\nTWO\r\nTHREE\r\n", {"ONE", "TWO", "THREE"}},
      {"a last line without its end", "ONE\r\nTWO", {"ONE", "TWO"}},
      {"LF alone", "ONE\nTWO\nTHREE\n", {"ONE", "TWO", "THREE"}},
      {"a line of 40 characters", forty + "\r\nNEXT\r\n", {std::string(31, 'A'), "NEXT"}},
      {"0x1A ends the file", "ONE\r\nTW\x1AO\r\nTHREE\r\n", {"ONE", "TW"}},
      {"0x1A at a line's start", "ONE\r\n\x1ATWO\r\n", {"ONE"}},
      {"a lone CR is dropped", "O\rNE\r\nTWO\r\r\n\r", {"ONE", "TWO", ""}},
      {"empty lines give empty names", "\r\nTWO\n\n", {"", "TWO", ""}},
      {"more than 30 lines", many, thirty},
      {"an empty file", "", {}},
      {"bytes as they stand", Name("SAMPLE NAME") + "\r\n\xC9\xCD@@\r\n", {Name("SAMPLE NAME"), "\xC9\xCD@@"}},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    const fs::path path = dir.path() / "History.Lst";
    WriteBytes(path, c.bytes);
    EXPECT_EQ(LoadHistoryFile(path.string()), c.names) << c.what;
  }
}

TEST(LoadHistoryFile, MissingFileGivesNoNames) {
  testing::TempDir dir;
  EXPECT_TRUE(LoadHistoryFile((dir.path() / "History.Lst").string()).empty());
  // A missing folder counts as a missing file, not as an error.
  EXPECT_TRUE(LoadHistoryFile((dir.path() / "no-folder" / "History.Lst").string()).empty());
}

TEST(LoadHistoryFile, FileThatCannotBeReadThrowsNamingIt) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "History.Lst";
  fs::create_directory(path);
  try {
    LoadHistoryFile(path.string());
    FAIL() << "no error";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.path(), path.string());
    EXPECT_EQ(std::string(e.what()), "cannot read " + path.string() + ": it is a folder, not a file");
  }
}

// What stands at the path instead of a file is refused at once, without waiting for a
// writer or reading without end, and the error names the file.
TEST(LoadHistoryFile, SpecialFilesAreRefusedAtOnce) {
  // Opening a FIFO to read normally blocks until a writer comes, and /dev/zero never reaches an
  // end, so a plain open and read would hang on either.
  testing::TempDir dir;
  const fs::path fifo = dir.path() / "fifo" / "History.Lst";
  fs::create_directory(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = dir.path() / "zero" / "History.Lst";
  fs::create_directory(zero.parent_path());
  fs::create_symlink("/dev/zero", zero);
  for (const auto& [path, reason] : {std::pair{fifo, "it is a FIFO, not a file"},
                                     std::pair{zero, "it is a device, not a file"}}) {
    // A child, so that a read that never ends cannot hold up the test.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // SIGALRM ends a child that hangs, so WIFEXITED is false in the parent and the test fails
      // instead of stopping.
      alarm(20);
      try {
        LoadHistoryFile(path.string());
      } catch (const StoreError& e) {
        // _exit skips destructors and exit handlers, so the child neither deletes the temporary
        // folder that the parent still uses nor goes on with the test run.
        _exit(std::string(e.what()) == "cannot read " + path.string() + ": " + reason ? 0 : 2);
      }
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << path << ": still reading after 20 s";
    EXPECT_EQ(WEXITSTATUS(status), 0) << path << ": 1 no error, 2 another message";
  }
}

// A file of no end of lines is read only as far as 30 lines can reach.
TEST(LoadHistoryFile, ReadsNoMoreThanThirtyLinesCanHold) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "History.Lst";
  // One line of a megabyte, then a second line that lies beyond what is read.
  WriteBytes(path, std::string(1 << 20, 'A') + "\r\nDDD\r\n");
  // The long line is cut to 31 characters as any other, and its unread rest must not turn up as
  // further names.
  EXPECT_EQ(LoadHistoryFile(path.string()), Names{std::string(31, 'A')});
}

// Names items 0 to named - 1; the rest keep the placeholder of a fresh list, which the round trip
// checks at item 3 of a list with three names.
HistoryList Sample(const std::string& prefix, int named) {
  HistoryList list;
  for (int i = 0; i < named; ++i) list.SetItem(i, Name(prefix + std::to_string(i)));
  return list;
}

// Builds the expected bytes from the list itself: every item, placeholders included, ends with CR
// LF.
std::string FileText(const HistoryList& list) {
  std::string text;
  for (int i = 0; i < HistoryList::kItems; ++i) text += list.Item(i) + "\r\n";
  return text;
}

TEST(SaveHistoryFile, ThirtyLinesRoundTrip) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "AshbyDaleData" / "Turfbook" / "Resources" / "History.Lst";
  const HistoryList list = Sample("HORSE ", 3);
  SaveHistoryFile(path.string(), list);  // the folders do not exist yet

  EXPECT_EQ(ReadBytes(path), FileText(list));
  const Names names = LoadHistoryFile(path.string());
  ASSERT_EQ(names.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(names[i], list.Item(i)) << "item " << i;
  EXPECT_EQ(names[2], Name("HORSE 2"));
  EXPECT_EQ(names[3], HistoryList::kPlaceholder);

  // Saved again over the old file, and nothing else left in the folder.
  const HistoryList full = Sample("OTHER ", 30);
  SaveHistoryFile(path.string(), full);
  EXPECT_EQ(ReadBytes(path), FileText(full));
  // Counts the folder's entries: a temporary file left by either save would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

// FAIL leaves just this helper, so the calling test goes on to its next check.
void ExpectSaveFails(const fs::path& path, const std::string& reason_part) {
  try {
    SaveHistoryFile(path.string(), Sample("NEW ", 30));
    FAIL() << "no error for " << path;
  } catch (const StoreError& e) {
    EXPECT_EQ(e.path(), path.string());
    const std::string message = e.what();
    EXPECT_TRUE(message.starts_with("cannot write " + path.string() + ": ")) << message;
    EXPECT_NE(message.find(reason_part), std::string::npos) << message;
  }
}

TEST(SaveHistoryFile, FailuresNameTheFileAndLeaveNothingBehind) {
  testing::TempDir dir;
  // A folder stands where the file should be.
  const fs::path folder_in_the_way = dir.path() / "History.Lst";
  fs::create_directory(folder_in_the_way);
  ExpectSaveFails(folder_in_the_way, "replacing the old file");
  EXPECT_TRUE(fs::is_directory(folder_in_the_way));

  // A file stands where the folder should be.
  const fs::path file_in_the_way = dir.path() / "Resources";
  WriteBytes(file_in_the_way, "not a folder");
  ExpectSaveFails(file_in_the_way / "History.Lst", "cannot create the folder " + file_in_the_way.string());
  EXPECT_EQ(ReadBytes(file_in_the_way), "not a folder");

  // The folder and the file put in the way are the two entries; a temporary left by a failed save
  // would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(SaveHistoryFile, FullDiskKeepsTheOldListWhole) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "History.Lst";
  const HistoryList old_list = Sample("OLD ", 5);
  SaveHistoryFile(path.string(), old_list);

  // In a child whose files may not grow past 100 bytes, as on a full disk; the limit
  // holds for every user, root included.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ would kill the child at the limit; ignored, it lets the write fail with
    // an error that the save can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    // The new list needs 30 lines of 26 bytes, 780 in all, so it cannot fit in 100. The limit is
    // set after the fork and does not touch the parent.
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      SaveHistoryFile(path.string(), Sample("NEW ", 30));
    } catch (const StoreError& e) {
      const std::string message = e.what();
      _exit(message.starts_with("cannot write " + path.string() + ": writing ") ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: the error did not name the file";

  // The failed save must not have touched the old list, and the count below shows that its partial
  // file is gone too.
  EXPECT_EQ(ReadBytes(path), FileText(old_list));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SaveHistoryFile, KilledWriterLeavesTheOldOrTheNewListWhole) {
  testing::TempDir dir;
  const fs::path path = dir.path() / "History.Lst";
  // The two lists differ in every line that is named, so a mixture of both or a shortened file
  // equals neither text.
  const HistoryList lists[2] = {Sample("FIRST ", 30), Sample("SECOND ", 17)};
  const std::string texts[2] = {FileText(lists[0]), FileText(lists[1])};
  SaveHistoryFile(path.string(), lists[0]);

  // The fixed seed repeats the same delays in each run, though where a kill lands still depends on
  // the machine.
  std::mt19937 random(8);
  std::uniform_int_distribution<int> micros(0, 10000);
  int seen[2] = {0, 0};
  for (int round = 0; round < 150; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        // Saves without end, the first list on even turns and the second on odd ones, until the
        // parent kills it; only an exception leaves the loop.
        for (unsigned i = 0;; ++i) SaveHistoryFile(path.string(), lists[i % 2]);
      } catch (...) {
        _exit(3);
      }
    }
    // With a delay near 0 the kill may come before the child's first save; the file then still
    // holds the list of the round before.
    std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that exited by itself had a save that threw, which ends it with code 3.
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

    const std::string text = ReadBytes(path);
    ASSERT_TRUE(text == texts[0] || text == texts[1]) << "round " << round << ": a torn file of "
                                                      << text.size() << " bytes";
    ++seen[text == texts[0] ? 0 : 1];
    const Names names = LoadHistoryFile(path.string());
    ASSERT_EQ(names.size(), 30u);
  }
  // The writer was caught between its saves in both directions.
  EXPECT_GT(seen[0], 0);
  // Needs at least one child that got past its first save, as the second list is written on the
  // second turn.
  EXPECT_GT(seen[1], 0);
}

}  // namespace
}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "store/stores.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "store/environ.h"
#include "store/store_error.h"
#include "store/text.h"

namespace turfbook {
namespace {

using testing::RaceAt;
using testing::RacesDraft;
using testing::TempDir;
namespace fs = std::filesystem;

// Twenty days, 19000 to 19019, with one race each on tracks 2, 3 and 4 in turn and three starters
// a race. The tests below rely on these numbers: the latest date 19019, the calendar count of 20
// and trainer 1's horse list of 1 and 2.
DatabaseImage SmallImage() {
  std::vector<RaceAt> races;
  for (int d = 0; d < 20; ++d) races.push_back({static_cast<DayNumber>(19000 + d), 2 + d % 3, 1, 3});
  DatabaseDraft draft = RacesDraft(races, 3);
  draft.trainers[0].horses = {1, 2};
  draft.jockeys[0].horses = {3};
  return DatabaseImage::Build(draft);
}

// Turns a refused open or look-up into its message, so that a test can compare the text. An empty
// result means nothing was thrown; an exception of another type passes through and fails the test.
std::string OpenError(const std::function<void()>& open) {
  try {
    open();
  } catch (const StoreError& e) {
    return e.what();
  }
  return "";
}

TEST(Opening, EachMissingFileStopsTheMainProgramsOpenAndNamesTheFile) {
  for (const char* file : kDatabaseFiles) {
    TempDir dir;
    SmallImage().WriteTo(dir.path().string());
    // The other files stay whole, so the error can only come from this one.
    fs::remove(dir.path() / file);
    RacingStores stores;
    // The message must match in full, with the folder prefix and the system's reason.
    std::string error = OpenError([&] { stores.OpenForTurfbook(dir.prefix()); });
    EXPECT_EQ(error, "cannot open " + dir.prefix() + file + ": No such file or directory");
  }
}

TEST(Opening, TheConsoleLookUpNeedsOnlyTheRegistriesNameFiles) {
  for (const char* file : kDatabaseFiles) {
    TempDir dir;
    SmallImage().WriteTo(dir.path().string());
    fs::remove(dir.path() / file);
    RacingStores stores;
    // Kept outside the call, since the callback may run and a later file still stop the open.
    bool printed = false;
    std::string error = OpenError([&] {
      stores.OpenForGlance(dir.prefix(), [&](const ChartDateRange& r) {
        printed = true;
        EXPECT_EQ(r.latest, 19019);
      });
    });
    std::string name = file;
    // The look-up never opens these four horse list files, so it must not notice that one is gone.
    bool list_file = name == "Jock.IDX" || name == "Jock.MAP" || name == "Barn.IDX" || name == "Barn.MAP";
    if (list_file) {
      EXPECT_EQ(error, "") << file;
      EXPECT_TRUE(stores.jockeys.IsOpen() && stores.trainers.IsOpen());
    } else {
      // Only the path is looked for here, not the whole message.
      EXPECT_NE(error.find(dir.prefix() + file), std::string::npos) << error;
    }
    // The date range is printed once the chart store is open, before the rest.
    EXPECT_EQ(printed, name != "CHART.MAP" && name != "CHART.IDX") << file;
  }
}

// With two files missing, the error names the one opened first: the main program
// opens charts, horses, all four trainer files, then all four jockey files; the
// console look-up opens the jockey name files before the trainer name files and no
// horse list file at all.
TEST(Opening, EachProgramOpensTheFilesInItsOwnOrder) {
  // Two files are removed at once, because with one missing the error would say nothing about the
  // order.
  struct Case {
    const char* missing[2];
    const char* turfbook;  // the file the main program's error names
    const char* glance;    // the console look-up's, or nullptr when it opens
  };
  // With jockey.IDX and trainer.IDX both gone, for example, the main program stops at trainer.IDX,
  // as it opens the trainers first, while the look-up stops at jockey.IDX. In the rows with two
  // files of one store, the order inside that store decides: CHART.MAP comes before CHART.IDX, but
  // HORSE.IDX before HORSE.MAP.
  for (const Case& c : {Case{{"CHART.IDX", "CHART.MAP"}, "CHART.MAP", "CHART.MAP"},
                        Case{{"HORSE.IDX", "CHART.IDX"}, "CHART.IDX", "CHART.IDX"},
                        Case{{"HORSE.MAP", "HORSE.IDX"}, "HORSE.IDX", "HORSE.IDX"},
                        Case{{"trainer.IDX", "HORSE.MAP"}, "HORSE.MAP", "HORSE.MAP"},
                        Case{{"jockey.IDX", "trainer.IDX"}, "trainer.IDX", "jockey.IDX"},
                        Case{{"jockey.MAP", "Barn.IDX"}, "Barn.IDX", "jockey.MAP"},
                        Case{{"jockey.IDX", "Barn.MAP"}, "Barn.MAP", "jockey.IDX"},
                        Case{{"Jock.IDX", "trainer.MAP"}, "trainer.MAP", "trainer.MAP"},
                        Case{{"Barn.MAP", "Barn.IDX"}, "Barn.IDX", nullptr},
                        Case{{"Jock.MAP", "Jock.IDX"}, "Jock.IDX", nullptr},
                        Case{{"jockey.MAP", "jockey.IDX"}, "jockey.IDX", "jockey.IDX"}}) {
    TempDir dir;
    SmallImage().WriteTo(dir.path().string());
    for (const char* file : c.missing) fs::remove(dir.path() / file);
    const std::string label = std::string(c.missing[0]) + " and " + c.missing[1];
    // Each program gets stores of its own, so that what the first failed open leaves behind cannot
    // affect the second.
    RacingStores main_stores;
    EXPECT_EQ(OpenError([&] { main_stores.OpenForTurfbook(dir.prefix()); }),
              "cannot open " + dir.prefix() + c.turfbook + ": No such file or directory")
        << label;
    RacingStores glance_stores;
    // A nullptr in the table becomes the empty text, which OpenError gives when the open succeeds.
    EXPECT_EQ(OpenError([&] { glance_stores.OpenForGlance(dir.prefix()); }),
              c.glance ? "cannot open " + dir.prefix() + c.glance + ": No such file or directory" : "")
        << label;
  }
}

// An open that throws does not undo the stores opened before the failure, so IsOpen alone does not
// tell that the whole open succeeded.
TEST(Opening, AFailedOpenLeavesWhatWasReachedBeforeIt) {
  struct Case {
    const char* missing;
    bool charts, horses, trainers, jockeys;  // which stores count as open afterwards
  };
  // Without Barn.IDX the trainers already count as open but the jockeys are not reached. Without
  // Jock.MAP, which belongs to the last store, all four count as open although the open threw.
  for (const Case& c : {Case{"CHART.IDX", false, false, false, false},
                        Case{"HORSE.IDX", true, false, false, false},
                        Case{"trainer.MAP", true, true, false, false},
                        // The registry counts as open before its horse list files open.
                        Case{"Barn.IDX", true, true, true, false},
                        Case{"Jock.MAP", true, true, true, true}}) {
    TempDir dir;
    SmallImage().WriteTo(dir.path().string());
    fs::remove(dir.path() / c.missing);
    RacingStores stores;
    EXPECT_THROW(stores.OpenForTurfbook(dir.prefix()), StoreError) << c.missing;
    EXPECT_EQ(stores.charts.IsOpen(), c.charts) << c.missing;
    EXPECT_EQ(stores.horses.IsOpen(), c.horses) << c.missing;
    EXPECT_EQ(stores.trainers.IsOpen(), c.trainers) << c.missing;
    EXPECT_EQ(stores.jockeys.IsOpen(), c.jockeys) << c.missing;
    // The date range and the calendar come from the chart store before the horse index opens.
    if (c.charts) {
      EXPECT_EQ(stores.dates.latest, 19019) << c.missing;
      EXPECT_EQ(stores.calendar.Count(), 20u) << c.missing;
    }
  }
}

// Opening reads records as well as opening files, so a damaged file is reported at once. The
// message tells a record that starts past the end from one that is there only in part.
TEST(Opening, AFileCutShortNamesTheFileAndTheRecord) {
  struct Case {
    // The file is cut to this many bytes; the % in the message stands for its full path.
    const char* file;
    size_t size;
    const char* what;
  };
  // Map entries take 8 bytes, so 8 * 20 + 3 = 163 bytes hold records 0 to 19 whole and three bytes
  // of record 20. Index records take 32 bytes, so 20 or 31 bytes end inside record 0, and 0 bytes
  // leave no part of it.
  for (const Case& c : {Case{"CHART.MAP", 0, "cannot read record 0 of %: beyond the end of the file"},
                        Case{"CHART.MAP", 8 * 20 + 3, "cannot read record 20 of %: the file ends inside the record (cut short)"},
                        Case{"CHART.IDX", 20, "cannot read record 0 of %: the file ends inside the record (cut short)"},
                        Case{"HORSE.IDX", 0, "cannot read record 0 of %: beyond the end of the file"},
                        Case{"HORSE.MAP", 0, "cannot read record 0 of %: beyond the end of the file"},
                        Case{"trainer.IDX", 31, "cannot read record 0 of %: the file ends inside the record (cut short)"},
                        Case{"trainer.MAP", 1, "cannot read record 0 of %: the file ends inside the record (cut short)"},
                        Case{"jockey.IDX", 0, "cannot read record 0 of %: beyond the end of the file"},
                        Case{"jockey.MAP", 0, "cannot read record 0 of %: beyond the end of the file"}}) {
    TempDir dir;
    DatabaseImage image = SmallImage();
    image.Truncate(c.file, c.size);
    image.WriteTo(dir.path().string());
    RacingStores stores;
    std::string want = c.what;
    want.replace(want.find('%'), 1, dir.prefix() + c.file);
    EXPECT_EQ(OpenError([&] { stores.OpenForTurfbook(dir.prefix()); }), want);
  }
}

TEST(Opening, CountsLargerThanTheFileRaiseTheErrorWhenSearched) {
  TempDir dir;
  DatabaseImage image = SmallImage();
  // Byte 3 is the top byte of the little-endian first count, so 0x40 there adds 0x40000000, or
  // 1,073,741,824.
  image.SetByte("HORSE.IDX", 0, 32, 3, 0x40);  // c1 of about a billion
  image.WriteTo(dir.path().string());
  RacingStores stores;
  // The open must succeed: it does not compare the counts with the file size.
  stores.OpenForTurfbook(dir.prefix());
  HorseRecord rec;
  // With so large a count, probes far past the real records count as inside the first run, so the
  // search reads there and meets the end of the file. Which record the message names is left open.
  std::string error = OpenError([&] { stores.horses.FindHorseName(PadText("X", 24), rec); });
  EXPECT_NE(error.find("of " + dir.prefix() + "HORSE.IDX: beyond the end of the file"), std::string::npos)
      << error;
}

TEST(Opening, AFileCutShortWhileOpenRaisesTheErrorAtTheNextLookUp) {
  TempDir dir;
  DatabaseImage image = SmallImage();
  image.WriteTo(dir.path().string());
  RacingStores stores;
  stores.OpenForTurfbook(dir.prefix());
  Record32 rec;
  // Race positions count from 0, so 19 is the last of the twenty.
  ChartKey last = image.RaceKey(19);
  // The key must be found before the cut, or the error afterwards would prove nothing. A result of
  // 0 or less is a miss.
  ASSERT_GT(stores.charts.FindChartKey(last, kMatchRace, rec), 0);
  // The file is cut in place, so the store's open file shrinks too. Records 0 to 3 remain, and the
  // last race lies beyond them.
  fs::resize_file(dir.path() / "CHART.IDX", 32 * 4);
  stores.Revalidate();
  std::string error = OpenError([&] { stores.charts.FindChartKey(last, kMatchRace, rec); });
  EXPECT_NE(error.find(dir.prefix() + "CHART.IDX: beyond the end of the file"), std::string::npos) << error;
  // Closing must still work after a failed look-up and leave no store open.
  stores.CloseForTurfbook();
  EXPECT_FALSE(stores.charts.IsOpen() || stores.horses.IsOpen() || stores.jockeys.IsOpen() ||
               stores.trainers.IsOpen());
}

TEST(Opening, DataFolderOfTheMainProgram) {
  // Without USERPROFILE and HOME the home folder is the user database's.
  const passwd* user = getpwuid(geteuid());
  // Stops the test here, before the null pointer would be followed.
  ASSERT_NE(user, nullptr);
  const std::string user_home = user->pw_dir;
  const char* old_home = std::getenv("HOME");
  // The text is copied because the setenv calls below may make the pointer from getenv invalid.
  const std::string saved_home = old_home ? old_home : "";
  struct Case {
    const char* profile;  // nullptr: unset
    const char* home;     // nullptr: unset
    std::string want;
  };
  // USERPROFILE wins over HOME, and HOME over the user database. An empty variable counts as
  // unset, so the last row falls through both to the user's own folder.
  for (const Case& c : {Case{"/home/user1", "/elsewhere", "/home/user1/AshbyDaleData/Turfbook/Data/"},
                        Case{"", "/home/u2", "/home/u2/AshbyDaleData/Turfbook/Data/"},
                        Case{nullptr, "/home/u3", "/home/u3/AshbyDaleData/Turfbook/Data/"},
                        Case{nullptr, nullptr, user_home + "/AshbyDaleData/Turfbook/Data/"},
                        Case{"", "", user_home + "/AshbyDaleData/Turfbook/Data/"}}) {
    if (c.profile)
      setenv("USERPROFILE", c.profile, 1);
    else
      unsetenv("USERPROFILE");
    if (c.home)
      setenv("HOME", c.home, 1);
    else
      unsetenv("HOME");
    UserEnvironment env = ReadUserEnvironment();
    EXPECT_EQ(env.DataFolder(), c.want);
    // The data folder ends in a slash, so a file name can be appended directly; the resources
    // folder below has no slash at its end.
    EXPECT_EQ(env.DataFolder() + "CHART.MAP", c.want + "CHART.MAP");
  }
  setenv("USERPROFILE", "/home/user1", 1);
  EXPECT_EQ(ReadUserEnvironment().ResourcesFolder(), "/home/user1/AshbyDaleData/Turfbook/Resources");
  unsetenv("USERPROFILE");
  if (old_home)
    setenv("HOME", saved_home.c_str(), 1);
  else
    unsetenv("HOME");
}

// A folder opened once keeps its files whatever replaces the folder afterwards: a
// program that opened the old folder reads only old files, never some of the new.
TEST(Opening, EveryFileComesFromTheFolderThatWasOpened) {
  TempDir dir;
  const fs::path data = dir.path() / "Data";
  // Five days from the given one, with three starters each, which makes 15 horses.
  auto image = [](DayNumber first) {
    std::vector<RaceAt> races;
    for (int d = 0; d < 5; ++d) races.push_back({static_cast<DayNumber>(first + d), 2, 1, 3});
    return DatabaseImage::Build(RacesDraft(races));
  };
  image(19000).WriteTo(data.string());
  // The folder is held from here on, before the rename; the stores below open their files through
  // it and not through the path.
  const StoreFolder opened(data.string() + "/");
  Charts charts;
  charts.OpenChartStore(opened);
  fs::rename(data, dir.path() / "Old");
  // The same path now leads to another folder, with dates 100 days later.
  image(19100).WriteTo(data.string());
  EXPECT_FALSE(opened.StillInPlace());
  Horses horses;
  // Opened only after the swap, yet still through the old folder.
  horses.OpenHorseIndex(opened);
  Jockeys jockeys;
  jockeys.OpenJockeyRegistry(opened);
  EXPECT_EQ(charts.ReadChartDateRange().first, 19000);
  EXPECT_EQ(horses.RecordCount(), 15);

  RacingStores stores;
  stores.OpenForTurfbook(data.string() + "/");
  // A fresh open by path finds the new folder.
  EXPECT_EQ(stores.dates.first, 19100);
  EXPECT_TRUE(StoreFolder(data.string() + "/").StillInPlace());
}

TEST(Opening, OpeningTwiceIsAllowed) {
  TempDir dir;
  SmallImage().WriteTo(dir.path().string());
  RacingStores stores;
  stores.OpenForTurfbook(dir.prefix());
  // No close comes between the two opens.
  stores.OpenForTurfbook(dir.prefix());
  // The count stays 20 and does not become 40: the second open replaces the calendar and does not
  // add to it.
  EXPECT_EQ(stores.calendar.Count(), 20u);
  EXPECT_EQ(stores.trainers.ReadHorseList(1), (std::vector<int32_t>{1, 2}));
  stores.CloseForTurfbook();
  // A second close finds nothing open and must do no harm.
  stores.CloseForTurfbook();
}

}  // namespace
}  // namespace turfbook

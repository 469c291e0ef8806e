// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sidewindows/book_directory.h"
#include "sidewindows/book_list.h"
#include "logic/chart_calendar_rows.h"
#include "logic/user_folders.h"
#include "side_fixture.h"
#include "store/tracks.h"

namespace turfbook::testing {
namespace {

// The parentheses matter: with braces this would be a string of two characters. The filler is one
// character wider than the track names, which are padded to 15.
const std::string kHyphens(16, '-');

// Races on 05Jan20 at Bel, Aqu and SAx; on 26Jan20 at 35 tracks.
DatabaseDraft CalendarDraft() {
  // Keeps the horses and people of SideDraft, which the starters refer to by number, and replaces
  // only its races.
  DatabaseDraft d = SideDraft();
  d.races.clear();
  // Added in the reverse of the order expected in the rows, so a list that merely kept the order
  // of entry would fail.
  for (int track : {kSAx, kBel, kAqu}) {
    RaceDraft r = RaceOn(k05Jan20, track, 1, {Starter(kLongNameHorse, 1, 1)});
    d.races.push_back(r);
  }
  for (int track = 1; track <= 35; ++track) {
    RaceDraft r = RaceOn(k26Jan20, track, 2, {Starter(kFirstOfSixty, 1, 1)});
    d.races.push_back(r);
  }
  return d;
}

TEST(ChartCalendarRows, DatesNewestFirstAndTheTracksOfADay) {
  ReportDatabase db(CalendarDraft());
  EXPECT_EQ(CalendarDateRow(db.stores.calendar, 0), "Sun 26-Jan-2020");
  EXPECT_EQ(CalendarDateRow(db.stores.calendar, 1), "Sun 05-Jan-2020");
  // A row past the last date is empty text, not an error; the empty calendar at the end behaves
  // the same for row 0.
  EXPECT_EQ(CalendarDateRow(db.stores.calendar, 2), "");

  const std::vector<std::string> three = CalendarTrackRows(db.stores.calendar, 1);
  // A day with few tracks is filled up to 30 rows. ASSERT guards the indexing that follows.
  ASSERT_EQ(three.size(), 30u);
  EXPECT_EQ(three[0], "Aqueduct       ");
  EXPECT_EQ(three[1], "Belmont Park   ");
  EXPECT_EQ(three[2], "Santa Anita    ");
  for (size_t i = 3; i < 30; ++i) EXPECT_EQ(three[i], kHyphens) << i;

  const std::vector<std::string> many = CalendarTrackRows(db.stores.calendar, 0);
  // 30 is a minimum, not a limit: 35 tracks give 35 rows and none is cut off.
  ASSERT_EQ(many.size(), 35u);
  EXPECT_EQ(many[0], TrackName(1));
  EXPECT_EQ(many[34], TrackName(35));

  EXPECT_EQ(CalendarDateRow(RaceCalendar{}, 0), "");
}

// The temporary stream closes at the end of the statement, so the file is complete before any
// listing. Its content is no PDF, so the books are chosen by name alone.
void Touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

TEST(BookList, PdfNamesInAnyCaseSortedWithoutRegardToCase) {
  TempDir dir;
  for (const char* name : {"b.pdf", "A.pdf", "notes.txt", "C.PDF", ".hidden.pdf", "pdf"})
    Touch(dir.path() / name);
  // Only files can be opened: a folder and a link to nothing are not listed; a link
  // to a file is. A name that is not UTF-8 keeps its bytes.
  std::filesystem::create_directory(dir.path() / "folder.Pdf");
  std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "dangling.pdf");
  std::filesystem::create_symlink(dir.path() / "A.pdf", dir.path() / "link.pdf");
  Touch(dir.path() / "Z\xe9\xff.pdf");
  std::string error;
  // "b.pdf" between "A.pdf" and "C.PDF" shows that case is ignored; by bytes it would follow both.
  // The file named just "pdf" has no extension and is left out.
  EXPECT_EQ(ListPdfBooks(dir.path().string(), &error),
            (std::vector<std::string>{".hidden.pdf", "A.pdf", "b.pdf", "C.PDF", "link.pdf", "Z\xe9\xff.pdf"}));
  EXPECT_EQ(error, "");
}

TEST(BookList, AMissingResourcesFolderIsCreatedAtTheStart) {
  TempDir dir;
  UserEnvironment env;
  env.home = dir.path().string();
  const std::filesystem::path resources = env.ResourcesFolder();
  std::string error;
  // A missing folder gives an empty list, as an empty folder would, so only the error text tells
  // the two apart.
  EXPECT_TRUE(ListPdfBooks(resources.string(), &error).empty());
  EXPECT_NE(error, "");
  PrepareUserFolders(env);
  EXPECT_TRUE(std::filesystem::is_directory(resources));
}

}  // namespace
}  // namespace turfbook::testing

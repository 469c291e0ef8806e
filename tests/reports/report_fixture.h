// SPDX-License-Identifier: MIT
// Databases, program state, a scripted stand-in for the horse page's windows and row
// comparisons for the report pages' tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/cp437.h"
#include "reports/horse_page.h"
#include "logic/page_navigation.h"
#include "reports/page.h"
#include "logic/program_state.h"
#include "store/db_writer.h"
#include "store/stores.h"
#include "store/text.h"
#include "support/temp_dir.h"

namespace turfbook::testing {


inline constexpr int kAqu = 2;
inline constexpr int kBel = 5;
inline constexpr int kSAx = 38;

// Day numbers of the dates the examples use.
inline constexpr DayNumber k08Dec19 = 16811;
inline constexpr DayNumber k15Dec19 = 16818;
inline constexpr DayNumber k13Oct19 = 16755;
inline constexpr DayNumber k05Jan20 = 16839;
inline constexpr DayNumber k26Jan20 = 16860;
inline constexpr DayNumber k12Feb20 = 16877;

// A row of a page as the test writes it: UTF-8 text of at most 80 characters, turned
// into code page 437 and padded with blanks to 80.
inline std::string Row80(std::string_view utf8) {
  std::string row = Utf8ToCp437(utf8);
  EXPECT_LE(row.size(), kPageWidth) << "expected row longer than 80: " << utf8;
  return PadText(row, kPageWidth);
}

inline std::string ShowRow(std::string_view cp437) { return "|" + Cp437ToUtf8(cp437) + "|"; }

// Compares two code-page-437 rows exactly; on a mismatch shows both as UTF-8 one above
// the other.
inline ::testing::AssertionResult SameRow(std::string_view got, std::string_view want) {
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "\n  want " << ShowRow(want) << "\n  got  " << ShowRow(got);
}

// Rows first, first + 1, ... of the page equal the given rows (each padded to 80).
inline void ExpectRows(const Page& page, int first, const std::vector<std::string>& utf8_rows) {
  for (size_t i = 0; i < utf8_rows.size(); ++i) {
    const int row = first + static_cast<int>(i);
    EXPECT_TRUE(SameRow(page.Row(row), Row80(utf8_rows[i]))) << "row " << row;
  }
}

// Rows from..25 are 80 blanks; rows 26..63 and row 0 are empty.
inline void ExpectBlankFrom(const Page& page, int from) {
  for (int row = from; row <= kStartedRows; ++row)
    EXPECT_TRUE(SameRow(page.Row(row), std::string(kPageWidth, ' '))) << "row " << row;
  for (int row = kStartedRows + 1; row < kPageRows; ++row)
    EXPECT_EQ(page.Row(row), "") << "row " << row;
}

// The horse page's windows, answering from a script.
class ScriptedWindows : public HorsePageWindows {
 public:
  std::optional<std::string> ShowNearHorses(int32_t negated_stop_position) override {
    asked.push_back(negated_stop_position);
    EXPECT_FALSE(answers.empty()) << "the not-found list was shown once more than scripted";
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    return a;
  }
  HistoryList& History() { return history; }

  std::deque<std::optional<std::string>> answers;  // nullopt: Cancel
  std::vector<int32_t> asked;
  HistoryList history;
};

// Letters standing for a number in names, which hold no digits: 0 A, 25 Z, 26 BA.
inline std::string Letters(uint32_t n) {
  std::string letters;
  do {
    letters.insert(letters.begin(), static_cast<char>('A' + n % 26));
    n /= 26;
  } while (n > 0);
  return letters;
}

inline PersonDraft Person(uint16_t number, std::string name) {
  return {number, std::move(name), {}};
}

inline StarterDraft Starter(uint32_t horse, uint16_t trainer, uint16_t jockey) {
  StarterDraft s;
  s.horse = horse;
  s.trainer = trainer;
  s.jockey = jockey;
  return s;
}

// Race `number` of the day at the track, its starters in finish order.
inline RaceDraft RaceOn(DayNumber day, int track, int number, std::vector<StarterDraft> starters = {}) {
  RaceDraft r;
  r.day = day;
  r.track = track;
  r.race = number;
  r.starters = std::move(starters);
  return r;
}

// A database written into its own folder and opened as the main program opens it, with
// the program state the pages read.
class ReportDatabase {
 public:
  explicit ReportDatabase(const DatabaseDraft& draft) : image_(DatabaseImage::Build(draft)) { Open(); }
  // For fixtures that change raw bytes after the build.
  explicit ReportDatabase(DatabaseImage image) : image_(std::move(image)) { Open(); }

  const DatabaseImage& image() const { return image_; }
  // The first starter of the race (in the draft's order) as the one start listed, and
  // selected: as the arrow keys leave the start list on a race.
  void SelectFirstStarter(size_t race) {
    StartList& starts = state.start_list;
    starts.keys[1] = WithLineIndex(image_.RaceKey(race), 1);
    starts.records[1] = static_cast<int32_t>(image_.StarterRecordNumber(race, 1));
    starts.count = 1;
    starts.selected = 1;
  }
  // The folder the files were written to, with a trailing "/".
  std::string folder() const { return dir_.prefix(); }

 private:
  // The folder outlives the stores that read from it.
  TempDir dir_;
  DatabaseImage image_;

 public:
  RacingStores stores;
  ProgramState state;

 private:
  void Open() {
    image_.WriteTo(dir_.path().string());
    stores.OpenForTurfbook(dir_.prefix());
    state.first_chart_date = stores.dates.first;
    state.startup_day = k26Jan20;
    state.current_year = 2020;
  }
};

}  // namespace turfbook::testing

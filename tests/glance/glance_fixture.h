// SPDX-License-Identifier: MIT
// Databases for the console look-up's tests, and the expected output written as
// readable text: lines in UTF-8 (box characters as they show), padded to the width
// their layout builds, turned into code page 437 by a small table of its own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reports/cp437.h"
#include "store/db_writer.h"
#include "glance_process.h"
#include "store/text.h"

namespace turfbook::testing {

// People of every fixture; their names stand as letters.
inline constexpr uint16_t kJockeyA = 1;    // AAAAAAA BBBBBB
inline constexpr uint16_t kTrainerC = 1;   // CCCCCC DDDDDD
inline constexpr uint16_t kTrainerE = 2;   // EEEEEE FFFF
inline constexpr uint16_t kTrainerG = 3;   // GGG HHHHHHHH

// Line widths as the layouts build them.
inline constexpr size_t kHeaderWidth = 78;
inline constexpr size_t kStartWidth = 90;
inline constexpr size_t kTrainerChangeWidth = 78;
inline constexpr size_t kLayoffWidth = 60;
inline constexpr size_t kClosingWidth = 60;

// One start of a fixture horse: a race of its own with `field` starters, the horse
// finishing at `place`; the other places are taken by filler horses.
struct StartDraft {
  int year = 2020, month = 1, day = 1;
  DayNumber on = 0;  // when not 0, the day instead of year, month and day
  int track = 2;  // Aqu
  int race = 1;
  uint16_t distance = 1320;
  uint8_t surface = 0;
  std::array<uint8_t, 3> par{232, 232, 232};  // raw 112: a reference par of 48
  uint8_t final_figure = 120;                 // raw 0: a figure of 48 with that par
  int place = 2;
  int field = 3;
  uint8_t margin = 4;             // the horse's own margin byte
  uint8_t runner_up_margin = 14;  // the margin of place 2 when the horse won
  uint16_t trainer = kTrainerC;
  uint16_t jockey = kJockeyA;
  uint8_t class_flags = 0x09;  // MSW
  uint16_t price = 0;
};

class Fixture {
 public:
  Fixture() {
    draft.jockeys.push_back({kJockeyA, "AAAAAAA BBBBBB", {}});
    draft.trainers.push_back({kTrainerC, "CCCCCC DDDDDD", {}});
    draft.trainers.push_back({kTrainerE, "EEEEEE FFFF", {}});
    draft.trainers.push_back({kTrainerG, "GGG HHHHHHHH", {}});
  }

  uint32_t AddHorse(const std::string& name, uint8_t foaling, uint16_t trainer = kTrainerC) {
    const uint32_t number = next_horse_++;
    draft.horses.push_back({number, name, trainer, kJockeyA, foaling, std::nullopt});
    return number;
  }
  HorseDraft& Horse(uint32_t number) {
    for (auto& h : draft.horses)
      if (h.number == number) return h;
    throw std::out_of_range("no such fixture horse");
  }

  // Gives the index of the race made for the start.
  size_t AddStart(uint32_t horse, const StartDraft& s) {
    RaceDraft race;
    race.day = s.on ? s.on : DateToDay(s.year, s.month, s.day);
    race.track = s.track;
    race.race = s.race;
    race.distance = s.distance;
    race.surface = s.surface;
    race.par = s.par;
    race.class_flags = s.class_flags;
    race.price = s.price;
    for (int place = 1; place <= s.field; ++place) {
      StarterDraft st;
      st.trainer = kTrainerC;
      st.jockey = kJockeyA;
      st.margin = static_cast<uint8_t>(4 * (place - 1));
      if (place == s.place) {
        st.horse = horse;
        st.trainer = s.trainer;
        st.jockey = s.jockey;
        st.margin = s.margin;
        st.final_figure = s.final_figure;
      } else {
        st.horse = Filler(place);
        if (place == 2 && s.place == 1) st.margin = s.runner_up_margin;
      }
      race.starters.push_back(st);
    }
    draft.races.push_back(race);
    return draft.races.size() - 1;
  }

  DatabaseImage Build() const { return DatabaseImage::Build(draft); }

  DatabaseDraft draft;

 private:
  uint32_t Filler(int place) {
    auto it = fillers_.find(place);
    if (it != fillers_.end()) return it->second;
    const uint32_t number = 900 + static_cast<uint32_t>(place);
    std::string name = "FILLER ";
    name += static_cast<char>('A' + place / 26);
    name += static_cast<char>('A' + place % 26);
    draft.horses.push_back({number, name, kTrainerC, kJockeyA, 30, std::nullopt});
    fillers_[place] = number;
    return number;
  }

  uint32_t next_horse_ = 1;
  std::map<int, uint32_t> fillers_;
};

// Converts the characters the pages use (ASCII, the box characters, the house sign
// of character 127) from UTF-8 to code page 437.
inline std::string ToCp437(const std::string& utf8) {
  static const std::map<std::string, char> kBox = {
      {"│", '\xB3'}, {"─", '\xC4'}, {"┌", '\xDA'}, {"┬", '\xC2'}, {"┐", '\xBF'}, {"├", '\xC3'},
      {"┤", '\xB4'}, {"└", '\xC0'}, {"┴", '\xC1'}, {"┘", '\xD9'}, {"⌂", '\x7F'}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += utf8[i++];
      continue;
    }
    const size_t len = b >= 0xE0 ? 3 : 2;
    auto it = kBox.find(utf8.substr(i, len));
    if (it == kBox.end()) throw std::invalid_argument("no code page 437 byte for " + utf8.substr(i, len));
    out += it->second;
    i += len;
  }
  return out;
}

// Pads a UTF-8 line with blanks to `width` characters.
inline std::string Padded(const std::string& utf8, size_t width) {
  size_t chars = 0;
  for (unsigned char c : utf8) chars += (c & 0xC0) != 0x80;
  return chars >= width ? utf8 : utf8 + std::string(width - chars, ' ');
}

// What the program writes, in UTF-8: the start-up lines with the latest chart date,
// and for each answer the prompt, the page (empty for none) and the empty line.
inline std::string Session(const std::string& latest_date, const std::vector<std::string>& pages) {
  std::string s = "\n\n    " + latest_date + "\n\n";
  for (const std::string& page : pages) s += "\n\n        Horse:  " + page + "\n";
  s += "\n\n        Horse:  \n\n";
  return s;
}

// A page: two empty lines, then each line and its line break.
inline std::string Page(const std::vector<std::string>& lines) {
  std::string s = "\n\n";
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// Compares two output streams line by line (showing both rows of every line that
// differs, with its ends marked), then as whole byte streams. Code-page-437 rows are
// shown in UTF-8.
inline void ExpectSameOutput(const std::string& expected, const std::string& actual,
                             bool cp437 = true) {
  auto visible = [cp437](const std::string& row) { return cp437 ? Cp437ToUtf8(row) : row; };
  auto split = [](const std::string& s) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
      lines.push_back(s.substr(start, nl - start));
    lines.push_back(s.substr(start));
    return lines;
  };
  const auto want = split(expected);
  const auto got = split(actual);
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "(no line)";
    const std::string g = i < got.size() ? got[i] : "(no line)";
    if (w != g)
      ADD_FAILURE() << "line " << i + 1 << " differs\n  expected: [" << visible(w) << "]\n"
                    << "  actual:   [" << visible(g) << "]";
  }
  EXPECT_EQ(expected.size(), actual.size());
  EXPECT_TRUE(expected == actual) << "the output differs from the expected bytes";
}

// The example page: a three-year-old with three starts; the trainer changed between
// its second and first start, and 63 days passed between the oldest two.
inline Fixture ExampleFixture() {
  Fixture f;
  const uint32_t horse = f.AddHorse("SAMPLE NAME", 37);  // foaled 2017: three in 2020
  StartDraft oldest;
  oldest.year = 2019, oldest.month = 10, oldest.day = 13;
  oldest.track = 5, oldest.race = 2, oldest.distance = 1760, oldest.surface = 0x01;  // firm turf
  oldest.final_figure = 84;  // raw -36 + par 112: 39
  oldest.place = 9, oldest.field = 9, oldest.margin = 48, oldest.trainer = kTrainerE;
  f.AddStart(horse, oldest);
  StartDraft middle;
  middle.year = 2019, middle.month = 12, middle.day = 15;
  middle.race = 4, middle.distance = 1430, middle.surface = 2 << 2;  // sloppy dirt
  middle.final_figure = 108;  // 45
  middle.place = 5, middle.field = 6, middle.margin = 18, middle.trainer = kTrainerE;
  f.AddStart(horse, middle);
  StartDraft latest;
  latest.year = 2020, latest.month = 1, latest.day = 5;
  latest.race = 7, latest.distance = 1320;
  latest.place = 1, latest.field = 8, latest.margin = 7, latest.runner_up_margin = 14;
  f.AddStart(horse, latest);
  return f;
}

inline std::vector<std::string> ExamplePageLines() {
  return {
      Padded(" 21       3^SAMPLE NAME              ┌────────┬───────cccccc dddddd", kHeaderWidth),
      Padded(" 21 05Jan20- 7Aqu fast  6.0   1+ 3.2 │        48           │aaaaaaa bbbbbb            MSW", kStartWidth),
      Padded("                                     │        |       eeeeee ffff", kTrainerChangeWidth),
      Padded(" 63 15Dec19- 4Aqu slop  6.5   5- 4.2 │    .45 |            │aaaaaaa bbbbbb            MSW", kStartWidth),
      "       +                             ├        +            ┤",
      "       +                             ├        +            ┤",
      Padded("  - 13Oct19- 2Bel firm  8.0T  9-12.0 │-39~    |            │aaaaaaa bbbbbb            MSW", kStartWidth),
      "                                     └────────┴────────────┘",
  };
}

// The session of the example database with one answer, "SAMPLE NAME", in UTF-8.
inline std::string ExampleSession() { return Session("Sun 05-Jan-2020", {Page(ExamplePageLines())}); }

inline const std::string kStartUpLines = "\n\n    Sun 05-Jan-2020\n\n";
inline const std::string kPrompt = "\n\n        Horse:  ";

inline void ExpectCleanExit(const ProcessResult& r) {
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace turfbook::testing

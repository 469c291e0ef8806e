// SPDX-License-Identifier: MIT
// libFuzzer target for the chart reader: the input is a chart file as the import
// reads it (plain, gzip, xz or a zip of charts). Each chart is refused with its name,
// or read into a day that holds what the database can hold: races numbered 1..15 once
// each, 1..31 starters a race in official order, horses with a letter in their names,
// keys without control characters, margins and positions in their ranges. Nothing
// else may happen: no crash, no exception, no hang, no runaway allocation.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "chartimport/chart_file.h"
#include "chartimport/chart_names.h"
#include "chartimport/input_file.h"
#include "store/text.h"

namespace {

using namespace turfbook;
using namespace turfbook::chartimport;

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckPerson(const ChartPerson& p) {
  Check(HasLetter(p.name) && p.name.size() <= 48);
  Check(std::none_of(p.key.begin(), p.key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }));
}

void CheckDay(const ChartDay& day, DayNumber today) {
  Check(day.track >= 1 && day.track <= kMaxTrackNumber && day.day <= today && !day.races.empty());
  std::set<int> numbers;
  for (const ChartRace& race : day.races) {
    Check(race.number >= 1 && race.number <= kMaxRaceNumber && numbers.insert(race.number).second);
    Check(!race.starters.empty() && race.starters.size() <= static_cast<size_t>(kMaxStarters));
    std::set<std::string> horses;
    int last = 1;
    for (const ChartStarter& s : race.starters) {
      Check(HasLetter(s.horse) && s.horse.size() <= 24 && horses.insert(s.horse).second);
      Check(s.placing <= race.starters.size() && s.finish <= s.placing);
      // Finishers in official order, then those that did not finish.
      if (s.finish > 0) {
        Check(s.finish >= last);
        last = s.finish;
      } else {
        last = kMaxStarters + 1;
      }
      Check(s.margin <= 240 || s.margin == 255);
      if (s.last_start != kNoStart) Check(KeyDay(s.last_start) < day.day);
      CheckPerson(s.trainer);
      CheckPerson(s.jockey);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DayNumber today = DateToDay(2030, 1, 1);
  // A smaller limit than the import's keeps each input's memory within the fuzzer's.
  InputFile input = DecodeInputBytes("fuzz.xml", std::string(reinterpret_cast<const char*>(data), size), 4 << 20);
  Check(input.error.empty() != input.parts.empty());
  if (!input.error.empty()) Check(input.error.rfind("fuzz.xml", 0) == 0);
  NameReport names;
  for (const InputPart& part : input.parts) {
    const ChartReading reading = ReadChartText(part.name, part.bytes, today, names);
    Check(reading.day.has_value() == reading.error.empty());
    if (reading.day) CheckDay(*reading.day, today);
    else Check(reading.error.rfind(part.name + ":", 0) == 0);
    for (const std::string& note : reading.notes) {
      const std::string shown = EscapeControls(note);
      Check(std::none_of(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
    }
  }
  return 0;
}

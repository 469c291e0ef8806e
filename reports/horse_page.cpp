// SPDX-License-Identifier: MIT
#include "reports/horse_page.h"

#include "reports/details_pages.h"

#include <algorithm>

#include "reports/start_line.h"
#include "store/start_walk.h"
#include "store/text.h"

namespace turfbook {

// Builds the page of one horse: a header, a line for each of the newest starts with layoff and
// trainer-change lines between them, and a closing edge. BuildHorsePage settles the name, lets
// LookUp resolve it with the user's help if needed, records the horse in the program state and
// then calls WritePage. While walking the starts, WritePage also fills the start list in the
// state, which holds more starts than the page shows.
HorsePageWindows::~HorsePageWindows() = default;

namespace {

constexpr size_t kLookUpChars = 24;
constexpr size_t kShownNameChars = 20;
constexpr int kTrainerColumn = 55;

// Makes 23 characters. Placed at column 38, the divider falls on column 47 and the right corner on
// column 60, the columns that the lines between the edges use.
std::string BoxEdge(char left, char divider, char right) {
  std::string edge(1, left);
  edge += std::string(8, kBoxHorizontal);
  edge += divider;
  edge += std::string(12, kBoxHorizontal);
  edge += right;
  return edge;
}

std::string LayoffLine() {
  std::string line(kPageWidth, ' ');
  // Columns are counted from 1, hence the - 1 in each index.
  line[8 - 1] = '+';
  line[38 - 1] = kBoxLayoffLeft;
  line[47 - 1] = '+';
  line[60 - 1] = kBoxLayoffRight;
  return line;
}

void PutLayoffLines(Page& page, int days) {
  for (int n = LayoffLineCount(days); n > 0; --n) page.PutLine(LayoffLine());
}

std::string TrainerChangeLine(const std::string& trainer_name) {
  std::string line(kPageWidth, ' ');
  line[8 - 1] = '-';
  line[38 - 1] = kBoxVertical;
  line[47 - 1] = '|';
  line[60 - 1] = kBoxVertical;
  PlaceText(line, kTrainerColumn, ShownPersonName(trainer_name));
  return line;
}

// Younger horses stand further right.
int AgeIndent(int age) {
  if (age >= 5) return 0;
  if (age == 4) return 2;
  if (age == 3) return 4;
  return 6;
}

std::string HeaderLine(const HorseRecord& horse, const std::string& look_up_name,
                       std::optional<int> days, int current_year, const std::string& trainer_name) {
  std::string line(kPageWidth, ' ');
  line[3 - 1] = '-';
  PlaceText(line, 38, BoxEdge(kBoxTopLeft, kBoxTopDivider, kBoxTopRight));
  if (days) PlaceText(line, 1, RightAligned(*days, 3));
  const int age = horse.AgeIn(current_year);
  const bool known = horse.KnowsFoalingYear();
  PlaceText(line, 6 + (known ? AgeIndent(age) : 0),
            (known ? RightAligned(age, 2) : std::string("  ")) + horse.MarkChar() +
                look_up_name.substr(0, kShownNameChars));
  // The trainer's name covers the right end of the top edge.
  PlaceText(line, kTrainerColumn, ShownPersonName(trainer_name));
  return line;
}

std::string ClosingLine() {
  std::string line(kPageWidth, ' ');
  PlaceText(line, 38, BoxEdge(kBoxBottomLeft, kBoxBottomDivider, kBoxBottomRight));
  return line;
}

// Resolves the name through the horse index, going through the not-found list as
// often as the user picks from it. Nothing when the list was cancelled.
std::optional<int32_t> LookUp(std::string& look_up_name, RacingStores& stores, StartList& starts,
                              HorsePageWindows& windows, HorseRecord& horse) {
  for (;;) {
    // Cleared on each pass, so a cancelled look-up leaves no starts of the previous horse behind.
    starts.Reset();
    // The count goes with the keys: no starts are listed until some are found.
    starts.count = 0;
    // Padding is repeated on each pass because a picked name replaces the text.
    look_up_name = PadText(look_up_name, kLookUpChars);
    const int32_t found = stores.horses.FindHorseName(look_up_name, horse);
    if (found > 0) return found;
    // A result of 0 or less means not found and is handed on to the window as it came.
    std::optional<std::string> picked = windows.ShowNearHorses(found);
    if (!picked) return std::nullopt;
    look_up_name = *picked;
  }
}

// The lines under the header: for the newest `written` starts a trainer-change line
// where the trainer changed, the start line and its layoff lines; the walk goes on to
// `limit` starts for on_start. on_start(i, start, facts) sees every start
// (facts only for the written ones, else null).
template <typename Put, typename OnStart>
void WriteStarts(const HorseRecord& horse, RacingStores& stores, DayNumber first_chart_date, int view_mode,
                 int written, int limit, bool between_lines, Put&& put, OnStart&& on_start) {
  uint16_t previous_trainer = horse.trainer;
  uint16_t reference_distance = 0;
  int reference_par = 0;
  auto visit = [&](const WalkedStart& start) {
    const int i = start.index + 1;
    const StarterRecord starter = DecodeStarterRecord(start.record);
    if (i > written) {
      on_start(i, start, static_cast<const StartFacts*>(nullptr));
      return starter.previous;
    }
    // A start whose trainer is not known (a race known from past-performance lines)
    // is no change of trainer.
    if (starter.trainer != 0 && starter.trainer != previous_trainer) {
      if (between_lines) put(TrainerChangeLine(stores.trainers.PersonNameByNumber(starter.trainer)));
      previous_trainer = starter.trainer;
    }
    const StartFacts facts = ReadStartFacts(stores, start.key, start.found);
    if (i == 1) {
      reference_distance = facts.header.distance;
      reference_par = ReferencePar(facts.header);
    }
    on_start(i, start, &facts);
    put(FormatStartLine(facts, reference_distance, reference_par, view_mode));
    if (std::optional<int> gap = DayGap(start.key, facts.starter.previous); gap && between_lines)
      for (int n = LayoffLineCount(*gap); n > 0; --n) put(LayoffLine());
    return starter.previous;
  };
  WalkStarts(stores.charts, horse.latest_start, first_chart_date, limit,
             kMatchStart, visit);
}

// Writes the page of `horse` (looked up as look_up_name) and fills result.starts
// from entry 1 on.
void WritePage(const HorseRecord& horse, const std::string& look_up_name, RacingStores& stores,
               const StartupValues& days, int view_mode, Page& page, HorsePageResult& result) {
  StartList& starts = result.starts;
  // Rows 1 and 2 stay blank.
  page.PutLine("");
  page.PutLine("");

  starts.keys[1] = horse.latest_start;
  std::optional<int> since;
  if (horse.latest_start != kNoStart)
    since = std::min(static_cast<int>(days.startup_day) - KeyDay(horse.latest_start), 999);
  // A horse known only from past-performance lines has no trainer known (0).
  page.PutLine(HeaderLine(horse, look_up_name, since, days.current_year,
                          horse.trainer == 0 ? std::string() : stores.trainers.PersonNameByNumber(horse.trainer)));
  if (since) PutLayoffLines(page, *since);

  // Every start goes into the start list (1..30); the newest seven onto the page.
  WriteStarts(
      horse, stores, days.first_chart_date, view_mode, kWrittenStarts, kMaxListedStarts, true,
      [&](const std::string& line) { page.PutLine(line); },
      [&](int i, const WalkedStart& start, const StartFacts* facts) {
        starts.records[i] = start.found;
        starts.keys[i + 1] = DecodeStarterRecord(start.record).previous;
        starts.count = i;
        if (i == 1 && facts) result.latest_start_jockey = facts->starter.jockey;
        // Its start line is the next one put.
        if (facts) starts.page_rows[i] = page.CursorRow();
      });
  // A dead heat or a disqualification marks the finish (column 29).
  for (int i = 1; i <= starts.count && i <= kWrittenStarts; ++i) {
    if (starts.page_rows[i] <= 0) continue;
    if (const std::optional<RaceDetails> race = stores.details.Race(starts.keys[i])) {
      const char mark = FinishMark(race->Start(KeyLineIndex(starts.keys[i])));
      if (mark != ' ') page.PutAt(starts.page_rows[i], 29, std::string(1, mark));
    }
  }
  page.PutLine(ClosingLine());
  starts.selected = 0;
  result.written = true;
}

// What a found horse gives besides its starts.
void TakeHorse(const HorseRecord& horse, int32_t record, const std::string& look_up_name,
               HorsePageResult& result) {
  result.found = true;
  result.starts.keys[0] = horse.number;
  result.starts.records[0] = record;
  result.print_title = look_up_name;
  result.history_name = look_up_name;
  result.horse = horse.number;
  result.trainer = horse.trainer;
  result.jockey = horse.jockey;
}

}  // namespace

std::vector<std::string> HorseStartLines(const HorseRecord& horse, RacingStores& stores,
                                         DayNumber first_chart_date, int view_mode, int starts,
                                         bool between_lines) {
  std::vector<std::string> lines;
  WriteStarts(
      horse, stores, first_chart_date, view_mode, starts, starts, between_lines,
      [&](const std::string& line) { lines.push_back(line); },
      [](int, const WalkedStart&, const StartFacts*) {});
  if (!lines.empty()) lines.push_back(ClosingLine());
  return lines;
}

void BuildHorsePage(const HorsePageRequest& request, RacingStores& stores, Page& page,
                    HorsePageWindows& windows, HorsePageResult& result) {
  result = HorsePageResult();
  page.ClearPage();
  page.StartPage();
  std::string look_up_name(request.pending_name ? *request.pending_name : request.typed_name);
  if (look_up_name.empty()) return;
  look_up_name = UpperText(look_up_name);

  result.looked_up = true;
  HorseRecord horse;
  const std::optional<int32_t> record = LookUp(look_up_name, stores, result.starts, windows, horse);
  if (!record) return;
  TakeHorse(horse, *record, look_up_name, result);
  WritePage(horse, look_up_name, stores, request.days, request.view_mode, page, result);
}

bool RebuildHorsePage(const StartList& shown, const std::string& print_title, const StartupValues& days,
                      int view_mode, RacingStores& stores, Page& page, HorsePageResult& result) {
  result = HorsePageResult();
  const int32_t record = shown.records[0];
  if (record < 1 || print_title.empty()) return false;
  const HorseRecord horse = stores.horses.ReadHorseRecord(record);
  result.looked_up = true;
  TakeHorse(horse, record, print_title, result);
  // Entry 0 stays as the page was built, whatever the horse record says now.
  result.starts.keys[0] = shown.keys[0];
  page.ClearPage();
  page.StartPage();
  WritePage(horse, print_title, stores, days, view_mode, page, result);
  return true;
}

}  // namespace turfbook

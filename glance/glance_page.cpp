// SPDX-License-Identifier: MIT
#include "glance/glance_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "reports/box_chars.h"
#include "reports/figures.h"
#include "store/start_walk.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook::glance {

namespace {

constexpr size_t kPersonChars = 24;
// Columns are counted from 1: the figure box spans columns 38 to 60, its divider
// stands at 47.
constexpr size_t kBoxColumn = 38;
constexpr size_t kDividerColumn = 47;
constexpr size_t kBoxWidth = 23;
constexpr int kCellHome = 46;
constexpr int kCellLeftmost = 39;
constexpr int kDayCountCap = 999;

std::string Box(char left, char fill, char divider, char right) {
  std::string s(kBoxWidth, fill);
  s.front() = left;
  s[kDividerColumn - kBoxColumn] = divider;
  s.back() = right;
  return s;
}

const std::string& StartBox() {
  static const std::string box = Box(kBoxVertical, ' ', '|', kBoxVertical);
  return box;
}
const std::string& LayoffLine() {
  static const std::string line = "       +" + std::string(29, ' ') +
                                  Box(kBoxLayoffLeft, ' ', '+', kBoxLayoffRight);
  return line;
}
const std::string& ClosingLine() {
  static const std::string line =
      std::string(37, ' ') + Box(kBoxBottomLeft, kBoxHorizontal, kBoxBottomDivider, kBoxBottomRight);
  return line;
}
// Columns 38 to 54: the left part of the top edge, which the trainer's name follows.
const std::string& TopEdge() {
  static const std::string edge = Box(kBoxTopLeft, kBoxHorizontal, kBoxTopDivider, kBoxHorizontal)
                                      .substr(0, 17);
  return edge;
}
// Columns 38 to 54 of a trainer-change line.
const std::string& TrainerChangeBox() {
  static const std::string box = StartBox().substr(0, 17);
  return box;
}

// A winner (line index 1) in a field of more than one shows the runner-up's margin.
bool ShowsRunnerUpMargin(const RaceHeader& race, ChartKey key) {
  return KeyLineIndex(key) == 1 && race.starters > 1;
}

// The code of the track: the console's own older table below 64, so that its three
// older codes stay, and the full table above.
std::string ConsoleTrackCode(int track) {
  return track < 64 ? GlanceTrackCode(track) : TrackCode(track);
}

// Pages are written straight into the output text: no line, field or name is built
// as a text of its own. The small fields come from tables made once from the shared
// text helpers, so that they read exactly as those helpers write them.

// One line being written, held in place: it goes to the output text in one piece.
// The longest line is 90 characters (a day count of six, with its sign, at most 93).
class Line {
 public:
  void Add(char c) { data_[size_++] = c; }
  void Add(const char* text, size_t n) {
    std::memcpy(data_ + size_, text, n);
    size_ += n;
  }
  void Add(std::string_view text) { Add(text.data(), text.size()); }
  void Fill(size_t n, char c) {
    std::memset(data_ + size_, c, n);
    size_ += n;
  }
  char* At(size_t i) { return data_ + i; }
  size_t Size() const { return size_; }
  void AppendTo(std::string& out) {
    data_[size_++] = '\n';
    out.append(data_, size_);
    size_ = 0;
  }

 private:
  char data_[128];
  size_t size_ = 0;
};

template <size_t N>
struct FieldTable {
  std::array<std::array<char, 4>, N> text{};
  std::array<uint8_t, N> size{};
  void Set(size_t i, const std::string& value) {
    size[i] = static_cast<uint8_t>(std::min<size_t>(value.size(), 4));
    std::memcpy(text[i].data(), value.data(), size[i]);
  }
  void AddTo(Line& line, size_t i) const { line.Add(text[i].data(), size[i]); }
};

struct Fields {
  FieldTable<256> margin;     // by margin byte
  FieldTable<256> surface;    // by surface byte
  FieldTable<16> condition;   // by turf flag * 8 + condition code
  FieldTable<128> track;      // by track number
  Fields() {
    for (int i = 0; i < 256; ++i) {
      margin.Set(i, MarginAmount(static_cast<uint8_t>(i)));
      surface.Set(i, SurfaceChar(static_cast<uint8_t>(i)));
    }
    for (int i = 0; i < 16; ++i) condition.Set(i, ConditionText(i / 8, i % 8));
    for (int i = 0; i < 128; ++i) track.Set(i, ConsoleTrackCode(i));
  }
};

const Fields& SharedFields() {
  static const Fields fields;
  return fields;
}

// The decimal text of value, right-aligned in width (never cut), as RightAligned.
void AddRight(Line& line, int value, size_t width) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const size_t n = static_cast<size_t>(end - digits);
  if (n < width) line.Fill(width - n, ' ');
  line.Add(digits, n);
}

void AddDayCount(Line& line, int days) { AddRight(line, std::min(days, kDayCountCap), 3); }

void AddShortDate(Line& line, DayNumber d) {
  char date[7];
  WriteShortDate(d, date);
  line.Add(date, sizeof date);
}

void AddFurlongs(Line& line, uint16_t yards) {
  char furlongs[kFurlongsChars];
  line.Add(furlongs, WriteFurlongs(yards, furlongs));
}

// The first 24 characters of a person's name, in lower case.
void AddPerson(Line& line, const Registry& registry, uint32_t number) {
  const std::string_view name = registry.PersonName(number);
  const size_t n = std::min(name.size(), kPersonChars);
  char* to = line.At(line.Size());
  line.Add(name.data(), n);
  line.Fill(kPersonChars - n, ' ');
  // All 24 at once (the blanks stay blanks), which the compiler turns into a few
  // vector operations.
  for (size_t i = 0; i < kPersonChars; ++i) {
    const unsigned char c = static_cast<unsigned char>(to[i]);
    to[i] = static_cast<char>(static_cast<unsigned>(c - 'A') < 26u ? c + ('a' - 'A') : c);
  }
}

class PageWriter {
 public:
  PageWriter(RacingStores& stores, std::string& out)
      : stores_(stores), out_(out), fields_(SharedFields()) {}

  // Ends the line being written; gives true once the line counter has reached its
  // limit.
  bool EndLine() {
    line_.AppendTo(out_);
    return ++counter_ >= kLineLimit;
  }
  bool PutLayoffs(int days) {
    for (int i = 0; i < LayoffLineCount(days); ++i) {
      line_.Add(LayoffLine());
      if (EndLine()) return true;
    }
    return false;
  }
  void PutHeader(const HorseRecord& horse, std::string_view shown_name, DayNumber today,
                 int current_year, bool has_start);
  void PutBody(const HorseRecord& horse, std::span<const StartEntry> entries,
               const ReferenceValues& ref, int header_days, bool has_start);
  void WriteStartLine(const StartEntry& entry, const ReferenceValues& ref);

 private:
  RacingStores& stores_;
  std::string& out_;
  const Fields& fields_;
  Line line_;
  int counter_ = 0;
};

void PageWriter::PutHeader(const HorseRecord& horse, std::string_view shown_name,
                           DayNumber today, int current_year, bool has_start) {
  const int age = horse.AgeIn(current_year);
  const bool known = horse.KnowsFoalingYear();
  const int indent = !known || age >= 5 ? 0 : age == 4 ? 2 : 4;
  if (has_start)
    AddDayCount(line_, static_cast<int>(today) - KeyDay(horse.latest_start));
  else
    line_.Add("  -");
  line_.Add(' ');
  line_.Fill(static_cast<size_t>(indent), ' ');
  if (!known) {
    line_.Add("   ");
    line_.Add(horse.MarkChar());
  } else if (age == 15) {
    line_.Add("    ");
  } else {
    AddRight(line_, age, 3);
    line_.Add(horse.MarkChar());
  }
  line_.Add(shown_name);
  line_.Fill(static_cast<size_t>(9 - indent), ' ');
  line_.Add(TopEdge());
  // A horse known only from past-performance lines has no trainer known (0).
  if (horse.trainer == 0) line_.Fill(kPersonChars, ' ');
  else AddPerson(line_, stores_.trainers, horse.trainer);
  // The header line does not count towards the line limit.
  line_.AppendTo(out_);
}

void PageWriter::WriteStartLine(const StartEntry& entry, const ReferenceValues& ref) {
  const RaceHeader& race = entry.race;
  const StarterRecord& starter = entry.starter;
  const KeyWordParts parts = SplitKeyWord(KeyLowWord(starter.key));

  // Columns 1-3: days since the previous start.
  if (KeyDay(starter.previous) == kNoDay)
    line_.Add("  -");
  else
    AddDayCount(line_, static_cast<int>(KeyDay(starter.key)) - KeyDay(starter.previous));
  line_.Add(' ');
  // Columns 5-17: date, race number and track.
  AddShortDate(line_, KeyDay(starter.key));
  line_.Add('-');
  AddRight(line_, parts.race, 2);
  fields_.track.AddTo(line_, static_cast<size_t>(parts.track) & 127);
  line_.Add(' ');
  // Columns 19-28: condition, furlongs, surface; none for a race known only as a
  // chart's last start.
  const bool header_unknown = entry.trailer.class_byte & kHeaderUnknown;
  if (header_unknown) {
    line_.Fill(10, ' ');
  } else {
    fields_.condition.AddTo(line_, (race.Turf() ? 8u : 0u) + static_cast<size_t>(race.Condition()));
    line_.Add(' ');
    AddFurlongs(line_, race.distance);
    fields_.surface.AddTo(line_, race.surface);
  }
  // Columns 29-32: the order of finish that the key's line index carries.
  if (parts.line == 0 || parts.line > 30) {
    line_.Add("   -");
  } else {
    AddRight(line_, parts.line, 3);
    line_.Add(parts.line == 1 ? '+' : '-');
  }
  fields_.margin.AddTo(line_, entry.shown_margin);
  line_.Add(' ');

  // Columns 38-60: the box with the floating figure cell.
  const size_t box = line_.Size();
  line_.Add(StartBox());
  const std::optional<int> figure = Figure60(starter.final_figure, race.par[0]);
  const int column = FigureCellColumn(kCellHome, kCellLeftmost, figure, ref.par);
  char* cell = line_.At(box + static_cast<size_t>(column) - kBoxColumn);
  // Without a mark or a tilde the box character underneath stays.
  if (race.Turf())
    cell[0] = '-';
  else if (race.Condition() == 2 || race.Condition() == 3)
    cell[0] = '.';
  WriteFigureDigits(figure, &cell[1]);
  if (OtherSideOfMile(race.distance, ref.typical_distance)) cell[3] = '~';

  // Columns 61-90: jockey, class code.
  // A start in a race known from past-performance lines may have no jockey known.
  if ((entry.trailer.class_byte & kPartialRace) && starter.jockey == 0) line_.Fill(kPersonChars, ' ');
  else AddPerson(line_, stores_.jockeys, starter.jockey);
  line_.Add("  ");
  const std::string code = header_unknown ? std::string() : ClassCode(entry.trailer.class_flags, entry.trailer.price);
  const size_t n = std::min<size_t>(code.size(), 4);
  line_.Add(code.data(), n);
  line_.Fill(4 - n, ' ');
}

void PageWriter::PutBody(const HorseRecord& horse, std::span<const StartEntry> entries,
                         const ReferenceValues& ref, int header_days, bool has_start) {
  if (has_start && PutLayoffs(header_days)) return;
  uint16_t previous_trainer = horse.trainer;
  const size_t count = std::min(entries.size(), static_cast<size_t>(kMaxStarts));
  for (size_t i = 0; i < count; ++i) {
    const StarterRecord& starter = entries[i].starter;
    if (starter.trainer != 0 && starter.trainer != previous_trainer) {
      previous_trainer = starter.trainer;
      line_.Fill(37, ' ');
      line_.Add(TrainerChangeBox());
      AddPerson(line_, stores_.trainers, starter.trainer);
      if (EndLine()) return;
    }
    WriteStartLine(entries[i], ref);
    if (EndLine()) return;
    if (i + 1 == static_cast<size_t>(kMaxStarts)) break;
    if (KeyDay(starter.previous) != kNoDay &&
        PutLayoffs(static_cast<int>(KeyDay(starter.key)) - KeyDay(starter.previous)))
      return;
  }
}

}  // namespace

void WriteLookUpName(std::string_view typed, char (&out)[kHorseNameChars]) {
  // What is kept of the typed name is longer than what is looked up.
  static_assert(kTypedNameChars >= static_cast<size_t>(kHorseNameChars));
  const size_t n = std::min(typed.size(), std::size(out));
  for (size_t i = 0; i < n; ++i) {
    const char c = typed[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::fill(out + n, std::end(out), ' ');
}

std::string LookUpName(std::string_view typed) {
  char name[kHorseNameChars];
  WriteLookUpName(typed, name);
  return std::string(name, std::size(name));
}

StartList CollectStarts(Charts& charts, const ChartDateRange& dates, ChartKey latest) {
  StartList list;
  std::array<int32_t, kMaxStarts> header_records{};
  WalkStarts(charts, latest, dates.first, kMaxStarts, kMatchRace, [&](const WalkedStart& start) {
    StartEntry& entry = list.entries[list.count];
    const int32_t header_record = start.found;
    entry.race = DecodeRaceHeader(start.record);
    // The trailer and a winner's runner-up are asked for now and read once the walk
    // is done, so that their loads overlap the walk's next look-ups. The starter
    // record came with the header (FindChartKey).
    charts.PrefetchRaceTrailer(header_record, entry.race);
    if (ShowsRunnerUpMargin(entry.race, start.key)) charts.ChartFile().Prefetch(int64_t{header_record} + 2);
    entry.starter = charts.ReadStarter(header_record, KeyLineIndex(start.key));
    header_records[list.count++] = header_record;
    return entry.starter.previous;
  });
  for (size_t i = 0; i < list.count; ++i) {
    StartEntry& entry = list.entries[i];
    entry.trailer = charts.ReadRaceTrailer(header_records[i], entry.race);
    // A winner shows the runner-up's margin; a winner in a field of one keeps its own,
    // as the record after it is the race trailer.
    entry.shown_margin = ShowsRunnerUpMargin(entry.race, entry.starter.key)
                             ? charts.ReadStarter(header_records[i], 2).margin
                             : entry.starter.margin;
  }
  return list;
}

void SortNewestFirst(std::span<StartEntry> entries) {
  // An insertion sort: stable, and in place for the seven entries at most.
  for (size_t i = 1; i < entries.size(); ++i) {
    const StartEntry moved = entries[i];
    size_t j = i;
    for (; j > 0 && entries[j - 1].race.key < moved.race.key; --j) entries[j] = entries[j - 1];
    entries[j] = moved;
  }
}

int RoundHalfEven(int sum, int count) {
  int quotient = sum / count;
  int remainder = sum % count;
  // Make the remainder non-negative, so that quotient is the floor.
  if (remainder < 0) {
    remainder += count;
    --quotient;
  }
  if (2 * remainder > count || (2 * remainder == count && quotient % 2 != 0)) ++quotient;
  return quotient;
}

ReferenceValues ComputeReferenceValues(std::span<const StartEntry> entries) {
  int sum = 0;
  int counted = 0;
  int short_races = 0;
  int long_races = 0;
  for (const StartEntry& entry : entries.first(std::min<size_t>(entries.size(), 3))) {
    const RaceHeader& race = entry.race;
    for (uint8_t par : race.par) {
      if (IsExcessMissing(par)) continue;
      sum += DecodeExcess120(par);
      ++counted;
    }
    (race.distance < kMileYards ? short_races : long_races) += 1;
  }
  ReferenceValues ref;
  ref.par = Scale60(counted == 0 ? 0 : RoundHalfEven(sum, counted));
  ref.typical_distance = short_races < long_races ? 1760 : 1320;
  return ref;
}

bool AppendHorsePage(RacingStores& stores, std::string_view typed_name, DayNumber today,
                     int current_year, std::string& out) {
  char looked_up[kHorseNameChars];
  WriteLookUpName(typed_name, looked_up);
  const std::string_view name(looked_up, kHorseNameChars);
  HorseRecord horse;
  if (stores.horses.FindHorseName(name, horse) < 1) return false;
  // Day FFFF is no key at all: the horse has no start to count from.
  const bool has_start = KeyDay(horse.latest_start) != kNoDay;
  if (has_start && KeyDay(horse.latest_start) < stores.dates.first) return false;

  StartList starts = CollectStarts(stores.charts, stores.dates, horse.latest_start);
  SortNewestFirst(starts.Entries());
  const ReferenceValues ref = ComputeReferenceValues(starts.Entries());
  const int header_days = static_cast<int>(today) - KeyDay(horse.latest_start);

  // A page that the store's error cuts off is not shown in part.
  const size_t start = out.size();
  try {
    out += "\n\n";
    PageWriter page(stores, out);
    page.PutHeader(horse, name.substr(0, kShownNameChars), today,
                   current_year, has_start);
    page.PutBody(horse, starts.Entries(), ref, header_days, has_start);
    out += ClosingLine();
    out += '\n';
  } catch (...) {
    out.resize(start);
    throw;
  }
  return true;
}

}  // namespace turfbook::glance

// SPDX-License-Identifier: MIT
#include "glance/glance_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "reports/box_chars.h"
#include "reports/cp437.h"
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

// A winner (line index 1) in a field of more than one shows the runner-up's margin.
bool ShowsRunnerUpMargin(const RaceHeader& race, ChartKey key) {
  return KeyLineIndex(key) == 1 && race.starters > 1;
}

// The code of the track: the console's own older table below 64, so that its three
// older codes stay, and the full table above.
std::string ConsoleTrackCode(int track) {
  return track < 64 ? GlanceTrackCode(track) : TrackCode(track);
}

// Pages are written straight into a page held in place, in the output's encoding: no
// line, field or name is built as a text of its own. The box pieces and the small
// fields come from tables made once from the shared text helpers and encoded once, so
// that they read exactly as those helpers write them; other text is encoded as it is
// written.

// Code page 437 as it is, or UTF-8.
std::string Encoded(const std::string& cp437, bool utf8) { return utf8 ? Cp437ToUtf8(cp437) : cp437; }

// Bytes 127..255 are the ones code page 437 and UTF-8 write differently.
bool AllPlain(const char* text, size_t n) {
  // A byte of 127 or more has its top bit set either itself or once 1 is added to it;
  // bytes taken as bytes let the compiler test many at once.
  uint8_t flags = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    flags |= static_cast<uint8_t>(c | static_cast<uint8_t>(c + 1));
  }
  return (flags & 0x80) == 0;
}

// The page being written. Its largest, 23 lines of 93 characters of three bytes each,
// fits.
class PageText {
 public:
  explicit PageText(bool utf8) : utf8_(utf8) {}

  void Add(char c) { data_[size_++] = c; }
  void Add(const char* bytes, size_t n) {
    std::memcpy(data_ + size_, bytes, n);
    size_ += n;
  }
  void Add(std::string_view bytes) { Add(bytes.data(), bytes.size()); }
  // Code-page-437 text that may hold characters other than ASCII.
  void AddText(const char* text, size_t n) {
    if (!utf8_ || AllPlain(text, n)) {
      Add(text, n);
      return;
    }
    const std::string utf8 = Cp437ToUtf8(std::string_view(text, n));
    Add(utf8);
  }
  void Fill(size_t n, char c) {
    std::memset(data_ + size_, c, n);
    size_ += n;
  }
  // Byte i of the line being written.
  char* At(size_t i) { return data_ + line_start_ + i; }
  // The bytes of the line written so far.
  size_t LineSize() const { return size_ - line_start_; }
  void EndLine() {
    data_[size_++] = '\n';
    line_start_ = size_;
  }
  std::string_view Text() const { return {data_, size_}; }

 private:
  static constexpr size_t kCapacity = 23 * 93 * 3 + 64;
  bool utf8_;
  size_t size_ = 0;
  size_t line_start_ = 0;
  char data_[kCapacity];
};

template <size_t N>
struct FieldTable {
  // At most four characters, encoded.
  std::array<std::array<char, 12>, N> text{};
  std::array<uint8_t, N> size{};
  void Set(size_t i, const std::string& value, bool utf8) {
    const std::string shown = Encoded(value.substr(0, 4), utf8);
    size[i] = static_cast<uint8_t>(shown.size());
    std::memcpy(text[i].data(), shown.data(), size[i]);
  }
  void AddTo(PageText& page, size_t i) const { page.Add(text[i].data(), size[i]); }
};

// The pieces of every page, in one encoding.
struct Pieces {
  FieldTable<256> margin;     // by margin byte
  FieldTable<256> surface;    // by surface byte
  FieldTable<16> condition;   // by turf flag * 8 + condition code
  FieldTable<128> track;      // by track number
  std::string start_box;      // columns 38 to 60 of a start line
  size_t box_edge = 1;        // the bytes of the box's left edge
  std::string layoff_line;
  std::string closing_line;
  std::string top_edge;       // columns 38 to 54 of the header, which the trainer follows
  std::string trainer_change_box;  // columns 38 to 54 of a trainer-change line

  explicit Pieces(bool utf8) {
    for (int i = 0; i < 256; ++i) {
      margin.Set(i, MarginAmount(static_cast<uint8_t>(i)), utf8);
      surface.Set(i, SurfaceChar(static_cast<uint8_t>(i)), utf8);
    }
    for (int i = 0; i < 16; ++i) condition.Set(i, ConditionText(i / 8, i % 8), utf8);
    for (int i = 0; i < 128; ++i) track.Set(i, ConsoleTrackCode(i), utf8);
    const std::string box = Box(kBoxVertical, ' ', '|', kBoxVertical);
    start_box = Encoded(box, utf8);
    box_edge = Encoded(box.substr(0, 1), utf8).size();
    layoff_line = Encoded("       +" + std::string(29, ' ') + Box(kBoxLayoffLeft, ' ', '+', kBoxLayoffRight), utf8);
    closing_line =
        Encoded(std::string(37, ' ') + Box(kBoxBottomLeft, kBoxHorizontal, kBoxBottomDivider, kBoxBottomRight), utf8);
    top_edge = Encoded(Box(kBoxTopLeft, kBoxHorizontal, kBoxTopDivider, kBoxHorizontal).substr(0, 17), utf8);
    trainer_change_box = Encoded(box.substr(0, 17), utf8);
  }
};

const Pieces& SharedPieces(bool utf8) {
  static const Pieces cp437(false);
  static const Pieces utf8_pieces(true);
  return utf8 ? utf8_pieces : cp437;
}

// The decimal text of value, right-aligned in width (never cut), as RightAligned.
void AddRight(PageText& page, int value, size_t width) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const size_t n = static_cast<size_t>(end - digits);
  if (n < width) page.Fill(width - n, ' ');
  page.Add(digits, n);
}

void AddDayCount(PageText& page, int days) { AddRight(page, std::min(days, kDayCountCap), 3); }

void AddShortDate(PageText& page, DayNumber d) {
  char date[7];
  WriteShortDate(d, date);
  page.Add(date, sizeof date);
}

void AddFurlongs(PageText& page, uint16_t yards) {
  char furlongs[kFurlongsChars];
  page.Add(furlongs, WriteFurlongs(yards, furlongs));
}

// The first 24 characters of a person's name, in lower case.
void AddPerson(PageText& page, const Registry& registry, uint32_t number) {
  const std::string_view name = registry.PersonName(number);
  const size_t n = std::min(name.size(), kPersonChars);
  char lower[kPersonChars];
  std::memcpy(lower, name.data(), n);
  std::memset(lower + n, ' ', kPersonChars - n);
  // All 24 at once (the blanks stay blanks), which the compiler turns into a few
  // vector operations.
  for (size_t i = 0; i < kPersonChars; ++i) {
    const auto c = static_cast<uint8_t>(lower[i]);
    const auto letter = static_cast<uint8_t>(c - 'A');
    lower[i] = static_cast<char>(letter < 26 ? static_cast<uint8_t>(c + ('a' - 'A')) : c);
  }
  page.AddText(lower, kPersonChars);
}

class PageWriter {
 public:
  PageWriter(RacingStores& stores, PageText& page, const Pieces& pieces)
      : stores_(stores), page_(page), pieces_(pieces) {}

  // Ends the line being written; gives true once the line counter has reached its
  // limit.
  bool EndLine() {
    page_.EndLine();
    return ++counter_ >= kLineLimit;
  }
  bool PutLayoffs(int days) {
    for (int i = 0; i < LayoffLineCount(days); ++i) {
      page_.Add(pieces_.layoff_line);
      if (EndLine()) return true;
    }
    return false;
  }
  void PutHeader(const HorseRecord& horse, std::string_view shown_name, DayNumber today,
                 int current_year, bool has_start);
  void PutBody(const HorseRecord& horse, std::span<const StartEntry> entries,
               const ReferenceValues& ref, int header_days, bool has_start);
  void WriteStartLine(const StartEntry& entry, const ReferenceValues& ref);
  void PutClosingLine() {
    page_.Add(pieces_.closing_line);
    page_.EndLine();
  }

 private:
  RacingStores& stores_;
  PageText& page_;
  const Pieces& pieces_;
  int counter_ = 0;
};

void PageWriter::PutHeader(const HorseRecord& horse, std::string_view shown_name,
                           DayNumber today, int current_year, bool has_start) {
  const int age = horse.AgeIn(current_year);
  const bool known = horse.KnowsFoalingYear();
  const int indent = !known || age >= 5 ? 0 : age == 4 ? 2 : 4;
  if (has_start)
    AddDayCount(page_, static_cast<int>(today) - KeyDay(horse.latest_start));
  else
    page_.Add("  -");
  page_.Add(' ');
  page_.Fill(static_cast<size_t>(indent), ' ');
  if (!known) {
    page_.Add("   ");
    page_.Add(horse.MarkChar());
  } else if (age == 15) {
    page_.Add("    ");
  } else {
    AddRight(page_, age, 3);
    page_.Add(horse.MarkChar());
  }
  page_.AddText(shown_name.data(), shown_name.size());
  page_.Fill(static_cast<size_t>(9 - indent), ' ');
  page_.Add(pieces_.top_edge);
  // A horse known only from past-performance lines has no trainer known (0).
  if (horse.trainer == 0) page_.Fill(kPersonChars, ' ');
  else AddPerson(page_, stores_.trainers, horse.trainer);
  // The header line does not count towards the line limit.
  page_.EndLine();
}

void PageWriter::WriteStartLine(const StartEntry& entry, const ReferenceValues& ref) {
  const RaceHeader& race = entry.race;
  const StarterRecord& starter = entry.starter;
  const KeyWordParts parts = SplitKeyWord(KeyLowWord(starter.key));

  // Columns 1-3: days since the previous start.
  if (KeyDay(starter.previous) == kNoDay)
    page_.Add("  -");
  else
    AddDayCount(page_, static_cast<int>(KeyDay(starter.key)) - KeyDay(starter.previous));
  page_.Add(' ');
  // Columns 5-17: date, race number and track.
  AddShortDate(page_, KeyDay(starter.key));
  page_.Add('-');
  AddRight(page_, parts.race, 2);
  pieces_.track.AddTo(page_, static_cast<size_t>(parts.track) & 127);
  page_.Add(' ');
  // Columns 19-28: condition, furlongs, surface; none for a race known only as a
  // chart's last start.
  const bool header_unknown = entry.trailer.class_byte & kHeaderUnknown;
  if (header_unknown) {
    page_.Fill(10, ' ');
  } else {
    pieces_.condition.AddTo(page_, (race.Turf() ? 8u : 0u) + static_cast<size_t>(race.Condition()));
    page_.Add(' ');
    AddFurlongs(page_, race.distance);
    pieces_.surface.AddTo(page_, race.surface);
  }
  // Columns 29-32: the order of finish that the key's line index carries.
  if (parts.line == 0 || parts.line > 30) {
    page_.Add("   -");
  } else {
    AddRight(page_, parts.line, 3);
    page_.Add(parts.line == 1 ? '+' : '-');
  }
  pieces_.margin.AddTo(page_, entry.shown_margin);
  page_.Add(' ');

  // Columns 38-60: the box with the floating figure cell, which stays inside the
  // box's edges (columns 39 to 59).
  const size_t box = page_.LineSize();
  page_.Add(pieces_.start_box);
  const std::optional<int> figure = Figure60(starter.final_figure, race.par[0]);
  const int column = FigureCellColumn(kCellHome, kCellLeftmost, figure, ref.par);
  char* cell = page_.At(box + pieces_.box_edge + static_cast<size_t>(column) - (kBoxColumn + 1));
  // Without a mark or a tilde the box character underneath stays.
  if (race.Turf())
    cell[0] = '-';
  else if (race.Condition() == 2 || race.Condition() == 3)
    cell[0] = '.';
  WriteFigureDigits(figure, &cell[1]);
  if (OtherSideOfMile(race.distance, ref.typical_distance)) cell[3] = '~';

  // Columns 61-90: jockey, class code.
  // A start in a race known from past-performance lines may have no jockey known.
  if ((entry.trailer.class_byte & kPartialRace) && starter.jockey == 0) page_.Fill(kPersonChars, ' ');
  else AddPerson(page_, stores_.jockeys, starter.jockey);
  page_.Add("  ");
  const std::string code = header_unknown ? std::string() : ClassCode(entry.trailer.class_flags, entry.trailer.price);
  const size_t n = std::min<size_t>(code.size(), 4);
  page_.Add(code.data(), n);
  page_.Fill(4 - n, ' ');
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
      page_.Fill(37, ' ');
      page_.Add(pieces_.trainer_change_box);
      AddPerson(page_, stores_.trainers, starter.trainer);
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
  for (size_t i = 0; i < n; ++i) out[i] = UpperChar(typed[i]);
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
                     int current_year, std::string& out, bool utf8) {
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

  // A page that the store's error cuts off is not shown in part: it goes to out
  // once it is whole.
  PageText text(utf8);
  text.Add("\n\n");
  PageWriter page(stores, text, SharedPieces(utf8));
  page.PutHeader(horse, name.substr(0, kShownNameChars), today, current_year, has_start);
  page.PutBody(horse, starts.Entries(), ref, header_days, has_start);
  page.PutClosingLine();
  out.append(text.Text());
  return true;
}

}  // namespace turfbook::glance

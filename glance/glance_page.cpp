#include "glance/glance_page.h"

#include <algorithm>
#include <cstring>

#include "reports/box_chars.h"
#include "reports/figures.h"
#include "store/coding.h"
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
constexpr int kCellRightmost = 56;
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

// The first 24 characters of a person's name, in lower case.
std::string PersonField(const Registry& registry, uint32_t number) {
  return LowerText(PadText(registry.PersonNameByNumber(number), kPersonChars));
}

std::string DayCountText(int days) { return RightAligned(std::min(days, kDayCountCap), 3); }

// One layoff line per 30 days, at most three; none for a negative count.
int LayoffCount(int days) { return days < 0 ? 0 : std::min(days / 30, 3); }

// The code of the track: the console's own older table below 64, so that its three
// older codes stay, and the full table above.
std::string ConsoleTrackCode(int track) {
  return track < 64 ? GlanceTrackCode(track) : TrackCode(track);
}

class PageWriter {
 public:
  PageWriter(RacingStores& stores, std::string& out) : stores_(stores), out_(out) {}

  // Writes a line; gives true once the line counter has reached its limit.
  bool Put(std::string_view line) {
    out_.append(line);
    out_ += '\n';
    return ++counter_ >= kLineLimit;
  }
  bool PutLayoffs(int days) {
    for (int i = 0; i < LayoffCount(days); ++i)
      if (Put(LayoffLine())) return true;
    return false;
  }
  void PutHeader(const HorseRecord& horse, std::string_view shown_name, DayNumber today,
                 int current_year, bool has_start);
  void PutBody(const HorseRecord& horse, std::span<const StartEntry> entries,
               const ReferenceValues& ref, int header_days, bool has_start);
  std::string StartLine(const StartEntry& entry, const ReferenceValues& ref) const;

 private:
  RacingStores& stores_;
  std::string& out_;
  int counter_ = 0;
};

void PageWriter::PutHeader(const HorseRecord& horse, std::string_view shown_name,
                           DayNumber today, int current_year, bool has_start) {
  const int age = current_year - 1980 - horse.FoalingYearOffset();
  const int indent = age >= 5 ? 0 : age == 4 ? 2 : 4;
  std::string line;
  line.reserve(80);
  line += has_start ? DayCountText(static_cast<int>(today) - KeyDay(horse.latest_start)) : "  -";
  line += ' ';
  line.append(static_cast<size_t>(indent), ' ');
  if (age == 15) {
    line += "    ";
  } else {
    line += RightAligned(age, 3);
    line += horse.MarkChar();
  }
  line += shown_name;
  line.append(static_cast<size_t>(9 - indent), ' ');
  line += TopEdge();
  line += PersonField(stores_.trainers, horse.trainer);
  out_ += line;
  out_ += '\n';
}

std::string PageWriter::StartLine(const StartEntry& entry, const ReferenceValues& ref) const {
  const RaceHeader race = DecodeRaceHeader(entry.race);
  const StarterRecord starter = DecodeStarterRecord(entry.starter);
  const KeyWordParts parts = SplitKeyWord(KeyLowWord(starter.key));

  std::string line;
  line.reserve(96);
  // Columns 1-3: days since the previous start.
  if (KeyDay(starter.previous) == kNoDay)
    line += "  -";
  else
    line += DayCountText(static_cast<int>(KeyDay(starter.key)) - KeyDay(starter.previous));
  line += ' ';
  // Columns 5-17: date, race number and track.
  line += ShortDateText(KeyDay(starter.key));
  line += '-';
  line += RightAligned(parts.race, 2);
  line += ConsoleTrackCode(parts.track);
  line += ' ';
  // Columns 19-28: condition, furlongs, surface.
  line += ConditionText(race.Turf() ? 1 : 0, race.Condition());
  line += ' ';
  line += FurlongsText(race.distance);
  line += SurfaceChar(race.surface);
  // Columns 29-32: the order of finish that the key's line index carries.
  if (parts.line == 0 || parts.line > 30) {
    line += "   -";
  } else {
    line += RightAligned(parts.line, 3);
    line += parts.line == 1 ? '+' : '-';
  }
  line += MarginAmount(starter.margin);
  line += ' ';

  // Columns 38-60: the box with the floating figure cell.
  std::string box = StartBox();
  const bool missing = IsExcessMissing(starter.final_figure);
  const int figure = Scale60(RawFigure(starter.final_figure) + RawPar(race.par[0]));
  // A missing figure stands where a figure equal to the reference par would.
  const int column =
      missing ? kCellHome : std::clamp(kCellHome + figure - ref.par, kCellLeftmost, kCellRightmost);
  const size_t at = static_cast<size_t>(column) - kBoxColumn;
  // Without a mark or a tilde the box character underneath stays.
  if (race.Turf())
    box[at] = '-';
  else if (race.Condition() == 2 || race.Condition() == 3)
    box[at] = '.';
  const std::string digits = missing ? "--" : TwoDigitText(figure);
  box[at + 1] = digits[0];
  box[at + 2] = digits[1];
  if ((race.distance < kMileYards) != (ref.typical_distance < kMileYards)) box[at + 3] = '~';
  line += box;

  // Columns 61-90: jockey, class code.
  line += PersonField(stores_.jockeys, starter.jockey);
  line += "  ";
  line += PadText(ClassCode(entry.race[8], DecodeLittle16(&entry.race[10])), 4);
  return line;
}

void PageWriter::PutBody(const HorseRecord& horse, std::span<const StartEntry> entries,
                         const ReferenceValues& ref, int header_days, bool has_start) {
  if (has_start && PutLayoffs(header_days)) return;
  uint16_t previous_trainer = horse.trainer;
  const size_t count = std::min(entries.size(), static_cast<size_t>(kMaxStarts));
  for (size_t i = 0; i < count; ++i) {
    const StarterRecord starter = DecodeStarterRecord(entries[i].starter);
    if (starter.trainer != previous_trainer) {
      previous_trainer = starter.trainer;
      std::string change = std::string(37, ' ') + TrainerChangeBox();
      change += PersonField(stores_.trainers, starter.trainer);
      if (Put(change)) return;
    }
    if (Put(StartLine(entries[i], ref))) return;
    if (i + 1 == static_cast<size_t>(kMaxStarts)) break;
    if (KeyDay(starter.previous) != kNoDay &&
        PutLayoffs(static_cast<int>(KeyDay(starter.key)) - KeyDay(starter.previous)))
      return;
  }
}

}  // namespace

std::string LookUpName(std::string_view typed) {
  return PadText(UpperText(typed.substr(0, std::min(typed.size(), kTypedNameChars))),
                 static_cast<size_t>(kHorseNameChars));
}

std::vector<StartEntry> CollectStarts(Charts& charts, const ChartDateRange& dates,
                                      ChartKey latest) {
  std::vector<StartEntry> entries;
  entries.reserve(kMaxStarts);
  ChartKey key = latest;
  // Seven slots at most, so a chain that loops back on itself ends too.
  for (int slot = 0; slot < kMaxStarts; ++slot) {
    if (key == kNoStart || KeyDay(key) < dates.first) break;
    StartEntry entry;
    const int32_t header_record = charts.FindChartKey(key, kMatchRace, entry.race);
    if (header_record < 1) break;
    const RaceHeader race = DecodeRaceHeader(entry.race);
    const Record32 trailer =
        charts.ReadChartRecord(static_cast<int64_t>(header_record) + race.starters + 1);
    std::memcpy(&entry.race[8], &trailer[8], 8);
    const int line = KeyLineIndex(key);
    entry.starter = charts.ReadChartRecord(static_cast<int64_t>(header_record) + line);
    // A winner shows the runner-up's margin; a winner in a field of one keeps its own,
    // as the record after it is the race trailer.
    if (line == 1 && race.starters > 1)
      entry.starter[27] = charts.ReadChartRecord(static_cast<int64_t>(header_record) + 2)[27];
    key = DecodeStarterRecord(entry.starter).previous;
    entries.push_back(entry);
  }
  return entries;
}

void SortNewestFirst(std::vector<StartEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const StartEntry& a, const StartEntry& b) {
    return KeyFromBytes(a.race.data()) > KeyFromBytes(b.race.data());
  });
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
    const RaceHeader race = DecodeRaceHeader(entry.race);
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
  const std::string name = LookUpName(typed_name);
  HorseRecord horse;
  if (stores.horses.FindHorseName(name, horse) < 1) return false;
  // Day FFFF is no key at all: the horse has no start to count from.
  const bool has_start = KeyDay(horse.latest_start) != kNoDay;
  if (has_start && KeyDay(horse.latest_start) < stores.dates.first) return false;

  std::vector<StartEntry> entries = CollectStarts(stores.charts, stores.dates, horse.latest_start);
  SortNewestFirst(entries);
  const ReferenceValues ref = ComputeReferenceValues(entries);
  const int header_days = static_cast<int>(today) - KeyDay(horse.latest_start);

  // A page that the store's error cuts off is not shown in part.
  const size_t start = out.size();
  try {
    out += "\n\n";
    PageWriter page(stores, out);
    page.PutHeader(horse, std::string_view(name).substr(0, kShownNameChars), today,
                   current_year, has_start);
    page.PutBody(horse, entries, ref, header_days, has_start);
    out += ClosingLine();
    out += '\n';
  } catch (...) {
    out.resize(start);
    throw;
  }
  return true;
}

}  // namespace turfbook::glance

// SPDX-License-Identifier: MIT
#include "reports/start_line.h"

#include <algorithm>

#include "reports/figures.h"
#include "store/coding.h"
#include "store/text.h"

namespace turfbook {

namespace {

// Columns of the line, counted from 1.
constexpr int kDaysColumn = 1;
constexpr int kRaceColumn = 5;
constexpr int kConditionColumn = 19;
constexpr int kFinishColumn = 30;
constexpr int kMarginColumn = 32;
constexpr int kBoxLeftColumn = 38;
constexpr int kBoxInsideColumn = 39;
constexpr int kDividerColumn = 47;
constexpr int kBoxRightColumn = 60;
constexpr int kJockeyColumn = 61;
constexpr int kClassColumn = 77;

std::string FigureDigits(std::optional<int> figure) {
  std::string digits(2, ' ');
  WriteFigureDigits(figure, digits.data());
  return digits;
}

// The tests run from weakest to strongest, and a later match overwrites an earlier one. A wet race
// on surface code 2 therefore shows the apostrophe and not the point, and a turf race shows the
// dash whatever its condition, so the order of the three tests matters.
char MarkChar(const RaceHeader& h) {
  char mark = ' ';
  if (h.Condition() == 2 || h.Condition() == 3) mark = '.';
  if (h.SurfaceCode() == 2) mark = '\'';
  if (h.Turf()) mark = '-';
  return mark;
}

// Builds four characters: the mark, the two figure digits, and a tilde when the start's distance
// lies on the other side of a mile from the reference distance, else a blank. FigureBox relies on
// that last blank when it restores the divider.
std::string FigureCell(const StartFacts& f, std::optional<int> figure,
                       uint16_t reference_distance) {
  std::string cell(1, MarkChar(f.header));
  cell += FigureDigits(figure);
  cell += OtherSideOfMile(f.header.distance, reference_distance) ? '~' : ' ';
  return cell;
}

// Three characters wide in both branches, so the box keeps its columns when a figure is missing.
// Mode 2 picks the 120 scale; the other caller, mode 3, falls to the 240 scale.
std::string ScaleField(std::optional<int> raw_figure, int view_mode) {
  if (!raw_figure) return "  -";
  return RightAligned(view_mode == 2 ? Scale120(*raw_figure) : Scale240(*raw_figure), 3);
}

std::string FinishField(int position) {
  return position >= 1 && position <= 30 ? RightAligned(position, 2) : " -";
}

}  // namespace

std::optional<int> ShownFigure(const RaceHeader& header, const StarterRecord& starter) {
  return Figure60(starter.final_figure, header.par[0]);
}

// For a winner shown_margin is the runner-up's byte, which ReadStartFacts has already put there.
// Bytes above 240 hold no real amount, so a winner then gets the fixed text 60.0 instead of a
// converted value.
std::string MarginField(const StartFacts& f) {
  if (f.starter.FinishPosition() == 1)
    return "+" + (f.shown_margin > 240 ? std::string("60.0") : MarginAmount(f.shown_margin));
  return "-" + MarginAmount(f.shown_margin);
}

std::string ShownPersonName(const std::string& name48) { return PadText(LowerText(name48), 14); }

std::string ShownStarterPerson(const Registry& people, uint32_t number, bool partial_race) {
  if (partial_race && number == 0) return std::string();
  return ShownPersonName(people.PersonNameByNumber(number));
}

StartFacts ReadStartFacts(RacingStores& stores, ChartKey key, int32_t starter_record) {
  StartFacts f;
  f.key = key;
  f.starter_record = starter_record;
  f.starter = DecodeStarterRecord(stores.charts.ReadChartRecord(starter_record));
  f.header_record = starter_record - KeyLineIndex(key);
  f.header = DecodeRaceHeader(stores.charts.ReadChartRecord(f.header_record));
  f.trailer = DecodeRaceTrailer(
      stores.charts.ReadChartRecord(f.header_record + static_cast<int32_t>(f.header.starters) + 1));
  f.shown_margin = f.starter.margin;
  // The record after a winner's is the runner-up's, unless the winner's record is the
  // race's last starter record: then it is the trailer, which holds no margin.
  if (f.starter.FinishPosition() == 1 && KeyLineIndex(key) < f.header.starters)
    f.shown_margin = DecodeStarterRecord(stores.charts.ReadChartRecord(starter_record + 1)).margin;
  f.jockey_name = stores.jockeys.PersonNameByNumber(f.starter.jockey);
  return f;
}

int ReferencePar(const RaceHeader& header) { return Scale60(RawPar(header.par[0])); }

// A missing previous start is caught before the subtraction, as its day word is a marker and not a
// day. A gap of 1200 days comes back as 999, the largest number the three-character field can
// hold.
std::optional<int> DayGap(ChartKey key, ChartKey previous) {
  if (KeyDay(previous) == kNoDay) return std::nullopt;
  return std::min(static_cast<int>(KeyDay(key)) - static_cast<int>(KeyDay(previous)), 999);
}

namespace {

// The box of the line's figures in the view mode: the final figure with the divider
// (0), the partial figures with the final one (1), or the final figure on another
// scale (2 and 3).
std::string FigureBox(const StartFacts& f, uint16_t reference_distance, int reference_par, int view_mode) {
  const std::optional<int> figure = ShownFigure(f.header, f.starter);
  // The inside is 21 characters, line columns 39 to 59. put_inside takes a column of the whole
  // line and turns it into a position counted from 1, so the divider at column 47 goes to position
  // 9.
  std::string inside(kBoxRightColumn - kBoxInsideColumn, ' ');
  auto put_inside = [&](int column, std::string_view text) {
    PlaceText(inside, column - kBoxInsideColumn + 1, text);
  };
  switch (view_mode) {
    case 1: {
      std::string partials;
      for (size_t i = 0; i < f.starter.partial.size(); ++i) {
        if (i > 0) partials += ' ';
        partials += FigureDigits(Figure60(f.starter.partial[i], f.header.par[0]));
      }
      put_inside(kBoxInsideColumn, partials);
      put_inside(FigureCellColumn(52, 48, figure, reference_par),
                 FigureCell(f, figure, reference_distance));
      break;
    }
    case 2:
    case 3: {
      std::optional<int> adjusted;
      // Modes 2 and 3 start from the raw sum of figure and par rather than from the 0-60 figure.
      // The test on figure keeps a missing final figure from being added as if it were a number.
      if (figure) adjusted = RawFigure(f.starter.final_figure) + RawPar(f.header.par[0]);
      put_inside(kBoxInsideColumn,
                 "   " + ScaleField(adjusted, view_mode) + "   " + std::string(12, '~'));
      break;
    }
    default:
      put_inside(kDividerColumn, "|");
      put_inside(FigureCellColumn(46, kBoxInsideColumn, figure, reference_par),
                 FigureCell(f, figure, reference_distance));
      // The floating cell is placed after the divider and may cover it. If the cell begins at
      // column 44, its last character lands on column 47: a blank there gives way to the divider
      // again, while a tilde stays because it carries information.
      if (inside[kDividerColumn - kBoxInsideColumn] == ' ') put_inside(kDividerColumn, "|");
      break;
  }
  return std::string(1, kBoxVertical) + inside + kBoxVertical;
}

}  // namespace

std::string FormatStartLine(const StartFacts& f, uint16_t reference_distance, int reference_par,
                            int view_mode) {
  // The line starts as 80 blanks and fields are placed by column, so a field that is skipped
  // leaves its columns blank and moves nothing else. All facts must already be in f; no store is
  // read here.
  std::string line(kStartLineWidth, ' ');

  const std::optional<int> gap = DayGap(f.key, f.starter.previous);
  PlaceText(line, kDaysColumn, gap ? RightAligned(*gap, 3) : "  -");

  // The race label's line index is not shown.
  PlaceText(line, kRaceColumn,
            ShortDateText(KeyDay(f.key)) + "-" + RaceLabel(KeyLowWord(f.key)).substr(0, 5));

  // A race known only as a chart's last start has no condition, distance or class.
  const bool header_unknown = f.trailer.class_byte & kHeaderUnknown;
  if (!header_unknown)
    PlaceText(line, kConditionColumn,
              ConditionText(f.header.Turf() ? 1 : 0, f.header.Condition()) + " " +
                  FurlongsText(f.header.distance) + SurfaceChar(f.header.surface));

  PlaceText(line, kFinishColumn, FinishField(f.starter.FinishPosition()));
  PlaceText(line, kMarginColumn, MarginField(f));

  PlaceText(line, kBoxLeftColumn, FigureBox(f, reference_distance, reference_par, view_mode));

  // A start in a race known from past-performance lines may have no jockey known.
  const bool unknown = (f.trailer.class_byte & kPartialRace) && f.starter.jockey == 0;
  PlaceText(line, kJockeyColumn, unknown ? std::string(14, ' ') : ShownPersonName(f.jockey_name));
  if (!header_unknown) PlaceText(line, kClassColumn, ClassCode(f.trailer.class_flags, f.trailer.price));
  return line;
}

std::string BuildStartLine(RacingStores& stores, ChartKey key, int32_t starter_record,
                           uint16_t reference_distance, int reference_par, int view_mode) {
  return FormatStartLine(ReadStartFacts(stores, key, starter_record), reference_distance,
                         reference_par, view_mode);
}

}  // namespace turfbook

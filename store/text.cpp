// SPDX-License-Identifier: MIT
#include "text.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/clock.h"
#include "tracks.h"

namespace turfbook {

namespace {
// The list starts at Wednesday because day 0 is one, so d % 7 picks the entry without an offset.
// Each entry takes four characters, its separator included, and the callers multiply by 4 to reach
// it.
constexpr const char* kWeekdays = "Wed Thu Fri Sat Sun Mon Tue ";
// Four characters to a month as well: LongDateText copies the dash along with the name,
// WriteShortDate takes the three letters only.
constexpr const char* kMonths = "Jan-Feb-Mar-Apr-May-Jun-Jul-Aug-Sep-Oct-Nov-Dec-";
}  // namespace

namespace {
// Day 0 is 28 November 1973.
constexpr std::chrono::sys_days kDayZero{std::chrono::year{1973} / std::chrono::November / 28};
}  // namespace

CalendarDate DayToDate(DayNumber d) {
  const std::chrono::year_month_day date{kDayZero + std::chrono::days{d}};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

DayNumber DateToDay(int year, int month, int day) {
  // A day past the month's end counts on into the next month, as the day scale does.
  const std::chrono::year_month_day first{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{1}};
  // Counts from the first of the month and adds the day as a plain number: 31 April lands on 1
  // May. For 28 November 1973, the first is day -27, and -27 + 28 - 1 gives 0. The month itself
  // must be 1..12.
  const long long n = (std::chrono::sys_days{first} - kDayZero).count() + day - 1;
  // Dates outside the scale wrap around: 27 November 1973 is -1 and becomes 65535.
  return static_cast<DayNumber>(n & 0xFFFF);
}

bool ParseIsoDate(std::string_view text, DayNumber& day) {
  // The length test comes first, so that the fixed positions below all exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  auto num = [&](size_t at, size_t len) {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  int y = num(0, 4), m = num(5, 2), d = num(8, 2);
  std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                  std::chrono::day{static_cast<unsigned>(d)}};
  // Unlike DateToDay, this refuses a day past the month's end, such as 2021-02-30.
  if (!ymd.ok()) return false;
  // Day 65535 is 3 May 2153.
  auto days = std::chrono::sys_days{ymd} - kDayZero;
  // The range is tested before the cast, which would otherwise wrap a date outside it onto a wrong
  // day. The caller's day is written only on success.
  if (days.count() < 0 || days.count() > 65535) return false;
  day = static_cast<DayNumber>(days.count());
  return true;
}

DayNumber TodayDayNumber() {
  // A value that does not parse is ignored without a message, and the clock decides.
  if (const char* fixed = std::getenv("TURFBOOK_TODAY")) {
    DayNumber d;
    if (ParseIsoDate(fixed, d)) return d;
  }
  const platform::LocalDate today = platform::Today();
  return DateToDay(today.year, today.month, today.day);
}

int CurrentYear() { return DayToDate(TodayDayNumber()).year; }

std::string LongDateText(DayNumber d) {
  CalendarDate c = DayToDate(d);
  // Day 8, for example, gives 8 % 7 = 1 and so the four characters "Thu ".
  std::string s(kWeekdays + (d % 7) * 4, 4);
  s += TwoDigitText(c.day);
  s += '-';
  s.append(kMonths + (c.month - 1) * 4, 4);
  s += std::to_string(c.year);
  return s;
}

std::string ShortDateText(DayNumber d) {
  std::string s(7, ' ');
  WriteShortDate(d, s.data());
  return s;
}

// The long text's day (characters 5-6), month (8-10) and the year's last two digits
// (14-15); day numbers cover the years 1973 to 2153, all of four digits.
void WriteShortDate(DayNumber d, char* out) {
  const CalendarDate c = DayToDate(d);
  out[0] = static_cast<char>('0' + c.day / 10);
  out[1] = static_cast<char>('0' + c.day % 10);
  const char* month = kMonths + (c.month - 1) * 4;
  out[2] = month[0];
  out[3] = month[1];
  out[4] = month[2];
  // The century is lost here: 1973 and 2073 both give 73.
  const int yy = c.year % 100;
  out[5] = static_cast<char>('0' + yy / 10);
  out[6] = static_cast<char>('0' + yy % 10);
}

std::string TwoDigitText(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

KeyWordParts SplitKeyWord(uint16_t word) {
  return {TrackFromField((word >> 9) & 0x7F), (word >> 5) & 0xF, word & 0x1F};
}

std::string RaceLabel(uint16_t word) {
  KeyWordParts k = SplitKeyWord(word);
  std::string s = RightAligned(k.race, 2) + TrackCode(k.track);
  // The added blank fills out a one-digit line ("3 ") and is cut off again after two digits; a
  // line is at most 31, so no digit is lost.
  s += (std::to_string(k.line) + " ").substr(0, 2);
  return s;
}

std::string UpperText(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = UpperChar(c);
  return s;
}

std::string LowerText(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string PadText(std::string_view text, size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

std::string RepeatChar(int count, char ch) {
  // A negative count gives an empty text; cast to size_t without the clamp, it would ask for an
  // enormous one. Counts above 255 give 255 characters.
  return std::string(static_cast<size_t>(std::clamp(count, 0, 255)), ch);
}

std::string SignChar(int16_t value) { return value < 0 ? "-" : "+"; }

std::string SurfaceChar(uint8_t surface) {
  // The star bit wins over the letter bits: 0x21 gives "*", not "T".
  if (surface & 0x20) return "*";
  static constexpr const char* kLetters[] = {" ", "T", "i", "t"};
  return kLetters[surface & 3];
}

std::string ConditionText(int turf, int condition) {
  static constexpr const char* kWords[16] = {"fast", "good", "slop", "mud ", "slow", "frzn",
                                             "hvy ", "wfst", "firm", "good", "yldg", "soft",
                                             "hard", "-5->", "-6->", "-7->"};
  // The masks keep the index within 0..15, with the turf words in the upper half: turf 1 and
  // condition 2 give entry 10, "yldg".
  return kWords[((turf & 1) * 8 + (condition & 7))];
}

std::string RightAligned(long long value, size_t width) {
  return RightAlignedText(std::to_string(value), width);
}

std::string RightAlignedText(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string_view Trimmed(std::string_view text, std::string_view blanks) {
  // The result is a view into the caller's characters, so it must not outlive them.
  return TrimmedLeft(TrimmedRight(text, blanks), blanks);
}

std::string_view TrimmedRight(std::string_view text, std::string_view blanks) {
  const size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view TrimmedLeft(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  // A text of blanks alone has to be caught here, because substr(npos) would throw.
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string IsoDateText(DayNumber d) {
  const CalendarDate c = DayToDate(d);
  return std::to_string(c.year) + "-" + TwoDigitText(c.month) + "-" + TwoDigitText(c.day);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 goes this way: 0xE9 >> 6 is 3, giving C3, and its low six bits, 0x29, give A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<char32_t> NextUtf8(std::string_view text, size_t& at) {
  // Plain char may be signed, and bytes from 0x80 up would then fail the comparisons below.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // The caller must make sure that at is below text.size().
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  const size_t extra = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
  // Also refuses a sequence that the end of the text cuts short.
  if (extra == 0 || at + extra >= text.size()) return std::nullopt;
  // Overlong three- and four-byte forms, surrogates and code points past U+10FFFF.
  const unsigned char second = byte(at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second >= 0x90))
    return std::nullopt;
  // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
  // continuation bytes.
  char32_t c = lead & (0x3Fu >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // at moves only now, so that each failure above leaves it where it was.
  at += extra + 1;
  return c;
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// Dates, chart-key pieces and the small text helpers every page uses. Texts are 8-bit
// code-page-437 strings held in std::string. All are pure functions except
// TodayDayNumber, which reads the local clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "packed_name.h"
#include "records.h"

namespace turfbook {

// ---- dates ----
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const CalendarDate&) const = default;
};

// Day 0 is Wednesday 28 November 1973; day 65535 is 3 May 2153.
CalendarDate DayToDate(DayNumber d);
DayNumber DateToDay(int year, int month, int day);

// The day number of the local calendar date. TURFBOOK_TODAY=YYYY-MM-DD in the
// environment fixes "today" (for demonstrations and tests).
DayNumber TodayDayNumber();
// The current calendar year, read the same way.
int CurrentYear();
// Parses YYYY-MM-DD; gives false for anything else or a date outside day 0..65535.
bool ParseIsoDate(std::string_view text, DayNumber& day);

// "Wed 01-Jan-2020" (15 characters) and "01Jan20" (7 characters).
std::string LongDateText(DayNumber d);
std::string ShortDateText(DayNumber d);
// The 7 characters of ShortDateText into out[0..6], for writers that build no text.
void WriteShortDate(DayNumber d, char* out);

// ---- chart key pieces ----
struct KeyWordParts {
  int track = 0;
  int race = 0;
  int line = 0;
};
// Splits the low word of a chart key: track from the rotated field, race, line index.
KeyWordParts SplitKeyWord(uint16_t word);
// Race number right-aligned in 2, track code, line index left-aligned in 2: " 5Aqu3 ".
std::string RaceLabel(uint16_t word);

// ---- names and texts ----
// A byte in capitals: ASCII letters upper case, every other byte as it is.
inline char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);
// Appends blanks until the text is at least width long, then cuts it to width.
std::string PadText(std::string_view text, size_t width);
std::string RepeatChar(int count, char ch);
// "-" for a negative value, "+" for zero and above.
std::string SignChar(int16_t value);
// "*" for the star bit (0x20); otherwise blank, "T", "i" or "t" by bits 1..0.
std::string SurfaceChar(uint8_t surface);
// Four-character condition word by turf flag (0 or 1) and condition code (0..7).
std::string ConditionText(int turf, int condition);

// "07" for 7; -5, 52 and 100 stay as they are.
std::string TwoDigitText(int v);

// Right-aligns the decimal text of value in width (never cut).
std::string RightAligned(long long value, size_t width);
// Right-aligns text in width (never cut).
std::string RightAlignedText(std::string_view text, size_t width);

// The text without the characters of `blanks` at its ends (TrimmedRight: at its end,
// TrimmedLeft: at its start). kWhiteSpace: the blanks of a text file or XML.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
std::string_view Trimmed(std::string_view text, std::string_view blanks = " ");
std::string_view TrimmedRight(std::string_view text, std::string_view blanks = " ");
std::string_view TrimmedLeft(std::string_view text, std::string_view blanks = " ");

// "2020-01-31": a day as YYYY-MM-DD, the form ParseIsoDate reads.
std::string IsoDateText(DayNumber d);

// ---- UTF-8 ----
// Appends the UTF-8 of one code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
// The code point of the UTF-8 sequence that begins at text[at], with at moved past it;
// nothing, with at where it was, when no well-formed sequence begins there (a lead
// byte of C2..F4 followed by all its continuation bytes, neither an overlong form nor
// a surrogate nor past U+10FFFF).
std::optional<char32_t> NextUtf8(std::string_view text, size_t& at);

}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "store/text.h"

#include <gtest/gtest.h>

#include <chrono>

#include "store/records.h"
#include "store/tracks.h"

namespace turfbook {
namespace {

using namespace std::chrono;

// Goes through all 65,536 day numbers with std::chrono as an independent reference, and checks
// both directions, so that DayToDate and DateToDay cannot share an error unnoticed. The counter is
// an int because it must reach 65536 for the loop to end.
TEST(Dates, EveryDayNumberAgreesWithTheGregorianCalendar) {
  const sys_days day0 = sys_days{year{1973} / November / 28};
  for (int d = 0; d <= 65535; ++d) {
    year_month_day want{day0 + days{d}};
    CalendarDate got = DayToDate(static_cast<DayNumber>(d));
    // The parentheses round CalendarDate keep the commas inside its braces from splitting the
    // macro's arguments.
    ASSERT_EQ(got, (CalendarDate{int(want.year()), int(unsigned(want.month())), int(unsigned(want.day()))}))
        << "day " << d;
    ASSERT_EQ(DateToDay(got.year, got.month, got.day), d) << "day " << d;
    // The weekday comes from the day number alone: day 0 was a Wednesday.
    static const char* kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // c_encoding counts from Sunday as 0, which is why kNames begins with "Sun".
    ASSERT_EQ(LongDateText(static_cast<DayNumber>(d)).substr(0, 3),
              kNames[weekday{sys_days{want}}.c_encoding()])
        << "day " << d;
  }
}

TEST(Dates, Texts) {
  struct Case {
    DayNumber day;
    const char* long_text;
    const char* short_text;
  };
  // The first and last day numbers are among the cases. The short text of day 65535 ends in 53 for
  // 2153, so the century can be told only from the long text.
  for (const Case& c : {Case{0, "Wed 28-Nov-1973", "28Nov73"}, Case{16835, "Wed 01-Jan-2020", "01Jan20"},
                        Case{65535, "Thu 03-May-2153", "03May53"},
                        Case{DateToDay(2020, 1, 5), "Sun 05-Jan-2020", "05Jan20"}}) {
    EXPECT_EQ(LongDateText(c.day), c.long_text);
    EXPECT_EQ(ShortDateText(c.day), c.short_text);
  }
  // From 28 November 1973 to the same day of 2019 is 46 years of 365 days and 11 leap days, 16801;
  // 34 more days reach 1 January 2020, giving 16835.
  EXPECT_EQ(DateToDay(2020, 1, 1), 16835);
  EXPECT_EQ(DayToDate(DateToDay(2024, 2, 29)), (CalendarDate{2024, 2, 29}));
}

TEST(Dates, TheShortDateIsPiecesOfTheLongOneOnEveryDay) {
  for (uint32_t d = 0; d <= 65535; ++d) {
    const std::string l = LongDateText(static_cast<DayNumber>(d));
    char written[7];
    WriteShortDate(static_cast<DayNumber>(d), written);
    // In "Wed 28-Nov-1973" the day stands at 4, the month at 7 and the last two digits of the year
    // at 13, which gives "28Nov73". The array has no room for a terminator, so its length is
    // passed.
    ASSERT_EQ(std::string(written, 7), l.substr(4, 2) + l.substr(7, 3) + l.substr(13, 2)) << d;
  }
}

TEST(Dates, TodayCanBeFixedForDemonstrations) {
  setenv("TURFBOOK_TODAY", "2020-01-26", 1);
  EXPECT_EQ(TodayDayNumber(), DateToDay(2020, 1, 26));
  EXPECT_EQ(CurrentYear(), 2020);
  // The variable has to go before the next checks, or TodayDayNumber would still answer with the
  // fixed day.
  unsetenv("TURFBOOK_TODAY");
  // The local clock: days since 30 December 1899 minus 26996.
  auto now = floor<days>(system_clock::now());
  int from_1899 = static_cast<int>((now - sys_days{year{1899} / December / 30}).count());
  int today = TodayDayNumber();
  EXPECT_LE(std::abs(today - (from_1899 - 26996)), 1);  // the local date may differ from UTC by a day
  DayNumber d;
  // Refused are a day the calendar lacks and the day before day 0, which has no day number; day 0
  // itself is the earliest accepted.
  EXPECT_FALSE(ParseIsoDate("2020-02-30", d));
  EXPECT_FALSE(ParseIsoDate("1973-11-27", d));
  EXPECT_TRUE(ParseIsoDate("1973-11-28", d));
  EXPECT_EQ(d, 0);
}

TEST(ChartKeys, TrackFieldRotation) {
  // The line takes the low 5 bits, the race the next 4 and the track the top 7, rotated left by
  // one. Track 2 becomes 4, so the word is 4 * 512 + 5 * 32 + 3 = 0x08A3; track 64 wraps round to
  // 1, giving 0x02A3.
  EXPECT_EQ(KeyLowWord(MakeChartKey(0, 2, 5, 3)), 0x08A3);
  EXPECT_EQ(KeyLowWord(MakeChartKey(0, 64, 5, 3)), 0x02A3);
  EXPECT_EQ((KeyLowWord(MakeChartKey(0, 127, 0, 0)) >> 9), 127);
  for (int t = 0; t < 128; ++t) {
    KeyWordParts parts = SplitKeyWord(KeyLowWord(MakeChartKey(100, t, 15, 31)));
    EXPECT_EQ(parts.track, t);
    EXPECT_EQ(parts.race, 15);
    EXPECT_EQ(parts.line, 31);
  }
  // The older split reads track 64 and up as the track 64 lower, race 16 higher.
  uint16_t word = KeyLowWord(MakeChartKey(0, 64 + 2, 5, 3));
  // Track 66 is stored as 5, binary 101. Its upper two bits land above bit 10 and read as 2, while
  // its lowest bit, bit 9, falls into the wider race field and adds 16.
  EXPECT_EQ(word >> 10, 2);
  EXPECT_EQ((word >> 5) & 31, 5 + 16);
}

TEST(ChartKeys, RaceLabel) {
  // The label is 7 characters wide: the race right-aligned in two, the track's code in three, the
  // line left-aligned in two.
  EXPECT_EQ(RaceLabel(0x08A3), " 5Aqu3 ");
  EXPECT_EQ(RaceLabel(KeyLowWord(MakeChartKey(0, 38, 10, 12))), "10SAx12");
  EXPECT_EQ(RaceLabel(KeyLowWord(MakeChartKey(0, 64, 1, 0))), " 1Ril0 ");
}

TEST(Names, UnpackName) {
  // The leading bits 00101 00110 are codes 5 and 6, A and B; the zero bits after them unpack as
  // blanks.
  const uint8_t ab[16] = {0x29, 0x80};
  EXPECT_EQ(UnpackName(ab, 24), "AB" + std::string(22, ' '));
  const uint8_t zeros[16] = {};
  EXPECT_EQ(UnpackName(zeros, 24), std::string(24, ' '));
  // Codes 1..4 and 31: ' - . @ and the character 127, which sorts after Z.
  // 00001 00010 00011 00100 11111 11110 -> bits packed MSB first
  const uint8_t marks[] = {0b00001000, 0b10000110, 0b01001111, 0b11111000};
  std::string got = UnpackName(marks, 6);
  EXPECT_EQ(got, std::string("'-.@") + char(127) + "Z");
  EXPECT_GT(static_cast<unsigned char>(got[4]), static_cast<unsigned char>('Z'));
  // Fewer bytes than the count asks for read as zero; the count goes up to 48.
  EXPECT_EQ(UnpackName(std::span<const uint8_t>(ab, 1), 3), "A@ ");  // 00101 001(00) (00000)
  // 48 characters of 5 bits take 240 bits, exactly these 30 bytes.
  uint8_t full[30];
  std::fill(std::begin(full), std::end(full), 0xFF);
  EXPECT_EQ(UnpackName(full, 48), std::string(48, char(127)));
  EXPECT_EQ(UnpackName(full, 60).size(), 48u);
}

TEST(Texts, Helpers) {
  EXPECT_EQ(UpperText("smith j'r-1"), "SMITH J'R-1");
  EXPECT_EQ(LowerText("SMITH J'R-1"), "smith j'r-1");
  // PadText also cuts: 30 characters come back as 24.
  EXPECT_EQ(PadText(std::string(30, 'X'), 24), std::string(24, 'X'));
  EXPECT_EQ(PadText("", 24), std::string(24, ' '));
  EXPECT_EQ(PadText("AB", 4), "AB  ");
  EXPECT_EQ(RepeatChar(3, '-'), "---");
  EXPECT_EQ(RepeatChar(0, '-'), "");
  EXPECT_EQ(SignChar(0), "+");
  EXPECT_EQ(SignChar(-1), "-");
  EXPECT_EQ(SignChar(7), "+");
  struct Surface {
    uint8_t byte;
    const char* want;
  };
  // 0x1D reads as 1 does, so bits 2 to 4 have no effect, while 0x20 gives "*" even with the low
  // bits set, as in 0x23.
  for (const Surface& s : {Surface{0, " "}, Surface{1, "T"}, Surface{2, "i"}, Surface{3, "t"},
                           Surface{0x20, "*"}, Surface{0x23, "*"}, Surface{0x1C | 1, "T"}})
    EXPECT_EQ(SurfaceChar(s.byte), s.want) << int(s.byte);
  EXPECT_EQ(ConditionText(0, 0), "fast");
  EXPECT_EQ(ConditionText(0, 3), "mud ");
  EXPECT_EQ(ConditionText(1, 2), "yldg");
  // The first argument chooses the set of names: 7 is "wfst" under 0 but has no name under 1,
  // where the number itself is shown, still four characters wide.
  EXPECT_EQ(ConditionText(1, 7), "-7->");
  EXPECT_EQ(ConditionText(0, 7), "wfst");
}

TEST(Texts, TrimsTakeOnlyTheBlanksAtTheEnds) {
  const struct {
    std::string_view text, blanks, both, right, left;
  } cases[] = {
      {"  AB C  ", " ", "AB C", "  AB C", "AB C  "},
      {"", " ", "", "", ""},
      {"    ", " ", "", "", ""},
      {"\t x \r\n", kWhiteSpace, "x", "\t x", "x \r\n"},
      {"\t x \r\n", " ", "\t x \r\n", "\t x \r\n", "\t x \r\n"},
  };
  for (const auto& c : cases) {
    // In the last case the blanks are spaces only, so the tab and the line end stop the trimming
    // at once and the text stays whole.
    EXPECT_EQ(Trimmed(c.text, c.blanks), c.both) << c.text;
    EXPECT_EQ(TrimmedRight(c.text, c.blanks), c.right) << c.text;
    EXPECT_EQ(TrimmedLeft(c.text, c.blanks), c.left) << c.text;
  }
  EXPECT_EQ(IsoDateText(0), "1973-11-28");
  EXPECT_EQ(IsoDateText(65535), "2153-05-03");
}

TEST(Texts, Utf8CodesEveryCodePointAndRefusesBrokenSequences) {
  // The values sit on both sides of each change in length: 7F and 80, 7FF and 800, FFFF and 10000,
  // then the last code point.
  for (const char32_t c : {U'\0', U'A', U'\x7F', U'\x80', U'\xE9', U'\x7FF', U'\x800', U'\x2302', U'\xFFFF',
                           U'\x10000', U'\x10FFFF'}) {
    std::string bytes;
    AppendUtf8(bytes, c);
    size_t at = 0;
    EXPECT_EQ(NextUtf8(bytes, at), c) << int(c);
    EXPECT_EQ(at, bytes.size()) << int(c);
  }
  // A lead byte without all its continuation bytes, a stray continuation byte, an
  // overlong form, a surrogate and what lies past U+10FFFF begin no sequence.
  for (const std::string_view broken : {"\xE2\x94", "\x94", "\xC3", "\xC3" "A", "\xC0\x80", "\xC1\xBF", "\xF5\x80\x80\x80",
                                           "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80"}) {
    size_t at = 0;
    EXPECT_FALSE(NextUtf8(broken, at).has_value()) << broken;
    // A refusal leaves the position where it was, so a loop over broken text has to step forward
    // itself.
    EXPECT_EQ(at, 0u);
  }
}

TEST(Tracks, Table) {
  EXPECT_EQ(TrackCode(0), "000");
  EXPECT_EQ(TrackName(0), std::string(15, '-'));
  EXPECT_EQ(TrackCode(105), "105");
  EXPECT_EQ(TrackName(105), std::string(15, ' '));
  // 128 answers as track 0 does and 255 still finds a track, so numbers above 127 are not refused.
  EXPECT_EQ(TrackCode(128), "000");
  EXPECT_EQ(TrackCode(255), "Aik");
  EXPECT_EQ(TrackName(255), "Aiken          ");
  // Names are 15 characters wide, with shorter ones padded by blanks.
  EXPECT_EQ(TrackName(123), "Old Dominion Ho");
  EXPECT_EQ(TrackName(1), "Arlington Park ");
  EXPECT_EQ(TrackCode(2), "Aqu");
  EXPECT_EQ(TrackCode(38), "SAx");
  // The console look-up's older table differs in three rows and wraps at 64.
  EXPECT_EQ(GlanceTrackCode(3), "HPx");
  EXPECT_EQ(GlanceTrackCode(20), "Fai");
  EXPECT_EQ(GlanceTrackCode(40), "FPk");
  // 66 wraps to row 2.
  EXPECT_EQ(GlanceTrackCode(64 + 2), "Aqu");
  for (int t = 0; t < 64; ++t) {
    if (t != 3 && t != 20 && t != 40) {
      EXPECT_EQ(GlanceTrackCode(t), TrackCode(t)) << t;
    }
  }
}

}  // namespace
}  // namespace turfbook

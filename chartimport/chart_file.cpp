// SPDX-License-Identifier: MIT
#include "chartimport/chart_file.h"
#include "chartimport/pp_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "chartimport/input_file.h"
#include "store/store_error.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook::chartimport {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kMileYards = 1760;
constexpr int kRatingMax = 200;
// A rating r is the raw adjusted figure 2r - kRatingBase: the 0-60 scale's (x + 80) / 4
// then shows (r - 10) / 2.
constexpr int kRatingBase = 100;
// Speed-rating points a length is worth at d furlongs: 13 / d. Read off the ratings
// of beaten horses against their final-call lengths (6, 7 and 8.5 furlongs).
constexpr double kPointsPerLengthFurlongs = 13.0;

// A chart the import refuses, at a line of its file.
struct Refusal : FormatError {
  Refusal(int at, const std::string& why) : FormatError(why), line(at) {}
  int line;
};

// The line ends of text[from, to), eight bytes at a time.
int64_t CountLineEnds(const std::string& text, size_t from, size_t to) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kEnds = 0x0A0A0A0A0A0A0A0AULL;
  int64_t count = 0;
  for (; from + 8 <= to; from += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + from, 8);
    const uint64_t x = word ^ kEnds;  // a zero byte for each line end
    // 1 in each byte that is zero, 0 in every other; their sum in the top byte.
    const uint64_t zeros = ~(((x & kLow7) + kLow7) | x | kLow7) >> 7;
    count += static_cast<int64_t>((zeros * 0x0101010101010101ULL) >> 56);
  }
  for (; from < to; ++from) count += text[from] == '\n';
  return count;
}

// The line of an offset: the count of line ends before it. The reader asks in file
// order mostly, so each answer counts on from the last; for an offset before the last
// one, the counts kept for every 4 KB of the text (made the first time one is asked:
// a file of nothing but line ends would otherwise take 8 bytes a byte).
class Lines {
 public:
  explicit Lines(const std::string& text) : text_(text) {}
  int At(ptrdiff_t offset) const {
    if (offset <= 0) return 1;
    const size_t end = std::min(static_cast<size_t>(offset), text_.size());
    if (end == 0) return 1;
    if (end < last_end_) {
      if (before_block_.empty()) {
        int64_t count = 0;
        before_block_.reserve(text_.size() / kBlock + 1);
        for (size_t at = 0; at < text_.size(); at += kBlock) {
          before_block_.push_back(count);
          count += CountLineEnds(text_, at, at + std::min(kBlock, text_.size() - at));
        }
      }
      const size_t block = (end - 1) / kBlock;
      last_end_ = block * kBlock;
      last_count_ = before_block_[block];
    }
    last_count_ += CountLineEnds(text_, last_end_, end);
    last_end_ = end;
    return static_cast<int>(last_count_) + 1;
  }

 private:
  static constexpr size_t kBlock = 4096;
  const std::string& text_;
  mutable std::vector<int64_t> before_block_;
  mutable size_t last_end_ = 0;     // the line ends before this offset ...
  mutable int64_t last_count_ = 0;  // ... are so many
};

// White space as the "C" locale's isspace has it, without a call for each byte.
bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string Trim(const char* s) { return std::string(Trimmed(s, kWhiteSpace)); }

std::string Upper(std::string_view s) { return UpperText(s); }

// What a message names a value by ("race 3, starter 2 (Horse) POINT_OF_CALL 1 LENGTHS"):
// its words, put together only when a refusal says it.
class Label {
 public:
  Label(const std::string& text) : words_{text} {}  // NOLINT: a text is a label
  Label(const char* text) : words_{text} {}         // NOLINT
  Label With(std::string_view word) const {
    Label label = *this;
    label.words_.at(label.count_++) = word;
    return label;
  }
  std::string Text() const {
    std::string text(words_[0]);
    for (size_t i = 1; i < count_; ++i) (text += ' ') += words_[i];
    return text;
  }

 private:
  std::array<std::string_view, 4> words_;
  size_t count_ = 1;
};

// The value of a short plain decimal text (a minus sign, digits, a point, digits), as
// strtod reads it, without its cost; nothing for any other text, which strtod reads.
std::optional<double> PlainDecimal(std::string_view text) {
  constexpr size_t kShort = 20;  // nothing so short overflows or underflows
  if (text.empty() || text.size() > kShort) return std::nullopt;
  bool digits = false, point = false;
  for (size_t i = text[0] == '-' ? 1 : 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (!digits || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The child elements of an element by name, for the many look-ups of an ENTRY, a
// RACE or a person: the first child of a name, found without a walk of all the
// children and a comparison of each name.
class Children {
 public:
  explicit Children(const pugi::xml_node& parent) : parent_(parent) {
    children_.reserve(32);
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) children_.emplace_back(c.name(), c);
  }
  const pugi::xml_node& Parent() const { return parent_; }
  pugi::xml_node child(std::string_view name) const {
    for (const auto& [n, node] : children_) {
      if (n.size() != name.size()) continue;
      size_t i = 0;
      while (i < n.size() && n[i] == name[i]) ++i;
      if (i == n.size()) return node;
    }
    return {};
  }

 private:
  pugi::xml_node parent_;
  std::vector<std::pair<std::string_view, pugi::xml_node>> children_;
};

// The node a refusal about a parent's children names.
const pugi::xml_node& NodeOf(const pugi::xml_node& n) { return n; }
const pugi::xml_node& NodeOf(const Children& c) { return c.Parent(); }

class Reader {
 public:
  Reader(const std::string& text, NameReport& names, std::vector<std::string>& notes)
      : lines_(text), names_(names), notes_(notes) {}

  int LineOf(const pugi::xml_node& n) const { return lines_.At(n.offset_debug()); }
  int LineAt(ptrdiff_t offset) const { return lines_.At(offset); }

  [[noreturn]] void Refuse(const pugi::xml_node& n, const std::string& what) const {
    throw Refusal{LineOf(n), what};
  }

  // Parent: a pugi::xml_node, or its Children.
  template <typename Parent>
  pugi::xml_node Need(const Parent& parent, const char* name, const std::string& where) const {
    pugi::xml_node n = parent.child(name);
    if (!n) Refuse(NodeOf(parent), where + " has no " + name);
    return n;
  }
  template <typename Parent>
  std::string NeedText(const Parent& parent, const char* name, const std::string& where) const {
    std::string t = Trim(Need(parent, name, where).child_value());
    if (t.empty()) Refuse(parent.child(name), where + " has an empty " + name);
    return t;
  }
  template <typename Parent>
  static std::string Text(const Parent& parent, const char* name) {
    return Trim(parent.child(name).child_value());
  }

  // A decimal number (optional sign, digits, optional fraction) within lo..hi.
  double Number(const pugi::xml_node& n, const std::string& text, double lo, double hi, const Label& what) const {
    double v = 0;
    if (const std::optional<double> plain = PlainDecimal(text)) {
      v = *plain;
    } else {
      const char* s = text.c_str();
      char* end = nullptr;
      errno = 0;
      v = std::strtod(s, &end);
      bool digits = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (text.empty() || !digits || *end != '\0' || errno == ERANGE || !std::isfinite(v) ||
          text.find_first_of("eExXpP") != std::string::npos)
        Refuse(n, what.Text() + " is \"" + text + "\", not a number");
    }
    if (v < lo || v > hi) {
      std::ostringstream range;
      range << lo << ".." << hi;
      Refuse(n, what.Text() + " is " + text + ", outside " + range.str());
    }
    return v;
  }
  int Integer(const pugi::xml_node& n, const std::string& text, int lo, int hi, const Label& what) const {
    double v = Number(n, text, lo, hi, what);
    if (v != std::floor(v)) Refuse(n, what.Text() + " is " + text + ", not a whole number");
    return static_cast<int>(v);
  }
  // An optional whole number: `none` when the element is missing or empty.
  template <typename Parent>
  int OptionalInteger(const Parent& parent, const char* name, int lo, int hi, const Label& where, int none) const {
    std::string t = Text(parent, name);
    if (t.empty()) return none;
    return Integer(parent.child(name), t, lo, hi, where.With(name));
  }

  DayNumber Date(const pugi::xml_node& n, const std::string& text, const std::string& what) const {
    DayNumber d = 0;
    if (!ParseIsoDate(text, d)) Refuse(n, what + " is \"" + text + "\", not a date YYYY-MM-DD");
    return d;
  }

  ChartPerson Person(const Children& entry, const char* role, const std::string& where) {
    const Children p(Need(entry, role, where));
    ChartPerson person;
    person.line = LineOf(p.Parent());
    person.key = Text(p, "KEY");
    if (person.key == "0") person.key.clear();
    for (const char c : person.key)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        Refuse(p.child("KEY"), where + " has a " + role + " KEY with a control character");
    NameChanges changes;
    const std::string last = Text(p, "LAST_NAME"), first = Text(p, "FIRST_NAME");
    person.name = PersonName(last, first, Text(p, "MIDDLE_NAME"), Text(p, "SUFFIX"), &changes);
    if (!HasLetter(person.name)) Refuse(p.Parent(), where + " has a " + role + " without a name (no letters)");
    if (changes.cut || !changes.dropped.empty() || !changes.replaced.empty())
      for (std::string& line : names_.Note(std::string_view(role) == "JOCKEY" ? "jockey" : "trainer",
                                           last + " " + first, person.name, changes))
        notes_.push_back(std::move(line));
    return person;
  }

  void Note(std::vector<std::string> lines) {
    for (std::string& l : lines) notes_.push_back(std::move(l));
  }

 private:
  Lines lines_;
  NameReport& names_;
  std::vector<std::string>& notes_;
};

}  // namespace

// Hundredths of a decimal text ("2.73" 273), kNoAmount when it does not read or is 0
// and zero_is_none.
uint32_t Hundredths(const std::string& text, bool zero_is_none) {
  if (text.empty()) return kNoAmount;
  double v = 0;
  if (const std::optional<double> plain = PlainDecimal(text)) {
    v = *plain;
  } else {
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    if (*end != '\0') return kNoAmount;
  }
  if (!std::isfinite(v) || v < 0 || v > 4.0e7) return kNoAmount;
  const uint32_t h = static_cast<uint32_t>(std::lround(v * 100));
  return h == 0 && zero_is_none ? kNoAmount : h;
}

// Runs of blanks as one space, none at the ends.
std::string Collapsed(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t blanks = at;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size()) break;
    if (at > blanks && !out.empty()) out += ' ';
    const size_t word = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    out.append(text, word, at - word);
  }
  return out;
}

// Surface byte bits 0..1 from SURFACE (or COURSE_ID): dirt, turf, inner turf (turf on
// the second surface), all-weather (the second surface).
int SurfaceBits(const std::string& code) {
  // Bit 0 is the turf flag and bit 1 the second surface, so inner turf is 1 + 2 = 3. Unknown codes
  // give -1 and ReadRace refuses the chart.
  static const std::map<std::string, int> kSurfaces = {
      {"D", 0}, {"T", 1}, {"O", 1}, {"I", 3}, {"A", 2}};
  auto it = kSurfaces.find(Upper(code));
  return it == kSurfaces.end() ? -1 : it->second;
}

// The condition code 0..7 of TRK_COND, by the turf flag: the pages show it through
// the words fast good slop mud slow frzn hvy wfst on dirt and firm good yldg soft
// hard on turf.
int ConditionCode(const std::string& code, bool turf) {
  struct Codes {
    int dirt;
    int turf;
  };
  // Codes without a word of their own on one surface share another's: "HY" is 6 (hvy) on dirt but
  // 3 (soft) on turf, and "WF" is 7 (wfst) on dirt but 1 (good) on turf.
  static const std::map<std::string, Codes> kConditions = {
      {"FT", {0, 0}}, {"GD", {1, 1}}, {"SY", {2, 2}}, {"SS", {2, 2}}, {"MY", {3, 3}},
      {"SM", {3, 3}}, {"SL", {4, 3}}, {"FR", {5, 4}}, {"HY", {6, 3}}, {"WF", {7, 1}},
      {"FM", {0, 0}}, {"GF", {1, 1}}, {"YL", {1, 2}}, {"SF", {3, 3}}, {"HD", {0, 4}}};
  auto it = kConditions.find(Upper(code));
  if (it == kConditions.end()) return -1;
  return turf ? it->second.turf : it->second.dirt;
}

uint16_t DistanceYards(int distance, bool yards) {
  // Hundredths of a furlong: 650 is 6 1/2 furlongs, 1430 yards.
  return static_cast<uint16_t>(yards ? distance : std::lround(distance * 2.2));
}

uint8_t ParByte(int class_rating) { return class_rating > 0 ? Excess(2 * class_rating - kRatingBase) : 255; }

uint8_t VariantByte(int dtv) { return Excess(dtv * 4); }

uint8_t FinalFigureByte(int speed_rating, int class_rating) {
  if (speed_rating <= 0) return 255;
  // The race's raw par as its byte holds it; none counts as 0.
  const int par = class_rating > 0 ? DecodeExcess120(ParByte(class_rating)) : 0;
  return Excess(2 * speed_rating - kRatingBase - par);
}

uint8_t PaceFigureByte(int pace, double lengths, double furlongs, int class_rating) {
  const double points = lengths * kPointsPerLengthFurlongs / furlongs;
  return FinalFigureByte(std::max(1, pace - static_cast<int>(std::lround(points))), class_rating);
}

uint8_t FoalingByte(int foaled, const std::string& sex) {
  uint8_t b = static_cast<uint8_t>(foaled - kFirstYear);
  // The mark "+" of the pages: a colt, horse, gelding or ridgling.
  const std::string s = Upper(sex);
  if (s == "C" || s == "H" || s == "G" || s == "R") b |= 0x80;
  return b;
}

// Stores a signed value as a byte with 120 as zero: -3 becomes 117 and 5 becomes 125. Values past
// 120 either way are held at 0 or 240.
uint8_t Excess(int v) { return static_cast<uint8_t>(std::clamp(v, -120, 120) + 120); }

// Margins are kept in quarter lengths: 2.75 lengths become 11. Anything above 60 lengths stays at
// 240.
uint8_t Quarters(double lengths) {
  return static_cast<uint8_t>(std::clamp<long>(std::lround(lengths * 4.0), 0, 240));
}

namespace {

// The grade of a graded stake from the conditions ("Grade1", "Grade 2", "Grade III").
int GradeOf(const std::string& race_text) {
  const std::string upper = Upper(race_text);
  // Goes on to the next match when no grade follows, so an earlier "UPGRADED" in the text does not
  // hide the real one.
  for (size_t at = upper.find("GRADE"); at != std::string::npos; at = upper.find("GRADE", at + 1)) {
    // p can reach the end of the text but not pass it, a position that compare still accepts.
    size_t p = at + 5;
    while (p < upper.size() && (upper[p] == ' ' || upper[p] == '-')) ++p;
    if (p < upper.size() && upper[p] >= '1' && upper[p] <= '3') return upper[p] - '0';
    // The longest numeral is tried first, because "III" also begins with "II" and "I".
    if (upper.compare(p, 3, "III") == 0) return 3;
    if (upper.compare(p, 2, "II") == 0) return 2;
    if (upper.compare(p, 1, "I") == 0) return 1;
  }
  return 0;
}

// The class of a chart's race type; starter and optional claiming races count as
// allowances. Empty for a type that is not known.
std::optional<RaceClass> ClassOf(const std::string& type) {
  const std::string t = Upper(type);
  const bool claiming = t.find("CLAIM") != std::string::npos;
  if (t.find("MAIDEN") != std::string::npos) return claiming ? RaceClass::kMaidenClaiming : RaceClass::kMaidenSpecial;
  if (t.find("STAKE") != std::string::npos) return RaceClass::kStakes;
  if (t.find("HANDICAP") != std::string::npos) return RaceClass::kHandicap;
  if (t.find("ALLOWANCE") != std::string::npos || t.find("STARTER") != std::string::npos ||
      t.find("OPTIONAL") != std::string::npos)
    return RaceClass::kAllowance;
  if (claiming) return RaceClass::kClaiming;
  return std::nullopt;
}

// used needs a position and written lengths. A written 0 therefore counts as a real value, while
// missing lengths, also held as 0, do not.
struct Call {
  int position = 0;
  double lengths = 0;
  bool used = false;
};

// ---- the details: what the chart says beyond the records, read leniently (a value
// that does not read is left out; it never refuses a file) ----

uint32_t WholeOr(const std::string& text, uint32_t none) {
  const uint32_t h = Hundredths(text, false);
  return h == kNoAmount ? none : h / 100;
}

int16_t RatingOf(const std::string& text) {
  const uint32_t v = WholeOr(text, 0xFFFF);
  return v > 999 ? kNoRating : static_cast<int16_t>(v);
}


std::string DetailsPerson(const pugi::xml_node& p) {
  return PersonName(Reader::Text(p, "LAST_NAME"), Reader::Text(p, "FIRST_NAME"), Reader::Text(p, "MIDDLE_NAME"),
                    Reader::Text(p, "SUFFIX"), nullptr);
}

StartDetails ReadStartDetails(const Children& e, const std::string& chart_name) {
  StartDetails d;
  d.horse = chart_name;
  d.program = Reader::Text(e, "PROGRAM_NUM");
  d.post = static_cast<uint8_t>(std::min<uint32_t>(WholeOr(Reader::Text(e, "POST_POS"), 0), 255));
  d.odds = Hundredths(Reader::Text(e, "DOLLAR_ODDS"), false);
  d.weight = static_cast<uint16_t>(std::min<uint32_t>(WholeOr(Reader::Text(e, "WEIGHT"), 0), 999));
  d.medication = Reader::Text(e, "MEDS");
  d.equipment = Reader::Text(e, "EQUIP");
  d.claiming_price = WholeOr(Reader::Text(e, "CLAIM_PRICE"), 0);
  d.start_position = static_cast<uint8_t>(std::min<uint32_t>(WholeOr(Reader::Text(e, "START_POSITION"), 0), 99));
  for (pugi::xml_node c : e.Parent().children("POINT_OF_CALL")) {
    const std::string which = Upper(Trim(c.attribute("WHICH").value()));
    CallDetail call;
    call.which = which == "FINAL" ? kFinalCall : static_cast<uint8_t>(std::min<uint32_t>(WholeOr(which, 0), 5));
    call.position = static_cast<uint8_t>(std::min<uint32_t>(WholeOr(Reader::Text(c, "POSITION"), 0), 99));
    const uint32_t lengths = Hundredths(Reader::Text(c, "LENGTHS"), false);
    call.lengths = lengths == kNoAmount ? 0 : lengths;
    // A position of 0 is a call the race's distance does not use.
    if (call.which > 0 && call.position > 0) d.calls.push_back(call);
  }
  for (const CallDetail& c : d.calls)
    if (c.which == kFinalCall) d.crossed = c.position;
  d.official_finish = static_cast<uint8_t>(std::min<uint32_t>(WholeOr(Reader::Text(e, "OFFICIAL_FIN"), 0), 99));
  const std::string flags = Upper(Reader::Text(e, "DH_DQ_FLAGS"));
  const std::string name = Upper(Reader::Text(e, "NAME"));
  d.dead_heat = flags.find("DH") != std::string::npos || name.rfind("DH-", 0) == 0;
  d.disqualified = flags.find("DQ") != std::string::npos || name.rfind("DQ-", 0) == 0;
  const uint32_t speed = WholeOr(Reader::Text(e, "SPEED_RATING"), 0);
  d.speed_rating = speed == 0 || speed > 999 ? kNoRating : static_cast<int16_t>(speed);
  d.comment = Collapsed(Reader::Text(e, "COMMENT"));
  d.win_payoff = Hundredths(Reader::Text(e, "WIN_PAYOFF"), true);
  d.place_payoff = Hundredths(Reader::Text(e, "PLACE_PAYOFF"), true);
  d.show_payoff = Hundredths(Reader::Text(e, "SHOW_PAYOFF"), true);
  return d;
}

// The race's own details; the claims are also marked on the starters they took.
void ReadRaceDetails(const Children& node, ChartRace& race) {
  RaceDetails& d = race.details;
  d.race_type = Reader::Text(node, "TYPE");
  d.grade = static_cast<uint8_t>(GradeOf(Reader::Text(node, "RACE_TEXT")));
  const std::string text = Collapsed(Reader::Text(node, "RACE_TEXT"));
  // A named race's text begins with its name, before "TRACK NAME RACE n".
  const std::string track = Collapsed(Upper(Reader::Text(node.Parent().parent().child("TRACK"), "NAME")));
  const size_t at = track.empty() ? std::string::npos : Upper(text).find(track + " RACE");
  if (at != std::string::npos && at > 0) d.race_name = Collapsed(text.substr(0, at));
  d.conditions = at == std::string::npos ? text : Collapsed(text.substr(at));
  d.purse = WholeOr(Reader::Text(node, "PURSE"), 0);
  d.age_restrictions = Collapsed(Reader::Text(node, "AGE_RESTRICTIONS"));
  for (int k = 1; k <= 5; ++k) {
    const char fraction[] = {'F', 'R', 'A', 'C', 'T', 'I', 'O', 'N', '_', static_cast<char>('0' + k), '\0'};
    const uint32_t f = Hundredths(Reader::Text(node, fraction), true);
    if (f != kNoAmount) d.fractions.push_back(f);
  }
  d.final_time = Hundredths(Reader::Text(node, "WIN_TIME"), true);
  d.par_time = Hundredths(Reader::Text(node, "PAR_TIME"), true);
  const std::string dtv = Reader::Text(node, "DTV");
  if (!dtv.empty()) {
    char* end = nullptr;
    const long v = std::strtol(dtv.c_str(), &end, 10);
    if (*end == '\0' && v > -1000 && v < 1000) d.variant = static_cast<int16_t>(v);
  }
  d.class_rating = RatingOf(Reader::Text(node, "CLASS_RATING"));
  d.pace_ratings[0] = RatingOf(Reader::Text(node, "PACE_CALL1"));
  d.pace_ratings[1] = RatingOf(Reader::Text(node, "PACE_CALL2"));
  d.pace_ratings[2] = RatingOf(Reader::Text(node, "PACE_FINAL"));
  for (int16_t* p : {&d.class_rating, &d.pace_ratings[0], &d.pace_ratings[1], &d.pace_ratings[2]})
    if (*p == 0) *p = kNoRating;
  for (pugi::xml_node s : node.Parent().children("SCRATCH"))
    if (d.scratches.size() < 255) d.scratches.push_back({Reader::Text(s, "NAME"), Reader::Text(s, "REASON")});
  for (pugi::xml_node c : node.child("CLAIMED").children("CLAIM")) {
    if (d.claims.size() >= 255) break;
    ClaimDetail claim{Reader::Text(c, "HORSE"), WholeOr(Reader::Text(c, "PRICE"), 0), DetailsPerson(c.child("TRAINER")),
                      Reader::Text(c, "OWNER")};
    for (ChartStarter& s : race.starters)
      if (HorseName(s.chart_name, nullptr) == HorseName(claim.horse, nullptr)) {
        s.details.claimed_price = claim.price;
        s.details.claimed_by = claim.trainer;
      }
    d.claims.push_back(std::move(claim));
  }
  for (pugi::xml_node w : node.child("EXOTIC_WAGERS").children("WAGER")) {
    if (d.wagers.size() >= 255) break;
    const uint32_t base = Hundredths(Reader::Text(w, "NUM_TICKETS"), true);
    d.wagers.push_back({Reader::Text(w, "WAGER_TYPE"), Reader::Text(w, "WINNERS"), base,
                        Hundredths(Reader::Text(w, "PAYOFF"), true), WholeOr(Reader::Text(w, "POOL_TOTAL"), kNoAmount)});
  }
  d.footnotes = Collapsed(Reader::Text(node, "FOOTNOTES"));
  // A dead heat takes two: a horse the chart marks shares it with those of its place.
  for (ChartStarter& a : race.starters)
    for (const ChartStarter& b : race.starters)
      if (b.details.dead_heat && a.details.official_finish > 0 && a.details.official_finish == b.details.official_finish)
        a.details.dead_heat = true;
  // The favourite: the lowest odds of the race (each of them when two share it).
  uint32_t lowest = kNoAmount;
  for (const ChartStarter& s : race.starters) lowest = std::min(lowest, s.details.odds);
  for (size_t i = 0; i < race.starters.size(); ++i) {
    StartDetails& sd = race.starters[i].details;
    sd.favourite = lowest != kNoAmount && sd.odds == lowest;
    sd.line = static_cast<uint8_t>(i + 1);
  }
}

// The points of call of an entry, by WHICH.
std::map<std::string, Call> ReadCalls(Reader& r, const Children& e, const std::string& who) {
  std::map<std::string, Call> calls;
  for (pugi::xml_node c : e.Parent().children("POINT_OF_CALL")) {
    Call call;
    const std::string which = Upper(Trim(c.attribute("WHICH").value()));
    const Label label = Label(who).With("POINT_OF_CALL").With(which);
    call.position = r.OptionalInteger(c, "POSITION", 0, 99, label, 0);
    const std::string len = Reader::Text(c, "LENGTHS");
    call.lengths = len.empty() ? 0 : r.Number(c.child("LENGTHS"), len, 0, 999, label.With("LENGTHS"));
    call.used = call.position > 0 && !len.empty();
    calls[which] = call;
  }
  return calls;
}

// The finish and the margin behind the winner, from the official placing and the
// final call.
void SetFinishAndMargin(ChartStarter& s, const std::map<std::string, Call>& calls) {
  // A horse that fell, was pulled up or was eased out of the race keeps its official
  // placing in the chart (the last places), but its final call holds no lengths: a
  // horse beaten behind the winner is at least a nose behind. Such a horse did not
  // finish: it shows no position and no margin, and stays last.
  if (s.finish > 1) {
    auto fin = calls.find("FINAL");
    if (fin != calls.end() && fin->second.used && fin->second.lengths == 0) s.finish = 0;
  }

  if (s.finish == 1) {
    s.margin = 0;
  } else if (s.finish > 0) {
    auto fin = calls.find("FINAL");
    if (fin != calls.end() && fin->second.used) s.margin = Quarters(fin->second.lengths);
  }
}

// The partial figures: the race's pace figures less the lengths the horse was
// behind at those calls. The first two pace calls fall at 2 and 4 furlongs in a
// race under a mile (points of call 1 and 2) and at 4 and 6 furlongs from a mile up
// (points of call 2 and 3); the third is the race's final pace figure against the
// horse's final-call lengths.
void SetPartialFigures(ChartStarter& s, const ChartRace& race, const std::array<int, 3>& pace, int base,
                       const std::map<std::string, Call>& calls) {
  const bool route = race.distance >= kMileYards;
  const std::array<std::pair<const char*, double>, 3> at = {
      std::pair<const char*, double>{route ? "2" : "1", route ? 4.0 : 2.0},
      std::pair<const char*, double>{route ? "3" : "2", route ? 6.0 : 4.0},
      std::pair<const char*, double>{"FINAL", race.distance / 220.0}};
  for (size_t k = 0; k < 3; ++k) {
    auto c = calls.find(at[k].first);
    if (pace[k] <= 0 || c == calls.end() || !c->second.used || s.finish == 0) continue;
    s.partial[k] = PaceFigureByte(pace[k], c->second.lengths, at[k].second, base);
  }
}

// The key of the start the entry's LAST_PP names, kNoStart when it names none.
ChartKey LastStartKey(Reader& r, const Children& e, const ChartDay& day, const std::string& who) {
  ChartKey key = kNoStart;
  if (pugi::xml_node pp = e.child("LAST_PP")) {
    // An empty LAST_PP (a first-time starter) or one without all four parts gives no
    // key; a part that is there must be what it says.
    const std::string label = who + " LAST_PP";
    const std::string date_text = Reader::Text(pp, "RACE_DATE");
    DayNumber d = 0;
    if (!date_text.empty()) {
      d = r.Date(pp.child("RACE_DATE"), date_text, label + " RACE_DATE");
      if (d >= day.day) r.Refuse(pp.child("RACE_DATE"), label + " RACE_DATE " + date_text + " is not before the race");
    }
    const int number = r.OptionalInteger(pp, "RACE_NUMBER", 0, 99, label, 0);
    const int finish = r.OptionalInteger(pp, "OFL_FINISH", 0, 99, label, 0);
    const int track = TrackNumberOfCode(Reader::Text(pp.child("TRACK"), "CODE"));
    if (track > 0 && d > 0 && number >= 1 && number <= kMaxRaceNumber && finish >= 1 && finish <= kMaxStarters)
      key = MakeChartKey(d, track, number, finish);
  }
  return key;
}

ChartStarter ReadEntry(Reader& r, const Children& e, const ChartDay& day, const ChartRace& race,
                       int base, const std::array<int, 3>& pace, int starter_number, NameReport& names) {
  const std::string where = "race " + std::to_string(race.number) + ", starter " + std::to_string(starter_number);
  ChartStarter s;
  s.line = r.LineOf(e.Parent());
  const std::string raw_name = r.NeedText(e, "NAME", where);
  NameChanges changes;
  s.horse = HorseName(raw_name, &changes);
  s.chart_name = HorseChartName(raw_name);
  if (!HasLetter(s.horse)) r.Refuse(e.child("NAME"), where + ": the name \"" + raw_name + "\" keeps no letters");
  r.Note(names.Note("horse", s.chart_name, s.horse, changes));
  const std::string who = where + " (" + s.chart_name + ")";

  const int age = r.Integer(e.child("AGE"), r.NeedText(e, "AGE", who), 1, 40, Label(who).With("AGE"));
  const int foaled = DayToDate(day.day).year - age;
  if (foaled < kFirstYear || foaled > kFirstYear + 127)
    r.Refuse(e.child("AGE"), who + " was foaled in " + std::to_string(foaled) + ", before 1980");
  s.foaling = FoalingByte(foaled, Reader::Text(e.child("SEX"), "CODE"));

  s.finish = static_cast<uint8_t>(r.OptionalInteger(e, "OFFICIAL_FIN", 0, kMaxStarters, who, 0));
  s.placing = s.finish;

  const std::map<std::string, Call> calls = ReadCalls(r, e, who);
  SetFinishAndMargin(s, calls);

  const int speed = r.OptionalInteger(e, "SPEED_RATING", 0, kRatingMax, who, 0);
  if (speed > 0) s.final_figure = FinalFigureByte(speed, base);

  SetPartialFigures(s, race, pace, base, calls);

  s.trainer = r.Person(e, "TRAINER", who);
  s.jockey = r.Person(e, "JOCKEY", who);

  s.last_start = LastStartKey(r, e, day, who);
  s.details = ReadStartDetails(e, s.chart_name);
  return s;
}

// The race's distance in yards.
uint16_t ReadDistance(Reader& r, const Children& node, const std::string& where) {
  uint16_t distance = 0;
  const std::string unit = Upper(r.NeedText(node, "DIST_UNIT", where));
  const std::string dist = r.NeedText(node, "DISTANCE", where);
  if (unit == "F") {
    const int hundredths = r.Integer(node.child("DISTANCE"), dist, 1, 29788, where + " DISTANCE");
    distance = DistanceYards(hundredths, false);
  } else if (unit == "Y") {
    distance = static_cast<uint16_t>(r.Integer(node.child("DISTANCE"), dist, 1, 65535, where + " DISTANCE"));
  } else {
    r.Refuse(node.child("DIST_UNIT"), where + " DIST_UNIT is \"" + unit + "\"; F (hundredths of a furlong) or Y (yards) are read");
  }
  return distance;
}

// The surface byte: surface bits and the track condition.
uint8_t ReadSurface(Reader& r, const pugi::xml_node& race_node, const Children& node, const std::string& where) {
  std::string surface = Reader::Text(node, "SURFACE");
  if (surface.empty()) surface = Reader::Text(node, "COURSE_ID");
  if (surface.empty()) r.Refuse(race_node, where + " has no SURFACE or COURSE_ID");
  const int bits = SurfaceBits(surface);
  if (bits < 0) r.Refuse(node.child("SURFACE") ? node.child("SURFACE") : node.child("COURSE_ID"),
                         where + " has the surface \"" + surface + "\"; D, T, O, I and A are known");
  const std::string cond = r.NeedText(node, "TRK_COND", where);
  const int code = ConditionCode(cond, bits & 1);
  if (code < 0) r.Refuse(node.child("TRK_COND"), where + " has the track condition \"" + cond + "\", which is not known");
  return static_cast<uint8_t>(bits | (code << 2));
}

// The class flags and, for a claiming race, the claiming price (the highest an entry
// names).
void ReadClass(Reader& r, const Children& node, const std::vector<Children>& entries, const std::string& where,
               ChartRace& race) {
  const std::string type = r.NeedText(node, "TYPE", where);
  int top_price = 0;
  for (const Children& e : entries)
    top_price = std::max(top_price, r.OptionalInteger(e, "CLAIM_PRICE", 0, 100000000, where, 0));
  const uint16_t price = static_cast<uint16_t>(std::min(65535L, std::lround(top_price / 250.0)));
  const std::optional<RaceClass> kind = ClassOf(type);
  if (!kind) r.Refuse(node.child("TYPE"), where + " has the race type \"" + type + "\", which is not known");
  const int grade = *kind == RaceClass::kStakes ? GradeOf(Reader::Text(node, "RACE_TEXT")) : 0;
  race.class_flags = EncodeClassFlags(*kind, grade);
  if (*kind == RaceClass::kMaidenClaiming || *kind == RaceClass::kClaiming) race.price = price;
}

// The starters in official order.
void ReadStarters(Reader& r, const std::vector<Children>& entries, const ChartDay& day, int base,
                  const std::array<int, 3>& pace, const std::string& where, NameReport& names, ChartRace& race) {
  int n = 0;
  std::map<std::string, int> lines_of_horses;
  race.starters.reserve(entries.size());
  for (const Children& e : entries) {
    ChartStarter s = ReadEntry(r, e, day, race, base, pace, ++n, names);
    const std::string starter = where + ", starter " + std::to_string(n);
    if (s.placing > entries.size())
      r.Refuse(e.child("OFFICIAL_FIN"), starter + " (" + s.chart_name + ") OFFICIAL_FIN is " +
                                            std::to_string(s.placing) + " in a race of " +
                                            std::to_string(entries.size()) + " starters");
    // One horse twice would link the race to itself in its chain of starts.
    const auto [first, fresh] = lines_of_horses.emplace(s.horse, s.line);
    if (!fresh)
      r.Refuse(e.child("NAME"), starter + ": the horse " + s.horse + " stands twice (lines " +
                                    std::to_string(first->second) + " and " + std::to_string(s.line) + ")");
    race.starters.push_back(std::move(s));
  }
  // Official order; dead heats keep the chart's order, horses that did not finish
  // come last, in the order of the placings the chart gives them.
  std::stable_sort(race.starters.begin(), race.starters.end(), [](const ChartStarter& a, const ChartStarter& b) {
    auto order = [](const ChartStarter& s) {
      return std::pair<bool, int>{s.finish == 0, s.placing == 0 ? 1000 : s.placing};
    };
    return order(a) < order(b);
  });
  // A dead heat for the win: the pages show a winner the margin byte of the record
  // after its own, so every winner after the first holds the margin of the first horse
  // behind them, and each winner's line shows the same winning margin.
  size_t winners = 0;
  while (winners < race.starters.size() && race.starters[winners].finish == 1) ++winners;
  if (winners > 1 && winners < race.starters.size())
    for (size_t i = 1; i < winners; ++i) race.starters[i].margin = race.starters[winners].margin;
}

ChartRace ReadRace(Reader& r, const pugi::xml_node& race_node, const ChartDay& day, NameReport& names) {
  const Children node(race_node);
  ChartRace race;
  race.line = r.LineOf(race_node);
  const std::string number_text = Trim(race_node.attribute("NUMBER").value());
  if (number_text.empty()) r.Refuse(race_node, "a RACE has no NUMBER");
  race.number = r.Integer(race_node, number_text, 1, kMaxRaceNumber, "RACE NUMBER");
  const std::string where = "race " + std::to_string(race.number);

  race.distance = ReadDistance(r, node, where);
  race.surface = ReadSurface(r, race_node, node, where);

  const std::string time = Reader::Text(node, "WIN_TIME");
  if (!time.empty())
    race.final_time = static_cast<uint16_t>(std::lround(r.Number(node.child("WIN_TIME"), time, 0, 655.35, where + " WIN_TIME") * 100));
  const int dtv = r.OptionalInteger(node, "DTV", -120, 120, where, 1000);
  // The pages show the variant byte divided by 4.
  if (dtv != 1000) race.variant = VariantByte(dtv);
  const int rating = r.OptionalInteger(node, "CLASS_RATING", 0, kRatingMax, where, 0);
  race.par = ParByte(rating);
  const int base = rating;  // 0: the race has no class rating
  const std::array<int, 3> pace = {r.OptionalInteger(node, "PACE_CALL1", 0, kRatingMax, where, 0),
                                   r.OptionalInteger(node, "PACE_CALL2", 0, kRatingMax, where, 0),
                                   r.OptionalInteger(node, "PACE_FINAL", 0, kRatingMax, where, 0)};

  std::vector<Children> entries;
  for (pugi::xml_node e : race_node.children("ENTRY")) entries.emplace_back(e);
  if (entries.empty()) r.Refuse(race_node, where + " has no starters (no ENTRY)");
  if (entries.size() > static_cast<size_t>(kMaxStarters))
    r.Refuse(race_node, where + " has " + std::to_string(entries.size()) + " starters; a race holds at most " + std::to_string(kMaxStarters));

  ReadClass(r, node, entries, where, race);
  ReadStarters(r, entries, day, base, pace, where, names, race);
  ReadRaceDetails(node, race);
  return race;
}

// What the XML parser is not asked to judge, checked on the text first: a document
// type (whose entity declarations would define texts of their own, or expand without
// end), an entity reference that is not one of XML's own (the parser would keep it as
// text: "&lol9;" would become a horse LOL), and more elements than any day's chart
// holds (each costs the parser's memory). Comments, CDATA sections and processing
// instructions are passed over. Gives the offset and what is wrong.
std::optional<std::pair<size_t, std::string>> CheckMarkup(const std::string& text) {
  constexpr size_t kMaxElements = 1000000;
  size_t elements = 0;
  auto starts = [&](size_t at, std::string_view what) { return text.compare(at, what.size(), what) == 0; };
  // The next "<" and the next "&" from an offset on (the text's size for none): only
  // they start anything to check.
  const auto next = [&](char c, size_t from) {
    const void* found = from < text.size() ? std::memchr(text.data() + from, c, text.size() - from) : nullptr;
    return found ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : text.size();
  };
  size_t lt = next('<', 0), amp = next('&', 0);
  for (size_t at = std::min(lt, amp); at < text.size(); at = std::min(lt, amp)) {
    if (at == lt) {
      lt = next('<', at + 1);
      const char second = at + 1 < text.size() ? text[at + 1] : '\0';
      if (second != '!' && second != '?') {
        if (second != '/' && at + 1 < text.size() && ++elements > kMaxElements)
          return std::pair{at, "more than " + std::to_string(kMaxElements) + " elements; a day's chart holds a few thousand"};
        continue;
      }
      std::string_view end;
      if (starts(at, "<!--")) end = "-->";
      else if (starts(at, "<![CDATA[")) end = "]]>";
      else if (starts(at, "<?")) end = "?>";
      if (!end.empty()) {
        const size_t close = text.find(end, at + 2);
        if (close == std::string::npos) return std::nullopt;  // the parser names it
        // Nothing inside counts.
        const size_t after = close + end.size();
        if (lt < after) lt = next('<', after);
        if (amp < after) amp = next('&', after);
        continue;
      }
      if (starts(at, "<!"))
        return std::pair{at, std::string("a document type or declaration (\"<!") +
                                 text.substr(at + 2, std::min<size_t>(7, text.size() - at - 2)) +
                                 "\") is not read: a chart file has none"};
    } else {
      amp = next('&', at + 1);
      size_t semi = text.find(';', at);
      const std::string name = semi == std::string::npos || semi - at > 12 ? "" : text.substr(at + 1, semi - at - 1);
      const bool own = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
      const bool decimal = name.size() > 1 && name[0] == '#' &&
                           name.find_first_not_of("0123456789", 1) == std::string::npos;
      const bool hex = name.size() > 2 && name[0] == '#' && name[1] == 'x' &&
                       name.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
      if (!own && !decimal && !hex) {
        if (name.empty()) return std::pair{at, std::string("a \"&\" that begins no reference (write &amp;)")};
        return std::pair{at, "the entity reference &" + name + "; is not one of XML's own (&amp; &lt; &gt; &quot; &apos; &#N;)"};
      }
    }
  }
  return std::nullopt;
}

ChartDay ReadDay(Reader& r, const pugi::xml_document& doc, const std::string& path, DayNumber today,
                 NameReport& names) {
  pugi::xml_node chart;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    if (!chart && std::string_view(n.name()) != "CHART") r.Refuse(n, "the root element is not CHART");
    if (chart) r.Refuse(n, std::string("a second root element ") + n.name() + "; a chart file holds one CHART");
    chart = n;
  }
  if (!chart) r.Refuse(doc, "the file holds no CHART element");
  ChartDay day;
  day.path = path;
  const std::string date = Trim(chart.attribute("RACE_DATE").value());
  if (date.empty()) r.Refuse(chart, "CHART has no RACE_DATE");
  day.day = r.Date(chart, date, "RACE_DATE");
  if (day.day < DateToDay(kFirstYear, 1, 1)) r.Refuse(chart, "RACE_DATE " + date + " is before 1980");
  if (day.day > today) r.Refuse(chart, "RACE_DATE " + date + " is after today");
  pugi::xml_node track = r.Need(chart, "TRACK", "CHART");
  day.track_code = r.NeedText(track, "CODE", "TRACK");
  day.track = TrackNumberOfCode(day.track_code);
  if (day.track < 0) r.Refuse(track.child("CODE"), "the track code \"" + day.track_code + "\" is not in the track table");
  std::vector<bool> seen(kMaxRaceNumber + 1, false);
  for (pugi::xml_node node : chart.children("RACE")) {
    ChartRace race = ReadRace(r, node, day, names);
    if (seen[static_cast<size_t>(race.number)]) r.Refuse(node, "race " + std::to_string(race.number) + " stands twice");
    seen[static_cast<size_t>(race.number)] = true;
    day.races.push_back(std::move(race));
  }
  if (day.races.empty()) r.Refuse(chart, "CHART holds no RACE");
  return day;
}

}  // namespace

int TrackNumberOfCode(const std::string& code) {
  const std::string wanted = Upper(code);
  if (wanted.empty()) return -1;
  // The code as the table writes it first ("PRX" is Prx), then without its trailing
  // "x" ("CD" is CDx).
  for (const bool drop_x : {false, true}) {
    for (int t = 1; t <= kMaxTrackNumber; ++t) {
      std::string c = TrackCode(t);
      if (std::isdigit(static_cast<unsigned char>(c[0]))) continue;  // rows without a track
      if (drop_x) {
        if (c.size() < 2 || c.back() != 'x') continue;
        c.pop_back();
      }
      if (Upper(c) == wanted) return t;
    }
  }
  return -1;
}

ChartReading ReadChartText(const std::string& path, const std::string& text, DayNumber today,
                           NameReport& names) {
  ChartReading reading;
  try {
    Reader r(text, names, reading.notes);
    if (const auto wrong = CheckMarkup(text)) throw Refusal{r.LineAt(static_cast<ptrdiff_t>(wrong->first)), wrong->second};
    pugi::xml_document doc;
    // An element's text in the element itself rather than a node of its own: half the
    // nodes, each found the same way.
    pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_embed_pcdata);
    if (parsed.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!parsed) throw Refusal{r.LineAt(parsed.offset), std::string("malformed XML: ") + parsed.description()};
    reading.day = ReadDay(r, doc, path, today, names);
  } catch (const Refusal& refusal) {
    reading.day.reset();
    reading.error = path + ":" + std::to_string(refusal.line) + ": " + refusal.what();
  } catch (const std::bad_alloc&) {
    reading.day.reset();
    reading.error = path + ": there is not enough memory to read it";
  }
  return reading;
}

std::vector<ChartReading> ReadChartFile(const std::string& path, DayNumber today, NameReport& names,
                                        std::vector<PastReading>* past) {
  std::vector<ChartReading> readings;
  const auto refused = [&](std::string error) {
    ChartReading reading;
    reading.error = std::move(error);
    readings.push_back(std::move(reading));
    return readings;
  };
  InputFile input = ReadInputFile(path);
  if (!input.error.empty()) return refused(input.error);
  for (InputPart& part : input.parts) {
    // A zip's charts are its ".xml" files; a readme beside them is passed over.
    if (input.compression == "zip" && !IsChartFileName(part.name)) continue;
    const std::string inner = CompressionOf(part.bytes);
    if (input.compression == "zip" && !inner.empty())
      refused(part.name + ": is compressed with " + inner + " inside the zip file, which is not read");
    else if (past && IsPastPerformanceText(part.bytes))
      past->push_back(ReadPastPerformanceText(part.name, part.bytes, today, names));
    else
      readings.push_back(ReadChartText(part.name, part.bytes, today, names));
    part.bytes = std::string();  // each part's memory goes once it is read
  }
  if (readings.empty() && (!past || past->empty())) return refused(path + ": the zip file holds no .xml chart files");
  return readings;
}

DetailsBlock DetailsBlockOf(const ChartDay& day, const ChartRace& race) {
  RaceDetails details = race.details;
  details.key = MakeChartKey(day.day, day.track, race.number, 0);
  for (const ChartStarter& s : race.starters) details.starters.push_back(s.details);
  return EncodeDetailsBlock(details);
}

void EncodeDetails(ChartDay& day) {
  for (ChartRace& race : day.races) {
    try {
      race.details_block = DetailsBlockOf(day, race);
    } catch (const std::exception&) {
      continue;  // the database makes it, and names what fails
    }
    // Assigning an empty value would keep the texts' buffers: the old values go whole.
    (void)std::exchange(race.details, RaceDetails{});
    for (ChartStarter& s : race.starters) (void)std::exchange(s.details, StartDetails{});
  }
}

bool IsChartFileName(const std::string& name) {
  std::string lower;
  for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* end : {".xml", ".xml.gz", ".xml.xz", ".zip"})
    if (lower.size() > std::strlen(end) && lower.ends_with(end)) return true;
  return false;
}

}  // namespace turfbook::chartimport

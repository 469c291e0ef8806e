// SPDX-License-Identifier: MIT
#include "chartimport/pp_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <tuple>

#include "store/store_error.h"
#include "store/text.h"

namespace turfbook::chartimport {

namespace {

// Races and cards dated before 1 January of this year are refused; ReadEntrant also passes it to
// FoalingByte.
constexpr int kFirstYear = 1980;
constexpr int kMileYards = 1760;
// The highest class rating, speed figure and pace figure a past line may hold; a larger one
// refuses the file.
constexpr int kRatingMax = 200;

// A file the import refuses, at an offset of its text.
struct Refusal : FormatError {
  // Carries the place in the text up to ReadPastPerformanceText, which turns it into a line
  // number.
  Refusal(ptrdiff_t at, const std::string& why) : FormatError(why), offset(at) {}
  ptrdiff_t offset;
};

std::string Trim(std::string_view v) { return std::string(Trimmed(v, kWhiteSpace)); }

std::string Upper(std::string_view s) { return UpperText(s); }

// A text for the card: UTF-8 (a byte that is not, taken as Latin-1), each run of
// blanks, tabs and line ends one blank, no other control characters.
std::string CardText(std::string_view raw) {
  // A blank is only remembered when seen and written before the next visible character, so leading
  // and trailing blanks vanish: "  A \n B " gives "A B".
  std::string out;
  bool blank = false;
  for (size_t i = 0; i < raw.size();) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    // NextUtf8 moves end past a whole sequence, which is copied unchanged. When it fails, only
    // this one byte is taken, as Latin-1 below.
    if (size_t end = i; c >= 0x80 && NextUtf8(raw, end)) {
      if (blank && !out.empty()) out += ' ';
      blank = false;
      out.append(raw.substr(i, end - i));
      i = end;
      continue;
    }
    ++i;
    if (c < 0x20 || c == 0x7F || c == ' ') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    // Bytes 0x80 to 0x9F are control characters in Latin-1 and are dropped; 0xE9, for example, is
    // written as the two UTF-8 bytes of that letter.
    if (c < 0x80 || c >= 0xA0) AppendUtf8(out, c);  // ASCII or Latin-1
  }
  return out;
}

// Reads typed values out of child elements and holds no state. A missing child reads as an empty
// text, the same as an empty element, so each method decides what empty means: Number and Integer
// give the caller's default, NeedText and Date refuse. Each refusal is a thrown Refusal and so
// gives up the whole file.
class Reader {
 public:
  [[noreturn]] void Refuse(const pugi::xml_node& n, const std::string& what) const {
    throw Refusal{n.offset_debug(), what};
  }
  static std::string Text(const pugi::xml_node& parent, const char* name) {
    return Trim(parent.child(name).child_value());
  }
  std::string NeedText(const pugi::xml_node& parent, const char* name, const std::string& where) const {
    const std::string t = Text(parent, name);
    // Points at the element when it is there but empty, else at its parent, so that the message
    // leads to a real place in the file.
    if (t.empty()) Refuse(parent.child(name) ? parent.child(name) : parent, where + " has no " + name);
    return t;
  }
  // A decimal number within lo..hi; `none` when the element is missing or empty.
  double Number(const pugi::xml_node& parent, const char* name, double lo, double hi, double none,
                const std::string& where) const {
    const std::string t = Text(parent, name);
    // The default is returned without the range check, so a caller can pass one outside lo..hi to
    // tell "missing" from every real value, as ReadLine does with 1000 for trackvaria.
    if (t.empty()) return none;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    const bool digits = std::any_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    // strtod also takes exponents, hexadecimal, "inf" and "nan"; the letters listed here refuse
    // those, so "1e3" and "0x10" are no numbers while "-200.00" is.
    if (!digits || *end != '\0' || errno == ERANGE || !std::isfinite(v) ||
        t.find_first_of("eExXpPnN") != std::string::npos)
      Refuse(parent.child(name), where + " " + name + " is \"" + t + "\", not a number");
    if (v < lo || v > hi)
      Refuse(parent.child(name), where + " " + name + " is " + t + ", outside " + std::to_string(static_cast<long>(lo)) +
                                     ".." + std::to_string(static_cast<long>(hi)));
    return v;
  }
  int Integer(const pugi::xml_node& parent, const char* name, int lo, int hi, int none,
              const std::string& where) const {
    const double v = Number(parent, name, lo, hi, none, where);
    // "3.0" passes as 3 and "3.5" is refused. The cast below cannot overflow, because the value
    // lies within int limits or is the int default.
    if (v != std::floor(v))
      Refuse(parent.child(name), where + " " + name + " is " + Text(parent, name) + ", not a whole number");
    return static_cast<int>(v);
  }
  DayNumber Date(const pugi::xml_node& parent, const char* name, const std::string& where) const {
    const std::string t = NeedText(parent, name, where);
    DayNumber d = kNoDay;
    // Exactly eight digits are needed before the text is cut: "20240315" is handed on as
    // "2024-03-15".
    if (t.size() != 8 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        !ParseIsoDate(t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2), d))
      Refuse(parent.child(name), where + " " + name + " is \"" + t + "\", not a date YYYYMMDD");
    return d;
  }
};

// A course code as the chart reader's: E (a synthetic main track) is all-weather.
int CourseBits(const std::string& course, const std::string& surface) {
  // The course code decides first and the surface only when the code is unknown. The result is
  // below 0 when neither is known: ReadCardRace then takes 0, while ReadLine refuses the file.
  std::string c = Upper(course);
  if (c == "E") c = "A";
  int bits = SurfaceBits(c);
  if (bits < 0) bits = SurfaceBits(surface);
  return bits;
}

// The class of a running line's race type.
std::optional<RaceClass> ClassOfType(const std::string& type) {
  // Several codes share a class, so the class alone does not give the code back; RaceTypeWords
  // keeps the finer wording. A code not in the table gives nothing, and ReadLine then files the
  // race as an allowance.
  static const std::map<std::string, RaceClass> kTypes = {
      {"MSW", RaceClass::kMaidenSpecial},     {"MDN", RaceClass::kMaidenSpecial},
      {"MCL", RaceClass::kMaidenClaiming},    {"MOC", RaceClass::kMaidenClaiming},
      {"CLM", RaceClass::kClaiming},          {"WCL", RaceClass::kClaiming},
      {"CLH", RaceClass::kClaiming},          {"STR", RaceClass::kStarter},
      {"SOC", RaceClass::kStarter},           {"SHP", RaceClass::kStarter},
      {"ALW", RaceClass::kAllowance},         {"AOC", RaceClass::kOptionalClaiming},
      {"OCL", RaceClass::kOptionalClaiming},  {"HCP", RaceClass::kHandicap},
      {"STK", RaceClass::kStakes},            {"DSR", RaceClass::kStakes}};
  auto it = kTypes.find(Upper(type));
  if (it == kTypes.end()) return std::nullopt;
  return it->second;
}

// A running line's race type in words, as a chart writes its TYPE; an unknown code
// as the line writes it.
std::string RaceTypeWords(const std::string& type) {
  static const std::map<std::string, std::string> kWords = {
      {"MSW", "Maiden Special Weight"},       {"MDN", "Maiden"},
      {"MCL", "Maiden Claiming"},             {"MOC", "Maiden Optional Claiming"},
      {"CLM", "Claiming"},                    {"WCL", "Waiver Claiming"},
      {"CLH", "Claiming Handicap"},           {"STR", "Starter Allowance"},
      {"SOC", "Starter Optional Claiming"},   {"SHP", "Starter Handicap"},
      {"ALW", "Allowance"},                   {"AOC", "Allowance Optional Claiming"},
      {"OCL", "Optional Claiming"},           {"HCP", "Handicap"},
      {"STK", "Stakes"},                      {"DSR", "Stakes"}};
  auto it = kWords.find(Upper(type));
  return it == kWords.end() ? type : it->second;
}

// Lengths behind in hundredths as a line writes them ("-200.00" is two lengths ahead:
// none behind).
uint32_t LengthsBehind(const std::string& text) {
  // The text counts hundredths of a length and may itself have decimals, so Hundredths returns a
  // hundred times too much: "350.00" gives 35000, and (35000 + 50) / 100 is 350, three and a half
  // lengths. An unreadable text counts as 0.
  if (!text.empty() && text.front() == '-') return 0;
  const uint32_t h = Hundredths(text, false);
  return h == kNoAmount ? 0 : (h + 50) / 100;
}

bool IsClaiming(RaceClass c) { return c == RaceClass::kClaiming || c == RaceClass::kMaidenClaiming; }

// The card's race type of a race's class code (stkorclm), else the file's type.
std::string CardRaceType(const std::string& code, const std::string& type) {
  // A known class code wins over the file's type: "CL" gives "CLM" whatever the type says.
  static const std::map<std::string, std::string> kCodes = {
      {"CL", "CLM"}, {"OC", "AOC"}, {"SA", "STR"}, {"SO", "SOC"}, {"AL", "ALW"}, {"MC", "MCL"},
      {"MS", "MSW"}, {"MO", "MOC"}, {"ST", "STK"}, {"HC", "HCP"}};
  auto it = kCodes.find(Upper(code));
  return it == kCodes.end() ? Upper(type) : it->second;
}

CardRecord RecordOf(const Reader& r, const pugi::xml_node& stat, const std::string& where) {
  CardRecord rec;
  rec.starts = r.Integer(stat, "starts", 0, 1000000, 0, where);
  rec.wins = r.Integer(stat, "wins", 0, 1000000, 0, where);
  rec.places = r.Integer(stat, "places", 0, 1000000, 0, where);
  rec.shows = r.Integer(stat, "shows", 0, 1000000, 0, where);
  // A record the file does not know has earnings of -1.
  rec.earnings = std::max<int64_t>(0, std::llround(r.Number(stat, "earnings", -1e12, 1e12, 0, where)));
  return rec;
}

CardRecord Last30(const Reader& r, const pugi::xml_node& person, const std::string& where) {
  // The first stat of that type counts, in capitals or not; without one the record stays empty.
  for (pugi::xml_node stat : person.child("stats_data").children("stat"))
    if (Upper(Trim(stat.attribute("type").value())) == "LAST30") return RecordOf(r, stat, where);
  return {};
}

// A work as "5D(FT)CDT:100.8B": furlongs, course, (condition), the place, the time
// (1:00.8; ": 48.0" is 48 seconds) and the manner.
void ParseWorkText(const std::string& text, CardWorkout& w) {
  // Fills w from left to right and returns at the first part that is missing, keeping what was
  // read. "5D(FT)CDT:100.8B" gives 5 * 220 = 1100 yards, course "D", condition "FT", time 6080
  // hundredths and manner "B". The place between ")" and ":" is passed over.
  size_t at = 0;
  int furlongs = 0;
  // Held at 99 after each digit, so a long run of digits cannot overflow.
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
    furlongs = std::min(furlongs * 10 + (text[at++] - '0'), 99);
  w.distance = furlongs * 220;
  const size_t open = text.find('(', at);
  const size_t close = text.find(')', at);
  if (open == std::string::npos || close == std::string::npos || close < open) return;
  w.course = Trim(std::string_view(text).substr(at, open - at));
  w.condition = text.substr(open + 1, close - open - 1);
  const size_t colon = text.find(':', close);
  if (colon == std::string::npos) return;
  size_t p = colon + 1;
  while (p < text.size() && text[p] == ' ') ++p;
  size_t end = p;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
  const std::string time = text.substr(p, end - p);
  const size_t dot = time.find('.');
  // Three digits before the point are a minute and seconds, two are seconds only: "100.8" is (1 *
  // 60 + 0) * 100 + 80 = 6080 and "48.0" is 4800. With any other count w.time is left as it was.
  if (dot != std::string::npos && dot >= 2 && dot <= 3) {
    const int whole = std::atoi(time.substr(0, dot).c_str());
    const int tenths = dot + 1 < time.size() ? time[dot + 1] - '0' : 0;
    const int minutes = dot == 3 ? whole / 100 : 0;
    const int seconds = dot == 3 ? whole % 100 : whole;
    w.time = (minutes * 60 + seconds) * 100 + tenths * 10;
  }
  w.manner = Trim(std::string_view(text).substr(end));
}

std::string SexRestriction(const std::string& conditions) {
  const std::string upper = Upper(conditions);
  // The longer phrase has to be tried first, since it contains the shorter one.
  if (upper.find("FILLIES AND MARES") != std::string::npos) return "M";
  if (upper.find("FILLIES") != std::string::npos) return "F";
  return "";
}

// Program numbers in their order: the number, then the letter ("1", "1A", "2").
bool ProgramBefore(const CardEntrant& a, const CardEntrant& b) {
  auto parts = [](const std::string& p) {
    size_t i = 0;
    int n = 0;
    while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i]))) n = std::min(n * 10 + (p[i++] - '0'), 9999);
    // A program without a leading digit gets 10000, above the cap of 9999, and so sorts after all
    // numbered ones. "1A" is (1, "A") and follows "1", which is (1, "").
    return std::tuple<int, std::string>{i == 0 ? 10000 : n, p.substr(i)};
  };
  return parts(a.program) < parts(b.program);
}

// Turns one parsed document into a PastFile. Read walks the racedata elements, ReadCardRace builds
// each race of the card, ReadEntrant each horse in it, and ReadLine adds one past race to
// file.races for each running line that is not a scratch. The card's day must be set before the
// entrants are read, because workout days and the check on past dates depend on it. Name changes
// go to the caller's notes as they are found.
class PastReader {
 public:
  PastReader(NameReport& names, std::vector<std::string>& notes) : names_(names), notes_(notes) {}

  PastFile Read(const pugi::xml_document& doc, const std::string& path, DayNumber today) {
    pugi::xml_node data = doc.child("data");
    if (!data) r_.Refuse(doc.first_child(), "the root element is not data");
    PastFile file;
    file.path = path;
    std::set<int> seen;
    for (pugi::xml_node race : data.children("racedata")) {
      const std::string where = "racedata";
      const int number = r_.Integer(race, "race", 1, kMaxRaceNumber, 0, where);
      // 0 lies outside the accepted range, so it can only mean that the number is missing.
      if (number == 0) r_.Refuse(race, "a racedata has no race number");
      if (!seen.insert(number).second) r_.Refuse(race, "race " + std::to_string(number) + " stands twice");
      const std::string code = r_.NeedText(race, "track", "race " + std::to_string(number));
      const DayNumber day = r_.Date(race, "race_date", "race " + std::to_string(number));
      if (day < DateToDay(kFirstYear, 1, 1)) r_.Refuse(race.child("race_date"), "race_date is before 1980");
      // A card comes the day before its races; one more than a week ahead is not a card.
      if (today != kNoDay && day > today + 7) r_.Refuse(race.child("race_date"), "race_date is more than a week after today");
      // The first racedata sets the day and track that the others must match. The message below
      // may use front(), because the race that set the day has been added by then.
      if (file.card.day == kNoDay) {
        file.card.day = day;
        file.card.track_code = CardText(code);
      } else if (day != file.card.day || CardText(code) != file.card.track_code) {
        r_.Refuse(race, "race " + std::to_string(number) + " is of another track or day than race " +
                            std::to_string(file.card.races.front().number));
      }
      file.card.races.push_back(ReadCardRace(race, number, file));
    }
    if (file.card.races.empty()) r_.Refuse(data, "data holds no racedata");
    if (file.card.track_code.empty()) r_.Refuse(data, "the card's track code keeps no letters");
    // The races may stand in any order in the file; the card holds them by number.
    std::sort(file.card.races.begin(), file.card.races.end(),
              [](const CardRace& a, const CardRace& b) { return a.number < b.number; });
    // Only possible once every entrant has been read, since a rank needs all the post times of
    // that track and day.
    RenumberByPostTime(file.races);
    // The card takes its track name from past races at the same track, the last non-empty one
    // winning. Past track codes are kept in capitals, hence Upper on the card's code.
    for (const PastRace& r : file.races)
      if (r.track_code == Upper(file.card.track_code) && !r.track_name.empty()) file.card.track_name = CardText(r.track_name);
    return file;
  }

 private:
  CardRace ReadCardRace(const pugi::xml_node& node, int number, PastFile& file) {
    const std::string where = "race " + std::to_string(number);
    CardRace race;
    race.number = number;
    race.post_time = CardText(Reader::Text(node, "post_time"));
    const bool yards = Upper(Reader::Text(node, "dist_unit")) == "Y";
    // Any unit but Y is read as hundredths of a furlong. The limits keep the result within 16
    // bits: 29788 hundredths at 220 yards a furlong is 65533.6 yards.
    race.distance = DistanceYards(r_.Integer(node, "distance", 0, yards ? 65535 : 29788, 0, where), yards);
    race.distance_text = CardText(Reader::Text(node, "dist_disp"));
    const int bits = CourseBits(Reader::Text(node, "course_id"), Reader::Text(node, "surface"));
    // An unknown surface becomes 0 instead of refusing the card.
    race.surface = static_cast<uint8_t>(std::max(bits, 0));
    race.race_type = CardText(CardRaceType(Reader::Text(node, "stkorclm"), Reader::Text(node, "stk_clm_md")));
    race.class_text = CardText(Reader::Text(node, "stk_clm_md"));
    race.purse = std::llround(r_.Number(node, "purse", 0, 1e12, 0, where));
    race.claiming_price = r_.Integer(node, "claimamt", 0, 100000000, 0, where);
    race.age_restriction = CardText(Reader::Text(node, "age_restr"));
    race.conditions = CardText(node.child("race_text").child_value());
    race.sex_restriction = SexRestriction(race.conditions);
    race.grade = std::min(3, std::max(0, r_.Integer(node, "grade", 0, 9, 0, where)));
    race.class_rating = r_.Integer(node, "todays_cls", 0, 1000, 0, where);
    // From seconds to hundredths, rounded: 70.2 becomes 7020.
    race.par_time = static_cast<int>(std::lround(r_.Number(node, "partim", 0, 6000, 0, where) * 100));
    // The race's number must be set by now, as ReadEntrant names it in its messages. The call also
    // adds the horse's past races to file.
    for (pugi::xml_node h : node.children("horsedata")) race.entrants.push_back(ReadEntrant(h, race, file));
    // Stable, so entrants with equal program numbers stay in the file's order.
    std::stable_sort(race.entrants.begin(), race.entrants.end(), ProgramBefore);
    return race;
  }

  CardEntrant ReadEntrant(const pugi::xml_node& h, const CardRace& race, PastFile& file) {
    CardEntrant e;
    // The raw name is kept beside the card's text, because HorseName and HorseChartName below work
    // from the name as the file gives it.
    const std::string raw = r_.NeedText(h, "horse_name", "race " + std::to_string(race.number) + " horsedata");
    e.name = CardText(raw);
    const std::string where = "race " + std::to_string(race.number) + " (" + e.name + ")";
    e.program = CardText(Reader::Text(h, "program"));
    e.post = r_.Integer(h, "pp", 0, 99, 0, where);
    e.morning_line = CardText(Reader::Text(h, "morn_odds"));
    e.weight = r_.Integer(h, "weight", 0, 999, 0, where);
    e.sex = CardText(Reader::Text(h, "sex"));
    e.color = CardText(Reader::Text(h, "color"));
    e.medication = CardText(Reader::Text(h, "med"));
    e.equipment = CardText(Reader::Text(h, "equip"));
    e.first_lasix = e.medication == "1";
    const std::string equip = Upper(e.equipment);
    e.blinkers = equip == "ON" ? CardChange::kOn : equip == "OFF" ? CardChange::kOff : CardChange::kNone;
    e.jockey = CardText(Reader::Text(h.child("jockey"), "jock_disp"));
    e.trainer = CardText(Reader::Text(h.child("trainer"), "tran_disp"));
    e.jockey_30_days = Last30(r_, h.child("jockey"), where + " jockey");
    e.trainer_30_days = Last30(r_, h.child("trainer"), where + " trainer");
    e.claiming_price = r_.Integer(h, "claimprice", 0, 100000000, 0, where);
    e.also_eligible = Upper(Reader::Text(h, "ae_flag")) == "A";
    e.sire = CardText(Reader::Text(h.child("sire"), "sirename"));
    e.dam = CardText(Reader::Text(h.child("dam"), "damname"));
    e.damsire = CardText(Reader::Text(h.child("dam"), "damsire"));
    e.owner = CardText(Reader::Text(h, "owner_name"));
    e.breeder = CardText(Reader::Text(h, "breeder"));
    for (pugi::xml_node stat : h.child("stats_data").children("stat"))
      e.splits.push_back({CardText(Trim(stat.attribute("type").value())), RecordOf(r_, stat, where + " stat")});
    for (pugi::xml_node w : h.children("workoutdata")) {
      CardWorkout work;
      const int back = r_.Integer(w, "days_back", 0, 20000, -1, where + " workout");
      // A missing days_back reads as -1 and leaves the work undated. So does a count larger than
      // the card's day number, which would otherwise go below day 0.
      work.day = back >= 0 && back <= file.card.day ? static_cast<DayNumber>(file.card.day - back) : kNoDay;
      work.text = CardText(Reader::Text(w, "worktext"));
      ParseWorkText(work.text, work);
      // The pieces are cleaned again after the cut, since a piece such as the condition can begin
      // or end with a blank that was inside the text.
      work.course = CardText(work.course);
      work.condition = CardText(work.condition);
      work.manner = CardText(work.manner);
      work.rank = r_.Integer(w, "ranking", 0, 100000, 0, where + " workout");
      work.rank_group = r_.Integer(w, "rank_group", 0, 100000, 0, where + " workout");
      e.workouts.push_back(std::move(work));
      ++file.workouts;
    }
    // Newest first, undated works last. Two undated works compare as equal and keep the file's
    // order.
    std::stable_sort(e.workouts.begin(), e.workouts.end(),
                     [](const CardWorkout& a, const CardWorkout& b) { return a.day != kNoDay && (b.day == kNoDay || a.day > b.day); });

    NameChanges changes;
    const std::string horse = HorseName(raw, &changes);
    // Past starts are recorded under this name, so a horse whose name is reduced to nothing cannot
    // be imported, even if the card's own text of it is not empty.
    if (horse.empty()) r_.Refuse(h.child("horse_name"), where + ": the name keeps no letters");
    for (std::string& line : names_.Note("horse", HorseChartName(raw), horse, changes)) notes_.push_back(std::move(line));
    // Worked out once from the sex on the card and given to each of the horse's own past starts.
    const uint8_t mark = FoalingByte(kFirstYear, e.sex);
    for (pugi::xml_node pp : h.children("ppdata")) ReadLine(pp, horse, HorseChartName(raw), mark, file, where);
    return e;
  }

  // A starter known only as one of the first three on another horse's line: its name, finish and
  // margin are all there is to fill in. Company margins below zero count as 0.
  PastStarter Company(const std::string& raw, uint8_t finish, double lengths) {
    PastStarter s;
    s.horse = HorseName(raw);
    s.chart_name = HorseChartName(raw);
    s.known = kKnownFromCompanyLine;
    s.finish = finish;
    s.margin = Quarters(std::max(lengths, 0.0));
    return s;
  }

  void ReadLine(const pugi::xml_node& pp, const std::string& horse, const std::string& chart_name, uint8_t mark,
                PastFile& file, const std::string& entrant) {
    const std::string where = entrant + " past line";
    // A scratch is counted and left before any other field is read, so its empty or odd fields
    // cannot refuse the file.
    if (Upper(Reader::Text(pp, "racetype")) == "SCR") {
      ++file.scratches;
      return;
    }
    PastRace race;
    // Holds the offset in the text for now; ReadPastPerformanceText replaces it with the line
    // number once the whole file is read.
    race.line = static_cast<int>(pp.offset_debug());
    race.day = r_.Date(pp, "racedate", where);
    if (race.day >= file.card.day || race.day < DateToDay(kFirstYear, 1, 1))
      r_.Refuse(pp.child("racedate"), where + " racedate " + Reader::Text(pp, "racedate") + " is not before the card's day");
    race.track_code = Upper(r_.NeedText(pp, "trackcode", where));
    race.track_name = Reader::Text(pp, "trackname");
    race.country = Upper(Reader::Text(pp, "country"));
    // Up to 2400 because some lines give a post time such as 1540 in place of a race number;
    // RenumberByPostTime replaces those later.
    race.number = r_.Integer(pp, "racenumber", 1, 2400, 0, where);
    if (race.number == 0) r_.Refuse(pp, where + " has no racenumber");
    const std::string unit = Upper(Reader::Text(pp, "disttype"));
    const bool yards = unit == "Y";
    // An empty unit is let through and read as hundredths of a furlong.
    if (!yards && unit != "F" && !unit.empty())
      r_.Refuse(pp.child("disttype"), where + " disttype is \"" + unit + "\"; F (hundredths of a furlong) or Y (yards) are read");
    // Decimals are cut off here, whereas the card's own distance must be a whole number.
    race.distance = DistanceYards(static_cast<int>(r_.Number(pp, "distance", 0, yards ? 65535 : 29788, 0, where)), yards);
    const int bits = CourseBits(Reader::Text(pp, "courseid"), Reader::Text(pp, "surface"));
    if (bits < 0)
      r_.Refuse(pp.child("surface"), where + " has the surface \"" + Reader::Text(pp, "surface") + "\"; D, T, O, I, E and A are known");
    // A condition the charts do not know (such as ST) reads as fast or firm.
    const int code = std::max(0, ConditionCode(Reader::Text(pp, "trackcondi"), bits & 1));
    // The condition code goes above the lowest two bits: surface bits 1 with condition code 3 give
    // 1 | 12 = 13.
    race.surface = static_cast<uint8_t>(bits | (code << 2));
    // 1000 cannot be a real value here, so a variant of 0 is stored while a missing one leaves
    // race.variant untouched.
    const int variant = r_.Integer(pp, "trackvaria", -120, 120, 1000, where);
    if (variant != 1000) race.variant = VariantByte(variant);
    // The limit is what 16 bits hold in hundredths of a second: 655.35 * 100 = 65535.
    race.final_time = static_cast<uint16_t>(std::lround(r_.Number(pp, "leadertim4", 0, 655.35, 0, where) * 100));
    // Used for the race's par and again for each figure below; 0 when the line has none.
    const int rating = r_.Integer(pp, "classratin", 0, kRatingMax, 0, where);
    race.par = ParByte(rating);
    const std::optional<RaceClass> kind = ClassOfType(Reader::Text(pp, "racetype"));
    const RaceClass cls = kind.value_or(RaceClass::kAllowance);
    // The grade is read, and can refuse the file, only for stakes; grades above 3 count as 3.
    const int grade = cls == RaceClass::kStakes ? std::clamp(r_.Integer(pp, "racegrade", 0, 9, 0, where), 0, 3) : 0;
    race.class_flags = EncodeClassFlags(cls, grade);
    // The price is kept in steps of 250 to fit 16 bits: 25000 becomes 100, and anything past 65535
    // steps is held there. Other classes keep no price in the record.
    if (IsClaiming(cls))
      race.price = static_cast<uint16_t>(std::min(65535L, std::lround(r_.Integer(pp, "claimprice", 0, 100000000, 0, where) / 250.0)));
    race.field = r_.Integer(pp, "fieldsize", 0, 99, 0, where);
    ReadRaceDetails(pp, race.details);

    PastStarter own;
    own.horse = horse;
    own.chart_name = chart_name;
    own.foaling = mark;
    own.known = kKnownFromOwnLine;
    own.finish = static_cast<uint8_t>(r_.Integer(pp, "oflfinish", 0, 99, 0, where));
    // A finish beyond the largest field counts as unknown: it gets no margin and no pace figures.
    // ReadStartDetails still keeps the official number, up to 99.
    if (own.finish > kMaxStarters) own.finish = 0;
    // The file counts hundredths of a length: 350 is 3.5 lengths. Negative values, meaning ahead,
    // become 0 below.
    const double behind = r_.Number(pp, "lenbackfin", -99999, 99999, 0, where) / 100.0;
    if (own.finish == 1) own.margin = 0;
    else if (own.finish > 1) own.margin = Quarters(std::max(behind, 0.0));
    const int speed = r_.Integer(pp, "speedfigur", -200, kRatingMax, 0, where);
    // Zero, missing and negative figures are treated as no figure and leave the starter's default.
    if (speed > 0) own.final_figure = FinalFigureByte(speed, rating);
    // The first two calls at 2 and 4 furlongs under a mile, 4 and 6 from a mile up,
    // as the chart reader takes its pace calls.
    const bool route = race.distance >= kMileYards;
    const std::array<std::tuple<const char*, const char*, const char*, double>, 2> calls = {
        std::tuple<const char*, const char*, const char*, double>{"pacefigure", "position1", "lenback1", route ? 4.0 : 2.0},
        std::tuple<const char*, const char*, const char*, double>{"pacefigur2", "position2", "lenback2", route ? 6.0 : 4.0}};
    for (size_t k = 0; k < calls.size(); ++k) {
      const auto& [figure, position, lengths, furlongs] = calls[k];
      const int pace = r_.Integer(pp, figure, -200, kRatingMax, 0, where);
      const int at = r_.Integer(pp, position, 0, 99, 0, where);
      // A pace figure counts only with a position at that call and a known finish. The position is
      // tested but not stored here; ReadStartDetails keeps it among the calls.
      if (pace <= 0 || at <= 0 || own.finish == 0) continue;
      const double back = std::max(0.0, r_.Number(pp, lengths, -99999, 99999, 0, where) / 100.0);
      own.partial[k] = PaceFigureByte(pace, back, furlongs, rating);
    }
    own.jockey.name = PersonName(Reader::Text(pp, "jocklast"), Reader::Text(pp, "jockfirst"), Reader::Text(pp, "jockmiddle"),
                                 Reader::Text(pp, "jocksuffix"));
    ReadStartDetails(pp, chart_name, own);
    race.starters.push_back(own);

    // The first three finishers as the company lines give them: each one's margin
    // over the next, so the second is the winner's margin behind, the third the two.
    double behind_winner = 0;
    const std::array<std::pair<const char*, const char*>, 3> company = {
        std::pair<const char*, const char*>{"complineho", "complinele"}, {"complineh2", "complinel2"},
        {"complineh3", "complinel3"}};
    for (size_t k = 0; k < company.size(); ++k) {
      const std::string name = Reader::Text(pp, company[k].first);
      const double over_next = r_.Number(pp, company[k].second, -99999, 99999, 0, where) / 100.0;
      // The entrant is already in the race from its own line, so it must not be added twice. The
      // names are compared in the form HorseName gives, so that differences in writing do not
      // matter. Its margin is still added below, or the horses behind it would come out too close.
      if (!name.empty() && HorseName(name) != horse && !HorseName(name).empty()) {
        PastStarter s = Company(name, static_cast<uint8_t>(k + 1), behind_winner);
        s.details.horse = s.chart_name;
        s.details.official_finish = s.finish;
        // The details count in hundredths of a length, while the margin set in Company is in
        // quarters.
        s.details.calls.push_back({kFinalCall, s.finish, static_cast<uint32_t>(std::lround(behind_winner * 100))});
        // The line carries a speed figure for the winner only, so second and third go without one.
        if (k == 0) {
          const int winner = r_.Integer(pp, "winnersspe", -200, kRatingMax, 0, where);
          if (winner > 0) s.final_figure = FinalFigureByte(winner, rating);
        }
        race.starters.push_back(std::move(s));
      }
      behind_winner += std::max(over_next, 0.0);
    }
    file.races.push_back(std::move(race));
  }

  // What a line says of its race beyond the race's records, read leniently as the
  // chart's details are: a value that does not read is left out.
  static void ReadRaceDetails(const pugi::xml_node& pp, RaceDetails& d) {
    // Nothing here can refuse the file. ReadLine has already read some of the same elements
    // strictly for the records; these are the fuller values beside them.
    d.race_type = RaceTypeWords(Reader::Text(pp, "racetype"));
    d.grade = static_cast<uint8_t>(std::min<uint32_t>(3, WholeOr(Reader::Text(pp, "racegrade"))));
    d.race_name = Collapsed(Reader::Text(pp, "racename"));
    d.purse = WholeOr(Reader::Text(pp, "purse"));
    d.age_restrictions = Collapsed(Reader::Text(pp, "agerestric"));
    // The leader's times at the calls, then at the finish.
    for (const char* f : {"leadertime", "leadertim2", "leadertim3"}) {
      const uint32_t t = Hundredths(Reader::Text(pp, f), true);
      // A missing time is skipped without leaving a gap, so a place in fractions is not by itself
      // the number of the call.
      if (t != kNoAmount) d.fractions.push_back(t);
    }
    d.final_time = Hundredths(Reader::Text(pp, "leadertim4"), true);
    const uint32_t par = WholeOr(Reader::Text(pp, "classratin"));
    // Both a missing rating and one above 999 are stored as kNoRating.
    d.class_rating = par == 0 || par > 999 ? kNoRating : static_cast<int16_t>(par);
    const std::string dtv = Reader::Text(pp, "trackvaria");
    char* end = nullptr;
    const long v = dtv.empty() ? 0 : std::strtol(dtv.c_str(), &end, 10);
    // The test for an empty text has to come first: strtol is not called then and end is still
    // null. A number too large for long comes back as the largest long and fails the range.
    if (!dtv.empty() && *end == '\0' && v > -1000 && v < 1000) d.variant = static_cast<int16_t>(v);
  }

  // The whole part of a number, with decimals dropped: "12.75" is 1275 hundredths and gives 12. An
  // unreadable or empty text gives 0, so callers cannot tell it from a real 0.
  static uint32_t WholeOr(const std::string& text) {
    const uint32_t h = Hundredths(text, false);
    return h == kNoAmount ? 0 : h / 100;
  }

  // The entrant's own start as its line gives it.
  static void ReadStartDetails(const pugi::xml_node& pp, const std::string& chart_name, PastStarter& own) {
    StartDetails& d = own.details;
    d.horse = chart_name;
    // The caps here and below keep a value within its narrow type, so that an overlarge one is
    // held at the limit and does not wrap round to a small number.
    d.post = static_cast<uint8_t>(std::min<uint32_t>(99, WholeOr(Reader::Text(pp, "postpositi"))));
    d.odds = Hundredths(Reader::Text(pp, "posttimeod"), true);
    d.favourite = Reader::Text(pp, "favorite") == "1";
    d.weight = static_cast<uint16_t>(std::min<uint32_t>(999, WholeOr(Reader::Text(pp, "weightcarr"))));
    d.medication = Collapsed(Reader::Text(pp, "medication"));
    // Equipment in the chart's letters: "b" blinkers, "f" front bandages.
    for (char c : Collapsed(Reader::Text(pp, "equipment")))
      d.equipment += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    d.claiming_price = WholeOr(Reader::Text(pp, "claimprice"));
    // horseclaim 1: claimed in this race (-1 and 0 are not).
    const bool claimed = Reader::Text(pp, "horseclaim") == "1";
    // The line has no separate price for the claim, so the price the horse was entered for is
    // used.
    if (claimed) d.claimed_price = d.claiming_price;
    const uint32_t gate = WholeOr(Reader::Text(pp, "gatebreak"));
    d.start_position = static_cast<uint8_t>(std::min<uint32_t>(99, gate));
    const std::array<std::tuple<uint8_t, const char*, const char*>, 4> calls = {
        std::tuple<uint8_t, const char*, const char*>{1, "position1", "lenback1"},
        {2, "position2", "lenback2"},
        {3, "positionst", "lenbackstr"},
        {kFinalCall, "positionfi", "lenbackfin"}};
    for (const auto& [which, position, lengths] : calls) {
      const uint32_t at = WholeOr(Reader::Text(pp, position));
      // Position 0 means the call is missing. Calls beyond 99 are skipped, not capped, since a
      // capped one would be a wrong position.
      if (at == 0 || at > 99) continue;
      d.calls.push_back({which, static_cast<uint8_t>(at), LengthsBehind(Reader::Text(pp, lengths))});
      // The place at the finish line, kept apart from official_finish, which comes from its own
      // element and may differ.
      if (which == kFinalCall) d.crossed = static_cast<uint8_t>(at);
    }
    d.official_finish = static_cast<uint8_t>(std::min<uint32_t>(99, WholeOr(Reader::Text(pp, "oflfinish"))));
    const std::string flags = Upper(Reader::Text(pp, "dqindicato"));
    // Both marks are searched for within the text, so one value can set both.
    d.dead_heat = flags.find("DH") != std::string::npos;
    d.disqualified = flags.find("DQ") != std::string::npos;
    const uint32_t speed = WholeOr(Reader::Text(pp, "speedfigur"));
    d.speed_rating = speed == 0 || speed > 999 ? kNoRating : static_cast<int16_t>(speed);
    const std::string short_comment = Collapsed(Reader::Text(pp, "shortcomme"));
    // The long comment is used only when the short one is empty.
    d.comment = short_comment.empty() ? Collapsed(Reader::Text(pp, "longcommen")) : short_comment;
  }

  // A race numbered by its post time (1540) takes its place among the post times of
  // the same track and day in the file: the earliest 1, the next 2, ...
  static void RenumberByPostTime(std::vector<PastRace>& races) {
    // The same race can appear on the lines of several entrants; the set holds its time once, so
    // they all get the same number. Post times 1540, 1610 and 1610 at one track and day become 1,
    // 2 and 2.
    std::map<std::pair<std::string, DayNumber>, std::set<int>> times;
    for (const PastRace& r : races)
      if (r.number > kMaxRaceNumber) times[{r.track_code, r.day}].insert(r.number);
    for (PastRace& r : races) {
      // Real race numbers stay as they are and take no part in the ranking.
      if (r.number <= kMaxRaceNumber) continue;
      const std::set<int>& day = times[{r.track_code, r.day}];
      const int rank = static_cast<int>(std::distance(day.begin(), day.find(r.number))) + 1;
      // Keeps the result a valid race number even if a day has more post times than that.
      r.number = std::min(rank, kMaxRaceNumber);
    }
  }

  Reader r_;
  NameReport& names_;
  std::vector<std::string>& notes_;
};

}  // namespace

bool IsPastPerformanceText(const std::string& text) {
  // The first element's name, after the declaration, comments and blanks.
  size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos) {
    // Steps over the "<" of a declaration, comment or doctype; the search then goes on to the next
    // "<".
    if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
      ++at;
      continue;
    }
    size_t end = at + 1;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
    // The length is compared as well, so that a root such as "database" is not taken for "data". A
    // text without any element ends the loop and gives false.
    return text.compare(at + 1, end - at - 1, "data") == 0 && end - at - 1 == 4;
  }
  return false;
}

PastReading ReadPastPerformanceText(const std::string& path, const std::string& text, DayNumber today,
                                    NameReport& names) {
  PastReading reading;
  pugi::xml_document doc;
  // load_buffer parses a copy and leaves text untouched, so the offsets of nodes can be counted
  // against it below.
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default);
  auto line_of = [&](ptrdiff_t offset) {
    offset = std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
    return 1 + std::count(text.begin(), text.begin() + offset, '\n');
  };
  try {
    // Thrown so that malformed XML takes the same way out as a refused value, with its line in the
    // message.
    if (!parsed) throw Refusal{parsed.offset, std::string("malformed XML: ") + parsed.description()};
    PastReader reader(names, reading.notes);
    reading.file = reader.Read(doc, path, today);
    // Offsets to lines in one pass: the lines stand in file order.
    ptrdiff_t at = 0;
    int line = 1;
    for (PastRace& r : reading.file->races) {
      // Each race continues the count from where the one before stopped, so the text is gone
      // through once. This relies on the races still being in the order they were read; sorting
      // them earlier would give wrong lines.
      const ptrdiff_t to = std::clamp<ptrdiff_t>(r.line, at, static_cast<ptrdiff_t>(text.size()));
      line += static_cast<int>(std::count(text.begin() + at, text.begin() + to, '\n'));
      at = to;
      r.line = line;
    }
  } catch (const Refusal& refusal) {
    // A refused file yields no partial result, only the error as "path:line: reason". Notes
    // gathered before the refusal stay in reading.notes. Exceptions of other types pass through to
    // the caller.
    reading.file.reset();
    reading.error = path + ":" + std::to_string(line_of(refusal.offset)) + ": " + refusal.what();
  }
  return reading;
}

}  // namespace turfbook::chartimport

// SPDX-License-Identifier: MIT
#include "card_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <tuple>

#include "platform/files.h"
#include "store_error.h"
#include "text.h"

namespace turfbook {

namespace {

// Turns a Card into the bytes of a card file and back, and lists the card files of a folder. The
// bytes are a header (these 8 letters, the version, the total size), then the track, the day and
// the races, with entrants, splits and workouts nested inside. No field carries a tag, so the Put
// and Get functions must go through the fields in the same order, and a change to one needs the
// same change in the other, in the kMin sizes below and in kVersion. A damaged file ends in a
// StoreError, never in a partly filled card.
constexpr char kMagic[8] = {'T', 'U', 'R', 'F', 'C', 'A', 'R', 'D'};
constexpr uint16_t kVersion = 1;
// The magic, the version and the total size make 14 bytes, the least that DecodeCard looks at.
constexpr size_t kHeaderBytes = 8 + 2 + 4;
// A card file is small (a real 10-race card is about 100 KB); anything larger is
// not one, and is refused before it is read whole.
constexpr size_t kMaxCardBytes = 16u << 20;
// SplitCardFileName takes this length into account when it looks for the dash, so the suffix can
// change here alone.
constexpr const char* kSuffix = ".card";

// ---- writing ----

class Writer {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  // Low byte first, whatever the machine's own byte order: 0x1234 is written as 34 12. U32 and I64
  // follow the same order.
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  // The card's numbers are never below 0; one that is would be a fault of the
  // reader that made the card, and is written as 0.
  void I32(int v) { U32(static_cast<uint32_t>(std::max(v, 0))); }
  // Negative amounts become 0, as in I32, because Reader::Money refuses a value with the top bit
  // set.
  void I64(int64_t v) {
    const uint64_t u = static_cast<uint64_t>(std::max<int64_t>(v, 0));
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
  }
  // The length goes first as four bytes, with no terminator after the text: "CD" becomes 02 00 00
  // 00 43 44. An empty text is four zero bytes, which is why each text counts as 4 in the kMin
  // sizes.
  void Text(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }
  // A count has two bytes, so it stops at 65535. Callers cap their loops at the same number;
  // otherwise more parts would follow than the count announces, and the reader would take them for
  // the next field.
  void Count(size_t n) {
    if (n > 0xFFFF) n = 0xFFFF;
    U16(static_cast<uint16_t>(n));
  }
  // Gives the buffer itself, not a copy, so that EncodeCard can fill in the size afterwards and
  // then move the bytes out.
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

void PutRecord(Writer& w, const CardRecord& r) {
  w.I32(r.starts);
  w.I32(r.wins);
  w.I32(r.places);
  w.I32(r.shows);
  w.I64(r.earnings);
}

// Takes 34 bytes when all four texts are empty, the value of kMinWorkout.
void PutWorkout(Writer& w, const CardWorkout& k) {
  w.U16(k.day);
  w.I32(k.distance);
  w.Text(k.course);
  w.Text(k.condition);
  w.I32(k.time);
  w.Text(k.manner);
  w.I32(k.rank);
  w.I32(k.rank_group);
  w.Text(k.text);
}

void PutEntrant(Writer& w, const CardEntrant& e) {
  w.Text(e.program);
  w.I32(e.post);
  w.Text(e.name);
  w.Text(e.morning_line);
  w.I32(e.weight);
  w.Text(e.sex);
  w.Text(e.color);
  w.I32(e.foaled);
  w.Text(e.medication);
  w.Text(e.equipment);
  w.Bool(e.first_lasix);
  // Stored as the enum's number, so the values of CardChange are part of the file format and must
  // not be renumbered.
  w.U8(static_cast<uint8_t>(e.blinkers));
  w.Text(e.jockey);
  w.Text(e.trainer);
  PutRecord(w, e.jockey_30_days);
  PutRecord(w, e.trainer_30_days);
  w.I32(e.claiming_price);
  w.Bool(e.also_eligible);
  w.Text(e.sire);
  w.Text(e.dam);
  w.Text(e.damsire);
  w.Text(e.owner);
  w.Text(e.breeder);
  // Capped before both the count and the loop, so that the two agree even for an oversized list.
  // The workouts below, the entrants of a race and the races of a card are handled the same way.
  const size_t splits = std::min<size_t>(e.splits.size(), 0xFFFF);
  w.Count(splits);
  for (size_t i = 0; i < splits; ++i) {
    w.Text(e.splits[i].name);
    PutRecord(w, e.splits[i].record);
  }
  const size_t works = std::min<size_t>(e.workouts.size(), 0xFFFF);
  w.Count(works);
  for (size_t i = 0; i < works; ++i) PutWorkout(w, e.workouts[i]);
}

// The entrants come last, after all the fixed fields of the race, so GetRace can build the race
// before it reads the first of them.
void PutRace(Writer& w, const CardRace& r) {
  w.I32(r.number);
  w.Text(r.post_time);
  w.I32(r.distance);
  w.Text(r.distance_text);
  w.U8(r.surface);
  w.Text(r.race_type);
  w.Text(r.class_text);
  w.I32(r.grade);
  w.I64(r.purse);
  w.I32(r.claiming_price);
  w.Text(r.age_restriction);
  w.Text(r.sex_restriction);
  w.Text(r.conditions);
  w.I32(r.class_rating);
  w.I32(r.par_time);
  const size_t entrants = std::min<size_t>(r.entrants.size(), 0xFFFF);
  w.Count(entrants);
  for (size_t i = 0; i < entrants; ++i) PutEntrant(w, r.entrants[i]);
}

// ---- reading ----

// The smallest number of bytes each repeated part takes, so that a count can be
// checked against what is left before anything is allocated for it.
constexpr size_t kMinRecord = 4 * 4 + 8;
// The date takes 2 bytes; four numbers and four empty texts take 4 each, 34 in all.
constexpr size_t kMinWorkout = 2 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4;
constexpr size_t kMinSplit = 4 + kMinRecord;
// 14 texts, 4 numbers, 3 single bytes (two marks and the blinkers change), 2 records and 2 counts:
// 56 + 16 + 3 + 48 + 4 = 127 bytes. A value above the true minimum would make Count refuse good
// files.
constexpr size_t kMinEntrant = 14 * 4 + 4 * 4 + 3 + 2 * kMinRecord + 2 + 2;
// 7 texts, 6 numbers, the surface byte, the purse and the entrant count: 28 + 24 + 1 + 8 + 2 = 63
// bytes.
constexpr size_t kMinRace = 7 * 4 + 6 * 4 + 1 + 8 + 2;

// Walks once through a block of bytes it does not own. at_ never passes size_ as long as each step
// is checked first, which keeps size_ - at_ from wrapping round. The data and the path string must
// both outlive the reader, since it keeps a pointer and a reference to them.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size, const std::string& path)
      : data_(data), size_(size), path_(path) {}

  // Does not return, so callers need no branch after it. The position given is where reading
  // stands: after a number that was read and refused, it is the byte following that number.
  [[noreturn]] void Fail(const std::string& what) const {
    throw StoreError(path_, "the card file " + path_ + " is damaged: " + what + " (at byte " +
                                std::to_string(at_) + ")");
  }
  // Compares with what is left instead of adding n to at_, so a huge n cannot overflow the sum.
  void Need(size_t n, const char* what) const {
    if (n > size_ - at_) Fail(std::string("it ends inside ") + what);
  }
  uint8_t U8(const char* what) {
    Need(1, what);
    return data_[at_++];
  }
  bool Bool(const char* what) {
    const uint8_t b = U8(what);
    // Only 0 and 1 are accepted. Any other value suggests that the reading has slipped out of step
    // with the fields.
    if (b > 1) Fail(std::string(what) + " is neither yes nor no");
    return b == 1;
  }
  uint16_t U16(const char* what) {
    Need(2, what);
    const uint16_t v = static_cast<uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return v;
  }
  uint32_t U32(const char* what) {
    Need(4, what);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[at_ + i]) << (8 * i);
    at_ += 4;
    return v;
  }
  // A number that is never below 0 (all the card's numbers but none).
  int Number(const char* what) {
    const uint32_t v = U32(what);
    // The writer never produces a number above the int maximum, so one here, such as FF FF FF FF,
    // is reported as negative rather than converted.
    if (v > static_cast<uint32_t>(std::numeric_limits<int>::max()))
      Fail(std::string(what) + " is below 0");
    return static_cast<int>(v);
  }
  int64_t Money(const char* what) {
    Need(8, what);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(data_[at_ + i]) << (8 * i);
    at_ += 8;
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      Fail(std::string(what) + " is below 0");
    return static_cast<int64_t>(v);
  }
  // A text: its length, then its bytes, UTF-8 without control characters.
  std::string Text(const char* what) {
    // The length is checked against the rest of the file before a string is built, so a damaged
    // length cannot cause a huge allocation.
    const uint32_t n = U32(what);
    if (n > size_ - at_) Fail(std::string("the length of ") + what + " goes beyond the end of the file");
    const uint8_t* p = data_ + at_;
    if (!IsCleanUtf8(p, n)) Fail(std::string(what) + " is not plain UTF-8 text");
    // Moves on only once the text has passed, so a refusal above reports the text's first byte.
    at_ += n;
    return std::string(reinterpret_cast<const char*>(p), n);
  }
  // A count of parts of at least `each` bytes that must fit in what is left.
  size_t Count(size_t each, const char* what) {
    // For example, 100 entrants need at least 100 * 127 = 12700 bytes; with fewer left, the count
    // is refused before the caller reserves room. Passing this check does not prove that the parts
    // fit, as their texts may be longer, so every field is still checked when read.
    const size_t n = U16(what);
    if (n * each > size_ - at_) Fail(std::string("the ") + what + " (" + std::to_string(n) +
                                     ") cannot fit in the rest of the file");
    return n;
  }
  size_t at() const { return at_; }
  // Makes no check of its own; the caller must know that n bytes are left.
  void Skip(size_t n) { at_ += n; }
  bool AtEnd() const { return at_ == size_; }

 private:
  static bool IsCleanUtf8(const uint8_t* p, size_t n) {
    const std::string_view text(reinterpret_cast<const char*>(p), n);
    size_t i = 0;
    while (i < n) {
      const uint8_t c = p[i];
      // Bytes from 0x80 up belong to a longer character, which NextUtf8 has to judge and step
      // over, as the loop does not move i itself here.
      if (c >= 0x80) {
        if (!NextUtf8(text, i)) return false;
        continue;
      }
      // Tabs and line breaks are below 0x20 too, so a text with several lines is refused.
      if (c < 0x20 || c == 0x7F) return false;
      ++i;
    }
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  // A reference, so a temporary string must not be passed to a reader that lives beyond that
  // statement.
  const std::string& path_;
  size_t at_ = 0;
};

CardRecord GetRecord(Reader& r) {
  CardRecord rec;
  rec.starts = r.Number("a record's starts");
  rec.wins = r.Number("a record's wins");
  rec.places = r.Number("a record's seconds");
  rec.shows = r.Number("a record's thirds");
  rec.earnings = r.Money("a record's earnings");
  return rec;
}

CardWorkout GetWorkout(Reader& r) {
  CardWorkout k;
  k.day = r.U16("a workout's date");
  k.distance = r.Number("a workout's distance");
  k.course = r.Text("a workout's course");
  k.condition = r.Text("a workout's condition");
  k.time = r.Number("a workout's time");
  k.manner = r.Text("a workout's manner");
  k.rank = r.Number("a workout's rank");
  k.rank_group = r.Number("a workout's group");
  k.text = r.Text("a workout's text");
  return k;
}

CardEntrant GetEntrant(Reader& r) {
  CardEntrant e;
  e.program = r.Text("an entrant's program number");
  e.post = r.Number("an entrant's post position");
  e.name = r.Text("an entrant's name");
  e.morning_line = r.Text("an entrant's morning line");
  e.weight = r.Number("an entrant's weight");
  e.sex = r.Text("an entrant's sex");
  e.color = r.Text("an entrant's colour");
  e.foaled = r.Number("an entrant's foaling year");
  e.medication = r.Text("an entrant's medication");
  e.equipment = r.Text("an entrant's equipment");
  e.first_lasix = r.Bool("an entrant's first-time Lasix mark");
  const uint8_t blinkers = r.U8("an entrant's blinkers change");
  // Checked before the cast, so that the enum never holds a value without a name.
  if (blinkers > static_cast<uint8_t>(CardChange::kOff)) r.Fail("an entrant's blinkers change is unknown");
  e.blinkers = static_cast<CardChange>(blinkers);
  e.jockey = r.Text("an entrant's jockey");
  e.trainer = r.Text("an entrant's trainer");
  e.jockey_30_days = GetRecord(r);
  e.trainer_30_days = GetRecord(r);
  e.claiming_price = r.Number("an entrant's claiming price");
  e.also_eligible = r.Bool("an entrant's also-eligible mark");
  e.sire = r.Text("an entrant's sire");
  e.dam = r.Text("an entrant's dam");
  e.damsire = r.Text("an entrant's damsire");
  e.owner = r.Text("an entrant's owner");
  e.breeder = r.Text("an entrant's breeder");
  const size_t splits = r.Count(kMinSplit, "number of record splits");
  e.splits.reserve(splits);
  for (size_t i = 0; i < splits; ++i) {
    CardSplit s;
    s.name = r.Text("a record split's name");
    s.record = GetRecord(r);
    e.splits.push_back(std::move(s));
  }
  const size_t works = r.Count(kMinWorkout, "number of workouts");
  e.workouts.reserve(works);
  for (size_t i = 0; i < works; ++i) e.workouts.push_back(GetWorkout(r));
  return e;
}

CardRace GetRace(Reader& r) {
  CardRace race;
  race.number = r.Number("a race's number");
  race.post_time = r.Text("a race's post time");
  race.distance = r.Number("a race's distance");
  race.distance_text = r.Text("a race's distance text");
  race.surface = r.U8("a race's surface");
  // Two surface bits are defined, so 3, with both set, is the highest value accepted.
  if (race.surface > 3) r.Fail("a race's surface is unknown");
  race.race_type = r.Text("a race's type");
  race.class_text = r.Text("a race's class");
  race.grade = r.Number("a race's grade");
  if (race.grade > 3) r.Fail("a race's grade is beyond 3");
  race.purse = r.Money("a race's purse");
  race.claiming_price = r.Number("a race's claiming price");
  race.age_restriction = r.Text("a race's age restriction");
  race.sex_restriction = r.Text("a race's sex restriction");
  race.conditions = r.Text("a race's conditions");
  race.class_rating = r.Number("a race's class rating");
  race.par_time = r.Number("a race's par time");
  const size_t entrants = r.Count(kMinEntrant, "number of entrants");
  race.entrants.reserve(entrants);
  for (size_t i = 0; i < entrants; ++i) race.entrants.push_back(GetEntrant(r));
  return race;
}

// Keeps ASCII letters and digits, in upper case, and drops the rest: "c-d 1" becomes "CD1". The
// test for 0x80 comes first so that the locale cannot let other bytes through.
std::string CodeLetters(const std::string& code) {
  std::string out;
  for (char c : code) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80 && std::isalnum(u)) out += static_cast<char>(std::toupper(u));
  }
  return out;
}

// The track letters and the day of a card file's name; false for another name.
bool SplitCardFileName(const std::string& name, std::string* letters, DayNumber* day) {
  const size_t suffix = std::strlen(kSuffix);
  // The shortest name has one track letter, the dash, eight digits and the suffix, 15 characters.
  // The length test must come first, as the subtractions below would wrap on a shorter name.
  if (name.size() < 1 + 1 + 8 + suffix || name.compare(name.size() - suffix, suffix, kSuffix) != 0)
    return false;
  // Counted from the end: "CD-20240504.card" has 16 characters, and 16 - 5 - 9 = 2 is the dash.
  const size_t dash = name.size() - suffix - 9;
  if (name[dash] != '-') return false;
  const std::string code = name.substr(0, dash);
  // The code must already be in the form CodeLetters gives, so "cd-20240504.card" is refused.
  if (code.empty() || code.size() > 16 || CodeLetters(code) != code) return false;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  size_t at = dash + 1;
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < widths[p]; ++i, ++at) {
      if (name[at] < '0' || name[at] > '9') return false;
      parts[p] = parts[p] * 10 + (name[at] - '0');
    }
  }
  const DayNumber d = DateToDay(parts[0], parts[1], parts[2]);
  if (d == kNoDay) return false;
  // Turning the day back into a date refuses any date that does not come back unchanged, so digits
  // such as 20240231 cannot stand for some other day.
  const CalendarDate back = DayToDate(d);
  if (back.year != parts[0] || back.month != parts[1] || back.day != parts[2]) return false;
  // Both results are optional and are set only when the whole name has passed; IsCardFileName
  // passes null for both.
  if (letters) *letters = code;
  if (day) *day = d;
  return true;
}

}  // namespace

std::string CardFileName(const std::string& track_code, DayNumber day) {
  const CalendarDate date = DayToDate(day);
  char digits[16];
  // Leading zeros keep the date at eight digits, the width SplitCardFileName expects.
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.year, date.month, date.day);
  return CodeLetters(track_code) + "-" + digits + kSuffix;
}

bool IsCardFileName(const std::string& name) { return SplitCardFileName(name, nullptr, nullptr); }

std::vector<uint8_t> EncodeCard(const Card& card) {
  Writer w;
  for (char c : kMagic) w.U8(static_cast<uint8_t>(c));
  w.U16(kVersion);
  w.U32(0);  // the file's size, set below
  w.Text(card.track_code);
  w.Text(card.track_name);
  w.U16(card.day);
  const size_t races = std::min<size_t>(card.races.size(), 0xFFFF);
  w.Count(races);
  for (size_t i = 0; i < races; ++i) PutRace(w, card.races[i]);
  std::vector<uint8_t>& bytes = w.bytes();
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  // The size follows the 8 magic bytes and the 2 version bytes, hence offset 10. It counts the
  // whole file, header included, and is known only now.
  for (int i = 0; i < 4; ++i) bytes[10 + i] = static_cast<uint8_t>(size >> (8 * i));
  // bytes refers to the writer's own buffer, so without the move the return would copy it.
  return std::move(bytes);
}

Card DecodeCard(const uint8_t* data, size_t size, const std::string& path) {
  Reader r(data, size, path);
  // The size is tested first, so memcmp never reads beyond a short file, and the Skip below stays
  // within the data.
  if (size < kHeaderBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0)
    throw StoreError(path, "the file " + path + " is not a card file");
  r.Skip(sizeof kMagic);
  const uint16_t version = r.U16("the version");
  // Tested before anything after it is read, since another version may lay out the rest
  // differently.
  if (version != kVersion)
    throw StoreError(path, "the card file " + path + " is of version " + std::to_string(version) +
                               ", which this Turfbook cannot read (it reads version " +
                               std::to_string(kVersion) + ")");
  const uint32_t stated = r.U32("the file's size");
  if (stated != size)
    throw StoreError(path, "the card file " + path + " is damaged: it holds " + std::to_string(size) +
                               " bytes, its header says " + std::to_string(stated) + " (cut short or added to)");
  Card card;
  card.track_code = r.Text("the track code");
  if (card.track_code.empty()) r.Fail("the track code is empty");
  card.track_name = r.Text("the track name");
  card.day = r.U16("the card's date");
  if (card.day == kNoDay) r.Fail("the card has no date");
  const size_t races = r.Count(kMinRace, "number of races");
  card.races.reserve(races);
  for (size_t i = 0; i < races; ++i) card.races.push_back(GetRace(r));
  // The size already matched the header, so bytes left over here mean that the counts and the
  // contents disagree.
  if (!r.AtEnd()) r.Fail("bytes follow the last race");
  return card;
}

Card ReadCardFile(const std::string& path) {
  std::string bytes;
  std::string reason;
  // Asks for one byte more than allowed, so that the test below can tell a file of exactly 16 MB
  // from a larger one.
  switch (platform::ReadFileStart(path, kMaxCardBytes + 1, &bytes, &reason)) {
    case platform::ReadResult::kRead:
      break;
    case platform::ReadResult::kMissing:
      throw StoreError(path, "cannot open the card file " + path + ": it does not exist");
    case platform::ReadResult::kFailed:
      throw StoreError(path, "cannot read the card file " + path + ": " + reason);
  }
  if (bytes.size() > kMaxCardBytes)
    throw StoreError(path, "the card file " + path + " is larger than a card can be (" +
                               std::to_string(kMaxCardBytes >> 20) + " MB)");
  return DecodeCard(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
}

std::vector<CardListing> ListCards(const std::string& data_folder) {
  namespace fs = std::filesystem;
  std::vector<CardListing> cards;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception; an error while moving on ends the loop with the cards found so far.
  fs::directory_iterator it(data_folder.empty() ? std::string(".") : data_folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    CardListing listing;
    // Other files in the folder are passed over by name alone, without being opened.
    if (!SplitCardFileName(name, &listing.track_code, &listing.day)) continue;
    // Joined without a separator, so a data_folder that is not empty must end with one.
    listing.path = data_folder + name;
    try {
      // Nothing in the listing changes until the read succeeds. A damaged card therefore stays in
      // the list with the track and day from its name, plus the error text; a good one takes both
      // from its contents.
      const Card card = ReadCardFile(listing.path);
      listing.track_code = card.track_code;
      listing.day = card.day;
      listing.races = static_cast<int>(card.races.size());
    } catch (const StoreError& e) {
      listing.error = e.what();
    }
    cards.push_back(std::move(listing));
  }
  std::sort(cards.begin(), cards.end(), [](const CardListing& a, const CardListing& b) {
    // The days are swapped between the two sides, so later days come first, while track codes and
    // then paths run upwards within a day.
    return std::tie(b.day, a.track_code, a.path) < std::tie(a.day, b.track_code, b.path);
  });
  return cards;
}

}  // namespace turfbook

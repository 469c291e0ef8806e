// SPDX-License-Identifier: MIT
#include "store/details.h"
#include "store/text.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "store/coding.h"
#include "store/details_words.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

// Encodes one race's details to a compressed block and back, and keeps blocks in a keyed file of
// fixed-size records. Writing runs from RaceFields through FieldWriter and ZstdBlock to
// EncodeDetailsFile; reading finds an entry by binary search in DetailsRun, copies its block and
// hands it to DecodeDetailsBlock. Details lays an update file over a main file, the update's block
// winning. The functions after it merge blocks, still compressed, into new files, and
// DetailsFileStream does this in two steps, Plan fixing sizes and sources before Put emits bytes.
// Read failures are mostly kept as a run's first problem rather than thrown.
constexpr size_t kRecord = 16;
// Eight bytes with no terminating zero, which is why they are copied and compared by sizeof and
// never as a C string.
constexpr char kMagic[8] = {'T', 'B', 'D', 'E', 'T', 'A', 'I', 'L'};
// A decoded block larger than this is taken for damage (a race of 31 starters with
// every text at its longest stays far below it).
constexpr uint32_t kMaxBlockLength = 16u << 20;

// Thrown by ByteReader when layout 1 bytes run out; DecodeDetailsBlock catches it and turns it
// into a problem text.
struct Truncated {};

// A cursor over the inflated bytes of a layout 1 block. It borrows the buffer, which must outlive
// it. Each read checks the bytes left before it moves, so damaged lengths end in Truncated instead
// of a read past the end.
class ByteReader {
 public:
  ByteReader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  uint8_t U8() {
    Need(1);
    return *p_++;
  }
  uint16_t U16() {
    Need(2);
    const uint16_t v = DecodeLittle16(p_);
    p_ += 2;
    return v;
  }
  // The two bytes are reinterpreted as two's complement, so 0xFFFF reads as -1.
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    Need(4);
    const uint32_t v = DecodeLittle32(p_);
    p_ += 4;
    return v;
  }
  // A text is a 16-bit length and then that many bytes, with no terminator. The length is checked
  // against the bytes left before the string is built.
  std::string Text() {
    const uint16_t n = U16();
    Need(n);
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  // Lets the caller refuse a block that decodes but has bytes to spare, a sign that the fields
  // were read out of step.
  bool AtEnd() const { return p_ == end_; }

 private:
  // Compares with the bytes left rather than forming p_ + n, which could point beyond the buffer.
  void Need(size_t n) {
    if (static_cast<size_t>(end_ - p_) < n) throw Truncated{};
  }
  const uint8_t* p_;
  const uint8_t* end_;
};

bool Contains(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// The fields of layout 1 (version 1 files, zlib), read only.
RaceDetails DecodeRace(ByteReader& r) {
  // The order of the reads is the format: nothing in the bytes names a field, so moving one line
  // shifts everything after it. Lists carry a one-byte count, and resizing to it makes at most 255
  // elements before their fields are read.
  RaceDetails d;
  uint8_t key[4];
  for (uint8_t& b : key) b = r.U8();
  // The key is stored high byte first, unlike the other numbers of this layout, which ByteReader
  // reads low byte first.
  d.key = DecodeBig32(key);
  d.race_type = r.Text();
  d.grade = r.U8();
  d.race_name = r.Text();
  d.purse = r.U32();
  d.age_restrictions = r.Text();
  d.conditions = r.Text();
  d.fractions.resize(r.U8());
  for (uint32_t& f : d.fractions) f = r.U32();
  d.final_time = r.U32();
  d.par_time = r.U32();
  d.variant = r.I16();
  d.class_rating = r.I16();
  for (int16_t& p : d.pace_ratings) p = r.I16();
  d.scratches.resize(r.U8());
  for (ScratchDetail& s : d.scratches) {
    s.horse = r.Text();
    s.reason = r.Text();
  }
  d.claims.resize(r.U8());
  for (ClaimDetail& c : d.claims) {
    c.horse = r.Text();
    c.price = r.U32();
    c.trainer = r.Text();
    c.owner = r.Text();
  }
  d.wagers.resize(r.U8());
  for (WagerDetail& x : d.wagers) {
    x.kind = r.Text();
    x.winners = r.Text();
    x.base = r.U32();
    x.payoff = r.U32();
    x.pool = r.U32();
  }
  d.footnotes = r.Text();
  d.starters.resize(r.U8());
  // Here a starter's fields lie together, one starter after another, while layout 2 stores them
  // column by column.
  for (StartDetails& s : d.starters) {
    s.line = r.U8();
    s.horse = r.Text();
    s.program = r.Text();
    s.post = r.U8();
    s.odds = r.U32();
    // Three marks share the byte: a value of 5 is 1 + 4, a favourite that was disqualified. Higher
    // bits are ignored here, whereas layout 2 refuses a value above 7.
    const uint8_t flags = r.U8();
    s.favourite = flags & 1;
    s.dead_heat = flags & 2;
    s.disqualified = flags & 4;
    s.weight = r.U16();
    s.medication = r.Text();
    s.equipment = r.Text();
    s.claiming_price = r.U32();
    s.claimed_price = r.U32();
    s.claimed_by = r.Text();
    s.start_position = r.U8();
    s.calls.resize(r.U8());
    for (CallDetail& c : s.calls) {
      c.which = r.U8();
      c.position = r.U8();
      c.lengths = r.U32();
    }
    s.official_finish = r.U8();
    s.crossed = r.U8();
    s.speed_rating = r.I16();
    s.comment = r.Text();
    s.win_payoff = r.U32();
    s.place_payoff = r.U32();
    s.show_payoff = r.U32();
  }
  return d;
}

// Layout 2 (version 2 files, zstd): every number a varint (seven bits a byte, low
// first), kept apart from the texts, so that the texts run together for the
// dictionary to match. The bytes are the length of the numbers' run (a varint), the
// numbers, then the texts' bytes.
//
// Texts that many races repeat are numbered: a text's varint is its place in this
// table, or the table's size plus its length, its bytes then following in the texts'
// run. The table is part of the layout: it may only ever grow at its end.
constexpr std::string_view kCommonTexts[] = {
    "",
    // Medication and equipment.
    "L", "b", "f", "bf", "h", "bh", "fh", "bfh", "v", "bv", "z", "bz",
    // Race types.
    "Claiming", "Maiden Claiming", "Maiden Special Weight", "Allowance", "Allowance Optional Claiming",
    "Starter Allowance", "Starter Optional Claiming", "Stakes", "Handicap", "Optional Claiming",
    "Maiden Optional Claiming", "Starter Handicap", "Waiver Claiming",
    // Age and sex restrictions.
    "2", "2F", "2C", "3", "3F", "3C", "3U", "3UF", "4U", "4UF",
    // Scratch reasons.
    "Trainer", "Veterinarian", "Vet", "Stewards", "Also-Eligible", "Main-Track-Only", "Off the turf",
    "Re-entered", "Gate",
    // Exotic wagers.
    "Exacta", "Trifecta", "Superfecta", "Daily Double", "Pick 3", "Pick 4", "Pick 5", "Pick 6",
    "Super High Five", "5 Super Hi-5", "Consolation Pick 3", "Consolation Double", "Pick 6 Jackpot", "Quinella",
    "Grand Slam", "Place Pick All",
};
// Separates table places from lengths in a text's number. With 61 entries, "Claiming" is written
// as its place, 13, and a ten-byte text outside the table as 61 + 10 = 71. FieldWriter and
// FieldReader must use the same count.
constexpr uint64_t kCommonTextCount = std::size(kCommonTexts);

// The place of s in the table, or -1.
int CommonText(const std::string& s) {
  // Places grouped by text length, built on the first call, so that a lookup compares only table
  // texts as long as s. Places are held in a byte, which limits the table to 256 entries.
  static const std::vector<std::vector<uint8_t>> by_length = [] {
    std::vector<std::vector<uint8_t>> places;
    for (size_t i = 0; i < kCommonTextCount; ++i) {
      if (places.size() <= kCommonTexts[i].size()) places.resize(kCommonTexts[i].size() + 1);
      places[kCommonTexts[i].size()].push_back(static_cast<uint8_t>(i));
    }
    return places;
  }();
  // A text longer than the longest table entry has no group to look in; without this test the
  // index below would run past the vector.
  if (s.size() >= by_length.size()) return -1;
  for (uint8_t i : by_length[s.size()])
    if (kCommonTexts[i] == s) return i;
  return -1;
}

// Thrown by FieldReader for a number too large for its field, a run that ends early or a bad
// footnote mark. DecodeDetailsBlock catches it.
struct Undecodable {};

// In the footnotes: a starter's name (then its place, a byte), or the mark itself (then
// kMarkItself).
constexpr char kNameMark = '\x01';
// Cannot be mistaken for a starter's place: Count allows at most 255 starters, so places run from
// 0 to 254 and 255 is left over.
constexpr char kMarkItself = '\xFF';

// A horse's name as the footnotes write it: in capitals (ASCII letters; other bytes as
// they are).
std::string FootnoteName(const std::string& horse) { return UpperText(horse); }

// Collects numbers and text bytes in two separate runs, which Bytes joins at the end. Its public
// methods mirror FieldReader's name for name, since RaceFields calls either through the same
// template; a method added to one is needed in the other.
class FieldWriter {
 public:
  template <class T>
  void Unsigned(const T& v) {
    Varint(v);
  }
  // Keeps texts within the 65535 bytes that FieldReader::Text accepts. An oversized text is
  // refused with the field's name in the message, not cut short.
  static void CheckLength(const std::string& s, const char* what) {
    if (s.size() > 0xFFFF)
      throw std::invalid_argument(std::string("the ") + what + " is " + std::to_string(s.size()) +
                                  " bytes long; a details text holds at most 65535");
  }
  // Money and times, with "none" as 0 and a value as itself plus one.
  void Amount(const uint32_t& v) { Varint(v == kNoAmount ? 0 : uint64_t{v} + 1); }
  // Puts the sign in the lowest bit so that small values of either sign stay short: 3 becomes 6
  // and -3 becomes 5. Negating v + 1 rather than v gives -32768 the code 65535, still within the
  // 16 bits that the reader allows.
  void Signed(const int16_t& v) { Varint(v < 0 ? (uint32_t(-(v + 1)) << 1) | 1 : uint32_t(v) << 1); }
  // The low five bits hold the line index, which is not part of a race's identity. They are
  // dropped here, and the reader shifts them back in as zeros.
  void Key(const ChartKey& key) { Varint(key >> 5); }
  void Flags(const bool& a, const bool& b, const bool& c) { Varint((a ? 1u : 0u) | (b ? 2u : 0u) | (c ? 4u : 0u)); }
  // A table text costs its place alone and adds nothing to the texts' run. Any other text adds its
  // bytes there, and the reader finds them again by taking texts in the same order.
  void Text(const std::string& s, const char* what) {
    CheckLength(s, what);
    if (const int common = CommonText(s); common >= 0) return Varint(static_cast<uint64_t>(common));
    Varint(kCommonTextCount + s.size());
    texts_.insert(texts_.end(), s.begin(), s.end());
  }
  // The footnotes name the starters in capitals: each name of three letters or more is
  // written as kNameMark and the starter's place in the race.
  void Footnotes(const std::string& text, const std::vector<StartDetails>& starters) {
    // Checks the text as given, before names are replaced. Text checks the coded form again,
    // because a mark byte in the footnotes grows to two bytes and can make the result longer than
    // the input.
    CheckLength(text, "footnotes");
    std::vector<std::string> names;
    // The bytes where a name or the mark may start.
    bool stop[256] = {};
    stop[static_cast<uint8_t>(kNameMark)] = true;
    for (const StartDetails& s : starters) {
      // A name under three letters leaves an empty entry instead of being skipped, so that an
      // index into names stays the starter's place. A coded name takes two bytes, so shorter ones
      // would gain nothing.
      names.push_back(s.horse.size() >= 3 ? FootnoteName(s.horse) : std::string());
      if (!names.back().empty()) stop[static_cast<uint8_t>(names.back()[0])] = true;
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
      // Bytes that can start neither a name nor the mark are copied in one stretch, and the names
      // are compared only where the stop table allows a match.
      size_t plain = i;
      while (plain < text.size() && !stop[static_cast<uint8_t>(text[plain])]) ++plain;
      out.append(text, i, plain - i);
      if ((i = plain) == text.size()) break;
      // The value names.size() means no match yet. The longest matching name wins: with starters
      // SEA and SEA BIRD, the text "SEA BIRD led" gives the place of SEA BIRD. Between equal names
      // the first starter is kept, and either place decodes to the same capitals.
      size_t best = names.size();
      for (size_t k = 0; k < names.size(); ++k)
        if (!names[k].empty() && (best == names.size() || names[k].size() > names[best].size()) &&
            text.compare(i, names[k].size(), names[k]) == 0)
          best = k;
      if (best < names.size()) {
        out += kNameMark;
        out += static_cast<char>(best);
        i += names[best].size();
      } else {
        // The byte could start a name but none matched, so it is copied as it is. If it is the
        // mark itself, kMarkItself follows, or the reader would take the next byte for a starter's
        // place.
        out += text[i];
        if (text[i++] == kNameMark) out += kMarkItself;
      }
    }
    Text(out, "footnotes");
  }
  // Refuses a list above 255 items, the most FieldReader::Count accepts. The limit on starters
  // also keeps each place in the footnotes within one byte and clear of kMarkItself.
  template <class V>
  void Count(const V& v, const char* what) {
    if (v.size() > 255)
      throw std::invalid_argument(std::string("a race has ") + std::to_string(v.size()) + " " + what +
                                  "; the details hold at most 255");
    Varint(v.size());
  }
  std::vector<uint8_t> Bytes() const {
    // A second writer serves only to encode the length of the numbers' run as a varint. That
    // length goes first because the reader needs it to find where the texts begin.
    FieldWriter head;
    head.Varint(numbers_.size());
    std::vector<uint8_t> out;
    out.reserve(head.numbers_.size() + numbers_.size() + texts_.size());
    out.insert(out.end(), head.numbers_.begin(), head.numbers_.end());
    out.insert(out.end(), numbers_.begin(), numbers_.end());
    out.insert(out.end(), texts_.begin(), texts_.end());
    return out;
  }

 private:
  // Writes seven bits at a time, lowest first, with the high bit set on all bytes but the last.
  // For 300 the bytes are 0xAC and 0x02: the low seven bits 0x2C with the high bit set, then 300
  // >> 7 = 2. Zero still takes one byte.
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      numbers_.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    numbers_.push_back(static_cast<uint8_t>(v));
  }
  std::vector<uint8_t> numbers_;
  std::vector<uint8_t> texts_;
};

// Reads what FieldWriter wrote; throws Undecodable at the first thing out of place.
class FieldReader {
 public:
  FieldReader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {
    // This varint is read while numbers_end_ is still null, so Varint takes the end of the buffer
    // as its limit. Once numbers_end_ is set, numbers can no longer run on into the texts.
    const uint64_t numbers = Varint(n);
    if (numbers > static_cast<uint64_t>(end_ - p_)) throw Undecodable{};
    texts_ = p_ + numbers;
    numbers_end_ = texts_;
  }
  template <class T>
  void Unsigned(T& v) {
    // The limit is the largest value of the field's own type, so a number that does not fit is
    // refused instead of being cut to its low bits.
    v = static_cast<T>(Varint(std::numeric_limits<T>::max()));
  }
  void Amount(uint32_t& v) {
    // Undoes the writer's shift by one: 0 is no amount, 1 is an amount of zero, and 501 is 500.
    const uint64_t x = Varint(0xFFFFFFFFu);
    v = x == 0 ? kNoAmount : static_cast<uint32_t>(x - 1);
  }
  void Signed(int16_t& v) {
    const uint64_t x = Varint(0xFFFF);
    // The lowest bit tells the sign: 6 gives 3, and 5 gives -2 - 1 = -3. The arithmetic is done in
    // 32 bits, so that 65535 comes out as -32768 without overflow on the way.
    v = static_cast<int16_t>(x & 1 ? -static_cast<int32_t>(x >> 1) - 1 : static_cast<int32_t>(x >> 1));
  }
  void Key(ChartKey& key) { key = static_cast<ChartKey>(Varint(0xFFFFFFFFu >> 5) << 5); }
  void Flags(bool& a, bool& b, bool& c) {
    const uint64_t x = Varint(7);
    a = x & 1;
    b = x & 2;
    c = x & 4;
  }
  void Text(std::string& s, const char*) {
    // The limit is the code of the longest text that may be written, so a damaged length fails
    // here even before it is compared with the bytes left.
    const uint64_t x = Varint(kCommonTextCount + 0xFFFF);
    if (x < kCommonTextCount) {
      s = kCommonTexts[x];
      return;
    }
    const size_t n = static_cast<size_t>(x - kCommonTextCount);
    if (static_cast<size_t>(end_ - texts_) < n) throw Undecodable{};
    s.assign(reinterpret_cast<const char*>(texts_), n);
    texts_ += n;
  }
  template <class V>
  void Count(V& v, const char*) {
    // Gives the list its size, and the loops in RaceFields then fill the elements by reference.
    // The limit of 255 bounds what a damaged count can allocate.
    v.resize(static_cast<size_t>(Varint(255)));
  }
  // Puts the names back from the starters' places, so the starters' horse names must have been
  // read before this call. The names come back in capitals, as the writer matched them.
  void Footnotes(std::string& text, const std::vector<StartDetails>& starters) {
    std::string coded;
    Text(coded, "footnotes");
    text.clear();
    text.reserve(coded.size() + coded.size() / 4);
    for (size_t i = 0; i < coded.size(); ++i) {
      if (coded[i] != kNameMark) {
        text += coded[i];
        continue;
      }
      // A mark needs a byte after it; a text that ends on the mark is damaged.
      if (++i == coded.size()) throw Undecodable{};
      const uint8_t place = static_cast<uint8_t>(coded[i]);
      // Tested before the place, since kMarkItself read as a place would be 255.
      if (coded[i] == kMarkItself) text += kNameMark;
      else if (place < starters.size()) text += FootnoteName(starters[place].horse);
      else throw Undecodable{};
      if (text.size() > 0xFFFF) throw Undecodable{};  // no more than was written
    }
    if (text.size() > 0xFFFF) throw Undecodable{};
  }
  // Both runs must be used up: the numbers exactly to the start of the texts, and the texts to the
  // end of the block.
  bool AtEnd() const { return p_ == numbers_end_ && texts_ == end_; }

 private:
  uint64_t Varint(uint64_t most) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      // The run's end is checked before each byte. Nine bytes at most are taken, with shifts of 0
      // to 56, so the shift stays within the 64-bit value however many high bits a damaged run
      // sets.
      if (p_ == (numbers_end_ ? numbers_end_ : end_) || shift > 56) throw Undecodable{};
      const uint8_t b = *p_++;
      v |= uint64_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) break;
    }
    if (v > most) throw Undecodable{};
    return v;
  }
  const uint8_t* p_;
  const uint8_t* end_;
  const uint8_t* texts_ = nullptr;
  const uint8_t* numbers_end_ = nullptr;
};

// The fields of layout 2 in their order, for writing (Race const, FieldWriter) and
// reading alike. The starters' fields go column by column (every starter's line, then
// every starter's post, ...), which the compressor finds far more alike than rows.
template <class IO, class Race>
void RaceFields(IO& io, Race& r) {
  io.Key(r.key);
  io.Text(r.race_type, "race type");
  io.Unsigned(r.grade);
  io.Text(r.race_name, "race name");
  io.Unsigned(r.purse);
  io.Text(r.age_restrictions, "age restrictions");
  io.Text(r.conditions, "conditions text");
  io.Count(r.fractions, "fractions");
  for (auto& f : r.fractions) io.Amount(f);
  io.Amount(r.final_time);
  io.Amount(r.par_time);
  io.Signed(r.variant);
  io.Signed(r.class_rating);
  for (auto& p : r.pace_ratings) io.Signed(p);
  io.Count(r.scratches, "scratches");
  for (auto& s : r.scratches) {
    io.Text(s.horse, "scratched horse's name");
    io.Text(s.reason, "scratch reason");
  }
  io.Count(r.claims, "claims");
  for (auto& c : r.claims) {
    io.Text(c.horse, "claimed horse's name");
    io.Unsigned(c.price);
    io.Text(c.trainer, "claiming trainer");
    io.Text(c.owner, "claiming owner");
  }
  io.Count(r.wagers, "wagers");
  for (auto& x : r.wagers) {
    io.Text(x.kind, "wager kind");
    io.Text(x.winners, "wager winners");
    io.Amount(x.base);
    io.Amount(x.payoff);
    io.Amount(x.pool);
  }
  io.Count(r.starters, "starters");
  for (auto& s : r.starters) io.Unsigned(s.line);
  for (auto& s : r.starters) io.Unsigned(s.post);
  for (auto& s : r.starters) io.Amount(s.odds);
  for (auto& s : r.starters) io.Flags(s.favourite, s.dead_heat, s.disqualified);
  for (auto& s : r.starters) io.Unsigned(s.weight);
  for (auto& s : r.starters) io.Unsigned(s.claiming_price);
  for (auto& s : r.starters) io.Unsigned(s.claimed_price);
  for (auto& s : r.starters) io.Unsigned(s.start_position);
  // The call counts of all starters come first, so that on reading each calls list has its size
  // before the three columns below are filled.
  for (auto& s : r.starters) io.Count(s.calls, "calls");
  for (auto& s : r.starters)
    for (auto& c : s.calls) io.Unsigned(c.which);
  for (auto& s : r.starters)
    for (auto& c : s.calls) io.Unsigned(c.position);
  for (auto& s : r.starters)
    for (auto& c : s.calls) io.Unsigned(c.lengths);
  for (auto& s : r.starters) io.Unsigned(s.official_finish);
  for (auto& s : r.starters) io.Unsigned(s.crossed);
  for (auto& s : r.starters) io.Signed(s.speed_rating);
  for (auto& s : r.starters) io.Amount(s.win_payoff);
  for (auto& s : r.starters) io.Amount(s.place_payoff);
  for (auto& s : r.starters) io.Amount(s.show_payoff);
  for (auto& s : r.starters) io.Text(s.horse, "horse name");
  for (auto& s : r.starters) io.Text(s.program, "program number");
  for (auto& s : r.starters) io.Text(s.medication, "medication");
  for (auto& s : r.starters) io.Text(s.equipment, "equipment");
  for (auto& s : r.starters) io.Text(s.claimed_by, "claiming trainer");
  for (auto& s : r.starters) io.Text(s.comment, "trip comment");
  // Last of all, because coding the footnotes uses the number of starters and their horse names,
  // both of which are in place by now when reading.
  io.Footnotes(r.footnotes, r.starters);
}

std::vector<uint8_t> RaceBytes(const RaceDetails& r) {
  FieldWriter w;
  RaceFields(w, r);
  return w.Bytes();
}

// The codec of a block, its first byte as stored.
constexpr uint8_t kZlibLayout1 = 0;  // what version 1 files held
constexpr uint8_t kZstdLayout2 = 1;  // zstd with the built-in dictionary
// Fast enough that the details cost an import little, and with the dictionary within
// a few per cent of the slowest levels on races.
constexpr int kZstdLevel = 3;

// The built-in dictionary in the two prepared forms zstd wants. Each pointer is null if zstd could
// not create it, which the users test before going on.
struct ZstdDictionaries {
  std::unique_ptr<ZSTD_CDict, size_t (*)(ZSTD_CDict*)> compress{nullptr, ZSTD_freeCDict};
  std::unique_ptr<ZSTD_DDict, size_t (*)(ZSTD_DDict*)> decompress{nullptr, ZSTD_freeDDict};
};

const ZstdDictionaries& Dictionaries() {
  // Built once, on first use, under the language's guarantee that concurrent callers wait for it.
  // The dictionaries are only read afterwards and are shared between threads, while the contexts
  // that change during work are one per thread.
  static const ZstdDictionaries d = [] {
    ZstdDictionaries out;
    const std::string_view words = DetailsDictionary();
    out.compress.reset(ZSTD_createCDict(words.data(), words.size(), kZstdLevel));
    out.decompress.reset(ZSTD_createDDict(words.data(), words.size()));
    return out;
  }();
  return d;
}

// Gives the stored form of a block: the codec byte and then one zstd frame. The context is kept
// for the thread's life, to spare setting one up for each race.
std::vector<uint8_t> ZstdBlock(const std::vector<uint8_t>& raw) {
  thread_local std::unique_ptr<ZSTD_CCtx, size_t (*)(ZSTD_CCtx*)> cctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
  const ZSTD_CDict* dict = Dictionaries().compress.get();
  if (!cctx || !dict) throw std::runtime_error("the details compressor could not be set up");
  // Sized for zstd's worst case plus the codec byte, so the compressor cannot run out of room; the
  // vector is cut to the real size afterwards.
  std::vector<uint8_t> out(1 + ZSTD_compressBound(raw.size()));
  out[0] = kZstdLayout2;
  // Clears the parameters and the dictionary left from the previous race, so both are set again
  // below. The compression level is not among them, as it comes with the prepared dictionary.
  ZSTD_CCtx_reset(cctx.get(), ZSTD_reset_session_and_parameters);
  // Adds a checksum of the raw bytes to the frame, so that decompression reports damage that would
  // otherwise decode to wrong values.
  ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_refCDict(cctx.get(), dict);
  const size_t n = ZSTD_compress2(cctx.get(), out.data() + 1, out.size() - 1, raw.data(), raw.size());
  if (ZSTD_isError(n)) throw std::runtime_error(std::string("a race's details could not be compressed: ") + ZSTD_getErrorName(n));
  out.resize(1 + n);
  out.shrink_to_fit();
  return out;
}

// The inflated bytes of a block, or nothing when they do not come out whole.
std::optional<std::vector<uint8_t>> Inflated(const DetailsBlock& block) {
  // Allocates the claimed length at once. DecodeDetailsBlock has by then limited it to
  // kMaxBlockLength and made sure that stored has a codec byte.
  std::vector<uint8_t> raw(block.length);
  const uint8_t* in = block.stored.data() + 1;
  const size_t in_size = block.stored.size() - 1;
  if (block.stored[0] == kZlibLayout1) {
    uLongf size = block.length;
    // On entry, size is the room available and on return the bytes produced. A stream that
    // inflates to fewer bytes than the entry claims is refused as well.
    if (uncompress(raw.data(), &size, in, in_size) != Z_OK || size != block.length) return std::nullopt;
    return raw;
  }
  thread_local std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> dctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
  const ZSTD_DDict* dict = Dictionaries().decompress.get();
  // The size recorded in the frame must agree with the entry's length before any decompression. An
  // unknown size or a bad frame comes back as a huge special value, which no 32-bit length equals.
  if (!dctx || !dict || ZSTD_getFrameContentSize(in, in_size) != block.length) return std::nullopt;
  const size_t n = ZSTD_decompress_usingDDict(dctx.get(), raw.data(), raw.size(), in, in_size, dict);
  if (ZSTD_isError(n) || n != block.length) return std::nullopt;
  return raw;
}

// Fills one 16-byte entry: key, first record, stored bytes and raw length, four bytes each. The
// key is stored high byte first and the rest low byte first; DetailsRun::ReadEntry reads the same
// places.
void PutEntry(std::vector<uint8_t>& file, size_t position, ChartKey key, uint32_t first, uint32_t stored,
              uint32_t length) {
  uint8_t* p = &file[position * kRecord];
  EncodeBig32(p, key);
  EncodeLittle32(p + 4, first);
  EncodeLittle32(p + 8, stored);
  EncodeLittle32(p + 12, length);
}

// Rounds up to whole records: 40 bytes take (40 + 15) / 16 = 3 records, 48 also take 3, and 0
// takes none.
size_t RecordsOf(size_t bytes) { return (bytes + kRecord - 1) / kRecord; }

}  // namespace

bool StartDetails::HasLasix() const { return Contains(medication, 'L'); }
bool StartDetails::HasBlinkers() const { return Contains(equipment, 'b'); }

// Searches by the stored line number, not by place in the vector, and gives nullptr when no
// starter has it. The pointer is into starters and lasts only as long as that vector is unchanged.
const StartDetails* RaceDetails::Start(int line) const {
  for (const StartDetails& s : starters)
    if (s.line == line) return &s;
  return nullptr;
}

bool RaceDetails::operator==(const RaceDetails& o) const {
  return key == o.key && race_type == o.race_type && grade == o.grade && race_name == o.race_name &&
         purse == o.purse && age_restrictions == o.age_restrictions && conditions == o.conditions &&
         fractions == o.fractions && final_time == o.final_time && par_time == o.par_time &&
         variant == o.variant && class_rating == o.class_rating &&
         std::equal(std::begin(pace_ratings), std::end(pace_ratings), std::begin(o.pace_ratings)) &&
         scratches == o.scratches && claims == o.claims && wagers == o.wagers && footnotes == o.footnotes &&
         starters == o.starters;
}

DetailsBlock EncodeDetailsBlock(const RaceDetails& race) {
  const std::vector<uint8_t> raw = RaceBytes(race);
  DetailsBlock block;
  // Clears the line index so that the block is filed under its race. The key inside the block
  // loses the same five bits, and DecodeDetailsBlock compares the two.
  block.key = race.key & ~ChartKey{0x1F};
  block.length = static_cast<uint32_t>(raw.size());
  block.stored = ZstdBlock(raw);
  return block;
}

// Lays out a header record, one entry per race in key order, then the blocks in the same order,
// each starting on a record of its own. With blocks of 40 and 16 bytes, the entries are records 1
// and 2, the first block fills records 3 to 5 and the second record 6, 112 bytes in all. An empty
// list gives the header alone.
std::vector<uint8_t> EncodeDetailsFile(std::vector<DetailsBlock> blocks) {
  // DetailsRun::Find searches the entries by halves and needs them in rising key order. Sorting
  // also brings equal keys together, so the loop below need only compare neighbours.
  std::sort(blocks.begin(), blocks.end(), [](const DetailsBlock& a, const DetailsBlock& b) { return a.key < b.key; });
  for (size_t i = 1; i < blocks.size(); ++i)
    if (blocks[i].key == blocks[i - 1].key)
      throw std::invalid_argument("two races' details have the key " + std::to_string(blocks[i].key));
  size_t records = 1 + blocks.size();
  for (const DetailsBlock& b : blocks) records += RecordsOf(b.stored.size());
  // Entries hold record numbers in 32 bits, so a larger file could not be addressed.
  if (records > 0xFFFFFFFFu) throw std::invalid_argument("the details file would hold more than 2^32 records");
  std::vector<uint8_t> file(records * kRecord, 0);
  std::memcpy(file.data(), kMagic, sizeof kMagic);
  EncodeLittle16(&file[8], kDetailsVersion);
  EncodeLittle32(&file[12], static_cast<uint32_t>(blocks.size()));
  size_t at = 1 + blocks.size();
  for (size_t i = 0; i < blocks.size(); ++i) {
    const DetailsBlock& b = blocks[i];
    PutEntry(file, i + 1, b.key, static_cast<uint32_t>(at), static_cast<uint32_t>(b.stored.size()), b.length);
    std::copy(b.stored.begin(), b.stored.end(), file.begin() + static_cast<ptrdiff_t>(at * kRecord));
    at += RecordsOf(b.stored.size());
  }
  return file;
}

std::vector<uint8_t> EncodeDetailsFile(std::vector<RaceDetails> races) {
  std::vector<DetailsBlock> blocks;
  blocks.reserve(races.size());
  for (const RaceDetails& r : races) blocks.push_back(EncodeDetailsBlock(r));
  return EncodeDetailsFile(std::move(blocks));
}

// Gives nothing on failure and puts the reason in problem when that is not null. Damage in the
// block is reported this way, not thrown.
std::optional<RaceDetails> DecodeDetailsBlock(const DetailsBlock& block, std::string* problem) {
  auto fail = [&](const std::string& what) {
    if (problem) *problem = what;
    return std::optional<RaceDetails>();
  };
  const std::string race = "the details of race key " + std::to_string(block.key);
  // Must come before Inflated, which allocates this many bytes on the word of the entry.
  if (block.length > kMaxBlockLength) return fail("a race's details claim " + std::to_string(block.length) + " bytes");
  if (block.stored.empty() || block.stored[0] > kZstdLayout2)
    return fail(race + " are in a form this program does not know");
  const std::optional<std::vector<uint8_t>> raw = Inflated(block);
  if (!raw) return fail(race + " do not decompress");
  RaceDetails d;
  try {
    if (block.stored[0] == kZlibLayout1) {
      ByteReader r(raw->data(), raw->size());
      d = DecodeRace(r);
      if (!r.AtEnd()) return fail(race + " have bytes left over");
    } else {
      FieldReader r(raw->data(), raw->size());
      RaceFields(r, d);
      if (!r.AtEnd()) return fail(race + " have bytes left over");
    }
  } catch (const Truncated&) {
    return fail(race + " end too soon");
  } catch (const Undecodable&) {
    return fail(race + " do not decode");
  }
  // A block may decode cleanly and still be another race's, for instance when an entry points at
  // the wrong record. The key held inside the block shows it.
  if (d.key != block.key) return fail(race + " name another race");
  return d;
}

DetailsRun::DetailsRun() = default;
DetailsRun::~DetailsRun() = default;
DetailsRun::DetailsRun(DetailsRun&&) noexcept = default;
DetailsRun& DetailsRun::operator=(DetailsRun&&) noexcept = default;

// Keeps the first problem, since later ones often follow from it. The run's state is left alone,
// so a run can stay open and still have a problem.
void DetailsRun::Damaged(const std::string& what) const {
  if (problem_.empty()) problem_ = path_ + ": " + what;
}

void DetailsRun::Open(const std::string& path) {
  Close();
  path_ = path;
  std::unique_ptr<ByteSource> source;
  try {
    source = OpenFileSource(path_);
  } catch (const StoreError&) {
    // No file, no details. One that exists but cannot be opened is a problem.
    std::error_code ec;
    // The link itself is looked at, not its target, so a link to a missing file counts as present
    // and is reported, while a path with nothing there leaves the run in the state kNone set by
    // Close.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) return;
    state_ = State::kDamaged;
    Damaged("cannot be opened");
    return;
  }
  file_.Open(std::move(source), path_, kRecord);
  Check();
}

void DetailsRun::Open(const StoreFolder& folder, const std::string& name) {
  Close();
  path_ = folder.PathOf(name);
  std::unique_ptr<ByteSource> source;
  try {
    source = folder.OpenFile(name);
  } catch (const StoreError&) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) return;
    state_ = State::kDamaged;
    Damaged("cannot be opened");
    return;
  }
  file_.Open(std::move(source), path_, kRecord);
  Check();
}

void DetailsRun::OpenBytes(std::vector<uint8_t> bytes, const std::string& path) {
  Close();
  path_ = path;
  file_.Open(MemorySource(std::move(bytes)), path_, kRecord);
  Check();
}

// Reads the header and decides whether the run can be used. The entries and blocks are not looked
// at here; a bad one shows when it is read.
void DetailsRun::Check() {
  // Damaged until proven otherwise: the early returns below leave this state in place, and the
  // last line alone sets kOpen.
  state_ = State::kDamaged;
  try {
    if (file_.RecordCount() < 1) return Damaged("is too short to be a details file");
    uint8_t head[kRecord];
    file_.Read(0, head);
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0) return Damaged("is not a details file");
    const uint16_t version = DecodeLittle16(head + 8);
    if (version < 1 || version > kDetailsVersion)
      return Damaged("has version " + std::to_string(version) + "; this program reads versions 1 to " +
                     std::to_string(kDetailsVersion));
    // Kept because ReadBlock and DetailsFileStream must add the codec byte that version 1 blocks
    // lack.
    version_ = version;
    count_ = DecodeLittle32(head + 12);
    // One record is the header, so at most RecordCount() - 1 entries can exist. This bounds the
    // positions that Find and AllBlocks read.
    if (count_ > file_.RecordCount() - 1) {
      count_ = 0;
      return Damaged("lists more races than it holds");
    }
  } catch (const StoreError& e) {
    count_ = 0;
    return Damaged(e.what());
  }
  state_ = State::kOpen;
}

void DetailsRun::Close() {
  file_.Close();
  state_ = State::kNone;
  version_ = 0;
  count_ = 0;
  problem_.clear();
}

void DetailsRun::Revalidate() {
  if (file_.IsOpen()) file_.Revalidate();
}

// Position 0 is the header, so entries are read at 1 to count_. A failed read leaves as StoreError
// and the callers catch it; the result itself is always true.
bool DetailsRun::ReadEntry(int64_t position, Entry& out) const {
  uint8_t p[kRecord];
  file_.Read(position, p);
  out.key = DecodeBig32(p);
  out.first = DecodeLittle32(p + 4);
  out.stored = DecodeLittle32(p + 8);
  out.length = DecodeLittle32(p + 12);
  return true;
}

bool DetailsRun::Find(ChartKey key, Entry& out) const {
  if (state_ != State::kOpen) return false;
  // Lets a starter's key find its race, as the low five bits are the line index.
  key &= ~ChartKey{0x1F};
  // Entries begin at record 1. With five of them the first look is at 3, then at 1 or 4. With
  // none, lo is above hi from the start and nothing is read. When the key is not found, out holds
  // the last entry looked at and must not be used.
  int64_t lo = 1, hi = count_;
  try {
    while (lo <= hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      ReadEntry(mid, out);
      if (out.key == key) return true;
      if (out.key < key) lo = mid + 1;
      else hi = mid - 1;
    }
  } catch (const StoreError& e) {
    Damaged(e.what());
  }
  return false;
}

std::optional<DetailsBlock> DetailsRun::ReadBlock(const Entry& e) const {
  const int64_t records = static_cast<int64_t>(RecordsOf(e.stored));
  // A block must start after the entries, so with two entries record 3 is the first allowed, and
  // it must end within the file. The sum is made in 64 bits, where two 32-bit values cannot wrap.
  if (e.first <= count_ || e.stored == 0 || static_cast<int64_t>(e.first) + records > file_.RecordCount()) {
    Damaged("the details of race key " + std::to_string(e.key) + " lie outside the file");
    return std::nullopt;
  }
  DetailsBlock b;
  b.key = e.key;
  b.length = e.length;
  // A version 1 file's blocks are zlib streams alone: they are given the codec byte
  // that says so, so that a file they are carried into reads them.
  const size_t tag = version_ == 1 ? 1 : 0;
  // Room for whole records, since the file is read by records, and for the codec byte in front
  // when one is to be added. The padding is cut off after the read.
  std::vector<uint8_t> bytes(tag + static_cast<size_t>(records) * kRecord);
  try {
    file_.ReadRun(e.first, static_cast<size_t>(records), bytes.data() + tag);
  } catch (const StoreError& err) {
    Damaged(err.what());
    return std::nullopt;
  }
  if (tag) bytes[0] = kZlibLayout1;
  bytes.resize(tag + e.stored);
  b.stored = std::move(bytes);
  return b;
}

std::optional<DetailsBlock> DetailsRun::Block(ChartKey key) const {
  Entry e;
  if (!Find(key, e)) return std::nullopt;
  return ReadBlock(e);
}

std::vector<DetailsBlock> DetailsRun::AllBlocks() const {
  std::vector<DetailsBlock> all;
  if (state_ != State::kOpen) return all;
  all.reserve(static_cast<size_t>(count_));
  try {
    for (int64_t p = 1; p <= count_; ++p) {
      Entry e;
      ReadEntry(p, e);
      std::optional<DetailsBlock> b = ReadBlock(e);
      // Stops at the first block that cannot be read and gives those before it. The list may then
      // be incomplete, and a caller that must have all of them has to look at Problem().
      if (!b) break;
      all.push_back(std::move(*b));
    }
  } catch (const StoreError& err) {
    Damaged(err.what());
  }
  return all;
}

uint64_t DetailsRun::FileBytes() const {
  return file_.IsOpen() ? static_cast<uint64_t>(file_.RecordCount()) * kRecord : 0;
}

void Details::Open(const std::string& folder) {
  // The names are joined without a separator, so folder has to end in one.
  main_.Open(folder + kDetailsFile);
  update_.Open(folder + kDetailsUpdateFile);
}

void Details::Open(const StoreFolder& folder) {
  main_.Open(folder, kDetailsFile);
  update_.Open(folder, kDetailsUpdateFile);
}

void Details::OpenBytes(std::vector<uint8_t> bytes, const std::string& path) {
  main_.OpenBytes(std::move(bytes), path);
  // Closed so that no block of an earlier update file wins over the bytes just given.
  update_.Close();
}

void Details::Close() {
  main_.Close();
  update_.Close();
}

Details::State Details::state() const {
  // Damage in either file outweighs the other being in order, since races may then be missing from
  // the answers.
  if (main_.state() == State::kDamaged || update_.state() == State::kDamaged) return State::kDamaged;
  return HasDetails() ? State::kOpen : State::kNone;
}

const std::string& Details::Problem() const {
  return main_.Problem().empty() ? update_.Problem() : main_.Problem();
}

std::optional<DetailsBlock> Details::Block(ChartKey key) const {
  // The update file is asked first, because its block replaces the main file's for the same race.
  if (std::optional<DetailsBlock> b = update_.Block(key)) return b;
  return main_.Block(key);
}

std::optional<RaceDetails> Details::Race(ChartKey key) const {
  const std::optional<DetailsBlock> b = Block(key);
  if (!b) return std::nullopt;
  std::string problem;
  std::optional<RaceDetails> d = DecodeDetailsBlock(*b, &problem);
  // The block's own file is the one to name; a damaged block is met rarely enough
  // that looking again is cheap.
  if (!d) (update_.Block(key) ? update_ : main_).Damaged(problem);
  return d;
}

std::optional<StartDetails> Details::Start(ChartKey start_key) const {
  // Block ignores the line index when it looks for the race; the same key then picks the starter.
  // The starter is returned as a copy, as the decoded race goes away with this call.
  const std::optional<RaceDetails> race = Race(start_key);
  const StartDetails* s = race ? race->Start(KeyLineIndex(start_key)) : nullptr;
  if (!s) return std::nullopt;
  return *s;
}

namespace {

// Blocks of a and b in key order, b's where both have a key.
std::vector<DetailsBlock> Merged(std::vector<DetailsBlock> a, std::vector<DetailsBlock> b) {
  // Compares whole keys, which for blocks made here are multiples of 32. With keys 32 and 64 in a
  // and 64 and 96 in b, the result is 32 from a, then 64 and 96 from b. A key repeated within one
  // list is not removed, and EncodeDetailsFile throws on it.
  auto by_key = [](const DetailsBlock& x, const DetailsBlock& y) { return x.key < y.key; };
  std::stable_sort(a.begin(), a.end(), by_key);
  std::stable_sort(b.begin(), b.end(), by_key);
  std::vector<DetailsBlock> out;
  out.reserve(a.size() + b.size());
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i].key < b[j].key)) {
      out.push_back(std::move(a[i++]));
    } else {
      if (i < a.size() && a[i].key == b[j].key) ++i;
      out.push_back(std::move(b[j++]));
    }
  }
  return out;
}

}  // namespace

std::vector<DetailsBlock> Details::AllBlocks() const { return Merged(main_.AllBlocks(), update_.AllBlocks()); }

void Details::Revalidate() {
  main_.Revalidate();
  update_.Revalidate();
}

// Chooses between rewriting only the small update file and folding everything into a new main
// file. The returned map holds just the files to be written.
std::map<std::string, std::vector<uint8_t>> DetailsFilesAfter(const Details& old, std::vector<DetailsBlock> added,
                                                              bool added_wins, bool whole) {
  // When the old details are to win, new blocks for races already held are dropped first, because
  // Merged below prefers its second list.
  if (!added_wins) std::erase_if(added, [&](const DetailsBlock& b) { return old.Block(b.key).has_value(); });
  uint64_t added_bytes = old.Update().FileBytes();
  for (const DetailsBlock& b : added) added_bytes += b.stored.size() + kRecord;
  std::map<std::string, std::vector<uint8_t>> files;
  // The main file is rewritten once the update file and the new blocks together pass an eighth of
  // its size. With a main file of 8,000,000 bytes, an update file of 600,000 and 500,000 more
  // exceed the 1,000,000 allowed. A main file that is missing or has a problem is rewritten too.
  if (whole || !old.Main().HasDetails() || !old.Main().Problem().empty() || added_bytes > old.Main().FileBytes() / 8) {
    files[kDetailsFile] = EncodeDetailsFile(Merged(old.AllBlocks(), std::move(added)));
    // An update file with no races goes with the new main file; the old one left in place would
    // keep winning over it. The type is spelled out because EncodeDetailsFile also takes a vector
    // of RaceDetails.
    files[kDetailsUpdateFile] = EncodeDetailsFile(std::vector<DetailsBlock>{});
  } else {
    files[kDetailsUpdateFile] = EncodeDetailsFile(Merged(old.Update().AllBlocks(), std::move(added)));
  }
  return files;
}

std::map<std::string, std::vector<uint8_t>> CanonicalDetailsFiles(const Details& old, std::vector<DetailsBlock> charts,
                                                                  std::vector<DetailsBlock> partials,
                                                                  const std::vector<ChartKey>& partial_keys) {
  // A binary search, so partial_keys must be in rising order.
  auto partial = [&](ChartKey key) { return std::binary_search(partial_keys.begin(), partial_keys.end(), key); };
  std::map<std::string, std::vector<uint8_t>> files;
  files[kDetailsUpdateFile] = EncodeDetailsFile(std::move(partials));
  // The main file can stay as it is only if it would come out with the same races: no new charts,
  // no race held just in the update file that is not partial, and no partial race in the main
  // file. The lines below test the last two by reading the blocks.
  bool keep_main = charts.empty() && old.Main().HasDetails() && old.Main().Problem().empty() &&
                   old.Update().state() != DetailsRun::State::kDamaged;
  if (keep_main)
    for (const DetailsBlock& b : old.Update().AllBlocks()) keep_main = keep_main && partial(b.key);
  for (size_t i = 0; keep_main && i < partial_keys.size(); ++i) keep_main = !old.Main().Block(partial_keys[i]);
  // Asked again because the block reads above may have found damage since the first test.
  if (keep_main && old.Main().Problem().empty()) return files;  // no block damaged on the way
  std::vector<DetailsBlock> held = old.AllBlocks();
  // Partial races belong in the update file alone, so their old blocks are left out before the
  // charts are merged in, which win over older blocks.
  std::erase_if(held, [&](const DetailsBlock& b) { return partial(b.key); });
  files[kDetailsFile] = EncodeDetailsFile(Merged(std::move(held), std::move(charts)));
  return files;
}


std::shared_ptr<const DetailsFileStream> DetailsFileStream::Plan(const Details& old, std::vector<DetailsBlock> added,
                                                                 const std::vector<ChartKey>& left_out) {
  // nullptr means that the new file cannot be planned from these sources: a known problem, a
  // damaged run, an entry out of bounds, a repeated key or too many records.
  if (!old.Problem().empty()) return nullptr;
  auto plan = std::make_shared<DetailsFileStream>();
  auto by_key = [](const Piece& a, const Piece& b) { return a.key < b.key; };
  auto unique = [](const std::vector<Piece>& v) {
    for (size_t i = 1; i < v.size(); ++i)
      if (v[i].key == v[i - 1].key) return false;
    return true;
  };
  // Each file's races as the walk of its blocks would take them.
  std::vector<Piece> runs[2];
  const DetailsRun* from[2] = {&old.Main(), &old.Update()};
  for (int r = 0; r < 2; ++r) {
    const DetailsRun& run = *from[r];
    // The plan keeps pointers to the runs of old, not copies, so old must outlive the plan and
    // stay open until Put is done.
    plan->runs_[r] = &run;
    if (run.state() == DetailsRun::State::kDamaged) return nullptr;
    if (run.state() != DetailsRun::State::kOpen) continue;
    try {
      const int64_t records = run.file_.RecordCount();
      for (int64_t p = 1; p <= run.count_; ++p) {
        DetailsRun::Entry e;
        run.ReadEntry(p, e);
        if (e.first <= run.count_ || e.stored == 0 ||
            static_cast<int64_t>(e.first) + static_cast<int64_t>(RecordsOf(e.stored)) > records)
          return nullptr;
        // A version 1 file's blocks take the codec byte of its zlib blocks, as read.
        runs[r].push_back({e.key, e.stored + (run.version_ == 1 ? 1u : 0u), e.length, r, uint64_t{e.first} * kRecord});
      }
    } catch (const StoreError&) {
      return nullptr;
    }
    std::stable_sort(runs[r].begin(), runs[r].end(), by_key);
    // Checked before the left-out races are removed, so a file with a repeated key is refused even
    // when that key is left out.
    if (!unique(runs[r])) return nullptr;
    std::erase_if(runs[r], [&](const Piece& p) { return std::binary_search(left_out.begin(), left_out.end(), p.key); });
  }
  std::vector<Piece> news;
  // Source 2 marks an added block, and its offset is the place in added, not a byte position.
  // Sorting moves the pieces but not added itself, so these places stay right. The left-out keys
  // are not applied to added blocks.
  for (size_t i = 0; i < added.size(); ++i)
    news.push_back({added[i].key, static_cast<uint32_t>(added[i].stored.size()), added[i].length, 2, i});
  std::stable_sort(news.begin(), news.end(), by_key);
  if (!unique(news)) return nullptr;
  // Where two have a race, DETAILS.UPD's block wins over DETAILS.DAT's, an added one
  // over both.
  auto merged = [&](std::vector<Piece> a, const std::vector<Piece>& b) {
    std::vector<Piece> out;
    out.reserve(a.size() + b.size());
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
      if (j == b.size() || (i < a.size() && a[i].key < b[j].key)) {
        out.push_back(a[i++]);
      } else {
        if (i < a.size() && a[i].key == b[j].key) ++i;
        out.push_back(b[j++]);
      }
    }
    return out;
  };
  plan->pieces_ = merged(merged(std::move(runs[0]), runs[1]), news);
  uint64_t records = 1 + plan->pieces_.size();
  for (const Piece& p : plan->pieces_) records += RecordsOf(p.stored);
  if (records > 0xFFFFFFFFu) return nullptr;
  // The exact size of the file, known before a byte is written; Put must pad and count records in
  // the same way to arrive at it.
  plan->size_ = records * kRecord;
  plan->added_ = std::move(added);
  return plan;
}

void DetailsFileStream::Put(const std::function<void(std::string_view)>& put) const {
  constexpr size_t kPiece = size_t{1} << 20;
  std::vector<uint8_t> out;
  out.reserve(kPiece);
  auto flush = [&] {
    // The view points into out, which is cleared straight after, so the receiver must use or copy
    // the bytes during the call.
    if (!out.empty()) put(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
    out.clear();
  };
  // The header record and the entries.
  std::vector<uint8_t> head(kRecord, 0);
  std::memcpy(head.data(), kMagic, sizeof kMagic);
  EncodeLittle16(&head[8], kDetailsVersion);
  EncodeLittle32(&head[12], static_cast<uint32_t>(pieces_.size()));
  out.insert(out.end(), head.begin(), head.end());
  std::vector<uint8_t> entry(kRecord);
  // The first block's record comes right after the entries. Each entry names where its block will
  // start, so the blocks further down must follow in the same order and with the same rounding.
  uint64_t at = 1 + pieces_.size();
  for (const Piece& p : pieces_) {
    PutEntry(entry, 0, p.key, static_cast<uint32_t>(at), p.stored, p.length);
    out.insert(out.end(), entry.begin(), entry.end());
    at += RecordsOf(p.stored);
    if (out.size() >= kPiece) flush();
  }
  // The blocks, each padded to whole records with zeros. The old files are read in
  // large plain reads through a window of their own, not through their mappings.
  struct Window {
    std::unique_ptr<ByteSource> source;  // nullptr: read through the run's own file
    std::vector<uint8_t> bytes;
    uint64_t first = 0;
  } windows[2];
  for (int r = 0; r < 2; ++r) {
    if (runs_[r] == nullptr || !runs_[r]->file_.IsOpen()) continue;
    try {
      windows[r].source = OpenFileSource(runs_[r]->path_);
    } catch (const StoreError&) {
      windows[r].source = nullptr;  // bytes of a test's or a fuzzer's
    }
  }
  auto tagged = [&](const Piece& p) { return p.source < 2 && runs_[p.source]->version_ == 1; };
  auto old_bytes = [&](const Piece& p, size_t raw) -> const uint8_t* {
    Window& w = windows[p.source];
    // Refills when the piece is not wholly inside the window. Blocks laid out in key order are
    // asked for at rising offsets, so one large read usually serves many of them.
    if (p.offset < w.first || p.offset + raw > w.first + w.bytes.size()) {
      // A block larger than the usual piece still gets a window that holds all of it.
      const size_t want = std::max<size_t>(kPiece, RecordsOf(raw) * kRecord);
      w.bytes.resize(want);
      w.first = p.offset;
      size_t got = 0;
      if (w.source) {
        got = w.source->ReadAt(p.offset, w.bytes.data(), want);
      } else {
        const size_t records = RecordsOf(raw);
        runs_[p.source]->file_.ReadRun(static_cast<int64_t>(p.offset / kRecord), records, w.bytes.data());
        got = records * kRecord;
      }
      // A short read is normal near the end of the file, as long as the wanted block is whole.
      // Otherwise the stream stops with StoreError, after earlier pieces may already have been
      // given to put.
      if (got < raw)
        throw StoreError(runs_[p.source]->path_, "cannot read " + runs_[p.source]->path_ + ": it ends too soon");
      w.bytes.resize(got);
    }
    // The pointer holds until the next refill of this window, so the caller copies the bytes at
    // once.
    return &w.bytes[p.offset - w.first];
  };
  for (const Piece& p : pieces_) {
    const size_t tag = tagged(p) ? 1 : 0;
    // The planned size includes this byte, so the copy below takes stored - tag bytes from the old
    // file.
    if (tag) out.push_back(kZlibLayout1);
    const uint8_t* bytes = p.source == 2 ? added_[p.offset].stored.data() : old_bytes(p, p.stored - tag);
    out.insert(out.end(), bytes, bytes + (p.stored - tag));
    // Zeros up to the next record: a block of 40 bytes gets 3 * 16 - 40 = 8. The count uses the
    // size with the codec byte, as Plan did.
    out.resize(out.size() + RecordsOf(p.stored) * kRecord - p.stored, 0);
    if (out.size() >= kPiece) flush();
  }
  flush();
}

}  // namespace turfbook

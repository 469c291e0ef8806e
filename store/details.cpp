// SPDX-License-Identifier: MIT
#include "store/details.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "store/coding.h"
#include "store/store_error.h"

namespace turfbook {

namespace {

constexpr size_t kRecord = 16;
constexpr char kMagic[8] = {'T', 'B', 'D', 'E', 'T', 'A', 'I', 'L'};
// A decoded block larger than this is taken for damage (a race of 31 starters with
// every text at its longest stays far below it).
constexpr uint32_t kMaxBlockLength = 16u << 20;

class ByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Text(const std::string& s, const char* what) {
    if (s.size() > 0xFFFF)
      throw std::invalid_argument(std::string("the ") + what + " is " + std::to_string(s.size()) +
                                  " bytes long; a details text holds at most 65535");
    U16(static_cast<uint16_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }
  void Count(size_t n, const char* what) {
    if (n > 255)
      throw std::invalid_argument(std::string("a race has ") + std::to_string(n) + " " + what +
                                  "; the details hold at most 255");
    U8(static_cast<uint8_t>(n));
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

struct Truncated {};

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
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    Need(4);
    const uint32_t v = DecodeLittle32(p_);
    p_ += 4;
    return v;
  }
  std::string Text() {
    const uint16_t n = U16();
    Need(n);
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  bool AtEnd() const { return p_ == end_; }

 private:
  void Need(size_t n) {
    if (static_cast<size_t>(end_ - p_) < n) throw Truncated{};
  }
  const uint8_t* p_;
  const uint8_t* end_;
};

bool Contains(const std::string& s, char c) { return s.find(c) != std::string::npos; }

std::vector<uint8_t> RaceBytes(const RaceDetails& r) {
  ByteWriter w;
  uint8_t key[4];
  EncodeBig32(key, r.key & ~ChartKey{0x1F});
  for (uint8_t b : key) w.U8(b);
  w.Text(r.race_type, "race type");
  w.U8(r.grade);
  w.Text(r.race_name, "race name");
  w.U32(r.purse);
  w.Text(r.age_restrictions, "age restrictions");
  w.Text(r.conditions, "conditions text");
  w.Count(r.fractions.size(), "fractions");
  for (uint32_t f : r.fractions) w.U32(f);
  w.U32(r.final_time);
  w.U32(r.par_time);
  w.I16(r.variant);
  w.I16(r.class_rating);
  for (int16_t p : r.pace_ratings) w.I16(p);
  w.Count(r.scratches.size(), "scratches");
  for (const ScratchDetail& s : r.scratches) {
    w.Text(s.horse, "scratched horse's name");
    w.Text(s.reason, "scratch reason");
  }
  w.Count(r.claims.size(), "claims");
  for (const ClaimDetail& c : r.claims) {
    w.Text(c.horse, "claimed horse's name");
    w.U32(c.price);
    w.Text(c.trainer, "claiming trainer");
    w.Text(c.owner, "claiming owner");
  }
  w.Count(r.wagers.size(), "wagers");
  for (const WagerDetail& x : r.wagers) {
    w.Text(x.kind, "wager kind");
    w.Text(x.winners, "wager winners");
    w.U32(x.base);
    w.U32(x.payoff);
    w.U32(x.pool);
  }
  w.Text(r.footnotes, "footnotes");
  w.Count(r.starters.size(), "starters");
  for (const StartDetails& s : r.starters) {
    w.U8(s.line);
    w.Text(s.horse, "horse name");
    w.Text(s.program, "program number");
    w.U8(s.post);
    w.U32(s.odds);
    w.U8(static_cast<uint8_t>((s.favourite ? 1 : 0) | (s.dead_heat ? 2 : 0) | (s.disqualified ? 4 : 0)));
    w.U16(s.weight);
    w.Text(s.medication, "medication");
    w.Text(s.equipment, "equipment");
    w.U32(s.claiming_price);
    w.U32(s.claimed_price);
    w.Text(s.claimed_by, "claiming trainer");
    w.U8(s.start_position);
    w.Count(s.calls.size(), "calls");
    for (const CallDetail& c : s.calls) {
      w.U8(c.which);
      w.U8(c.position);
      w.U32(c.lengths);
    }
    w.U8(s.official_finish);
    w.U8(s.crossed);
    w.I16(s.speed_rating);
    w.Text(s.comment, "trip comment");
    w.U32(s.win_payoff);
    w.U32(s.place_payoff);
    w.U32(s.show_payoff);
  }
  return std::move(w.Bytes());
}

RaceDetails DecodeRace(ByteReader& r) {
  RaceDetails d;
  uint8_t key[4];
  for (uint8_t& b : key) b = r.U8();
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
  for (StartDetails& s : d.starters) {
    s.line = r.U8();
    s.horse = r.Text();
    s.program = r.Text();
    s.post = r.U8();
    s.odds = r.U32();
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

void PutEntry(std::vector<uint8_t>& file, size_t position, ChartKey key, uint32_t first, uint32_t stored,
              uint32_t length) {
  uint8_t* p = &file[position * kRecord];
  EncodeBig32(p, key);
  EncodeLittle32(p + 4, first);
  EncodeLittle32(p + 8, stored);
  EncodeLittle32(p + 12, length);
}

size_t RecordsOf(size_t bytes) { return (bytes + kRecord - 1) / kRecord; }

}  // namespace

bool StartDetails::HasLasix() const { return Contains(medication, 'L'); }
bool StartDetails::HasBlinkers() const { return Contains(equipment, 'b'); }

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
  block.key = race.key & ~ChartKey{0x1F};
  block.length = static_cast<uint32_t>(raw.size());
  uLongf size = compressBound(raw.size());
  block.stored.resize(size);
  if (compress2(block.stored.data(), &size, raw.data(), raw.size(), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("a race's details could not be compressed");
  block.stored.resize(size);
  block.stored.shrink_to_fit();
  return block;
}

std::vector<uint8_t> EncodeDetailsFile(std::vector<DetailsBlock> blocks) {
  std::sort(blocks.begin(), blocks.end(), [](const DetailsBlock& a, const DetailsBlock& b) { return a.key < b.key; });
  for (size_t i = 1; i < blocks.size(); ++i)
    if (blocks[i].key == blocks[i - 1].key)
      throw std::invalid_argument("two races' details have the key " + std::to_string(blocks[i].key));
  size_t records = 1 + blocks.size();
  for (const DetailsBlock& b : blocks) records += RecordsOf(b.stored.size());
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

std::optional<RaceDetails> DecodeDetailsBlock(const DetailsBlock& block, std::string* problem) {
  auto fail = [&](const std::string& what) {
    if (problem) *problem = what;
    return std::optional<RaceDetails>();
  };
  if (block.length > kMaxBlockLength) return fail("a race's details claim " + std::to_string(block.length) + " bytes");
  std::vector<uint8_t> raw(block.length);
  uLongf size = block.length;
  if (uncompress(raw.data(), &size, block.stored.data(), block.stored.size()) != Z_OK || size != block.length)
    return fail("the details of race key " + std::to_string(block.key) + " do not decompress");
  try {
    ByteReader r(raw.data(), raw.size());
    RaceDetails d = DecodeRace(r);
    if (!r.AtEnd()) return fail("the details of race key " + std::to_string(block.key) + " have bytes left over");
    if (d.key != block.key) return fail("the details of race key " + std::to_string(block.key) + " name another race");
    return d;
  } catch (const Truncated&) {
    return fail("the details of race key " + std::to_string(block.key) + " end too soon");
  }
}

DetailsRun::DetailsRun() = default;
DetailsRun::~DetailsRun() = default;
DetailsRun::DetailsRun(DetailsRun&&) noexcept = default;
DetailsRun& DetailsRun::operator=(DetailsRun&&) noexcept = default;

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

void DetailsRun::Check() {
  state_ = State::kDamaged;
  try {
    if (file_.RecordCount() < 1) return Damaged("is too short to be a details file");
    uint8_t head[kRecord];
    file_.Read(0, head);
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0) return Damaged("is not a details file");
    const uint16_t version = DecodeLittle16(head + 8);
    if (version != kDetailsVersion)
      return Damaged("has version " + std::to_string(version) + "; this program reads version " +
                     std::to_string(kDetailsVersion));
    count_ = DecodeLittle32(head + 12);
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
  count_ = 0;
  problem_.clear();
}

void DetailsRun::Revalidate() {
  if (file_.IsOpen()) file_.Revalidate();
}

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
  key &= ~ChartKey{0x1F};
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
  if (e.first <= count_ || e.stored == 0 || static_cast<int64_t>(e.first) + records > file_.RecordCount()) {
    Damaged("the details of race key " + std::to_string(e.key) + " lie outside the file");
    return std::nullopt;
  }
  DetailsBlock b;
  b.key = e.key;
  b.length = e.length;
  std::vector<uint8_t> bytes(static_cast<size_t>(records) * kRecord);
  try {
    file_.ReadRun(e.first, static_cast<size_t>(records), bytes.data());
  } catch (const StoreError& err) {
    Damaged(err.what());
    return std::nullopt;
  }
  bytes.resize(e.stored);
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
  main_.Open(folder + kDetailsFile);
  update_.Open(folder + kDetailsUpdateFile);
}

void Details::Open(const StoreFolder& folder) {
  main_.Open(folder, kDetailsFile);
  update_.Open(folder, kDetailsUpdateFile);
}

void Details::OpenBytes(std::vector<uint8_t> bytes, const std::string& path) {
  main_.OpenBytes(std::move(bytes), path);
  update_.Close();
}

void Details::Close() {
  main_.Close();
  update_.Close();
}

Details::State Details::state() const {
  if (main_.state() == State::kDamaged || update_.state() == State::kDamaged) return State::kDamaged;
  return HasDetails() ? State::kOpen : State::kNone;
}

const std::string& Details::Problem() const {
  return main_.Problem().empty() ? update_.Problem() : main_.Problem();
}

std::optional<DetailsBlock> Details::Block(ChartKey key) const {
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
  const std::optional<RaceDetails> race = Race(start_key);
  const StartDetails* s = race ? race->Start(KeyLineIndex(start_key)) : nullptr;
  if (!s) return std::nullopt;
  return *s;
}

namespace {

// Blocks of a and b in key order, b's where both have a key.
std::vector<DetailsBlock> Merged(std::vector<DetailsBlock> a, std::vector<DetailsBlock> b) {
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

std::map<std::string, std::vector<uint8_t>> DetailsFilesAfter(const Details& old, std::vector<DetailsBlock> added,
                                                              bool added_wins, bool whole) {
  if (!added_wins) std::erase_if(added, [&](const DetailsBlock& b) { return old.Block(b.key).has_value(); });
  uint64_t added_bytes = old.Update().FileBytes();
  for (const DetailsBlock& b : added) added_bytes += b.stored.size() + kRecord;
  std::map<std::string, std::vector<uint8_t>> files;
  if (whole || !old.Main().HasDetails() || !old.Main().Problem().empty() || added_bytes > old.Main().FileBytes() / 8) {
    files[kDetailsFile] = EncodeDetailsFile(Merged(old.AllBlocks(), std::move(added)));
    files[kDetailsUpdateFile] = EncodeDetailsFile(std::vector<DetailsBlock>{});
  } else {
    files[kDetailsUpdateFile] = EncodeDetailsFile(Merged(old.Update().AllBlocks(), std::move(added)));
  }
  return files;
}

std::map<std::string, std::vector<uint8_t>> CanonicalDetailsFiles(const Details& old, std::vector<DetailsBlock> charts,
                                                                  std::vector<DetailsBlock> partials,
                                                                  const std::vector<ChartKey>& partial_keys) {
  auto partial = [&](ChartKey key) { return std::binary_search(partial_keys.begin(), partial_keys.end(), key); };
  std::map<std::string, std::vector<uint8_t>> files;
  files[kDetailsUpdateFile] = EncodeDetailsFile(std::move(partials));
  bool keep_main = charts.empty() && old.Main().HasDetails() && old.Main().Problem().empty() &&
                   old.Update().state() != DetailsRun::State::kDamaged;
  if (keep_main)
    for (const DetailsBlock& b : old.Update().AllBlocks()) keep_main = keep_main && partial(b.key);
  for (size_t i = 0; keep_main && i < partial_keys.size(); ++i) keep_main = !old.Main().Block(partial_keys[i]);
  if (keep_main && old.Main().Problem().empty()) return files;  // no block damaged on the way
  std::vector<DetailsBlock> held = old.AllBlocks();
  std::erase_if(held, [&](const DetailsBlock& b) { return partial(b.key); });
  files[kDetailsFile] = EncodeDetailsFile(Merged(std::move(held), std::move(charts)));
  return files;
}


std::shared_ptr<const DetailsFileStream> DetailsFileStream::Plan(const Details& old, std::vector<DetailsBlock> added) {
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
        runs[r].push_back({e.key, e.stored, e.length, r, uint64_t{e.first} * kRecord});
      }
    } catch (const StoreError&) {
      return nullptr;
    }
    std::stable_sort(runs[r].begin(), runs[r].end(), by_key);
    if (!unique(runs[r])) return nullptr;
  }
  std::vector<Piece> news;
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
  plan->size_ = records * kRecord;
  plan->added_ = std::move(added);
  return plan;
}

void DetailsFileStream::Put(const std::function<void(std::string_view)>& put) const {
  constexpr size_t kPiece = size_t{1} << 20;
  std::vector<uint8_t> out;
  out.reserve(kPiece);
  auto flush = [&] {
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
  auto old_bytes = [&](const Piece& p) -> const uint8_t* {
    Window& w = windows[p.source];
    if (p.offset < w.first || p.offset + p.stored > w.first + w.bytes.size()) {
      const size_t want = std::max<size_t>(kPiece, p.stored);
      w.bytes.resize(want);
      w.first = p.offset;
      size_t got = 0;
      if (w.source) {
        got = w.source->ReadAt(p.offset, w.bytes.data(), want);
      } else {
        const size_t records = RecordsOf(p.stored);
        runs_[p.source]->file_.ReadRun(static_cast<int64_t>(p.offset / kRecord), records, w.bytes.data());
        got = records * kRecord;
      }
      if (got < p.stored)
        throw StoreError(runs_[p.source]->path_, "cannot read " + runs_[p.source]->path_ + ": it ends too soon");
      w.bytes.resize(got);
    }
    return &w.bytes[p.offset - w.first];
  };
  for (const Piece& p : pieces_) {
    const uint8_t* bytes = p.source == 2 ? added_[p.offset].stored.data() : old_bytes(p);
    out.insert(out.end(), bytes, bytes + p.stored);
    out.resize(out.size() + RecordsOf(p.stored) * kRecord - p.stored, 0);
    if (out.size() >= kPiece) flush();
  }
  flush();
}

}  // namespace turfbook

// SPDX-License-Identifier: MIT
// The index searches probe by probe: each search is run against a plain step-by-step
// halving over the raw file bytes, and must give the same value, miss or hit, as the
// store. A search that finds the right record by another road (a std::lower_bound, a
// first-in-name-order prefix, another not-found value) differs here.
#include <gtest/gtest.h>

#include <set>

#include "fixture.h"
#include "store/charts.h"
#include "store/horses.h"
#include "store/registries.h"
#include "store/text.h"

namespace turfbook {
namespace {

using testing::NameFor;
using testing::RaceAt;
using testing::RacesDraft;
using testing::TempDir;

struct Bounds {
  int64_t lo = 0, hi = 0;
};
Bounds RunOf(int run, int64_t c1, int64_t c2) {
  int64_t count = run == 0 ? c1 : c2;
  if (count <= 0) return {};
  return run == 0 ? Bounds{1, c1} : Bounds{c1 + 1, c1 + c2};
}

// ---- chart map ----

// The halving over CHART.MAP with its 4096-slot cache of the entries at multiples of
// 128, reading `map`, which stands for the file as it is now.
class ChartMapModel {
 public:
  explicit ChartMapModel(const std::vector<uint8_t>& map) : map_(map), cache_(4096) {
    c1_ = DecodeLittleSigned32(&map_[0]);
    c2_ = DecodeLittleSigned32(&map_[4]);
  }

  int32_t Find(ChartKey key, int kind) {
    int64_t result = -4194304;
    if ((key >> 16) == 0xFFFF) return static_cast<int32_t>(result);
    int line = 0;
    if (kind == 0) {
      line = static_cast<int>(key & 31);
      kind = 5;
    } else if (kind != 5 && kind != 10 && kind != 16) {
      return static_cast<int32_t>(result);
    }
    const uint32_t mask = 0xFFFF0000u | ((0xFFFFu << kind) & 0xFFFFu);
    const uint32_t want = key & mask;
    for (int run = 0; run < 2; ++run) {
      Bounds b = RunOf(run, c1_, c2_);
      int64_t p = 524288, step = 524288;
      bool hit = false;
      while (step != 0) {
        uint32_t candidate;
        int64_t record = 0;
        bool in = p >= b.lo && p <= b.hi;
        if (p < b.lo) {
          candidate = 0;
        } else if (p > b.hi) {
          candidate = 0xFFFFFFFFu;
        } else {
          const uint8_t* e = Entry(p);
          candidate = DecodeBig32(e);
          record = DecodeLittleSigned32(e + 4);
        }
        step /= 2;
        if ((candidate & mask) < want)
          p += step;
        else if ((candidate & mask) > want)
          p -= step;
        result = -p;
        if (in && (candidate & mask) == want) {
          result = record + line;
          hit = true;
          break;
        }
      }
      if (hit) break;
    }
    if (result == 0 || result >= 4194304) result = -4194304;
    return static_cast<int32_t>(result);
  }

  // Whether the entry at p is taken from the cache rather than the file.
  bool Cached(int64_t p) const { return p % 128 == 0 && cache_[static_cast<size_t>(p / 128)][0] != 0; }

 private:
  const uint8_t* Entry(int64_t p) {
    const uint8_t* from = &map_.at(static_cast<size_t>(p) * 8);
    if (p % 128 != 0) return from;
    auto& slot = cache_[static_cast<size_t>(p / 128)];
    if (slot[0] == 0) std::copy(from, from + 8, slot.begin());
    return slot.data();
  }

  const std::vector<uint8_t>& map_;
  std::vector<std::array<uint8_t, 8>> cache_;
  int64_t c1_, c2_;
};

TEST(ProbeOrder, ChartSearchMatchesTheHalvingProbeForProbeWithItsCache) {
  // Days below 256 give keys whose first byte is 0, so the cache slots of the early
  // positions count as empty and are read at every use; the later ones fill.
  std::vector<RaceAt> races;
  const int tracks[] = {2, 9, 38, 64, 66, 127};
  for (int i = 0; i < 2400; ++i)
    races.push_back({static_cast<DayNumber>(200 + i / 24), tracks[i / 4 % 6], 1 + i % 4, 1 + i % 3});
  DatabaseImage image = DatabaseImage::Build(RacesDraft(races, 300));
  TempDir dir;
  image.WriteTo(dir.path().string());
  Charts charts;
  charts.OpenChartStore(dir.prefix());
  const std::vector<uint8_t> original = image.files.at("CHART.MAP");
  std::vector<uint8_t> map = original;
  ChartMapModel model(map);
  const std::vector<uint8_t>& idx = image.files.at("CHART.IDX");

  std::vector<std::pair<ChartKey, int>> searches;
  for (size_t i = 0; i < races.size(); i += 5) {
    ChartKey key = image.RaceKey(i);
    for (int kind : {0, 5, 10, 16}) searches.push_back({WithLineIndex(key, 1 + i % 3), kind});
  }
  for (int day : {0, 199, 210, 255, 256, 280, 299, 300, 301, 65534})
    for (int track : {0, 2, 3, 64, 65, 127})
      for (int race : {0, 1, 4, 5, 15})
        for (int kind : {0, 5, 10, 16})
          searches.push_back({MakeChartKey(static_cast<DayNumber>(day), track, race, 2), kind});

  // First the file as written: every value, hit or stop position, is the halving's.
  std::vector<int32_t> as_written;
  size_t hits = 0, misses = 0;
  for (auto [key, kind] : searches) {
    int32_t want = model.Find(key, kind);
    Record32 rec{};
    int32_t got = charts.FindChartKey(key, kind, rec);
    ASSERT_EQ(got, want) << std::hex << "key " << key << std::dec << " kind " << kind;
    as_written.push_back(got);
    if (got >= 1) {
      ++hits;
      ASSERT_TRUE(std::equal(rec.begin(), rec.end(), idx.begin() + int64_t{got} * 32)) << got;
    } else {
      ++misses;
    }
  }
  EXPECT_GT(hits, 1000u);
  EXPECT_GT(misses, 500u);

  // Then the keys at multiples of 128 change in the file itself before every search,
  // which the open store does not notice. A key in a filled slot is turned upside
  // down, so only the cache still holds it; one in an empty slot moves between day 0
  // and day 255, so that reading it again matters. The store must take the same
  // entries from its cache, and read the same ones again, as the model: a fault either
  // way changes the probes after it, and with them the values.
  testing::InPlaceWriter writer(dir.path() / "CHART.MAP");
  const int64_t last = static_cast<int64_t>(map.size() / 8) - 1;
  size_t changed = 0;
  for (size_t i = 0; i < searches.size(); ++i) {
    for (int64_t p = 128; p <= last; p += 128) {
      uint8_t* entry = &map[static_cast<size_t>(p) * 8];
      const uint32_t key = DecodeBig32(&original[static_cast<size_t>(p) * 8]);
      const uint32_t now = model.Cached(p) ? ~key : (key & 0xFFFFu) | (i % 2 ? 0x00FF0000u : 0u);
      EncodeBig32(entry, now);
      writer.Write(static_cast<uint64_t>(p) * 8, entry, 4);
    }
    auto [key, kind] = searches[i];
    int32_t want = model.Find(key, kind);
    Record32 rec{};
    int32_t got = charts.FindChartKey(key, kind, rec);
    ASSERT_EQ(got, want) << std::hex << "key " << key << std::dec << " kind " << kind << ", after "
                         << i << " searches on the changing file";
    if (got != as_written[i]) ++changed;
  }
  EXPECT_GT(changed, searches.size() / 10) << "the changes reach the searches";
}

// ---- horse index ----

int32_t HorseHalving(const std::vector<uint8_t>& idx, std::string_view name) {
  const std::string text = UpperText(name);
  const int64_t c1 = DecodeLittleSigned32(&idx[0]), c2 = DecodeLittleSigned32(&idx[4]);
  int64_t result = 0;
  for (int run = 0; run < 2; ++run) {
    Bounds b = RunOf(run, c1, c2);
    int64_t p = 262144, step = 262144;
    while (step != 0) {
      uint8_t bytes[24] = {};
      bool in = p >= b.lo && p <= b.hi;
      if (p > b.hi) std::fill(bytes, bytes + 16, 0xFF);
      if (in) std::copy_n(&idx.at(static_cast<size_t>(p) * 32), 16, bytes);
      std::string candidate = UnpackName(bytes, 24).substr(0, text.size());
      step /= 2;
      if (candidate < text)
        p += step;
      else if (candidate > text)
        p -= step;
      if (run == 0) result = -p;
      if (in && candidate == text) return static_cast<int32_t>(p);
    }
  }
  return static_cast<int32_t>(result);
}

TEST(ProbeOrder, HorseSearchGivesTheHalvingsRecordOrStopPosition) {
  DatabaseDraft draft;
  const char* stems[] = {"A ", "BOLD ", "MAN O' ", "SEA-", "ZIP "};
  uint32_t number = 1;
  for (const char* stem : stems)
    for (uint32_t i = 0; i < 700; ++i) draft.horses.push_back({number++, NameFor(stem, i * 3), 0, 0, 0, {}});
  draft.second_run_horses = 400;
  DatabaseImage image = DatabaseImage::Build(draft);
  TempDir dir;
  image.WriteTo(dir.path().string());
  Horses horses;
  horses.OpenHorseIndex(dir.prefix());
  const std::vector<uint8_t>& idx = image.files.at("HORSE.IDX");

  std::vector<std::string> names;
  for (const auto& h : draft.horses) {
    if (h.number % 7 != 0) continue;
    names.push_back(PadText(h.name, 24));
    names.push_back(PadText(LowerText(h.name), 24));
    names.push_back(h.name);                    // a prefix: the first probed name it begins
    names.push_back(PadText(h.name + "B", 24));  // between stored names
  }
  // Texts of every length around the 24 characters of a name, and with characters
  // that no name holds, next to ones it does (& below A, [ above Z, 127, 201).
  for (const char* other : {"", "A", "B", "SEA", "ZZZ", "@", "'", "AAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                            "SEA&", "ZIP [", "A \x7f", "BOLD \xc9", "MAN O'&B", "BOLD B&"})
    names.push_back(other);
  for (const auto& h : {draft.horses[7], draft.horses[2000]}) {
    names.push_back(PadText(h.name, 24) + "A");
    names.push_back(PadText(h.name, 23));
    names.push_back(PadText(h.name, 25));
  }
  size_t hits = 0;
  for (const std::string& name : names) {
    HorseRecord rec;
    int32_t got = horses.FindHorseName(name, rec);
    ASSERT_EQ(got, HorseHalving(idx, name)) << "'" << name << "'";
    if (got > 0) {
      ++hits;
      EXPECT_EQ(UnpackName(rec.packed_name, 24).substr(0, name.size()),
                UpperText(name).substr(0, 24));
    }
  }
  EXPECT_GT(hits, names.size() / 3);
}

// ---- registries ----

uint16_t PrefixHalving(const std::vector<uint8_t>& idx, int64_t first_probe, std::string_view prefix) {
  const std::string text = UpperText(prefix);
  const int64_t c1 = DecodeLittle16(&idx[0]), c2 = DecodeLittle16(&idx[2]);
  for (int run = 0; run < 2; ++run) {
    Bounds b = RunOf(run, c1, c2);
    int64_t p = first_probe, step = first_probe;
    while (step != 0) {
      std::string candidate;
      bool in = p >= b.lo && p <= b.hi;
      if (p < b.lo)
        candidate = std::string(48, ' ');
      else if (p > b.hi)
        candidate = std::string(48, char(127));
      else
        candidate = UnpackName(std::span(&idx.at(static_cast<size_t>(p) * 32), 30), 48);
      candidate = candidate.substr(0, text.size());
      step /= 2;
      if (candidate < text)
        p += step;
      else if (candidate > text)
        p -= step;
      if (in && candidate == text) return static_cast<uint16_t>(p);
    }
  }
  return 0;
}

// Every prefix of 1 to 3 characters of the names, whole names and names that are not
// stored; with many names sharing a prefix, the probe order decides which is found.
std::vector<std::string> PrefixesOf(const std::vector<std::string>& names) {
  std::set<std::string> texts;
  for (size_t i = 0; i < names.size(); i += 3) {
    for (size_t n = 1; n <= 3; ++n) texts.insert(names[i].substr(0, n));
    texts.insert(names[i].substr(0, 16));
    texts.insert(LowerText(names[i].substr(0, 9)));
    texts.insert(names[i].substr(0, 6) + "ZZ");
  }
  for (const char* t : {"@", " ", "ZZ", "A", "SMJ", "PRICE-"}) texts.insert(t);
  return {texts.begin(), texts.end()};
}

void ExpectHalvingPositions(Registry& registry, const std::vector<uint8_t>& idx, int64_t first_probe,
                            const std::vector<std::string>& texts) {
  size_t hits = 0;
  for (const std::string& text : texts) {
    PersonEntry entry;
    uint16_t got = registry.FindPersonPrefix(text, &entry);
    ASSERT_EQ(got, PrefixHalving(idx, first_probe, text)) << "'" << text << "'";
    if (got == 0) continue;
    ++hits;
    EXPECT_EQ(entry.name, UnpackName(std::span(&idx.at(size_t{got} * 32), 30), 48)) << text;
  }
  EXPECT_GT(hits, texts.size() / 2);
}

TEST(ProbeOrder, PrefixSearchGivesTheFirstPositionInProbeOrder) {
  DatabaseDraft draft;
  std::vector<std::string> names;
  const char* surnames[] = {"ABBOTT", "BROWN", "JONES", "MC CARTHY", "O'NEIL", "PRICE-JONES",
                            "SMALL", "SMITH", "SMITHERS", "ZITO"};
  uint16_t number = 1;
  for (const char* surname : surnames)
    for (uint32_t k = 0; k < 150; ++k) {
      names.push_back(std::string(surname) + " " + NameFor("", k * 5));
      draft.jockeys.push_back({number, names.back(), {}});
      draft.trainers.push_back({number, names.back(), {}});
      ++number;
    }
  draft.second_run_jockeys = 300;
  draft.second_run_trainers = 0;
  DatabaseImage image = DatabaseImage::Build(draft);
  TempDir dir;
  image.WriteTo(dir.path().string());
  Jockeys jockeys;
  Trainers trainers;
  jockeys.OpenJockeyRegistry(dir.prefix());
  trainers.OpenTrainerRegistry(dir.prefix());
  std::vector<std::string> texts = PrefixesOf(names);
  ExpectHalvingPositions(jockeys, image.files.at("jockey.IDX"), 8192, texts);
  ExpectHalvingPositions(trainers, image.files.at("trainer.IDX"), 16384, texts);
}

// Two registries built apart, joined as the two runs of one index: more records than
// the fixed first probe reaches (16,383 jockeys, 32,767 trainers).
std::vector<uint8_t> JoinRuns(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
  std::vector<uint8_t> joined(first);
  joined.insert(joined.end(), second.begin() + 32, second.end());
  EncodeLittle16(&joined[2], static_cast<uint16_t>(second.size() / 32 - 1));
  return joined;
}

TEST(ProbeOrder, RegistriesBeyondTheFirstProbesReachAreSearchedWhole) {
  struct Case {
    const char* idx_file;
    int64_t first_count, second_count;
    int64_t first_probe;  // the smallest power of two whose halving covers both runs
  };
  for (const Case& c : {Case{"jockey.IDX", 12000, 8000, 16384}, Case{"trainer.IDX", 30000, 12000, 32768}}) {
    bool jockey = std::string(c.idx_file) == "jockey.IDX";
    // Even numbers in the first run, odd in the second, so the runs interleave.
    auto build = [&](int64_t count, uint32_t odd, std::vector<std::string>& names) {
      DatabaseDraft draft;
      for (int64_t i = 1; i <= count; ++i) {
        names.push_back(NameFor("P ", static_cast<uint32_t>(2 * i + odd)));
        (jockey ? draft.jockeys : draft.trainers).push_back({static_cast<uint16_t>(i), names.back(), {}});
      }
      return DatabaseImage::Build(draft);
    };
    std::vector<std::string> names;
    DatabaseImage image = build(c.first_count, 0, names);
    DatabaseImage second = build(c.second_count, 1, names);
    image.files[c.idx_file] = JoinRuns(image.files.at(c.idx_file), second.files.at(c.idx_file));
    TempDir dir;
    image.WriteTo(dir.path().string());
    Jockeys jockeys;
    Trainers trainers;
    Registry& registry = jockey ? static_cast<Registry&>(jockeys) : trainers;
    if (jockey)
      jockeys.OpenJockeyRegistry(dir.prefix());
    else
      trainers.OpenTrainerRegistry(dir.prefix());
    ASSERT_EQ(registry.Runs().first + registry.Runs().second, c.first_count + c.second_count);

    std::vector<std::string> texts;
    // Whole names, padded so that no longer name begins with them.
    for (size_t i = 0; i < names.size(); i += 97) texts.push_back(PadText(names[i], 16));
    texts.push_back(PadText(names[c.first_count - 1], 16));  // the last name of each run
    texts.push_back(PadText(names.back(), 16));
    for (const std::string& text : texts) {
      PersonEntry entry;
      uint16_t got = registry.FindPersonPrefix(text, &entry);
      ASSERT_NE(got, 0) << c.idx_file << " '" << text << "'";
      EXPECT_EQ(entry.name, PadText(text, 48)) << c.idx_file;
    }
    ExpectHalvingPositions(registry, image.files.at(c.idx_file), c.first_probe, PrefixesOf(names));
  }
}

}  // namespace
}  // namespace turfbook

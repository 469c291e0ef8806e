// Writes the seed inputs of the fuzz targets: small databases built with the
// database writer, and any database folders named on the command line (such as one
// written by `sampledb --scale tiny`), each framed as the targets read them.
//
//   make_seed OUTDIR [DATABASE_FOLDER ...]
//
// Every seed goes to OUTDIR/<target>/ for each of the targets.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_database.h"
#include "sampledata/db_writer.h"
#include "store/text.h"

namespace {

namespace fs = std::filesystem;
namespace sd = turfbook::sampledata;
using Files = std::map<std::string, std::vector<uint8_t>>;

constexpr const char* kTargets[] = {"store_fuzz", "pages_fuzz", "glance_fuzz"};
constexpr char kQueries[] = "SAMPLE NAME\nother one\nNO SUCH\nCCC\nAAAAAAA B\nEEE\n";

turfbook::DayNumber Day(int y, int m, int d) {
  return static_cast<turfbook::DayNumber>(turfbook::DateToDay(y, m, d));
}

// Two horses, nine races of one card's track and one above track 63, a second run
// of races: the shapes the look-up's page handles.
sd::DatabaseDraft SmallDraft() {
  sd::DatabaseDraft draft;
  draft.jockeys.push_back({1, "AAAAAAA BBBBBB", {1, 2}});
  draft.trainers.push_back({1, "CCCCCC DDDDDD", {1}});
  draft.trainers.push_back({2, "EEEEEE FFFF", {2}});
  draft.horses.push_back({1, "SAMPLE NAME", 1, 1, 37, std::nullopt});
  draft.horses.push_back({2, "OTHER ONE", 2, 1, 35, std::nullopt});
  const int days[] = {0, 30, 63, 90, 120, 150, 170, 190, 200};
  for (int i = 0; i < 9; ++i) {
    sd::RaceDraft race;
    race.day = static_cast<turfbook::DayNumber>(Day(2019, 6, 1) + days[i]);
    race.track = i == 4 ? 70 : 2;
    race.race = 1 + i;
    race.distance = i % 3 ? 1320 : 1760;
    race.surface = static_cast<uint8_t>(i % 4);
    race.par = {232, 230, 250};
    race.class_flags = 0x09;
    race.starters = {{1, static_cast<uint16_t>(1 + i % 2), 1, std::nullopt, 9, {120, 120, 120}, 118},
                     {2, 2, 1, std::nullopt, 14, {120, 120, 120}, 110}};
    draft.races.push_back(race);
  }
  draft.second_run_races = 2;
  return draft;
}

// One card of five races on a day, one of them with sixteen starters, a horse with
// more starts than a page lists, trainer changes and long layoffs, and second runs in
// every index.
sd::DatabaseDraft CardDraft() {
  sd::DatabaseDraft draft;
  for (uint16_t n = 1; n <= 4; ++n) {
    draft.jockeys.push_back({n, "JOCKEY " + std::string(1, static_cast<char>('A' + n)), {1, n}});
    draft.trainers.push_back({n, "TRAINER " + std::string(1, static_cast<char>('K' + n)), {n, 2}});
  }
  for (uint32_t h = 1; h <= 18; ++h)
    draft.horses.push_back({h, "HORSE " + std::string(1, static_cast<char>('A' + h)),
                            static_cast<uint16_t>(1 + h % 4), static_cast<uint16_t>(1 + h % 3),
                            static_cast<uint8_t>(30 + h % 10 + (h % 2 ? 0x80 : 0)), std::nullopt});
  const turfbook::DayNumber card = Day(2020, 1, 5);
  for (int race = 1; race <= 5; ++race) {
    sd::RaceDraft r;
    r.day = card;
    r.track = 2;
    r.race = race;
    r.distance = static_cast<uint16_t>(race % 2 ? 1320 : 1870);
    r.surface = static_cast<uint8_t>((race % 4) | ((race % 8) << 2));
    r.variant = static_cast<uint8_t>(111 + race);
    r.final_time = static_cast<uint16_t>(5812 + 700 * race);
    r.par = {static_cast<uint8_t>(110 + race), 120, 255};
    r.class_flags = static_cast<uint8_t>(race == 3 ? 0x02 : 0x18);
    r.price = 160;
    const int field = race == 2 ? 16 : 3 + race;
    for (int s = 0; s < field; ++s)
      r.starters.push_back({static_cast<uint32_t>(1 + (s + race) % 18),
                            static_cast<uint16_t>(1 + (s + race) % 4), static_cast<uint16_t>(1 + s % 4),
                            std::nullopt, static_cast<uint8_t>(s == 1 ? 250 : 4 * s + 1),
                            {118, 121, 125}, static_cast<uint8_t>(s == 2 ? 245 : 112 + s)});
    draft.races.push_back(r);
  }
  // Horse 1 races every 40 days back from the card, under changing trainers.
  for (int k = 1; k <= 12; ++k) {
    sd::RaceDraft r;
    r.day = static_cast<turfbook::DayNumber>(card - 40 * k);
    r.track = k % 3 ? 2 : 5;
    r.race = 1 + k % 9;
    r.distance = static_cast<uint16_t>(k % 2 ? 1760 : 1540);
    r.surface = static_cast<uint8_t>(k % 4);
    r.starters = {{1, static_cast<uint16_t>(1 + k % 3), 1, std::nullopt, 3, {120, 120, 120}, 120},
                  {2, 2, 2, std::nullopt, 8, {120, 120, 120}, 115}};
    draft.races.push_back(r);
  }
  draft.second_run_races = 3;
  draft.second_run_horses = 4;
  draft.second_run_trainers = 1;
  draft.second_run_jockeys = 1;
  return draft;
}

Files Image(const sd::DatabaseDraft& draft) { return sd::DatabaseImage::Build(draft).files; }

// The small database with the latest start of its first horse linking back to
// itself: a start chain that loops.
Files LoopingChain() {
  sd::DatabaseImage image = sd::DatabaseImage::Build(SmallDraft());
  const int64_t starter = image.StarterRecordNumber(8, 1);
  const turfbook::ChartKey key = image.RaceKey(8) | 1;
  for (int i = 0; i < 4; ++i)
    image.SetByte("CHART.IDX", starter, 32, 4 + i, static_cast<uint8_t>(key >> (24 - 8 * i)));
  return image.files;
}

Files ReadFolder(const fs::path& folder) {
  Files files;
  for (const char* name : turfbook::fuzz::kDatabaseFileNames) {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) continue;  // a missing file stays missing
    files[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

void WriteSeed(const fs::path& out, const std::string& name, const Files& files) {
  const std::string bytes = turfbook::fuzz::FrameDatabase(files, kQueries);
  for (const char* target : kTargets) {
    fs::create_directories(out / target);
    std::ofstream(out / target / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seed OUTDIR [DATABASE_FOLDER ...]\n");
    return 2;
  }
  try {
    const fs::path out = argv[1];
    WriteSeed(out, "small", Image(SmallDraft()));
    WriteSeed(out, "card", Image(CardDraft()));
    WriteSeed(out, "looping-chain", LoopingChain());
    Files no_lists = Image(SmallDraft());
    no_lists.erase("Barn.MAP");
    WriteSeed(out, "no-barn-map", no_lists);
    for (int i = 2; i < argc; ++i)
      WriteSeed(out, fs::path(argv[i]).filename().string().empty()
                         ? "database"
                         : fs::path(argv[i]).filename().string(),
                ReadFolder(argv[i]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_seed: %s\n", e.what());
    return 1;
  }
  return 0;
}

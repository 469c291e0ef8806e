// Writes a seed input for glance_fuzz: a small database in the fuzzer's layout
// (eight 16-bit lengths, the eight files, then a few names).
#include <cstdio>
#include <fstream>
#include <string>

#include "sampledata/db_writer.h"
#include "store/text.h"

namespace sd = turfbook::sampledata;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed OUTPUT\n");
    return 2;
  }
  sd::DatabaseDraft draft;
  draft.jockeys.push_back({1, "AAAAAAA BBBBBB", {}});
  draft.trainers.push_back({1, "CCCCCC DDDDDD", {}});
  draft.trainers.push_back({2, "EEEEEE FFFF", {}});
  draft.horses.push_back({1, "SAMPLE NAME", 1, 1, 37, std::nullopt});
  draft.horses.push_back({2, "OTHER ONE", 2, 1, 35, std::nullopt});
  const int days[] = {0, 30, 63, 90, 120, 150, 170, 190, 200};
  for (int i = 0; i < 9; ++i) {
    sd::RaceDraft race;
    race.day = static_cast<turfbook::DayNumber>(turfbook::DateToDay(2019, 6, 1) + days[i]);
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
  const sd::DatabaseImage image = sd::DatabaseImage::Build(draft);
  const char* files[] = {"CHART.MAP",  "CHART.IDX",  "HORSE.IDX",   "HORSE.MAP",
                         "jockey.IDX", "jockey.MAP", "trainer.IDX", "trainer.MAP"};
  std::string out;
  for (const char* f : files) {
    const size_t n = image.files.at(f).size();
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
  }
  for (const char* f : files) out.append(image.files.at(f).begin(), image.files.at(f).end());
  out += "SAMPLE NAME\nother one\nNO SUCH\n";
  std::ofstream(argv[1], std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
  return 0;
}

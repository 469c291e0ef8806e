// SPDX-License-Identifier: MIT
#include "logic/chart_card_rows.h"

#include "reports/figures.h"
#include "reports/race_chart_page.h"
#include "store/text.h"

namespace turfbook {

namespace {

// Lists the races of a card by asking the chart store for each possible race number in turn.
// ReadCardRaces finds a race's header by key and reaches its other records by counting on from
// there. The first starter's record names the winner, which WinnerName looks up in the horse index
// before CardRaceLine lays out the text.
constexpr int kRaceNumbers = 16;  // the key's four race bits

std::string WinnerName(const RacingStores& stores, const StarterRecord& winner) {
  if (winner.horse == 0 || winner.horse >= stores.horses.MapEntryCount()) return {};
  HorseRecord record;
  if (stores.horses.HorseNameByNumber(winner.horse, &record).empty()) return {};
  return std::string(TrimmedRight(UnpackName(record.packed_name, kHorseNameChars)));
}

}  // namespace

std::string CardRaceLine(int race, const RaceHeader& header, const RaceTrailer& trailer,
                         const std::string& winner) {
  return RightAligned(race, 2) + " " + FurlongsText(header.distance) + "f" + SurfaceTag(header.surface) +
         " " + ClassCode(trailer.class_flags, trailer.price) + " " + RightAligned(header.starters, 2) +
         " " + winner;
}

std::vector<CardRaceRow> ReadCardRaces(RacingStores& stores, DayNumber day, int track) {
  std::vector<CardRaceRow> rows;
  for (int race = 0; race < kRaceNumbers; ++race) {
    Record32 record;
    const int32_t header_record =
        stores.charts.FindChartKey(MakeChartKey(day, track, race, 0), kMatchRace, record);
    // Race numbers may have gaps, so a missing race does not end the search.
    if (header_record < 1) continue;
    const RaceHeader header = DecodeRaceHeader(stores.charts.ReadChartRecord(header_record));
    // The trailer follows the last starter: a header at record 100 with 8 starters has its trailer
    // at 109.
    const RaceTrailer trailer = DecodeRaceTrailer(
        stores.charts.ReadChartRecord(header_record + static_cast<int32_t>(header.starters) + 1));
    CardRaceRow row;
    row.race = race;
    const bool starters = header.starters > 0;
    // Without starters the next record is the trailer, so key and record stay on the header.
    row.key = WithLineIndex(header.key, starters ? 1 : 0);
    row.first_record = header_record + (starters ? 1 : 0);
    std::string winner;
    if (starters) winner = WinnerName(stores, DecodeStarterRecord(stores.charts.ReadChartRecord(row.first_record)));
    row.line = CardRaceLine(race, header, trailer, winner);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace turfbook

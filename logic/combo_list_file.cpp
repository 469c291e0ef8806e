// SPDX-License-Identifier: MIT
#include "logic/combo_list_file.h"

#include "logic/csv_text.h"
#include "reports/cp437.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook {

namespace {

// Writes combination rows as CSV or as print lines, and proposes the file name. The CSV and the
// name are trimmed and converted to UTF-8, while the print rows stay in code page 437. PartnerText
// leaves the field empty for a name holding code 127, the filler for a partner the registry does
// not hold.
std::string PartnerText(const ComboRow& row) {
  if (row.partner_name.find('\x7F') != std::string::npos) return {};
  return Cp437ToUtf8(Trimmed(LowerText(row.partner_name)));
}

}  // namespace

std::string ComboCsv(const std::vector<ComboRow>& rows) {
  std::string csv = "age,sex,horse,partner,date,race,track,finish,starts,wins,pair starts,pair wins\r\n";
  for (const ComboRow& row : rows) {
    const ComboFacts& f = row.facts;
    std::vector<std::string> fields = {std::to_string(f.age), f.colt ? "+" : "^",
                                       Cp437ToUtf8(Trimmed(row.name)), PartnerText(row)};
    if (row.race_stamp == kNoStart) {
      // Four empty fields keep the counts that follow under their headings.
      fields.insert(fields.end(), 4, std::string());
    } else {
      const KeyWordParts parts = SplitKeyWord(KeyLowWord(row.race_stamp));
      fields.push_back(IsoDateText(KeyDay(row.race_stamp)));
      fields.push_back(std::to_string(parts.race));
      fields.push_back(Cp437ToUtf8(Trimmed(TrackCode(parts.track))));
      // The finish is the line index in the start's key; no chart record is read here.
      fields.push_back(std::to_string(parts.line));
    }
    for (const int n : {f.starts_with_person, f.wins_with_person, f.starts_with_pair, f.wins_with_pair})
      fields.push_back(std::to_string(n));
    csv += CsvRecord(fields);
  }
  return csv;
}

std::vector<std::string> ComboPrintRows(const std::vector<ComboRow>& rows) {
  std::vector<std::string> printed;
  printed.push_back(PadText("", 60) + " starts wins  pair: starts wins");
  for (const ComboRow& row : rows) {
    const ComboFacts& f = row.facts;
    // Widths 6 and 5, eight blanks, then 6 and 5 end each number under the last letter of its
    // heading.
    printed.push_back(PadText(row.line, 60) + " " + RightAligned(f.starts_with_person, 6) +
                      RightAligned(f.wins_with_person, 5) + "        " + RightAligned(f.starts_with_pair, 6) +
                      RightAligned(f.wins_with_pair, 5));
  }
  return printed;
}

std::string ComboListFileName(std::string_view person_cp437, DayNumber day) {
  std::string name = Cp437ToUtf8(Trimmed(person_cp437));
  // Separators are replaced before leading dots are removed: "../Lee" becomes ".._Lee", then
  // "_Lee".
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  while (!name.empty() && name.front() == '.') name.erase(name.begin());
  if (name.empty()) name = "Combinations";
  return name + " " + IsoDateText(day) + ".csv";
}

}  // namespace turfbook

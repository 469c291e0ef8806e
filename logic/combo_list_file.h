// SPDX-License-Identifier: MIT
// What Save List writes of the combination lines shown: CSV for a spreadsheet, or the
// rows of a printed page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "logic/combo_table.h"

namespace turfbook {

// A header row (age, sex, horse, partner, date, race, track, finish, starts, wins,
// pair starts, pair wins), then one record per row: RFC 4180 (fields holding a comma,
// a quote, CR or LF quoted, quotes doubled, records ended by CR LF), UTF-8. The date is
// yyyy-mm-dd; a horse without a start leaves date, race, track and finish empty, one
// without a partner the partner.
std::string ComboCsv(const std::vector<ComboRow>& rows);

// The printed form, code page 437: a heading row, then each line as the list shows it
// followed by the horse's starts and wins with the person and with the pair.
std::vector<std::string> ComboPrintRows(const std::vector<ComboRow>& rows);

// The name Save List proposes: the person's name (trimmed, "/" and "\" made "_") and
// the date as yyyy-mm-dd, ending ".csv". UTF-8.
std::string ComboListFileName(std::string_view person_cp437, DayNumber day);

}  // namespace turfbook

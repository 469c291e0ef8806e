// SPDX-License-Identifier: MIT
// The pieces of the CSV files that Save List writes: RFC 4180 records (fields holding
// a comma, a quote, CR or LF quoted, quotes doubled, records ended by CR LF), UTF-8,
// and dates as yyyy-mm-dd.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"
#include "store/text.h"

namespace turfbook {

// One field, quoted where it must be.
std::string CsvField(const std::string& utf8);
// The fields joined by commas, ended by CR LF. Dates are IsoDateText's (store/text.h).
std::string CsvRecord(const std::vector<std::string>& utf8_fields);

}  // namespace turfbook

// SPDX-License-Identifier: MIT
#include "logic/csv_text.h"

#include <cstdio>

#include "store/text.h"

namespace turfbook {

std::string CsvField(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (const char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvRecord(const std::vector<std::string>& utf8_fields) {
  std::string record;
  for (size_t i = 0; i < utf8_fields.size(); ++i) record += (i ? "," : "") + CsvField(utf8_fields[i]);
  return record + "\r\n";
}

std::string IsoDateText(DayNumber day) {
  const CalendarDate date = DayToDate(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

}  // namespace turfbook

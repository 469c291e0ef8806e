// SPDX-License-Identifier: MIT
#include "logic/csv_text.h"


namespace turfbook {

// Builds CSV records field by field, quoting where needed so that a comma inside a field does not
// split it: a"b becomes "a""b".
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
  // An empty list gives a bare CR LF.
  for (size_t i = 0; i < utf8_fields.size(); ++i) record += (i ? "," : "") + CsvField(utf8_fields[i]);
  return record + "\r\n";
}

}  // namespace turfbook

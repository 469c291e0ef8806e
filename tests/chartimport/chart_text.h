// SPDX-License-Identifier: MIT
// Hand-written charts for the tests: a chart of one race with entries written on one
// line each, so that entry k stands on line 3 + k.
#pragma once

#include <string>

namespace turfbook::testing {

// The inside of a JOCKEY or TRAINER element.
inline std::string PersonXml(const std::string& last, const std::string& first, const std::string& key = "") {
  return "<LAST_NAME>" + last + "</LAST_NAME><FIRST_NAME>" + first + "</FIRST_NAME>" +
         (key.empty() ? "" : "<KEY>" + key + "</KEY>");
}

// One ENTRY: its name, official finish and final-call lengths, any more elements, and
// its people.
inline std::string EntryXml(const std::string& name, const std::string& fin, const std::string& lengths,
                            const std::string& more = "", const std::string& jockey = PersonXml("Rider", "Ann"),
                            const std::string& trainer = PersonXml("Barn", "Bob")) {
  return "<ENTRY><NAME>" + name + "</NAME><AGE>4</AGE><SEX><CODE>G</CODE></SEX>" +
         "<POINT_OF_CALL WHICH=\"FINAL\"><POSITION>" + fin + "</POSITION><LENGTHS>" + lengths +
         "</LENGTHS></POINT_OF_CALL><OFFICIAL_FIN>" + fin + "</OFFICIAL_FIN><SPEED_RATING>0</SPEED_RATING>" +
         "<JOCKEY>" + jockey + "</JOCKEY><TRAINER>" + trainer + "</TRAINER>" + more + "</ENTRY>\n";
}

// A chart of one race at CD (Churchill Downs).
inline std::string ChartXml(const std::string& entries, const std::string& date = "2020-01-04", int race = 5) {
  return "<CHART RACE_DATE=\"" + date + "\">\n<TRACK><CODE>CD</CODE></TRACK>\n<RACE NUMBER=\"" +
         std::to_string(race) +
         "\"><TYPE>Claiming</TYPE><DISTANCE>600</DISTANCE><DIST_UNIT>F</DIST_UNIT>"
         "<SURFACE>D</SURFACE><TRK_COND>FT</TRK_COND>\n" +
         entries + "</RACE>\n</CHART>\n";
}

}  // namespace turfbook::testing

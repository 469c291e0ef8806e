// SPDX-License-Identifier: MIT
// How the names of a result chart become the upper-case names the packed name fields
// hold: horses (24 characters, without the chart's dead-heat and disqualification
// marks and without a country of breeding), jockeys and trainers (48 characters,
// "LAST FIRST MIDDLE SUFFIX").
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace turfbook::chartimport {

// What a name lost on its way into a packed name, for the report.
struct NameChanges {
  bool cut = false;                    // longer than the field
  std::vector<std::string> dropped;    // characters (UTF-8) left out
  std::vector<std::string> replaced;   // "é as E"
};

// Upper case; letters with an obvious plain form take it (é is E, ß is SS, æ is AE);
// blank ' - . stay; every other character is dropped (the at sign too: the programs
// take a name that begins with it for an empty place); runs of blanks become one and
// the ends are trimmed; then cut to max_chars. The text is UTF-8, or Latin-1 where it
// is not valid UTF-8.
std::string PackableName(std::string_view text, size_t max_chars, NameChanges* changes = nullptr);

// Whether a packed name holds a letter: one without is refused (it would show as
// nothing readable).
bool HasLetter(std::string_view name);

// A horse's name: the marks "dh-" and "dq-" in front and a part in parentheses (the
// country of breeding, "(IRE)") left out, then PackableName to 24 characters.
std::string HorseName(std::string_view chart_name, NameChanges* changes = nullptr);
// The chart's name with the marks taken off and its parts trimmed, for telling two
// horses that end up with one name apart.
std::string HorseChartName(std::string_view chart_name);

// "LAST FIRST MIDDLE SUFFIX", empty parts left out, to 48 characters.
std::string PersonName(std::string_view last, std::string_view first, std::string_view middle,
                       std::string_view suffix, NameChanges* changes = nullptr);

// Whether two person names ("LAST FIRST ...") may name one person, as a chart's KEY
// says they do: their first words agree and their second words begin with the same
// letter ("MOTT WM." and "MOTT WILLIAM I" may; "ORTIZ JOSE L" and "ORTIZ IRAD" do not).
// Charts spell first names out or not, and give middle names and suffixes or leave
// them out.
bool MaybeSamePerson(std::string_view a, std::string_view b);

// The text with its control characters written out, so that a chart's bytes cannot
// steer the terminal a message goes to: the C0 controls and DEL as "\x1B", the C1
// controls (UTF-8) as "\u009B", a byte that is no part of UTF-8 as "\x9B"; a
// backslash stays as it is.
std::string EscapeControls(std::string_view text);

// Notes each thing a name lost once per run: a cut name, a dropped or replaced
// character.
class NameReport {
 public:
  // Lines to print for what is new in `changes` of `name`.
  std::vector<std::string> Note(std::string_view what, std::string_view original,
                                std::string_view name, const NameChanges& changes);

  // Of `lines`, which `file` (the report of one file read on its own) gave, those this
  // report has not said; what they tell counts as said from then on. The reports of
  // files read apart, taken in the files' order, so say what one report over all of
  // them would have said.
  std::vector<std::string> Fresh(const NameReport& file, std::vector<std::string> lines);

 private:
  std::set<std::string> cut_;
  std::set<std::string> characters_;
  // Each line given, with what it tells: a cut name (true) or a character.
  std::map<std::string, std::pair<bool, std::string>, std::less<>> said_;
};

}  // namespace turfbook::chartimport

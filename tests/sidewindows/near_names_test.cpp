// SPDX-License-Identifier: MIT
#include "logic/near_names.h"

#include <gtest/gtest.h>

#include "side_fixture.h"

namespace turfbook::testing {
namespace {

// Checks the lists of neighbouring names shown around a horse or person, and the window that moves
// over them. A list is opened on a centre, and Row counts from there, with negative rows before it
// and fillers beyond the ends of the index. The window shows 15 rows with the centre on row 7 and
// keeps an offset and a selected row, from which the pick follows. In the person list, typing
// letters moves the centre, while keys move the window, so the tests depend on the order of the
// two.
const std::string kHorseFiller(31, '\x7F');
const std::string kPersonFiller(16, '@');

DatabaseDraft FiveHorses() {
  DatabaseDraft d = SideDraft();
  d.horses.resize(1);  // the long name only, then four more
  // Numbers the new horses 2 to 5, following the one that was kept.
  for (const char* name : {"BRAVO", "CHARLIE", "DELTA", "ECHO"})
    d.horses.push_back(Horse(static_cast<uint32_t>(d.horses.size() + 1), name, 1, 1, kNoStart));
  // The lists still name horses that were just removed, so they are emptied.
  for (PersonDraft& t : d.trainers) t.horses.clear();
  for (PersonDraft& j : d.jockeys) j.horses.clear();
  return d;
}

TEST(NearHorseList, RowsAroundTheStopPositionWithFillersBeyondTheIndex) {
  ReportDatabase db(FiveHorses());
  NearHorseList list;
  // A search that finds nothing gives a negative stop position. Here -3 centres on the third of
  // five names, CHARLIE, so rows -2 to 2 hold names and the rows beyond hold fillers.
  list.Open(db.stores.horses, -3);
  EXPECT_EQ(list.Row(0), PadText("CHARLIE", 24));
  EXPECT_EQ(list.Row(-2), kLongName);
  EXPECT_EQ(list.Row(2), PadText("ECHO", 24));
  EXPECT_EQ(list.Row(-3), kHorseFiller);
  EXPECT_EQ(list.Row(3), kHorseFiller);
  // The farthest row the window can reach: offset 120 with the last row, 14 - 7, gives 127.
  EXPECT_EQ(list.Row(127), kHorseFiller);
  const std::vector<std::string> shown = list.ShownRows();
  ASSERT_EQ(shown.size(), 15u);
  EXPECT_EQ(shown[7], PadText("CHARLIE", 24));
  EXPECT_EQ(shown[0], kHorseFiller);
  EXPECT_EQ(list.Picked(), PadText("CHARLIE", 24));
}

TEST(NearHorseList, EnterAtOncePicksANameNextToTheMissingOne) {
  ReportDatabase db(FiveHorses());
  HorseRecord record;
  const int32_t missing = db.stores.horses.FindHorseName(PadText("CAT", 24), record);
  ASSERT_LT(missing, 0);
  NearHorseList list;
  list.Open(db.stores.horses, missing);
  // CAT falls between BRAVO and CHARLIE, and the search may stop on either side, so both are
  // accepted.
  EXPECT_TRUE(list.Picked() == PadText("BRAVO", 24) || list.Picked() == PadText("CHARLIE", 24))
      << list.Picked();
}

struct KeyStep {
  NearKey key;
  int offset;
  int selected;
};

// The window keeps its state between steps, so the numbers of a step hold only after the ones
// before it.
void ExpectSteps(NearNameWindow& window, const std::vector<KeyStep>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    window.Press(steps[i].key);
    EXPECT_EQ(window.Offset(), steps[i].offset) << "step " << i;
    EXPECT_EQ(window.Selected(), steps[i].selected) << "step " << i;
  }
}

TEST(NearNameWindow, KeysMoveTheOffsetOnlyFromTheEndsOfTheShownRowsAndStopAtTheLimits) {
  using K = NearKey;
  NearNameWindow horses(NearHorseList::kOffsetLimit);
  horses.Reset();
  // Reset leaves row 7 selected, hence 6 after the first key. A page key first goes to the end row
  // and then shifts the offset by 4, as from -1 to -5. Home and End go to the end row first too,
  // and from there to the limit, 120 either way.
  ExpectSteps(horses, {{K::kUp, 0, 6},     {K::kPageUp, 0, 0}, {K::kUp, -1, 0},
                       {K::kPageUp, -5, 0}, {K::kHome, -120, 0}, {K::kUp, -120, 0},
                       {K::kPageUp, -120, 0}, {K::kDown, -120, 1}, {K::kEnd, -120, 14},
                       {K::kDown, -119, 14}, {K::kPageDown, -115, 14}, {K::kEnd, 120, 14},
                       {K::kDown, 120, 14}, {K::kPageDown, 120, 14}, {K::kHome, 120, 0}});
  NearNameWindow people(NearPersonList::kOffsetLimit);
  people.Reset();
  ExpectSteps(people, {{K::kHome, 0, 0}, {K::kHome, -56, 0}, {K::kUp, -56, 0},
                       {K::kPageDown, -56, 14}, {K::kEnd, 56, 14}, {K::kPageDown, 56, 14}});
  people.Select(3);
  // Offset 56 with row 3 selected lies 3 - 7 from the middle, so the pick is 52 places after the
  // centre.
  EXPECT_EQ(people.SelectedTableRow(), 56 + 3 - 7);
}

TEST(NearPersonList, CentredOnTheCurrentTrainerWithFillersAtTheEnds) {
  ReportDatabase db(SideDraft());
  NearPersonList list(db.stores.trainers);
  list.Open(4);  // DAVIS DAN, position 4 of 12
  EXPECT_EQ(list.Centre(), 4);
  EXPECT_EQ(list.Row(0), PadText("DAVIS DAN", 16));
  // Row 8 is place 4 + 8 = 12, the last trainer, with the name cut to 16 characters. Place 13 and
  // place 0 are fillers.
  EXPECT_EQ(list.Row(8), "ZIMMERMANN ALBER");
  EXPECT_EQ(list.Row(-3), PadText("ABBOTT ANN", 16));
  EXPECT_EQ(list.Row(-4), kPersonFiller);
  EXPECT_EQ(list.Row(9), kPersonFiller);
  const PersonPick pick = list.Picked();
  EXPECT_EQ(pick.number, 4);
  EXPECT_EQ(pick.name, PadText("DAVIS DAN", 16));
}

TEST(NearPersonList, StartUpsMiddleRecordIsTheCentre) {
  ReportDatabase db(SideDraft());
  const RunCounts runs = db.stores.trainers.Runs();
  // Twelve trainers give 12 / 2 + 1 = 7, counted from 1, which is GRANT GUS.
  const int64_t middle = (runs.first + runs.second) / 2 + 1;
  // The top bit of a registry record is not part of the number and has to be masked off before
  // Open.
  const uint16_t number = db.stores.trainers.ReadRegistryRecord(static_cast<uint32_t>(middle)) & 0x7FFF;
  NearPersonList list(db.stores.trainers);
  list.Open(number);
  EXPECT_EQ(list.Centre(), middle);
  EXPECT_EQ(list.Picked().number, number);
  EXPECT_EQ(list.Row(0), PadText("GRANT GUS", 16));
}

TEST(NearPersonList, JockeyNumberWithHighBitsIsMaskedBeforeTheMap) {
  ReportDatabase db(SideDraft());
  NearPersonList list(db.stores.jockeys);
  list.Open(0xC000 | 5);  // EVANS PAT, as a horse record can leave it
  EXPECT_EQ(list.Picked().number, 5);
  EXPECT_EQ(list.Row(0), PadText("EVANS PAT", 16));
  // A number beyond jockey.MAP names no jockey: the list centres before the first name.
  list.Open(0x3FFF);
  // Centre 0 lies just before the first place, so row 0 is a filler and row 1 the first name.
  EXPECT_EQ(list.Centre(), 0);
  EXPECT_EQ(list.Row(0), kPersonFiller);
  EXPECT_EQ(list.Row(1), PadText("ADAMS AL", 16));
}

TEST(NearPersonList, TypeAhead) {
  ReportDatabase db(SideDraft());
  NearPersonList list(db.stores.trainers);
  list.Open(1);

  // Z then Q: no name begins with ZQ, so the Q is dropped and the list stays on Z.
  list.Type('z');
  // The prefix keeps the letter as typed, although the search finds names in capitals.
  EXPECT_EQ(list.Prefix(), "z");
  EXPECT_EQ(list.Row(0).substr(0, 1), "Z");
  const int64_t on_z = list.Centre();
  list.Type('Q');
  EXPECT_EQ(list.Prefix(), "z");
  EXPECT_EQ(list.Centre(), on_z);

  // Backspace empties the whole prefix; the next letter starts a new one.
  list.Type('I');
  EXPECT_EQ(list.Prefix(), "zI");
  list.Type(8);
  EXPECT_EQ(list.Prefix(), "");
  list.Type('C');
  EXPECT_EQ(list.Prefix(), "C");
  EXPECT_EQ(list.Row(0), PadText("CARTER CAL", 16));

  // A 17th character searches again on the 16 characters without changing them.
  list.Type(8);
  for (char c : std::string("ZIMMERMANN ALBER")) list.Type(static_cast<uint8_t>(c));
  EXPECT_EQ(list.Prefix(), "ZIMMERMANN ALBER");
  // Goes to the window directly, which leaves the prefix standing; Press on the list would empty
  // it. The next letter must then bring the selection back from row 6 to row 7.
  list.Window().Press(NearKey::kUp);
  list.Type('T');
  EXPECT_EQ(list.Prefix(), "ZIMMERMANN ALBER");
  EXPECT_EQ(list.Window().Selected(), 7);
  EXPECT_EQ(list.Picked().number, 12);
}

TEST(NearPersonList, ScrollingThenTypingPicksTheRowShown) {
  ReportDatabase db(SideDraft());
  NearPersonList list(db.stores.trainers);
  list.Open(6);
  list.Type('J');
  EXPECT_EQ(list.Prefix(), "J");
  // Seven presses take the selection from row 7 to row 14 and the other three move the offset, so
  // both have to be reset by the next letter.
  for (int i = 0; i < 10; ++i) list.Press(NearKey::kDown);
  EXPECT_EQ(list.Prefix(), "");  // the keys empty it
  EXPECT_NE(list.Window().Offset(), 0);
  list.Type('B');
  EXPECT_EQ(list.Window().Offset(), 0);
  EXPECT_EQ(list.Window().Selected(), 7);
  EXPECT_EQ(list.ShownRows()[7], PadText("BAKER BEN", 16));
  EXPECT_EQ(list.Picked().number, 2);
}

TEST(NearPersonList, AFillerRowKeepsTheNumberItHad) {
  ReportDatabase db(SideDraft());
  NearPersonList list(db.stores.trainers);
  list.Open(1);  // row -1 stays filler, number 0
  EXPECT_EQ(list.Row(-1), kPersonFiller);
  EXPECT_EQ(list.Number(-1), 0);
  list.Open(12);  // row -1 was not filler there, now row 1 is
  // Place 12 is the centre, so row -1 is place 11 and its number replaces the 0 from the first
  // Open.
  EXPECT_EQ(list.Number(-1), 11);
  EXPECT_EQ(list.Row(1), kPersonFiller);
  EXPECT_EQ(list.Number(1), 2);  // left from the fill around trainer 1
}

}  // namespace
}  // namespace turfbook::testing

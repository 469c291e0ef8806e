// SPDX-License-Identifier: MIT
// The track table: the three-letter code and the name of every track number a chart
// key can carry. A constant of the program, not a data file.
#pragma once

#include <string>

namespace turfbook {

// Characters 1..3 of the row of track number AND 127.
std::string TrackCode(int track);
// Characters 5..19 of that row: the first 15 characters of the padded name.
std::string TrackName(int track);
// The code the console look-up shows for track AND 63: the main table's, but for
// three rows that an older table held otherwise.
std::string GlanceTrackCode(int track);

// The data folder's file of the North American tracks the table lacks and the free
// rows the import gave them: lines "ROW CODE NAME".
inline constexpr char kAddedTracksFile[] = "tracks.added";

// Names the free rows of the table (those without a track) as the data folder's
// "tracks.added" does ("ROW CODE NAME" lines, written by the import for tracks the
// table lacks), for this process; a folder without the file names none. The
// codes and names above read them.
void ReadAddedTracks(const std::string& data_folder);

}  // namespace turfbook

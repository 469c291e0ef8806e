// SPDX-License-Identifier: MIT
#include "tracks.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/files.h"

namespace turfbook {

namespace {

// Each row: code (3), track mark (1), name padded to 24.
constexpr std::array<const char*, 128> kTracks = {
    "000@------------------------",  // 0
    "APxIArlington Park          ",  // 1
    "AquYAqueduct                ",  // 2
    "Zia$Zia Park                ",  // 3
    "TuP$Turf Paradise           ",  // 4
    "BelYBelmont Park            ",  // 5
    "ElPKEllis Park              ",  // 6
    "CDxKChurchill Downs         ",  // 7
    "MVR$Mahoning Valley         ",  // 8
    "TamATampa Bay               ",  // 9
    "GPWFGulfstream West         ",  // 10
    "DelDDelaware                ",  // 11
    "DeDUDelta Downs             ",  // 12
    "DmrCDel Mar                 ",  // 13
    "EvDUEvangeline              ",  // 14
    "FGxLFair Grounds            ",  // 15
    "FLxXFinger Lakes            ",  // 16
    "GGxBGolden Gate             ",  // 17
    "GPxFGulfstream Park         ",  // 18
    "IndHHorseshoe Indy          ",  // 19
    "CnlMColonial Downs          ",  // 20
    "BtP$Belterra Park           ",  // 21
    "HawIHawthorne               ",  // 22
    "PMx$Portland Meadows        ",  // 23
    "LRCCLos Alamitos TB         ",  // 24
    "KeeKKeeneland               ",  // 25
    "KDxKKentucky Downs          ",  // 26
    "LaDLLouisiana Downs         ",  // 27
    "TPxKTurfway Park            ",  // 28
    "LrlMLaurel                  ",  // 29
    "MedJMeadowlands             ",  // 30
    "MthJMonmouth Park           ",  // 31
    "OPxROaklawn Park            ",  // 32
    "PenNPenn National           ",  // 33
    "PrxPParx Racing             ",  // 34
    "PimMPimlico                 ",  // 35
    "OTC$Ocala                   ",  // 36
    "Tdn$Thistledown             ",  // 37
    "SAxCSanta Anita             ",  // 38
    "SarYSaratoga                ",  // 39
    "FAN$FanDuel Racing          ",  // 40
    "SufESuffolk Downs           ",  // 41
    "RetTRetama                  ",  // 42
    "HouTSam Houston             ",  // 43
    "TimMTimonium                ",  // 44
    "LSxTLone Star               ",  // 45
    "WOxGWoodbine                ",  // 46
    "RPx$Remington Park          ",  // 47
    "WRD$Will Rogers             ",  // 48
    "PlnBPleasanton              ",  // 49
    "FMT$Fair Meadows            ",  // 50
    "SRxBSanta Rosa              ",  // 51
    "FerBFerndale                ",  // 52
    "SacBSacramento              ",  // 53
    "LAx$Los Alamitos QH         ",  // 54
    "EmD$Emerald Downs           ",  // 55
    "Cby$Canterbury              ",  // 56
    "PrM$Prairie Meadows         ",  // 57
    "FnoBFresno                  ",  // 58
    "FEx$Fort Erie               ",  // 59
    "PIDQPresque Isle            ",  // 60
    "CTxVCharles Town            ",  // 61
    "MnrWMountaineer             ",  // 62
    "Sun$Sunland Park            ",  // 63
    "Ril$Rillito                 ",  // 64
    "Fon$Fonner Park             ",  // 65
    "SrP$Sunray Park             ",  // 66
    "Hst$Hastings                ",  // 67
    "CtM$Century Mile            ",  // 68
    "MCx$Miles City              ",  // 69
    "Son$Sonoita                 ",  // 70
    "EDR$Energy Downs            ",  // 71
    "Lbg$Lethbridge              ",  // 72
    "AsD$Assiniboia              ",  // 73
    "Rui$Ruidoso                 ",  // 74
    "Ato$Atokad                  ",  // 75
    "Cpw$Chippewa Downs          ",  // 76
    "Wyo$Wyoming Downs           ",  // 77
    "UNx$Union                   ",  // 78
    "ArP$Arapahoe Park           ",  // 79
    "GrP$Grants Pass             ",  // 80
    "Mil$Millarville             ",  // 81
    "Gil$Gillespie               ",  // 82
    "GPr$Grande Prairie          ",  // 83
    "Prv$Prineville              ",  // 84
    "Far$Fargo Horse Park        ",  // 85
    "GFx$Great Falls             ",  // 86
    "Til$Tillamook Fair          ",  // 87
    "One$Oneida Fair             ",  // 88
    "Cas$Cassia Fair             ",  // 89
    "Ely$Ely White Pine          ",  // 90
    "SwF$Sweetwater Fair         ",  // 91
    "Elk$Elko Fair               ",  // 92
    "Alb$Albuquerque             ",  // 93
    "BkF$Black Foot              ",  // 94
    "CtD$Century Downs           ",  // 95
    "Cls$Columbus Expo           ",  // 96
    "FtP$Fort Pierre             ",  // 97
    "HPO$Horsemens Park          ",  // 98
    "Leg$Legacy Downs            ",  // 99
    "PoD$Pocatello Downs         ",  // 100
    "HCN$Harrahs Columbus        ",  // 101
    "102@                        ",  // 102
    "103@                        ",  // 103
    "104@                        ",  // 104
    "105@                        ",  // 105
    "106@                        ",  // 106
    "107@                        ",  // 107
    "108@                        ",  // 108
    "FHx~Far Hills               ",  // 109
    "GVx~Genesee Valley          ",  // 110
    "Shw~Shawan Downs            ",  // 111
    "Mal~Malvern                 ",  // 112
    "Wil~Willowdale              ",  // 113
    "PWx~Percy Warner            ",  // 114
    "Wnt~Winterthur              ",  // 115
    "GrM~Great Meadow            ",  // 116
    "Gln~Glyndon                 ",  // 117
    "Fxx~Foxfield                ",  // 118
    "Mid~Middleburg              ",  // 119
    "GNx~Grand National          ",  // 120
    "Try~Tryon                   ",  // 121
    "Mon~Monkton                 ",  // 122
    "ODH~Old Dominion Hounds     ",  // 123
    "Che~Cheshire                ",  // 124
    "Cam~Camden                  ",  // 125
    "Blu~Blue Ridge              ",  // 126
    "Aik~Aiken                   ",  // 127
};

// The console look-up shows the codes of an older table: the same as the main
// table's except for three rows that have since changed hands.
struct GlanceCodeChange {
  // The row in kTracks. It must be below 64, since GlanceTrackCode reduces the track to six bits
  // before it compares.
  int track;
  // Exactly three characters: GlanceTrackCode returns it as it stands, without the padding or
  // cutting that TrackCode does.
  const char* code;
};
constexpr std::array<GlanceCodeChange, 3> kGlanceCodeChanges = {{{3, "HPx"}, {20, "Fai"}, {40, "FPk"}}};

// The rows the data folder's tracks.added names: code and name, or empty.
std::array<std::string, 128>& AddedCodes() {
  // One table for the whole process, built at the first call and shared by the lookups and
  // ReadAddedTracks. No lock guards it, so it must not be refilled while another thread looks up a
  // track.
  static std::array<std::string, 128> codes;
  return codes;
}
std::array<std::string, 128>& AddedNames() {
  // Kept in step with the codes: ReadAddedTracks clears both tables together and fills a row in
  // both or in neither.
  static std::array<std::string, 128> names;
  return names;
}

}  // namespace

std::string TrackCode(int track) {
  // The mask keeps every number inside the table, so 128 reads row 0 rather than running past the
  // end.
  const std::string& added = AddedCodes()[track & 127];
  // An added code is stored at the length the file gave it and fitted to three characters here:
  // "AB" becomes "AB " and "ABCD" becomes "ABC".
  if (!added.empty()) return (added + "   ").substr(0, 3);
  return std::string(kTracks[track & 127], 3);
}

// Gives exactly 15 characters, though the table's names are padded to 24: row 123 comes out as
// "Old Dominion Ho".
std::string TrackName(int track) {
  const std::string& added = AddedNames()[track & 127];
  if (!added.empty()) return (added + std::string(15, ' ')).substr(0, 15);
  // Skips the three code characters and the track mark.
  return std::string(kTracks[track & 127] + 4, 15);
}

void ReadAddedTracks(const std::string& data_folder) {
  // Both tables are emptied before the file is read, so rows from a folder opened earlier do not
  // linger when the new folder adds none.
  for (std::string& c : AddedCodes()) c.clear();
  for (std::string& n : AddedNames()) n.clear();
  std::string text, reason;
  // The folder and the file name are joined as they stand, so one of them has to bring the
  // separator. Any result but kRead leaves the built-in table in force, and no error is raised.
  if (platform::ReadFileStart(data_folder + kAddedTracksFile, 1 << 16, &text, &reason) != platform::ReadResult::kRead) return;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a line break still counts; at then passes the text's size and ends the
    // loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // "ROW CODE NAME": a free row, a code of letters and digits, a name of plain characters.
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    // At most three digits keep row below 1000, so the sum below cannot overflow. The second blank
    // is required even when no name follows it: "102 Abc" is skipped, while "102 Abc " is taken.
    if (second == std::string::npos || first == 0 || first > 3) continue;
    int row = 0;
    bool digits = true;
    for (size_t i = 0; i < first; ++i) {
      digits = digits && line[i] >= '0' && line[i] <= '9';
      // A character that is not a digit spoils this sum, but digits is then false and the line is
      // dropped.
      row = row * 10 + (line[i] - '0');
    }
    // A row is free when its built-in code starts with a digit, which leaves 102 to 108; row 0 has
    // such a code too, but the range test shuts it out. That test must come before kTracks[row] is
    // read. The cast is there because std::isdigit is undefined for negative values.
    if (!digits || row < 1 || row > 127 || !std::isdigit(static_cast<unsigned char>(kTracks[row][0]))) continue;
    // In "102 Abc New Park" the blanks are at 3 and 7, so the code is the three characters from 4,
    // "Abc", and the name is all the rest, inner blanks included. Two blanks after the row make
    // the code empty, and the line is skipped.
    const std::string code = line.substr(first + 1, second - first - 1);
    std::string name = line.substr(second + 1);
    const auto plain = [](const std::string& t) {
      // Printable ASCII only. Bytes above 127 fail whether char is signed (negative, so below the
      // blank) or unsigned (not below 127), and a tab or carriage return fails too. An empty text
      // passes, which lets an empty name through.
      return std::all_of(t.begin(), t.end(), [](char c) { return c >= ' ' && c < 127; });
    };
    if (code.empty() || !plain(code) || !plain(name) || code.find(' ') != std::string::npos) continue;
    // When several lines name the same row, the last one accepted wins.
    AddedCodes()[row] = code;
    // The code stands in for a missing name, because TrackName takes an empty entry to mean that
    // nothing was added and would show the built-in row's blanks.
    AddedNames()[row] = name.empty() ? code : name;
  }
}

std::string GlanceTrackCode(int track) {
  // Six bits count here, against seven in TrackCode: 3 and 67 both give "HPx".
  track &= 63;
  for (const GlanceCodeChange& change : kGlanceCodeChanges)
    if (change.track == track) return change.code;
  // Reached for rows whose code is the same in both tables, so they are listed once only.
  return TrackCode(track);
}

}  // namespace turfbook

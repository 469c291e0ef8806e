// SPDX-License-Identifier: MIT
// The console look-up as a program: its command line, its encodings, its data
// folder, and how it ends on missing or damaged files. Each test runs the built
// program; today is 26 January 2020.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "glance_fixture.h"
#include "glance_process.h"
#include "platform/command_line.h"
#include "support/temp_dir.h"

namespace turfbook::testing {
namespace {

namespace fs = std::filesystem;

// Ended by the store's error: one line on standard error that names the file, exit
// code 1, no crash.
void ExpectStoreError(const ProcessResult& r, const std::string& path) {
  // The order helps the reader of a failure: a hang or a signal shows up before the exit code and
  // the text, which mean little after either. EXPECT rather than ASSERT lets one run report all of
  // them.
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 1);
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test.
  EXPECT_EQ(r.err.rfind("Glance: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
  // One newline in the whole text, together with a newline as the last character, means exactly
  // one complete line. Either check alone would let a second, unfinished line through.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.back(), '\n');
}

// ---- the command line ----

TEST(GlanceCommandLine, HelpVersionAndUnknownOptions) {
  const ProcessResult help = RunGlance(Args({"--help"}), "");
  ExpectCleanExit(help);
  EXPECT_NE(help.out.find("usage: Glance [--cp437 | --utf8] [--help] [--version] [data folder prefix]\n"),
            std::string::npos)
      << help.out;

  const ProcessResult version = RunGlance(Args({"--version"}), "");
  ExpectCleanExit(version);
  EXPECT_EQ(version.out, "Glance " + platform::ProjectVersion() + "\n");

  for (const char* option : {"--colour", "-x", "--utf"}) {
    SCOPED_TRACE(option);
    const ProcessResult r = RunGlance(Args({option, "somewhere/"}), "");
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("Glance: unknown option ") + option +
                         "; usage: Glance [--cp437 | --utf8] [--help] [--version] [data folder prefix]\n");
  }
}

TEST(GlanceCommandLine, DataFolderPrefixForms) {
  TempDir dir;
  ExampleFixture().Build().WriteTo(dir.path().string());
  // A file-name prefix inside a folder: the names are appended to it as they stand.
  const fs::path prefixed = dir.path() / "prefixed";
  fs::create_directory(prefixed);
  // CHART.MAP, for example, becomes prefixed/db-CHART.MAP, which the program finds only if it
  // joins "prefixed/db-" and the file name with nothing between them.
  for (const char* name : kDatabaseFiles) fs::copy_file(dir.path() / name, prefixed / (std::string("db-") + name));

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string working_folder;
  };
  // A folder given without its slash must be recognised as a folder: plain appending would turn
  // "." into ".CHART.MAP". The "db-" case needs the opposite, with no slash added. A change to how
  // the prefix is handled has to keep both.
  const std::vector<Case> cases = {
      {"a folder with its trailing slash", {dir.prefix()}, ""},
      {"a folder without it", {dir.path().string()}, ""},
      {"a relative folder", {"."}, dir.path().string()},
      {"no argument: the working folder", {}, dir.path().string()},
      {"a prefix of file names", {(prefixed / "db-").string()}, ""},
      {"arguments after the prefix are ignored", {dir.prefix(), "ignored", "too"}, ""},
      {"options before the prefix", {"--cp437", dir.prefix()}, ""},
      {"a prefix after --", {"--", dir.prefix()}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The input is one name and then an empty line, after which the program is expected to end by
    // itself with a clean exit.
    const ProcessResult r = RunGlance(Args(c.args).In(c.working_folder), "SAMPLE NAME\n\n");
    ExpectCleanExit(r);
    // Every form of the prefix must give the same session byte for byte. No locale is set here, so
    // code page 437 is the expected encoding.
    ExpectSameOutput(ToCp437(ExampleSession()), r.out);
  }
}

// ---- encodings ----

TEST(GlanceEncoding, TheLocaleDecidesForTerminalsAndPipesAlike) {
  TempDir dir;
  ExampleFixture().Build().WriteTo(dir.path().string());
  const std::string cp437 = ToCp437(ExampleSession());
  const std::string utf8 = ExampleSession();
  using Env = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool terminal;
    Env env;
    bool want_utf8;
  };
  // Each locale row appears for a reason of precedence: LC_ALL beats LC_CTYPE, which beats LANG,
  // and an option on the command line beats all three. "C.utf8" checks the other common spelling
  // of the encoding's name.
  const std::vector<Case> cases = {
      {"a pipe, UTF-8 locale", {}, false, {{"LANG", "C.UTF-8"}}, true},
      {"a pipe, no locale", {}, false, {}, false},
      {"a pipe, C locale", {}, false, {{"LANG", "C"}}, false},
      {"a pipe, forced UTF-8", {"--utf8"}, false, {{"LANG", "C"}}, true},
      {"a pipe, forced code page 437", {"--cp437"}, false, {{"LC_ALL", "C.UTF-8"}}, false},
      {"a terminal, LANG UTF-8", {}, true, {{"LANG", "C.UTF-8"}}, true},
      {"a terminal, LC_CTYPE utf8", {}, true, {{"LC_CTYPE", "C.utf8"}, {"LANG", "C"}}, true},
      {"a terminal, no locale", {}, true, {}, false},
      {"a terminal, C locale", {}, true, {{"LANG", "C"}}, false},
      {"a terminal, LC_ALL wins over LANG", {}, true, {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}, false},
      {"a terminal, forced code page 437", {"--cp437"}, true, {{"LANG", "C.UTF-8"}}, false},
      // A locale that is not installed is the C locale, whatever its name says.
      {"a terminal, a UTF-8 locale that is not installed", {}, true,
       {{"LANG", "xx_NOWHERE.UTF-8"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessOptions options = Args(c.options).Env(c.env);
    // The prefix goes last because arguments after it are ignored: placed first, it would make
    // --utf8 and --cp437 have no effect.
    options.args.push_back(dir.prefix());
    // This changes the options in place, so the returned value can be dropped.
    if (c.terminal) options.Terminal();
    const ProcessResult r = RunGlance(options, "SAMPLE NAME\n\n");
    ExpectCleanExit(r);
    ExpectSameOutput(c.want_utf8 ? utf8 : cp437, r.out, !c.want_utf8);
  }
}

TEST(GlanceTerminal, PromptShowsBeforeTheNameIsTyped) {
  TempDir dir;
  ExampleFixture().Build().WriteTo(dir.path().string());
  GlanceProcess glance(Args({dir.prefix()}).Terminal(true));
  // Nothing has been written yet, so a prompt still held in an output buffer would never arrive
  // and the test would stop here.
  ASSERT_TRUE(glance.ReadUntil(kPrompt));
  // From here the program has one name and no end of input. The text awaited below is the bottom
  // border of the page, a blank line and the next prompt, so a match proves that the whole page
  // was sent.
  glance.Write("SAMPLE NAME\n");
  // The page and the next prompt come out while the program waits for the next name.
  ASSERT_TRUE(glance.ReadUntil(ToCp437("└────────┴────────────┘\n\n" + kPrompt)));
  // The empty line ends the session. The result also holds what ReadUntil has already seen, which
  // is why it can be compared with the complete session.
  const ProcessResult r = glance.Finish("\n");
  ExpectCleanExit(r);
  ExpectSameOutput(ToCp437(ExampleSession()), r.out);
}

TEST(GlancePipes, EachPageComesOutBeforeTheNextNameIsRead) {
  // A program that feeds names one at a time through pipes and waits for each page.
  TempDir dir;
  ExampleFixture().Build().WriteTo(dir.path().string());
  // Standard output to a pipe is normally buffered in blocks, unlike a terminal, so the page
  // reaches this side only if the program flushes before it reads again. Without that, both sides
  // would wait for each other.
  GlanceProcess glance(Args({dir.prefix()}));
  glance.Write("SAMPLE NAME\n");
  ASSERT_TRUE(glance.ReadUntil(ToCp437("└────────┴────────────┘\n\n" + kPrompt)));
  const ProcessResult r = glance.Finish("\n");
  ExpectCleanExit(r);
  ExpectSameOutput(ToCp437(ExampleSession()), r.out);
}

// ---- missing and damaged files ----

TEST(GlanceErrors, AMissingFileEndsTheProgramWithOneLineNamingIt) {
  struct Case {
    const char* file;
    bool after_chart_store;  // the start-up lines come out before the error
  };
  // The flags record the order of opening: both chart files come before the start-up lines, the
  // horse, jockey and trainer files after them. Moving an open across that point changes the
  // expected output.
  const std::vector<Case> cases = {
      {"CHART.MAP", false},  {"CHART.IDX", false},  {"HORSE.IDX", true}, {"HORSE.MAP", true},
      {"jockey.IDX", true},  {"jockey.MAP", true},  {"trainer.IDX", true}, {"trainer.MAP", true},
  };
  const DatabaseImage image = ExampleFixture().Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new folder for each case keeps the file removed in one case from being missing in the
    // next. The image is built once and only written out again.
    TempDir dir;
    image.WriteTo(dir.path().string());
    fs::remove(dir.path() / c.file);
    const ProcessResult r = RunGlance(Args({dir.prefix()}), "SAMPLE NAME\n\n");
    ExpectStoreError(r, dir.prefix() + c.file);
    // No prompt is expected even in the later cases, so all eight files must be opened before the
    // first name is asked for.
    EXPECT_EQ(r.out, c.after_chart_store ? kStartUpLines : "");
  }
}

// A FIFO or a device in place of a data file is refused at the open, which neither
// waits for a writer nor reads without end, and the one line names the file.
TEST(GlanceErrors, ASpecialFileInPlaceOfADataFileEndsTheProgramNamingIt) {
  const DatabaseImage image = ExampleFixture().Build();
  for (const char* file : {"CHART.MAP", "CHART.IDX", "HORSE.IDX", "HORSE.MAP", "jockey.IDX", "jockey.MAP",
                           "trainer.IDX", "trainer.MAP"}) {
    for (const bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(file) + (fifo ? " as a FIFO" : " as /dev/zero"));
      TempDir dir;
      image.WriteTo(dir.path().string());
      const fs::path path = dir.path() / file;
      // The regular file has to go first: mkfifo and create_symlink both fail on a path that
      // already exists.
      fs::remove(path);
      // The assertion macro contains an if and else of its own, but googletest guards it so that
      // this else still belongs to the test on fifo.
      if (fifo)
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      else
        fs::create_symlink("/dev/zero", path);
      const ProcessResult r = RunGlance(Args({dir.prefix()}), "SAMPLE NAME\n\n");
      // The device is reached through a symbolic link, so the kind reported is that of the link's
      // target, while the path in the message is that of the link.
      ExpectStoreError(r, "cannot open " + path.string() + ": it is a " + (fifo ? "FIFO" : "device") +
                              ", not a file");
    }
  }
}

// A data folder that is missing or empty (a new installation) gets, after the line that
// names CHART.MAP, the two commands that make a database: the chart import and the
// sample database, found beside Glance. The import's --data is left out for the
// user's own data folder, which it writes anyway.
TEST(GlanceErrors, AMissingOrEmptyDataFolderSaysHowToMakeADatabase) {
  TempDir tmp;
  const std::string home = (tmp.path() / "home").string();
  const std::string users = home + "/AshbyDaleData/Turfbook/Data/";
  const std::string empty = (tmp.path() / "empty data").string() + "/";
  fs::create_directories(users);
  fs::create_directories(empty);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string folder;
    std::string state;
    std::string data_option;
  };
  const std::vector<Case> cases = {
      {"a missing folder", {"/no/such/folder/"}, "/no/such/folder/", "does not exist",
       " --data /no/such/folder/"},
      {"an empty folder", {empty}, empty, "is empty", " --data '" + empty + "'"},
      {"the user's empty data folder", {}, users, "is empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult r = RunGlance(Args(c.args).In(tmp.path().string()).Env({{"HOME", home}}), "SAMPLE NAME\n\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Glance: cannot open " + c.folder + "CHART.MAP: No such file or directory\n"
                     "The data folder " + c.folder + " " + c.state + ": there is no racing database yet. "
                     "Import your result charts (a data service's result-chart XML files) into it:\n"
                     "    " CHARTIMPORT_PATH + c.data_option + " CHART-FILE-OR-FOLDER...\n"
                     "or write a sample database to try Turfbook on:\n"
                     "    " SAMPLEDB_PATH " --scale demo " + (c.folder == empty ? "'" + empty + "'" : c.folder) + "\n");
  }
  // A folder with anything in it holds a broken database, not none: the one line only.
  std::ofstream(empty + "HORSE.IDX") << "x";
  ExpectStoreError(RunGlance(Args({empty}), "SAMPLE NAME\n\n"), empty + "CHART.MAP");
}

// Without a folder Glance reads the working folder when it holds a database, else the
// data folder Turfbook32 reads (where chartimport writes).
TEST(GlanceCommandLine, WithoutAFolderItReadsTheUsersDataFolder) {
  TempDir tmp;
  const fs::path home = tmp.path() / "home";
  const fs::path elsewhere = tmp.path() / "elsewhere";
  fs::create_directories(home / "AshbyDaleData/Turfbook/Data");
  fs::create_directories(elsewhere);
  ExampleFixture().Build().WriteTo((home / "AshbyDaleData/Turfbook/Data").string());
  for (const auto& env : std::vector<std::vector<std::pair<std::string, std::string>>>{
           {{"HOME", home.string()}}, {{"HOME", "/nowhere"}, {"USERPROFILE", home.string()}}}) {
    SCOPED_TRACE(env.back().first);
    const ProcessResult r = RunGlance(Args({}).In(elsewhere.string()).Env(env), "SAMPLE NAME\n\n");
    ExpectCleanExit(r);
    ExpectSameOutput(ToCp437(ExampleSession()), r.out);
  }
  // A database in the working folder comes first.
  const ProcessResult r =
      RunGlance(Args({}).In((home / "AshbyDaleData/Turfbook/Data").string()).Env({{"HOME", "/nowhere"}}),
                "SAMPLE NAME\n\n");
  ExpectCleanExit(r);
  ExpectSameOutput(ToCp437(ExampleSession()), r.out);
}

TEST(GlanceErrors, HorseListFilesAreNotNeeded) {
  TempDir dir;
  ExampleFixture().Build().WriteTo(dir.path().string());
  // These four may be absent without any message, in contrast to the jockey and trainer files with
  // similar names, whose absence ends the program.
  for (const char* file : {"Jock.IDX", "Jock.MAP", "Barn.IDX", "Barn.MAP"}) fs::remove(dir.path() / file);
  const ProcessResult r = RunGlance(Args({dir.prefix()}), "SAMPLE NAME\n\n");
  ExpectCleanExit(r);
  ExpectSameOutput(ToCp437(ExampleSession()), r.out);
}

// A damaged database prints pages or ends with the store's one line; it never
// crashes or hangs.
struct DamageCase {
  // Used as the googletest name too, so it must be unique and made of letters and digits.
  const char* name;
  // Changes the image in memory before it is written, so the program meets the damage from its
  // start.
  std::function<void(DatabaseImage&)> damage;
  const char* file;      // the file the error names; nullptr when the page prints
  std::string expected;  // standard output (UTF-8 text, compared as code page 437)
  // The name is asked for twice so that a case which prints also shows that the program keeps
  // working after the first damaged look-up. A case that leaves this out gets the default.
  std::string input = "SAMPLE NAME\nSAMPLE NAME\n\n";
};

// Writes the lowest byte first: 0x7FFFFFFF is stored as FF FF FF 7F, and 0x80000000 as 00 00 00
// 80, which reads back as the most negative 32-bit number. The offset counts from the start of the
// given record, and size is the record's length.
void SetLittle32(DatabaseImage& image, const std::string& file, int64_t record, size_t size,
                 size_t offset, uint32_t value) {
  for (int b = 0; b < 4; ++b)
    image.SetByte(file, record, size, offset + b, static_cast<uint8_t>(value >> (8 * b)));
}

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamageCase. Without it, a failure would show the raw bytes of the case.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class GlanceDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(GlanceDamage, EndsWithTheErrorOrPrints) {
  const DamageCase& c = GetParam();
  DatabaseImage image = ExampleFixture().Build();
  c.damage(image);
  TempDir dir;
  image.WriteTo(dir.path().string());
  const ProcessResult r = RunGlance(Args({dir.prefix()}), c.input);
  if (c.file)
    ExpectStoreError(r, dir.prefix() + c.file);
  else
    ExpectCleanExit(r);
  // Checked for both outcomes: with an error, the expected text is whatever must have come out
  // before it.
  ExpectSameOutput(ToCp437(c.expected), r.out);
}

// The page for a race that cannot be found: the heading is followed directly by the closing
// border, with no rows between.
const std::string kHeaderOnlyPage = Page({
    Padded(" 21       3^SAMPLE NAME              ┌────────┬───────cccccc dddddd", kHeaderWidth),
    "                                     └────────┴────────────┘",
});

// The latest race (5 January 2020) is the third and last CHART.MAP entry.
constexpr int64_t kLatestRaceEntry = 3;

// The expected output shows when each fault is noticed. Empty means before the start-up lines, as
// for CHART.MAP; the start-up lines alone mean while opening, as for a cut index header; with the
// prompt added, the fault surfaces only at a look-up.
INSTANTIATE_TEST_SUITE_P(
    Databases, GlanceDamage,
    ::testing::Values(
        DamageCase{"HugeFirstRunOfTheHorseIndex",
                   [](DatabaseImage& im) { SetLittle32(im, "HORSE.IDX", 0, 32, 0, 0x7FFFFFFF); },
                   "HORSE.IDX", kStartUpLines + kPrompt},
        // The first run holds every horse: only a name it lacks reaches the second.
        DamageCase{"HugeSecondRunOfTheHorseIndex",
                   [](DatabaseImage& im) { SetLittle32(im, "HORSE.IDX", 0, 32, 4, 0x7FFFFFFF); },
                   "HORSE.IDX", kStartUpLines + kPrompt, "NO SUCH HORSE\n\n"},
        DamageCase{"HugeFirstRunOfTheChartMap",
                   [](DatabaseImage& im) { SetLittle32(im, "CHART.MAP", 0, 8, 0, 0x7FFFFFFF); },
                   "CHART.MAP", ""},
        DamageCase{"NegativeFirstRunOfTheChartMap",
                   [](DatabaseImage& im) { SetLittle32(im, "CHART.MAP", 0, 8, 0, 0x80000000); },
                   "CHART.MAP", ""},
        DamageCase{"RecordNumberBeyondTheChartFile",
                   [](DatabaseImage& im) {
                     // Entries are 8 bytes and the record number starts at byte 4 of its entry.
                     // The map itself reads well, so the error names CHART.IDX, where record
                     // 1000000 does not exist.
                     SetLittle32(im, "CHART.MAP", kLatestRaceEntry, 8, 4, 1000000);
                   },
                   "CHART.IDX", kStartUpLines + kPrompt},
        DamageCase{"NegativeRecordNumberIsARaceNotFound",
                   [](DatabaseImage& im) {
                     // The sign bit alone makes the record number negative. That counts as a race
                     // not found, not as an error, so both look-ups print the heading page and the
                     // exit is clean.
                     SetLittle32(im, "CHART.MAP", kLatestRaceEntry, 8, 4, 0x80000000);
                   },
                   nullptr, Session("Sun 05-Jan-2020", {kHeaderOnlyPage, kHeaderOnlyPage})},
        DamageCase{"StarterCountPastTheEndOfTheFile",
                   [](DatabaseImage& im) {
                     // Races are counted from 0, so 2 is the latest one. Its count of 255 starters
                     // leads the reading beyond the last record of the file.
                     im.SetByte("CHART.IDX", im.RaceHeaderRecord(2), 32, 28, 255);
                   },
                   "CHART.IDX", kStartUpLines + kPrompt},
        DamageCase{"JockeyNumberPastTheJockeyMap",
                   [](DatabaseImage& im) {
                     // The starter record is intact except for its jockey number, which now lies
                     // beyond the map, so the look-up fails in jockey.MAP before jockey.IDX is
                     // consulted.
                     const int64_t starter = im.StarterRecordNumber(2, 1);
                     im.SetByte("CHART.IDX", starter, 32, 14, 0xFF);
                     im.SetByte("CHART.IDX", starter, 32, 15, 0x3F);
                   },
                   "jockey.MAP", kStartUpLines + kPrompt},
        DamageCase{"JockeyMapPointingPastTheJockeyIndex",
                   [](DatabaseImage& im) {
                     // Here the map entry can be read, but its value, FF in both bytes, points
                     // beyond the index, so the error moves on to jockey.IDX.
                     im.SetByte("jockey.MAP", kJockeyA, 2, 0, 0xFF);
                     im.SetByte("jockey.MAP", kJockeyA, 2, 1, 0xFF);
                   },
                   "jockey.IDX", kStartUpLines + kPrompt},
        DamageCase{"HorseIndexCutInsideItsHeader",
                   [](DatabaseImage& im) { im.Truncate("HORSE.IDX", 20); },
                   "HORSE.IDX", kStartUpLines},
        DamageCase{"HorseIndexCutShortInsideTheRecords",
                   [](DatabaseImage& im) { im.Truncate("HORSE.IDX", 32 + 16); },
                   "HORSE.IDX", kStartUpLines + kPrompt},
        DamageCase{"ChartFileCutShortBeforeTheLatestRace",
                   [](DatabaseImage& im) {
                     // The cut falls exactly between two 32-byte records: what is left is whole,
                     // but the header record that CHART.MAP gives for the latest race is gone.
                     im.Truncate("CHART.IDX", static_cast<size_t>(im.RaceHeaderRecord(2)) * 32);
                   },
                   "CHART.IDX", kStartUpLines + kPrompt},
        DamageCase{"ChartMapCutShort",
                   [](DatabaseImage& im) { im.Truncate("CHART.MAP", 8 * 2 + 3); },
                   "CHART.MAP", ""}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(GlanceErrors, AFileCutShortWhileRunningRaisesTheErrorAtTheNextLookUp) {
  TempDir dir;
  const DatabaseImage image = ExampleFixture().Build();
  image.WriteTo(dir.path().string());
  // A terminal, so that each page comes out before the next name is read.
  GlanceProcess glance(Args({dir.prefix()}).Terminal());
  glance.Write("SAMPLE NAME\n");
  // Waiting for the second prompt makes sure the first look-up is finished. Cutting the file
  // earlier could damage the first page instead.
  ASSERT_TRUE(glance.ReadUntil(ToCp437("┘\n\n" + kPrompt)));
  // One record of 32 bytes remains. The program already has the file open, so the error can come
  // only from going back to the file for the second look-up.
  fs::resize_file(dir.path() / "CHART.IDX", 32);
  const ProcessResult r = glance.Finish("SAMPLE NAME\n\n");
  ExpectStoreError(r, dir.prefix() + "CHART.IDX");
  // The first page and the next prompt, then the error.
  const std::string first = ToCp437(ExampleSession());
  // The last two characters of a full session follow the second prompt and belong to a normal end,
  // which the error prevents, so they are left off.
  ExpectSameOutput(first.substr(0, first.size() - 2), r.out);
}

}  // namespace
}  // namespace turfbook::testing

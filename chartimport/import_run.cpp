// SPDX-License-Identifier: MIT
#include "chartimport/import_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <thread>

#include "chartimport/chart_database.h"
#include "chartimport/chart_file.h"
#include "chartimport/input_file.h"
#include "chartimport/pp_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/progress_bar.h"
#include "store/card_file.h"
#include "store/data_folder.h"
#include "store/store_error.h"
#include "store/text.h"
#include "store/tracks.h"

namespace turfbook::chartimport {

namespace fs = std::filesystem;

namespace {


// What the writer puts in place of the data folder's files.
FolderChange ChangeOf(DatabaseFiles built) {
  FolderChange change;
  for (auto& [name, bytes] : built.files) change.Write(name, std::move(bytes));
  for (auto& [name, streamed] : built.streamed) change.WriteInPieces(name, std::move(streamed.pieces));
  if (!built.chart_base.empty()) change.write["CHART.IDX"].append_to_old = true;
  return change;
}

// The readings of one input file.
struct FileReading {
  std::vector<ChartReading> charts;
  std::vector<PastReading> past;
  NameReport names;            // what its names lost, told as if it were the only file
  std::exception_ptr failure;  // what its reading threw, thrown again where it is taken
};

// The input files read by a few threads at once (each file's reading is its own) and
// handed over in the files' order, so that the run says and adds what it would
// reading them one after another.
class FileReader {
 public:
  FileReader(const std::vector<std::string>& files, DayNumber today)
      : files_(files),
        today_(today),
        readings_(files.size()),
        done_(files.size(), false),
        threads_(std::max<size_t>(1, std::min<size_t>({std::thread::hardware_concurrency(), kMaxThreads, files.size()})) - 1) {
    StartThreads();
  }
  ~FileReader() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      ready_.notify_all();
    }
    // No thread starts another from now on; those being started are waited for.
    const size_t started = std::min(next_thread_.exchange(kClosed), threads_.size());
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return threads_settled_ == started; });
    lock.unlock();
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The reading of file i, taken in the files' order; throws what the reading threw.
  FileReading Take(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    taken_ = i;
    ready_.notify_all();
    while (!done_[i]) {
      if (next_ < files_.size() && next_ < taken_ + kWindow) {
        lock.unlock();
        ReadNext(false);
        lock.lock();
      } else {
        ready_.wait(lock);
      }
    }
    FileReading reading = std::move(readings_[i]);
    taken_ = i + 1;
    ready_.notify_all();
    lock.unlock();
    if (reading.failure) std::rethrow_exception(reading.failure);
    return reading;
  }

 private:
  static constexpr size_t kMaxThreads = 16;
  // How many files past the one the run takes next may be read ahead: what is read
  // waits in memory until its turn.
  static constexpr size_t kWindow = 32;
  static constexpr size_t kClosed = size_t{1} << 40;

  // Starts threads until there are enough. Each new thread does so too before it
  // reads: the system may give a new thread the processor of the one that started it
  // and let that one wait, and the new one then starts the rest.
  void StartThreads() {
    for (size_t t = next_thread_++; t < threads_.size(); t = next_thread_++) {
      try {
        threads_[t] = std::thread([this] {
          StartThreads();
          while (ReadNext()) {
          }
        });
      } catch (const std::exception&) {
        // No more threads (or memory for one) to be had: those started and the taker
        // read the rest.
      }
      const std::lock_guard<std::mutex> lock(mutex_);
      ++threads_settled_;
      ready_.notify_all();
    }
  }

  // Reads the next file nobody has taken; false when none is left.
  // A reading thread waits while the files ahead fill the window; the run itself
  // (wait false) reads only what it may at once.
  bool ReadNext(bool wait = true) {
    size_t i = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const auto may_read = [&] { return next_ < taken_ + kWindow; };
      if (wait) ready_.wait(lock, [&] { return stop_ || next_ >= files_.size() || may_read(); });
      if (stop_ || next_ >= files_.size() || !may_read()) return false;
      i = next_++;
    }
    FileReading reading;
    try {
      reading.charts = ReadChartFile(files_[i], today_, reading.names, &reading.past);
      for (ChartReading& chart : reading.charts)
        if (chart.day) EncodeDetails(*chart.day);
    } catch (...) {
      reading.failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    readings_[i] = std::move(reading);
    done_[i] = true;
    ready_.notify_all();
    return true;
  }

  const std::vector<std::string>& files_;
  const DayNumber today_;
  std::vector<FileReading> readings_;  // guarded by mutex_, like done_ and threads_settled_
  std::vector<bool> done_;
  size_t next_ = 0;   // the next file to read, guarded by mutex_ like taken_ and stop_
  size_t taken_ = 0;  // the file the run takes next
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable ready_;
  // Each slot is written once, by the thread that took its number from next_thread_.
  std::vector<std::thread> threads_;
  std::atomic<size_t> next_thread_{0};
  size_t threads_settled_ = 0;  // slots written, whether a thread could be had or not
};

// A chart day as the run holds it until it goes into the database in date order:
// the day itself, or where to read it again.
struct DayToAdd {
  size_t file = 0;  // of the run's files
  DayNumber day = 0;
  int track = 0;
  std::optional<ChartDay> held;
};

// About what a day takes in memory as read.
size_t HeldBytes(const ChartDay& day) {
  size_t bytes = sizeof(ChartDay) + day.path.capacity();
  for (const ChartRace& r : day.races) {
    bytes += sizeof(ChartRace) + r.starters.capacity() * sizeof(ChartStarter);
    // A race whose details were not packed keeps their texts.
    bytes += r.details_block ? r.details_block->stored.capacity() : 4096 * (r.starters.size() + 1);
  }
  return bytes;
}

// A day not kept, read again in its turn: the same day of the same track, or the
// run stops, as the file changed under it.
ChartDay ReadAgain(FileReader& reader, size_t turn, const DayToAdd& d, const std::vector<std::string>& files) {
  FileReading reading = reader.Take(turn);
  if (reading.charts.size() != 1 || !reading.charts[0].day || reading.charts[0].day->day != d.day ||
      reading.charts[0].day->track != d.track)
    throw std::runtime_error(files[d.file] + " changed while it was imported");
  return std::move(*reading.charts[0].day);
}

// The caller passes whole phrases, so the verb can agree too: "1 race is", but "0 races are".
std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One line to the terminal or file: whatever the charts put in it cannot steer the
// terminal.
void Say(std::ostream& to, const std::string& line) { to << EscapeControls(line) << "\n"; }

// What a day added (or would have added, when `done` is false).
struct DayReport {
  std::string head;  // "PATH: CD Churchill Downs, 2020-01-04: "
  DayOutcome outcome;
};

std::string DayLine(const DayReport& d, bool done) {
  const DayOutcome& o = d.outcome;
  std::string line = d.head;
  if (o.races == 0) {
    line += "nothing added; its " + Plural(o.known_races, "race is", "races are") + " in the database already";
  } else {
    line += (done ? "" : "would add ") + Plural(o.races, "race", "races") + " and " +
            Plural(o.starters, "starter", "starters") + (done ? " added" : "");
    if (o.known_races > 0) line += " (" + Plural(o.known_races, "race was", "races were") + " there already)";
  }
  return line;
}

// The summary line of a past-performance file: its card (kept already, or in place of
// another), its past starts and races, scratches, workouts and the lines not kept.
// The card a data folder holds for a card's track and day: none, the same, or another.
enum class HeldCard { kNone, kSame, kOther };

HeldCard CardHeld(const std::string& data_folder, const Card& card) {
  std::string held, reason;
  if (platform::ReadFileStart(data_folder + CardFileName(card.track_code, card.day), kMaxInputBytes, &held, &reason) !=
      platform::ReadResult::kRead)
    return HeldCard::kNone;
  const std::vector<uint8_t> bytes = EncodeCard(card);
  const bool same = held.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin(), [](uint8_t a, char b) {
                      return a == static_cast<uint8_t>(b);
                    });
  return same ? HeldCard::kSame : HeldCard::kOther;
}

std::string PastLine(const PastFile& file, const PastOutcome& o, HeldCard held) {
  const bool same_card = held == HeldCard::kSame, had_card = held != HeldCard::kNone;
  size_t entrants = 0;
  for (const CardRace& r : file.card.races) entrants += r.entrants.size();
  std::string line = file.path + ": card " + file.card.track_code + " " + IsoDateText(file.card.day) + " (" +
                     Plural(file.card.races.size(), "race", "races") + ", " + Plural(entrants, "entrant", "entrants") +
                     (same_card ? ", kept already" : had_card ? ", in place of the card kept before" : "") + "); " +
                     Plural(o.lines, "past start", "past starts") + " in " +
                     Plural(o.races, "past race", "past races") + " (" + std::to_string(o.new_races) + " new)";
  if (o.charted > 0) line += ", " + Plural(o.charted, "line", "lines") + " of races charted already";
  line += ", " + Plural(file.scratches, "scratch", "scratches") + "; " + Plural(file.workouts, "workout", "workouts");
  if (!o.dropped.empty()) {
    size_t n = 0;
    std::string tracks;
    for (const auto& [code, count] : o.dropped) {
      n += count;
      tracks += (tracks.empty() ? "" : ", ") + code + " " + std::to_string(count);
    }
    line += "; " + Plural(n, "line", "lines") + " at tracks the track table lacks not kept (" + tracks + ")";
  }
  return line;
}

// What the run read of its files, in the files' order.
struct FilesRead {
  std::vector<DayToAdd> days;
  std::vector<PastFile> past;
  size_t charts = 0;  // charts and past-performance files, a zip's each counted
  size_t refused = 0;
};

// Every file is read first, so that the days go in in date order whatever the
// order of the files. What the files hold is kept until its turn up to a bound; a
// day past it is read again when its turn comes, so that many files take no more
// memory than a few. Their notes and refusals are said as they are read, in the
// files' order.
FilesRead ReadFiles(const std::vector<std::string>& files, DayNumber today, size_t held_limit,
                    platform::ProgressBar& bar, std::ostream& err, NameReport& names) {
  FilesRead read;
  std::vector<DayToAdd>& days = read.days;
  std::vector<PastFile>& past = read.past;
  size_t& charts = read.charts;
  size_t& refused = read.refused;
  size_t held_bytes = 0;
  FileReader reader(files, today);
  for (size_t i = 0; i < files.size(); ++i) {
    bar.Show(0.5 * static_cast<double>(i) / static_cast<double>(files.size()), "reading");
    FileReading file = reader.Take(i);
    for (ChartReading& reading : file.charts) {
      ++charts;
      const std::string& name = reading.day ? reading.day->path : files[i];
      for (const std::string& note : names.Fresh(file.names, std::move(reading.notes))) Say(bar.Line(), name + ": " + note);
      if (!reading.day) {
        bar.Line();
        Say(err, "chartimport: " + reading.error + " (the file adds nothing)");
        ++refused;
        continue;
      }
      DayToAdd d{i, reading.day->day, reading.day->track, {}};
      const size_t bytes = HeldBytes(*reading.day);
      // A zip's charts are kept: it would be read again for each of them.
      if (file.charts.size() > 1 || held_bytes + bytes <= held_limit) {
        held_bytes += bytes;
        d.held = std::move(*reading.day);
      }
      days.push_back(std::move(d));
    }
    for (PastReading& reading : file.past) {
      ++charts;
      for (const std::string& note : names.Fresh(file.names, std::move(reading.notes)))
        Say(bar.Line(), (reading.file ? reading.file->path : files[i]) + ": " + note);
      if (!reading.file) {
        bar.Line();
        Say(err, "chartimport: " + reading.error + " (the file adds nothing)");
        ++refused;
        continue;
      }
      past.push_back(std::move(*reading.file));
    }
  }

  return read;
}

}  // namespace

std::vector<std::string> ChartFilesOf(const std::string& path, std::vector<std::string>& errors) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(path, ec))
      if (IsChartFileName(e.path().filename().string()) && !e.is_directory(ec)) files.push_back(e.path().string());
    if (ec) errors.push_back(path + ": the folder cannot be read: " + ec.message());
    std::sort(files.begin(), files.end());
    if (files.empty() && !ec)
      errors.push_back(path + ": the folder holds no chart files (.xml, .xml.gz, .xml.xz, .zip)");
    return files;
  }
  if (!fs::exists(path, ec)) {
    errors.push_back(path + ": no such file or folder");
    return {};
  }
  return {path};
}

int RunImport(const ImportOptions& options, std::ostream& out, std::ostream& err) {
  platform::ProgressBar bar(out, platform::kStandardOutput, options.progress);
  std::vector<std::string> errors;
  std::vector<std::string> files;
  for (const std::string& p : options.paths)
    for (std::string& f : ChartFilesOf(p, errors)) files.push_back(std::move(f));
  for (const std::string& e : errors) Say(err, "chartimport: " + e);
  size_t refused = errors.size();

  const DayNumber today = TodayDayNumber();
  NameReport names;
  FilesRead read = ReadFiles(files, today, options.held_bytes, bar, err, names);
  std::vector<DayToAdd>& days = read.days;
  std::vector<PastFile>& past = read.past;
  const size_t charts = read.charts;
  refused += read.refused;
  std::stable_sort(days.begin(), days.end(), [](const DayToAdd& a, const DayToAdd& b) {
    return a.day != b.day ? a.day < b.day : a.track < b.track;
  });
  std::vector<std::string> again;  // the files of the days not kept, in their turn
  for (const DayToAdd& d : days)
    if (!d.held) again.push_back(files[d.file]);
  FileReader rereader(again, today);
  size_t reread = 0;

  // What each day adds is said once the new database is in place (or, when it could
  // not be put there, as what it would have added).
  std::vector<DayReport> reports;
  std::vector<std::string> past_reports;  // a line for each past-performance file
  const auto say_days = [&](bool done) {
    for (const DayReport& d : reports) Say(out, DayLine(d, done));
    for (const std::string& line : past_reports) Say(out, (done ? "" : "would add: ") + line);
  };
  size_t races = 0, starters = 0, imported = 0, past_starts = 0;
  bool unchanged = false;
  try {
    DataFolderWriter folder(options.data_folder);
    bar.Line();
    if (folder.Lock(err, {"chartimport", options.wait_seconds}).recovered)
      err << "chartimport: " << options.data_folder
          << " was missing after an import that was stopped; its database is back in place\n";
    ChartDatabase db(options.data_folder);
    if (!db.DetailsProblem().empty())
      err << "chartimport: " << db.DetailsProblem() << "; the details of the races it cannot give are lost\n";
    for (size_t i = 0; i < days.size(); ++i) {
      bar.Show(0.5 + 0.3 * static_cast<double>(i) / static_cast<double>(days.size()), "adding");
      if (!days[i].held) days[i].held = ReadAgain(rereader, reread++, days[i], files);
      ChartDay& day = *days[i].held;
      std::vector<std::string> notes;
      DayOutcome o = db.Add(day, notes);
      for (const std::string& n : notes) Say(bar.Line(), day.path + ": " + n);
      for (const std::string& w : o.warnings) Say(err, "chartimport: " + w);
      reports.push_back({day.path + ": " + day.track_code + " " + std::string(TrimmedRight(TrackName(day.track))) + ", " + IsoDateText(day.day) + ": ",
                         std::move(o)});
      races += reports.back().outcome.races;
      starters += reports.back().outcome.starters;
      ++imported;
      days[i].held.reset();  // the database holds what it needs of it now
    }
    // Past-performance files by their day, a later file of a track and day last, so
    // that its card is the one kept.
    std::stable_sort(past.begin(), past.end(), [](const PastFile& a, const PastFile& b) { return a.card.day < b.card.day; });
    for (const PastFile& file : past) {
      std::vector<std::string> notes;
      const HeldCard held = db.HasDatabase() ? CardHeld(options.data_folder, file.card) : HeldCard::kNone;
      const PastOutcome o = db.AddPast(file, notes);
      for (const std::string& n : notes) Say(bar.Line(), file.path + ": " + n);
      past_reports.push_back(PastLine(file, o, held));
      past_starts += o.lines;
      ++imported;
    }
    if (races > 0 || !past.empty() || (options.rebuild && db.HasDatabase())) {
      bar.Show(0.8, "writing");
      // An update appends to CHART.IDX: its old bytes are copied while the rest is built.
      if (!options.rebuild && db.HasDatabase()) folder.PrepareAppend("CHART.IDX");
      DatabaseFiles built = db.Build(options.rebuild);
      if (built.unchanged) unchanged = true;
      else folder.Install(ChangeOf(std::move(built)));
    }
  } catch (const DataFolderError& e) {
    // Changed(): the new database is in place all the same.
    bar.Done();
    say_days(e.Changed());
    Say(err, std::string("chartimport: ") + (e.Changed() ? "" : "nothing was changed: ") + e.what());
    return 1;
  } catch (const StoreError& e) {
    bar.Done();
    say_days(false);
    Say(err, "chartimport: the database in " + options.data_folder + " cannot be read: " + e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    bar.Done();
    say_days(false);
    Say(err, "chartimport: " + options.data_folder + ": nothing was changed: there is not enough memory for the import");
    return 1;
  } catch (const std::exception& e) {
    bar.Done();
    say_days(false);
    Say(err, "chartimport: " + options.data_folder + ": nothing was changed: " + e.what());
    return 1;
  }
  bar.Done();
  say_days(true);
  out << "In all: " << Plural(races, "race", "races") << " and " << Plural(starters, "starter", "starters")
      << " added";
  if (!past.empty()) out << ", " << Plural(past.size(), "card", "cards") << " and " << Plural(past_starts, "past start", "past starts") << " read";
  out << " from ";
  // A zip file holds many charts.
  if (charts == files.size()) out << Plural(imported, "file", "files");
  else out << Plural(imported, "chart", "charts") << " of " << Plural(files.size(), "file", "files");
  if (unchanged) out << "; the database was up to date, nothing changed";
  if (refused > 0) out << "; " << refused << " refused";
  out << "; data folder " << EscapeControls(options.data_folder) << "\n";
  return refused > 0 ? 1 : 0;
}

}  // namespace turfbook::chartimport

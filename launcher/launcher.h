// SPDX-License-Identifier: MIT
// What the launcher decides, apart from its windows: where it runs, which desktop
// shortcuts it makes, what it starts and when it ends. The windows only carry it out.
#pragma once

#include <string>
#include <vector>

namespace turfbook::launcher {

// Name of the lock that keeps a second launcher out.
inline constexpr char kLockName[] = "!Turfbook@@@";
inline constexpr int kLockWaitMs = 2000;
inline constexpr char kOnlyOneMessage[] = "Whoa!  Only one instance of Turfbook16.EXE at a time.";
inline constexpr char kSplashCaption[] = "    initializing...";
inline constexpr char kShortcut16[] = "Ashby Dale TURFBOOK-16";
inline constexpr char kShortcut32[] = "Ashby Dale TURFBOOK-32";
// Relative to the installation folder.
inline constexpr char kMainProgram[] = "Exec/Turfbook32";
// Beside the launcher in the build folder.
inline constexpr char kMainProgramName[] = "Turfbook32";
inline constexpr char kTackroom[] = "Code/Tackroom";
// Tackroom's parameter text is "Data/ " and at most 15 characters more; each word is
// one argument, so it receives "Data/" and then who started it.
inline constexpr char kTackroomFurtherText[] = "Turfbook16";
inline constexpr size_t kCaptionLength = 255;

struct ShortcutRequest {
  std::string target;
  std::string link_name;
};

struct ProgramStart {
  std::string program;  // absolute
  std::vector<std::string> arguments;
  std::string working_folder;
};

class Launcher {
 public:
  // own_path: the running program file; home: the home folder value.
  Launcher(std::string own_path, const std::string& home, bool is_64bit_system);

  // The own path cut to 255 characters (UTF-8 characters, never half of one).
  std::string Caption() const;
  // The own path with the first "Turfbook16" of its file name made "Turfbook32"; for
  // the system installation's launcher, the system's main program beside it; when the
  // file name is neither, Exec/Turfbook32 of the installation folder.
  std::string MainProgramPath() const;
  // What the "TURFBOOK-32" shortcut starts: the main program path when a file is
  // there, else Exec/Turfbook32 of the installation folder, where the main program is
  // installed (a shortcut to a file that is not there starts nothing).
  std::string MainProgramShortcutTarget() const;
  const std::string& InstallationFolder() const { return installation_folder_; }
  bool Is64BitSystem() const { return is_64bit_system_; }

  // The shortcuts of the creation step, in the order they are made.
  std::vector<ShortcutRequest> Shortcuts() const;
  // What the first tick starts: on a 64-bit system the main program beside the
  // launcher when one is there (a system installation), else Exec/Turfbook32 of the
  // installation folder; the working folder is the installation folder in both.
  ProgramStart Start() const;
  // The main program in the launcher's own folder (the system's main program beside
  // the system's launcher, else Turfbook32); empty when there is none.
  std::string ProgramBeside() const;

  // Makes the installation folder the working folder. On failure the message for the
  // user, naming the folder and the system's reason.
  bool EnterInstallationFolder(std::string* message) const;

  // The main window's creation steps: in a system installation the installation
  // folder's Data/ and Resources/ when missing, the working folder, then the shortcuts
  // in the desktop folder. False (with the message) when the working folder cannot be
  // entered; no shortcut is made then.
  bool Create(const std::string& desktop_folder, std::string* message) const;

  enum class TickAction { kStartProgram, kEnd };
  // The first tick starts the program, every later one ends the launcher.
  TickAction Tick();
  bool Started() const { return started_; }

 private:
  std::string own_path_;
  std::string installation_folder_;
  bool is_64bit_system_;
  bool started_ = false;
};

}  // namespace turfbook::launcher

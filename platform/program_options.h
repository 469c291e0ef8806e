// SPDX-License-Identifier: MIT
// The command line of every program, read one way: --help and --version, options with
// and without a value (--data DIR or --data=DIR), "--" before arguments that begin with
// a dash, and one form for a command line that is wrong, on standard error:
//   PROGRAM: what is wrong; usage: PROGRAM ARGUMENTS
// with exit status 2. PROGRAM is the name the program was started by (the last part of
// argv[0]), so that an installed turfbook-import says turfbook-import.
//
//   ProgramOptions options(argc, argv, "[--data DIR] PATH...", kHelp);
//   options.Flag("--rebuild", rebuild);
//   options.Value("--data", "a folder", data_folder);
//   options.Arguments([&](const std::string& path) { paths.push_back(path); return ""; });
//   if (const auto status = options.Parse()) return *status;
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace turfbook::platform {

class ProgramOptions {
 public:
  // What a value or argument is checked by: what is wrong with it, or "" when it is taken.
  using Take = std::function<std::string(const std::string& text)>;

  // usage: what follows the program's name in the usage line; help: what --help prints
  // after the usage line and a blank line; fallback: the name when argv[0] is empty.
  ProgramOptions(int argc, const char* const* argv, std::string usage, std::string help,
                 std::string_view fallback = "turfbook");

  // An option without a value; aliases share the action.
  ProgramOptions& Flag(std::initializer_list<std::string_view> names, std::function<void()> seen);
  ProgramOptions& Flag(std::string_view name, bool& set);
  // An option with a value; "NAME needs WHAT" when the value is missing.
  ProgramOptions& Value(std::string_view name, std::string_view what, Take take);
  ProgramOptions& Value(std::string_view name, std::string_view what, std::string& set);
  // The arguments that are no options, in order (by default: "no argument is taken").
  ProgramOptions& Arguments(Take take);

  // Reads the command line. Nothing when the program goes on; otherwise the exit status
  // it ends with: 0 after --help or --version, 1 when standard output could not take
  // them, 2 after a usage error.
  std::optional<int> Parse();

  // The program's name as it was started.
  const std::string& Program() const { return program_; }
  // Says what is wrong with the command line in the usage form; gives 2.
  int UsageError(std::string_view problem) const;
  // The usage line's text after "usage: ".
  std::string Usage() const;

 private:
  struct Option {
    std::string name;
    std::string what;  // for a value: what it is; empty for a flag
    Take take;
  };
  const Option* Find(std::string_view name) const;
  int Print(const std::string& text) const;

  std::vector<std::string> args_;
  std::string program_;
  std::string usage_;
  std::string help_;
  std::vector<Option> options_;
  Take arguments_;
};

// The last part of a program's path ("turfbook-import" for /usr/bin/turfbook-import);
// fallback when the path is empty.
std::string ProgramName(const char* path, std::string_view fallback);

}  // namespace turfbook::platform

// SPDX-License-Identifier: MIT
#include "platform/program_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/command_line.h"

namespace turfbook::platform {

// Turns a command line into calls of actions registered beforehand. The constructor copies the
// arguments, Flag, Value and Arguments store the actions, and Parse then walks the copy once from
// left to right, running each action as its argument comes up. The first action to return a text
// ends the walk as a usage error, and what earlier actions did is not undone. Flags and options
// with a value share one list, told apart by an empty `what`.
std::string ProgramName(const char* path, std::string_view fallback) {
  std::string_view name = path != nullptr ? path : "";
  if (const size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return std::string(name.empty() ? fallback : name);
}

ProgramOptions::ProgramOptions(int argc, const char* const* argv, std::string usage, std::string help,
                               std::string_view fallback)
    : program_(ProgramName(argc > 0 ? argv[0] : nullptr, fallback)),
      usage_(std::move(usage)),
      help_(std::move(help)),
      arguments_([](const std::string& text) { return "unexpected argument " + text; }) {
  for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
}

ProgramOptions& ProgramOptions::Flag(std::initializer_list<std::string_view> names, std::function<void()> seen) {
  for (const std::string_view name : names)
    options_.push_back({std::string(name), "", [seen](const std::string&) {
                          seen();
                          return std::string();
                        }});
  return *this;
}

ProgramOptions& ProgramOptions::Flag(std::string_view name, bool& set) {
  // The variable is held by reference, so it must still exist when Parse runs.
  return Flag({name}, [&set] { set = true; });
}

ProgramOptions& ProgramOptions::Value(std::string_view name, std::string_view what, Take take) {
  options_.push_back({std::string(name), std::string(what), std::move(take)});
  return *this;
}

ProgramOptions& ProgramOptions::Value(std::string_view name, std::string_view what, std::string& set) {
  return Value(name, what, [&set](const std::string& text) {
    set = text;
    return std::string();
  });
}

ProgramOptions& ProgramOptions::Arguments(Take take) {
  arguments_ = std::move(take);
  return *this;
}

// The first option registered under a name wins. The pointer leads into options_, so registering
// another option may make it invalid.
const ProgramOptions::Option* ProgramOptions::Find(std::string_view name) const {
  for (const Option& option : options_)
    if (option.name == name) return &option;
  return nullptr;
}

std::string ProgramOptions::Usage() const { return program_ + (usage_.empty() ? "" : " " + usage_); }

int ProgramOptions::UsageError(std::string_view problem) const {
  std::fprintf(stderr, "%s: %.*s; usage: %s\n", program_.c_str(), static_cast<int>(problem.size()),
               problem.data(), Usage().c_str());
  return 2;
}

// Whatever was said on standard output must have reached it.
int ProgramOptions::Print(const std::string& text) const {
  // Cleared so that an old error is not reported as the reason. The stream's error mark may stem
  // from an earlier write, and then the message goes out without a reason.
  errno = 0;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  const int error = errno;
  std::fprintf(stderr, "%s: standard output cannot be written%s%s\n", program_.c_str(), error != 0 ? ": " : "",
               error != 0 ? std::strerror(error) : "");
  return 1;
}

std::optional<int> ProgramOptions::Parse() {
  bool options_end = false;
  for (size_t i = 0; i < args_.size(); ++i) {
    const std::string& arg = args_[i];
    std::string problem;
    // A lone "-" is too short to be an option and counts as an argument, as does everything after
    // "--".
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      problem = arguments_(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--help" || arg == "-h") {
      return Print("usage: " + Usage() + "\n" + (help_.empty() ? "" : "\n" + help_));
    } else if (arg == "--version") {
      return Print(program_ + " " + ProjectVersion() + "\n");
    } else {
      const size_t equals = arg.find('=');
      const Option* option = Find(arg);
      if (option == nullptr && equals != std::string::npos) {
        option = Find(std::string_view(arg).substr(0, equals));
        // A flag takes no value, so --rebuild=1 is reported as an unknown option.
        if (option != nullptr && option->what.empty()) option = nullptr;
      }
      if (option == nullptr) return UsageError("unknown option " + arg);
      if (option->what.empty()) {
        problem = option->take("");
      } else if (option->name.size() < arg.size()) {
        // The name is shorter than the argument only when it was found by the part before "=". For
        // --data= the value is the empty text, which is not the same as a missing one.
        problem = option->take(arg.substr(equals + 1));
      } else if (i + 1 < args_.size()) {
        // The next argument is taken whatever it looks like: in --data --help the value is
        // "--help".
        problem = option->take(args_[++i]);
      } else {
        problem = option->name + " needs " + option->what;
      }
    }
    if (!problem.empty()) return UsageError(problem);
  }
  return std::nullopt;
}

}  // namespace turfbook::platform

// SPDX-License-Identifier: MIT
// What a user is told when a data folder holds no racing database yet (right after an
// installation): which commands make one, so that the first start does not end in a
// bare "cannot open .../CHART.MAP".
#pragma once

#include <string>

namespace turfbook {

// When data_folder (a folder, with or without its trailing "/") is missing or empty,
// the text that says so and gives the two commands that fill it: the chart import with
// the user's result charts, and the sample database writer. Each command is named by
// its path when it is beside the running program (under its system name or its own),
// else by its system name. Empty when the folder holds anything.
std::string NoDatabaseAdvice(const std::string& data_folder);

// The same for the folder of the running program given; for tests.
std::string NoDatabaseAdvice(const std::string& data_folder, const std::string& program_folder);

}  // namespace turfbook

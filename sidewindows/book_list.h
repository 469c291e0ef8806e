// SPDX-License-Identifier: MIT
// The PDF files of the resources folder, as the resource window lists them.
#pragma once

#include <string>
#include <vector>

namespace turfbook {

// The names (without the folder) of the folder's regular files (and links to them)
// whose names end in ".pdf" in any letter case, hidden ones included, in alphabetical
// order without regard to case. Names are the system's bytes, which need not be UTF-8. A folder that cannot be read gives what was read and the
// reason in *error.
std::vector<std::string> ListPdfBooks(const std::string& folder, std::string* error = nullptr);

}  // namespace turfbook

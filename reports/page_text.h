// SPDX-License-Identifier: MIT
// Text as the pages write it: amounts of dollars, and words laid on rows of a width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace turfbook {

// "$40,000".
std::string DollarsText(int64_t dollars);

// The words of a text, split at its blanks.
std::vector<std::string> Words(const std::string& text);

// Items on rows of at most `width` characters, `gap` between two on a row, each row
// beginning with `lead` (the first) or `indent`; an item is never broken unless it is
// longer than a row, and then it is cut to the row. At most max_rows rows, the last
// ending "..." when items are left.
std::vector<std::string> WrappedItems(const std::vector<std::string>& items, size_t width, const std::string& gap,
                                      const std::string& lead, const std::string& indent, int max_rows);

}  // namespace turfbook

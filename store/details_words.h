// SPDX-License-Identifier: MIT
// The words and phrases result charts use, as the details store's compression
// dictionary: trip comments, footnotes, conditions, race types, wager names. A block
// written with it reads only with the very same bytes, so the text is fixed for good;
// another dictionary takes another codec number (FORMAT.md, "Details").
#pragma once

#include <string_view>

namespace turfbook {

std::string_view DetailsDictionary();

}  // namespace turfbook

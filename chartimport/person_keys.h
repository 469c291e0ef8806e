// SPDX-License-Identifier: MIT
// The file "chartimport.keys" beside a database's twelve files: the person keys of the
// charts (a chart's KEY of a jockey or trainer) and the numbers they got, so that the
// next import gives a person the same number.
//
// The file begins with the line "chartimport.keys 2"; then one line a key: the tag (J
// or T), a blank, the number, a blank and the key with every byte outside "!".."~"
// and every "%" written as "%" and two hexadecimal digits, so that a key keeps its
// blanks and can hold no line end. A file without that first line is of the older
// form, "TAG KEY NUMBER" a line, and is read as such.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace turfbook::chartimport {

struct PersonKey {
  char tag = 0;  // 'J' a jockey, 'T' a trainer
  std::string key;
  uint32_t number = 0;
};

// The file's text of the keys, in the order given.
std::string EncodePersonKeys(const std::vector<PersonKey>& keys);
// The keys of a file's text, of either form; lines that say nothing readable are passed
// over.
std::vector<PersonKey> DecodePersonKeys(std::string_view text);

}  // namespace turfbook::chartimport

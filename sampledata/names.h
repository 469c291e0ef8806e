// SPDX-License-Identifier: MIT
// Names for the sample database: horse names of one to three words as a registry
// would accept them (unique, at most 18 characters, apostrophes, hyphens and full
// stops where such names carry them) and people's names as "LASTNAME FIRSTNAME",
// drawn from common surnames so that many people share one.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "sampledata/prng.h"

namespace turfbook::sampledata {

inline constexpr size_t kMaxHorseNameLength = 18;

class HorseNamer {
 public:
  explicit HorseNamer(uint64_t seed) : rng_(seed) {}
  // A name not handed out before. Fillies and mares now and then get names that
  // only suit them (MISS ..., LADY ...), colts and geldings names such as MR. ....
  std::string Next(bool female);
  size_t Count() const { return used_.size(); }

 private:
  std::string Candidate(bool female);
  Rng rng_;
  // Only asked whether a name is taken; never walked, so its order cannot leak out.
  std::unordered_set<std::string> used_;
};

enum class Trade { kJockey, kTrainer };

class PersonNamer {
 public:
  PersonNamer(uint64_t seed, Trade trade) : rng_(seed), trade_(trade) {}
  // "GARCIA LUIS A.", "O'NEILL KEVIN", "SMITH JOHN JR.": unique within this namer.
  std::string Next();

 private:
  std::string Candidate();
  Rng rng_;
  Trade trade_;
  std::unordered_set<std::string> used_;
};

}  // namespace turfbook::sampledata

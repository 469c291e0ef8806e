// SPDX-License-Identifier: MIT
// The sample database's own random numbers. Every draw is integer arithmetic on a
// xoshiro256** stream seeded through splitmix64, so that the same seed gives the same
// database on every machine and with every standard library (the library's
// distributions are allowed to differ between versions, so none of them is used).
#pragma once

#include <cstdint>
#include <vector>

namespace turfbook::sampledata {

inline uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A stateless draw from any number of integers: the same inputs give the same value.
// Used where a value must not depend on the order in which things are simulated
// (the weather of a track on a day).
inline uint64_t MixHash(uint64_t seed, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  uint64_t s = seed ^ (a * 0xD6E8FEB86659FD93ull);
  uint64_t h = SplitMix64(s);
  s ^= b * 0xA0761D6478BD642Full;
  h ^= SplitMix64(s);
  s ^= c * 0xE7037ED1A0B428DBull;
  return h ^ SplitMix64(s);
}

class Rng {
 public:
  explicit Rng(uint64_t seed) {
    uint64_t s = seed;
    for (auto& word : s_) word = SplitMix64(s);
  }

  uint64_t Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // Uniform in 0..n-1 (n > 0), without the bias of a plain modulo.
  uint32_t Below(uint32_t n) {
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % n);
    for (;;) {
      const uint64_t v = Next() >> 32;
      if (v < limit) return static_cast<uint32_t>(v % n);
    }
  }

  // Uniform in lo..hi, both included.
  int Range(int lo, int hi) {
    return lo + static_cast<int>(Below(static_cast<uint32_t>(hi - lo + 1)));
  }

  // True with probability per_mille / 1000.
  bool PerMille(int per_mille) { return static_cast<int>(Below(1000)) < per_mille; }
  bool Percent(int percent) { return static_cast<int>(Below(100)) < percent; }

  // A bell-shaped value in -spread..spread: the sum of three uniform draws, whose
  // standard deviation is about spread / 2.
  int Bell(int spread) {
    if (spread <= 0) return 0;
    int total = 0;
    for (int i = 0; i < 3; ++i) total += Range(-spread, spread);
    return total / 3;
  }

  // An index into weights (non-negative, not all zero), drawn in proportion to them.
  size_t Weighted(const std::vector<uint32_t>& weights) {
    uint64_t sum = 0;
    for (uint32_t w : weights) sum += w;
    uint64_t r = Next() % sum;  // sums stay far below 2^32, so the bias is negligible
    for (size_t i = 0; i < weights.size(); ++i) {
      if (r < weights[i]) return i;
      r -= weights[i];
    }
    return weights.size() - 1;
  }

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t s_[4];
};

}  // namespace turfbook::sampledata

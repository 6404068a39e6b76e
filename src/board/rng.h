// The engine's only pseudo-random generator: four 64-bit words, a few
// additions, exclusive-ors and rotations per step. Every instance starts from
// the same seed, so the magics and hash keys drawn at start-up are the same
// on every run and every build.
#ifndef VELKOR_BOARD_RNG_H
#define VELKOR_BOARD_RNG_H

#include <cstdint>

class Rng64 {
 public:
  Rng64() : a(0xF1EA5EEDull), b(0xD4E12C77ull), c(0xD4E12C77ull), d(0xD4E12C77ull) {
    for (int i = 0; i < 73; ++i) rand();
  }

  uint64_t rand() {
    const uint64_t e = a - rotl(b, 7);
    a = b ^ rotl(c, 13);
    b = c + rotl(d, 37);
    c = d + e;
    d = e + a;
    return d;
  }

 private:
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  uint64_t a, b, c, d;
};

#endif

// The benchmark and the move-path count.
#ifndef VELKOR_BENCHMARK_H
#define VELKOR_BENCHMARK_H

#include <cstdint>

#include "board/position.h"

// Deepest move-path count the program accepts, in plies: far beyond what
// finishes in a lifetime, shallow enough that the recursion stays bounded.
// (The 64-bit count would wrap from about 14 plies on; no run gets there.)
constexpr int MAX_PERFT_PLIES = 64;

// The 16 built-in positions of the benchmark.
constexpr int BENCH_POSITION_COUNT = 16;
extern const char* const BenchPositions[BENCH_POSITION_COUNT];

// Leaf nodes of the legal move tree of pos, depth in half plies (an even
// number from ONE_PLY up); pos is left as it was.
uint64_t perft_count(Position& pos, Depth depth);

// "velkor bench [hash] [threads] [limit] [positions file|default] [kind]",
// with argv[1] being "bench"; reports on standard error.
void run_bench(int argc, char* argv[]);

#endif

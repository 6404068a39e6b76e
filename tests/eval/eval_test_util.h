// Helpers shared by the evaluation tests.
#ifndef VELKOR_TESTS_EVAL_UTIL_H
#define VELKOR_TESTS_EVAL_UTIL_H

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/types.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "frontend/benchmark.h"
#include "services/ucioption.h"

#define EXPECT_SCORE(s, mg, eg)                   \
  do {                                            \
    EXPECT_EQ(mg_value(s), (mg)) << "midgame";    \
    EXPECT_EQ(eg_value(s), (eg)) << "endgame";    \
  } while (0)

namespace evaltest {

inline const char* const WeightOptions[] = {
    "Mobility (Middle Game)", "Mobility (Endgame)", "Passed Pawns (Middle Game)",
    "Passed Pawns (Endgame)", "Space", "Aggressiveness", "Cowardice"};

inline void reset_eval_options() {
  for (const char* name : WeightOptions) EngineOptions[name] = std::string("100");
  EngineOptions["UCI_AnalyseMode"] = std::string("false");
}

// Leaves the evaluation options at their defaults whatever a test set.
class EvalOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_eval_options(); }
  void TearDown() override { reset_eval_options(); }
};

// The shared test data lives in a "shared/data" directory beside one of the
// checkout's ancestors.
inline std::string data_file(const std::string& name) {
  std::string dir = __FILE__;
  for (int up = 0; up < 8; ++up) {
    std::string::size_type slash = dir.rfind('/');
    if (slash == std::string::npos) break;
    dir.erase(slash);
    std::string candidate = dir + "/shared/data/" + name;
    if (std::ifstream(candidate)) return candidate;
  }
  return std::string();
}

// The FEN part of every line of an EPD file (everything before the first ';').
inline std::vector<std::string> epd_fens(const std::string& path) {
  std::vector<std::string> fens;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::string fen = line.substr(0, line.find(';'));
    while (!fen.empty() && (fen.back() == ' ' || fen.back() == '\r')) fen.pop_back();
    if (!fen.empty()) fens.push_back(fen);
  }
  return fens;
}

// Gives thread index i evaluation tables of its own, as the search does for
// each thread it activates.
inline void allocate_thread_tables(int i) {
  static MaterialInfoTable material[MAX_THREADS];
  static PawnInfoTable pawns[MAX_THREADS];
  pawns[i].allocate_entries();
  material[i].allocate();
  register_eval_tables(i, material[i], pawns[i]);
}

inline const std::vector<std::string>& bench_fens() {
  static const std::vector<std::string> fens(std::begin(BenchPositions), std::end(BenchPositions));
  return fens;
}

}  // namespace evaltest

#endif

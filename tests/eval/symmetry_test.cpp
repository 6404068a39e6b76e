// Colour symmetry of the evaluation and independence from table contents.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/score.h"
#include "eval_test_util.h"

namespace {

using evaltest::EvalOptionsTest;
using evaltest::allocate_thread_tables;

bool single_column(int term) {
  return term == PAWN || term == TERM_MATERIAL || term == TERM_IMBALANCE ||
         term == TERM_UNSTOPPABLE || term == TERM_TOTAL;
}

// The blend before its rounding, as scale_by_game_phase computes it.
int unrounded_blend(Score total, int phase, int sf) {
  const int e = eg_value(total) * sf / 64;
  return (mg_value(total) * phase + e * (128 - phase)) / 128;
}

// The trace of pos and of its colour flip must mirror each other: the White
// and Black columns swap, single-column terms and totals change sign, the
// margins swap. Two asymmetries come from the rules themselves:
// - the blend rounds exact halves (r = 8k + 4) upwards for both signs, so
//   there the flipped total is 8 lower than the negated one;
// - with an endgame half of exactly 0 the scale factor is always Black's,
//   so the factor shown may differ (it multiplies 0, so no value does).
void expect_mirrored(const Position& pos, const std::string& where) {
  SCOPED_TRACE(where + ": " + pos.to_fen_string());
  Position flipped(pos, 0);
  flipped.flip_me();

  EvalTrace a, b;
  const Value va = trace_evaluation(pos, a);
  const Value vb = trace_evaluation(flipped, b);
  ASSERT_EQ(a.byEndgameFunction, b.byEndgameFunction);
  if (a.byEndgameFunction) {
    EXPECT_EQ(va, vb);  // both from the side to move's point of view
    return;
  }

  for (int term = 1; term < 16; ++term) {
    if (term == 7) continue;
    if (single_column(term)) {
      EXPECT_EQ(int(a.scores[WHITE][term]), int(-b.scores[WHITE][term])) << "term " << term;
      EXPECT_EQ(int(b.scores[BLACK][term]), 0) << "term " << term;
    } else {
      EXPECT_EQ(int(a.scores[WHITE][term]), int(b.scores[BLACK][term])) << "term " << term;
      EXPECT_EQ(int(a.scores[BLACK][term]), int(b.scores[WHITE][term])) << "term " << term;
    }
  }
  EXPECT_EQ(a.margins[WHITE], b.margins[BLACK]);
  EXPECT_EQ(a.margins[BLACK], b.margins[WHITE]);
  EXPECT_EQ(a.phase, b.phase);
  if (eg_value(a.scores[WHITE][TERM_TOTAL]) != 0) {
    EXPECT_EQ(int(a.scale), int(b.scale));
  }

  const int r = unrounded_blend(a.scores[WHITE][TERM_TOTAL], a.phase, a.scale);
  const bool tie = ((r % 8) + 8) % 8 == 4 && std::abs(a.value) < VALUE_EVAL_BOUND;
  EXPECT_EQ(int(a.value), int(-b.value) + (tie ? 8 : 0)) << "r = " << r;
  EXPECT_EQ(int(va), int(vb) + (tie ? (pos.side_to_move() == WHITE ? 8 : -8) : 0));
}

// A small fixed generator, so that the playouts are the same everywhere.
struct Lcg {
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  unsigned next(unsigned n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return unsigned(state >> 33) % n;
  }
};

// Positions met along random legal games from pos, in check or not.
void random_playouts(const std::string& fen, int games, int plies,
                     void (*visit)(const Position&, const std::string&)) {
  Lcg rng;
  for (int g = 0; g < games; ++g) {
    Position pos(fen, false, 0);
    std::vector<StateInfo> states(plies);
    for (int ply = 0; ply < plies; ++ply) {
      MoveStack moves[MOVE_LIST_SIZE];
      MoveStack* end = generate<GEN_LEGAL>(pos, moves);
      const int n = int(end - moves);
      if (n == 0) break;
      pos.do_move(moves[rng.next(unsigned(n))].move, states[ply]);
      visit(pos, "playout " + std::to_string(g) + " ply " + std::to_string(ply));
    }
  }
}

TEST_F(EvalOptionsTest, BenchmarkPositionsAreColourSymmetric) {
  for (const std::string& fen : evaltest::bench_fens()) {
    Position pos(fen, false, 0);
    expect_mirrored(pos, "bench");
  }
}

TEST_F(EvalOptionsTest, PerftSuitePositionsAreColourSymmetric) {
  const std::string path = evaltest::data_file("perft-standard.epd");
  ASSERT_FALSE(path.empty()) << "perft-standard.epd not found";
  const std::vector<std::string> fens = evaltest::epd_fens(path);
  ASSERT_GT(fens.size(), 100u);
  for (const std::string& fen : fens) {
    Position pos(fen, false, 0);
    expect_mirrored(pos, "perft suite");
  }
}

TEST_F(EvalOptionsTest, PlayoutPositionsAreColourSymmetric) {
  random_playouts(evaltest::bench_fens()[0], 12, 160, expect_mirrored);
  random_playouts(evaltest::bench_fens()[1], 8, 120, expect_mirrored);
  random_playouts(evaltest::bench_fens()[2], 8, 120, expect_mirrored);
}

TEST_F(EvalOptionsTest, NonDefaultWeightsAreColourSymmetric) {
  EngineOptions["Cowardice"] = std::string("30");
  EngineOptions["Aggressiveness"] = std::string("170");
  EngineOptions["Mobility (Endgame)"] = std::string("77");
  EngineOptions["Space"] = std::string("133");
  for (const std::string& fen : evaltest::bench_fens()) {
    Position pos(fen, false, 0);
    expect_mirrored(pos, "bench, odd weights");
  }
}

std::vector<std::string> sample_positions() {
  std::vector<std::string> fens = evaltest::bench_fens();
  const std::string path = evaltest::data_file("perft-standard.epd");
  for (const std::string& fen : evaltest::epd_fens(path)) fens.push_back(fen);
  // Pawnless and bare-kings positions have key 0 in one of the tables.
  for (const char* fen : {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
                          "r3k3/8/8/8/8/8/8/4K2Q b - - 0 1", "8/8/8/3k4/8/8/8/3BKN2 w - - 0 1"})
    fens.push_back(fen);
  return fens;
}

struct Result {
  Value value, margin;
  bool operator==(const Result& o) const { return value == o.value && margin == o.margin; }
};

Result evaluate_on(const std::string& fen, int thread) {
  Position pos(fen, false, thread);
  load_eval_weights(pos.side_to_move());
  Result r{VALUE_NONE, VALUE_NONE};
  r.value = evaluate_position(pos, r.margin);
  return r;
}

// Each thread's tables are its own, and an answer never depends on what a
// table held before: fresh, warm, filled in another order, or the trace's.
TEST_F(EvalOptionsTest, ScoreDoesNotDependOnWhichTablesServeIt) {
  std::vector<std::string> fens;
  for (const std::string& fen : sample_positions())
    if (!Position(fen, false, 0).in_check()) fens.push_back(fen);

  for (int t = 1; t <= 3; ++t) allocate_thread_tables(t);

  std::vector<Result> reference;
  for (const std::string& fen : fens) reference.push_back(evaluate_on(fen, 1));

  for (size_t i = fens.size(); i-- > 0;)
    EXPECT_TRUE(evaluate_on(fens[i], 2) == reference[i]) << fens[i];
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < fens.size(); ++i) {
      EXPECT_TRUE(evaluate_on(fens[i], 3) == reference[i]) << fens[i];
      EXPECT_TRUE(evaluate_on(fens[(i * 7) % fens.size()], 3) == reference[(i * 7) % fens.size()]);
    }

  // The trace, with its own tables and weights, agrees too.
  for (size_t i = 0; i < fens.size(); ++i) {
    Position pos(fens[i], false, 0);
    EvalTrace trace;
    EXPECT_EQ(trace_evaluation(pos, trace), reference[i].value) << fens[i];
    EXPECT_EQ(trace.margins[pos.side_to_move()], reference[i].margin) << fens[i];
  }

  // A table freshly allocated answers key 0 like a warm one.
  for (int t = 4; t <= 5; ++t) {
    allocate_thread_tables(t);
    for (size_t i = fens.size() - 4; i < fens.size(); ++i)
      EXPECT_TRUE(evaluate_on(fens[i], t) == reference[i]) << "fresh table, " << fens[i];
  }
}

}  // namespace

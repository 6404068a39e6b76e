/*
 * Checks the search from four sides: the reduction, futility and move-count tables against fixed
 * numbers, the text of scores and log lines, the move choice at limited strength, and single nodes
 * searched directly. The node tests share a fixture that builds the tables and caches once, clears
 * the transposition table and stack before a test, and then has set() load a position and at_ply()
 * supply the stack record passed to the search. Much of the state is global (SearchCache,
 * StopSignals, RootMoveList, MultiPV, Threads), so a test that depends on one of these has to put
 * it in place first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/score.h"
#include "search/history.h"
#include "search/movepick.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "services/misc.h"

namespace {

// ---------------------------------------------------------------- tables

TEST(SearchTables, ReductionRowsFollowTheLogarithmicFormula) {
  // The table tests sit outside the SearchNodes fixture, so they fill the tables themselves and
  // can run alone or in any order.
  init_search_tables();
  struct Row {
    // The row index is half the depth: depth 20 reads row 10.
    int hd;
    int nonPv[16];
    int nonPvAt63;
    int pv[16];
    int pvAt63;
  };
  // No expected entry is 1; a reduction goes from 0 straight to 2 or more. The lone {0} in the
  // first row zero-fills all 16 PV entries.
  const Row rows[] = {
      {2, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2}, 3, {0}, 0},
      {3, {0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3}, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 3},
      {4, {0, 0, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4}, 5, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2}, 3},
      {8, {0, 0, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5}, 8, {0, 0, 0, 0, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3}, 5},
      {16, {0, 2, 3, 4, 4, 5, 5, 5, 6, 6, 6, 6, 6, 7, 7, 7}, 10, {0, 0, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5}, 7},
      {63, {0, 3, 4, 5, 6, 7, 7, 8, 8, 9, 9, 9, 10, 10, 10, 10}, 15, {0, 0, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7}, 11},
  };
  for (const Row& r : rows) {
    for (int mc = 1; mc <= 16; ++mc) {
      // Move counts start at 1 and the arrays at 0, so the ninth move at hd 2 is nonPv[8], the
      // first 2 in that row.
      EXPECT_EQ(LmrTable[0][r.hd][mc], r.nonPv[mc - 1]) << "hd " << r.hd << " mc " << mc;
      EXPECT_EQ(LmrTable[1][r.hd][mc], r.pv[mc - 1]) << "hd " << r.hd << " mc " << mc;
    }
    // Column 63 is where larger move counts are clamped, so it stands for all later moves as well.
    EXPECT_EQ(LmrTable[0][r.hd][63], r.nonPvAt63);
    EXPECT_EQ(LmrTable[1][r.hd][63], r.pvAt63);
  }
}

TEST(SearchTables, FutilityMarginsAndMoveCountLimits) {
  init_search_tables();
  // The margin falls by 8 for each move already counted: depth 3 with 10 moves gives 381 - 80 =
  // 301. It may go negative, as at depth 1 with 63 moves: 45 - 504 = -459. base[0] only keeps the
  // index equal to the depth, since the loop starts at 1.
  const int base[16] = {0, 45, 269, 381, 493, 493, 605, 605, 717, 717, 717, 717, 829, 829, 829, 829};
  for (int d = 1; d < 16; ++d)
    for (int mc = 0; mc < 64; ++mc) EXPECT_EQ(FutilityMarginTable[d][mc], base[d] - 8 * mc) << d << " " << mc;
  const int limits[32] = {3,  3,  4,  5,  7,  9,  12,  15,  19,  23,  28,  33,  39,  45,  52,  59,
                          67, 75, 84, 93, 103, 113, 124, 135, 147, 159, 172, 185, 199, 213, 228, 243};
  for (int d = 0; d < 32; ++d) EXPECT_EQ(lookup_move_count_limit(d), limits[d]);
  // From depth 32 on the limit is a flat 256 instead of a table entry.
  EXPECT_EQ(lookup_move_count_limit(32), 256);
  EXPECT_EQ(lookup_move_count_limit(200), 256);
}

TEST(SearchTables, LookupsClampTheirIndices) {
  init_search_tables();
  for (int depth = 1; depth < 200; depth += 7) {
    // The first move is not reduced at any sampled depth. The samples run up to 197, whose half,
    // 98, lies beyond the last row and must be clamped to 63.
    EXPECT_EQ(lookup_reduction(false, depth, 1), 0);
    EXPECT_EQ(lookup_reduction(true, depth, 1), 0);
  }
  for (int mc = 1; mc < 300; mc += 13) {
    EXPECT_EQ(lookup_reduction(false, 2, mc), 0);  // depth 2 or 3 reads row 1
    EXPECT_EQ(lookup_reduction(true, 3, mc), 0);
  }
  EXPECT_EQ(lookup_reduction(false, 20, 64), LmrTable[0][10][63]);
  // Half of 128 is 64, one past the last row, so this is the smallest depth at which the row clamp
  // matters.
  EXPECT_EQ(lookup_reduction(false, 128, 10), LmrTable[0][63][10]);
  // Both indices clamp here, giving the corner entry [1][63][63], which the first table test also
  // expects to be 11.
  EXPECT_EQ(lookup_reduction(true, 500, 500), 11);
  EXPECT_EQ(lookup_futility_margin(13, 5), 829 - 40);
  // From depth 14 the margin no longer depends on the move count, although the table itself is
  // filled up to depth 15.
  EXPECT_EQ(lookup_futility_margin(14, 0), 60002);
  EXPECT_EQ(lookup_futility_margin(14, 63), 60002);
  EXPECT_EQ(lookup_futility_margin(0, 2), 45 - 16);
  // Depths below 1 read row 1 and move counts above 63 read column 63, so this is 45 - 504 = -459.
  EXPECT_EQ(lookup_futility_margin(-7, 70), 45 - 8 * 63);
}

// ---------------------------------------------------------------- output text

TEST(SearchOutput, ScoreTextInCentipawnsOrMovesToMate) {
  struct Case {
    Value v, alpha, beta;
    const char* text;
  };
  // The centipawn figures fit v * 100 / 198, cut towards zero: -199 gives -100 and 200 gives 101.
  // A score at or below alpha is marked as an upper bound, one at or above beta as a lower bound.
  // Mate scores count plies from 30000 and print moves: 29997 is 3 plies away, hence mate 2, and
  // -29996 is 4 plies away, hence mate -2.
  const Case cases[] = {
      {0, -30001, 30001, "cp 0"},
      {99, -30001, 30001, "cp 50"},
      {-199, -30001, 30001, "cp -100"},
      {29899, -30001, 30001, "cp 15100"},
      {100, 100, 200, "cp 50 upperbound"},
      {200, 100, 200, "cp 101 lowerbound"},
      {29999, -30001, 30001, "mate 1"},
      {29997, -30001, 30001, "mate 2"},
      {-29998, -30001, 30001, "mate -1"},
      {-30000, -30001, 30001, "mate 0"},
      {-29996, -29996, 0, "mate -2 upperbound"},
  };
  for (const Case& c : cases) EXPECT_EQ(uci_score_text(c.v, c.alpha, c.beta), c.text) << c.v;
}

TEST(SearchOutput, SearchLogLineFields) {
  Position pos(std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), false, 0);
  // The variation ends at MOVE_NONE, which is not printed.
  const std::vector<Move> pv = {move_from_uci_string(pos, "e2e4"), MOVE_NONE};
  struct Case {
    int depth;
    Value v;
    int64_t ms;
    int64_t nodes;
    const char* text;
  };
  // Scores print in pawns, rounded to two places: -243 / 198 is -1.23. Times gain an hours field
  // only when needed, so 3723000 ms becomes 1:02:03. Node counts are shortened to K or M once they
  // are long, with the remainder cut off: 1234567 becomes 1234K, while 999999 still prints in
  // full.
  const Case cases[] = {
      {9, 99, 65000, 1234567, " 9   +0.50   01:05   1234K  e4 "},
      {12, -243, 754000, 999999, "12   -1.23   12:34  999999  e4 "},
      {3, 0, 3723000, 1000000000, " 3   +0.00 1:02:03   1000M  e4 "},
      {100, 29997, 0, 5, "100      #2   00:00       5  e4 "},
      {7, -29996, 0, 5, " 7     -#2   00:00       5  e4 "},
  };
  for (const Case& c : cases) {
    pos.set_nodes_searched(c.nodes);
    EXPECT_EQ(search_log_line(pos, c.depth, c.v, c.ms, pv), c.text);
    EXPECT_EQ(pos.nodes_searched(), c.nodes);  // the moves made for the text are not counted
  }
}

TEST(SearchOutput, SearchLogLineWrapsLongVariationsUnderTheirStart) {
  Position pos(std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), false, 0);
  const char* texts[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8",
                         "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<Move> pv;
  const std::string before = pos.to_fen_string();
  {
    // The position refers to these records while the moves stand, so all 16 moves are taken back,
    // last one first, before the block ends and the records go away.
    StateInfo states[16];
    for (int i = 0; i < 16; ++i) {
      pv.push_back(move_from_uci_string(pos, texts[i]));
      pos.do_move(pv.back(), states[i]);
    }
    for (int i = 15; i >= 0; --i) pos.undo_move(pv[i]);
  }
  pv.push_back(MOVE_NONE);
  pos.set_nodes_searched(0);
  const std::string line = search_log_line(pos, 5, 10, 0, pv);
  // 10 / 198 prints as +0.05, and the fixed columns take 28 characters, the same width as the
  // indent of the continuation line.
  const std::string head = " 5   +0.05   00:00       0  ";
  ASSERT_EQ(line.compare(0, head.size(), head), 0);
  // 28 + 13 moves of 4 characters reach 80; the rest continue under column 29.
  const std::string first = head + "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8 Nf3 ";
  EXPECT_EQ(line, first + "\n" + std::string(28, ' ') + "Nf6 Ng1 Ng8 ");
  EXPECT_EQ(pos.to_fen_string(), before);
}

TEST(SearchOutput, StableSortKeepsTheOrderOfEqualScores) {
  std::vector<RootMove> list;
  const int scores[] = {-30001, 50, -30001, 80, 50, -30001};
  for (int i = 0; i < 6; ++i) {
    list.push_back(RootMove(Move(i + 1)));
    list.back().score = scores[i];
  }
  stable_insertion_sort(list.data(), list.data() + list.size());
  // Moves are numbered from 1 in list order. The 80 is move 4, the two 50s are moves 2 and 5, and
  // the three -30001 entries are moves 1, 3 and 6; ties must stay in that order.
  const int order[] = {4, 2, 5, 1, 3, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i].pv[0], Move(order[i])) << i;
}

// ---------------------------------------------------------------- strength limit

TEST(SkillLevel, NeverPicksAMoveBehindABlunderGap) {
  // The first list has a gap of 340 between its second and third lines, so only the first two
  // moves are acceptable.
  const std::vector<Value> cases[] = {{50, 40, -300, -310}, {0, 0, 0, 0}};
  SkillSetting = 0;
  MultiPV = 4;
  for (const std::vector<Value>& scores : cases) {
    RootMoveList.clear();
    for (size_t i = 0; i < scores.size(); ++i) {
      RootMoveList.push_back(RootMove(Move(100 + int(i))));
      RootMoveList.back().score = scores[i];
    }
    // The scores are listed from best to worst, so an equal first and last mean that all four are
    // equal.
    const bool allEqual = scores[0] == scores[3];
    // The pick may differ from call to call, so one call would prove little; the bound has to hold
    // in all 50.
    for (int run = 0; run < 50; ++run) {
      const Move m = do_skill_level();
      if (allEqual)
        EXPECT_EQ(m, Move(100));  // no spread, no bonus: the first line
      else
        EXPECT_TRUE(m == Move(100) || m == Move(101)) << int(m);
    }
  }
  RootMoveList.clear();
  EXPECT_EQ(do_skill_level(), MOVE_NONE);
}

// ---------------------------------------------------------------- nodes

// A position searched directly, below a root record at ply 0 or deeper.
class SearchNodes : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so what it allocates is shared by the tests. With the thread
  // count at 1, the searches run without helpers unless a test raises it.
  static void SetUpTestSuite() {
    init_search_tables();
    Threads[0].pawnCache.allocate_entries();
    Threads[0].materialCache.allocate();
    Threads.set_size(1);
    SearchCache.resize(4);
  }

  void SetUp() override {
    // Entries left by an earlier test could answer a probe, and the tests that look up a key
    // expect to find only what their own search stored.
    SearchCache.clear();
    StopSignals.stop = false;
    SearchStartMs = now_ms();
    // The stack member has no initializer, so without this the killers, skipped move and other
    // fields would hold arbitrary values.
    std::memset(stack, 0, sizeof stack);
  }

  // The searched node gets its ply from the record before it, so the parent is given ply - 1. The
  // ply is independent of the array index: at_ply(5) still returns stack + 1.
  Search::Stack* at_ply(int ply) {
    stack[0].ply = ply - 1;
    stack[0].playedMove = NULL_MOVE;
    return stack + 1;
  }

  // A failed ASSERT here leaves only this helper, not the calling test. The evaluation weights are
  // loaded for the side to move, so a new position goes through this function and not straight
  // through from_fen.
  void set(const char* fen) {
    ASSERT_TRUE(pos.from_fen(fen, false)) << fen;
    load_eval_weights(pos.side_to_move());
  }

  Position pos;
  Search::Stack stack[MAX_SEARCH_PLY + 6];
};

TEST_F(SearchNodes, MateAndStalemateBelowTheRoot) {
  struct Case {
    const char* fen;
    int ply;
    Value expected;
  };
  // A mated side scores -30000 plus its ply, so the same position gives -29999 at ply 1 and -29998
  // at ply 2. Stalemate is 0 whatever the ply.
  const Case cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 1, -29999},  // checkmated at ply 1
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 2, -29998},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2, 0},  // stalemate
  };
  for (const Case& c : cases) {
    set(c.fen);
    EXPECT_EQ(Search::search_pv(pos, at_ply(c.ply), -VALUE_INFINITE, VALUE_INFINITE, 4), c.expected) << c.fen;
    // In check nothing is pruned at a non-PV node either (a stalemated side
    // far behind is razored there), and the quiescence search sees the mate.
    if (pos.in_check()) {
      // The mate score lies far below the window (-1, 0) and must come back as it is, not raised
      // to alpha.
      EXPECT_EQ(Search::search_non_pv(pos, at_ply(c.ply), -1, 0, 4), c.expected) << c.fen;
      EXPECT_EQ(Search::qsearch_pv(pos, at_ply(c.ply), -VALUE_INFINITE, VALUE_INFINITE, DEPTH_ZERO), c.expected);
    }
  }
}

TEST_F(SearchNodes, PvWindowNarrowedToOneWide) {
  // A PV quiescence search that raises alpha to beta - 1 searches its next
  // capture as a PV child with a one-wide window; so can a helper thread at a
  // PV split point that rereads an alpha raised meanwhile. That window is
  // valid for a PV node and must give the exact value.
  const char* fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "2r3k1/pp3ppp/2n5/3q4/3P4/2P1BQ2/P4PPP/R5K1 b - - 0 1",
  };
  for (const char* fen : fens) {
    set(fen);
    const Value v = Search::qsearch_pv(pos, at_ply(2), -VALUE_INFINITE, VALUE_INFINITE, DEPTH_ZERO);
    // The first window holds v strictly inside; the next two put it exactly on beta and exactly on
    // alpha. The table is not cleared between the calls, so the later ones can meet entries of the
    // first.
    EXPECT_EQ(Search::qsearch_pv(pos, at_ply(2), v - 2, v + 1, DEPTH_ZERO), v) << fen;
    EXPECT_EQ(Search::qsearch_pv(pos, at_ply(2), v - 1, v, DEPTH_ZERO), v) << fen;
    EXPECT_EQ(Search::qsearch_pv(pos, at_ply(2), v, v + 1, DEPTH_ZERO), v) << fen;
  }
}

TEST_F(SearchNodes, EarlyReturnsBeforeTheTableIsProbed) {
  // Insufficient material, the fifty-move rule, the ply limit, and a stop:
  // each answers 0 and stores nothing.
  struct Case {
    const char* fen;
    int ply;
    bool stop;
  };
  // The window (500, 501) excludes 0, so a returned 0 comes from the rule and not from a bound.
  // The second case has White a queen up, with the halfmove clock already at 100.
  const Case cases[] = {
      {"8/8/4k3/8/8/3BK3/8/8 w - - 0 1", 3, false},
      {"8/8/4k3/8/8/3QK3/8/8 w - - 100 80", 3, false},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", MAX_SEARCH_PLY + 1, false},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, true},
  };
  for (const Case& c : cases) {
    set(c.fen);
    StopSignals.stop = c.stop;
    EXPECT_EQ(Search::search_non_pv(pos, at_ply(c.ply), 500, 501, 8), VALUE_ZERO) << c.fen;
    EXPECT_EQ(SearchCache.lookup(pos.key()), nullptr) << c.fen;
    // The flag is global and would stop the searches of any following case.
    StopSignals.stop = false;
  }
}

TEST_F(SearchNodes, RepetitionIsADrawForTheMainSearchOnly) {
  set("7k/8/8/8/8/8/R7/K7 w - - 0 1");
  const char* moves[] = {"a2b2", "h8g8", "b2a2", "g8h8"};
  StateInfo states[4];
  // Each text is resolved against the position reached so far, so parsing and playing must
  // alternate. After the four moves the starting position stands for the second time, which the
  // main search already scores as a draw.
  for (int i = 0; i < 4; ++i) pos.do_move(move_from_uci_string(pos, moves[i]), states[i]);
  EXPECT_EQ(Search::search_non_pv(pos, at_ply(2), 500, 501, 6), VALUE_ZERO);
  EXPECT_GT(Search::qsearch_non_pv(pos, at_ply(2), 500, 501, DEPTH_ZERO), 500);  // a rook up
}

TEST_F(SearchNodes, MateDistancePruningReturnsAlpha) {
  set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // At ply 5 the best possible result is mate at ply 6, worth 30000 - 6 = 29994, which is exactly
  // alpha, so nothing can improve on it.
  EXPECT_EQ(Search::search_non_pv(pos, at_ply(5), 29999 - 5, 29999 - 4, 6), 29999 - 5);
  // The worst possible result is being mated at this node, -30000 + 5 = -29995. That raises alpha
  // above beta (-29998), and the raised alpha is returned.
  EXPECT_EQ(Search::search_non_pv(pos, at_ply(5), -29999, -29998, 6), -29999 + 4);
}

TEST_F(SearchNodes, QuiescenceStandPatIsStoredAsALowerBoundWithoutMove) {
  set("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  // Being a rook up, the static score already reaches beta. The cut-off comes before any capture
  // is tried, so the entry has no move and no real depth, and its value is only a lower bound.
  const Value v = Search::qsearch_non_pv(pos, at_ply(3), -1, 0, DEPTH_ZERO);
  EXPECT_GT(v, 0);
  TransEntry* tte = SearchCache.lookup(pos.key());
  ASSERT_NE(tte, nullptr);
  EXPECT_EQ(tte->bound(), LOWER_BOUND);
  EXPECT_EQ(tte->depth(), DEPTH_UNSET);
  EXPECT_EQ(tte->move(), MOVE_NONE);
  EXPECT_EQ(tte->value(), v);
}

TEST_F(SearchNodes, MateInOneIsFoundAndItsVariationSurvivesTheTable) {
  set("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  // The root search works with global state: the root position, its move list and the index of the
  // line being searched. All of it is set up here by hand.
  SearchRootPos.copy(pos, 0);
  RootMoveList.clear();
  for (const char* text : {"a1a8", "a1e1", "g1f1"}) RootMoveList.push_back(RootMove(move_from_uci_string(pos, text)));
  CurrentPvLine = 0;
  MultiPV = 1;
  Search::Stack* ss = at_ply(1);
  Value v = VALUE_ZERO;
  for (Depth d = ONE_PLY; d <= 4 * ONE_PLY; d += ONE_PLY)
    v = Search::search_root(SearchRootPos, ss, -VALUE_INFINITE, VALUE_INFINITE, d);
  EXPECT_EQ(v, 29998);  // the side to move at ply 2 is mated
  stable_insertion_sort(RootMoveList.data(), RootMoveList.data() + RootMoveList.size());
  RootMove best = RootMoveList[0];
  // One move and the closing MOVE_NONE.
  ASSERT_EQ(best.pv.size(), 2u);
  EXPECT_EQ(move_to_uci_string(best.pv[0], false), "a1a8");
  // With the table emptied, the variation can be read back only from what insert_pv_in_tt writes.
  SearchCache.clear();
  best.insert_pv_in_tt(SearchRootPos);
  best.extract_pv_from_tt(SearchRootPos);
  EXPECT_EQ(best.pv.size(), 2u);
  EXPECT_EQ(SearchRootPos.to_fen_string(), pos.to_fen_string());
}

TEST_F(SearchNodes, ExcludedMoveStaysOutOfASplitPointToo) {
  // The only mate is excluded, as in the singular and easy-move tests; with
  // a mate-level window every other move fails low, plainly or once the
  // node is split (here without helpers, so the master searches it alone).
  set("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  // Ordinary scores lie far below 29000, while the excluded mate would score 29998, so a result
  // above alpha would show that it had been searched.
  const Value alpha = 29000, beta = 29001;
  const Depth depth = 4 * ONE_PLY;
  Search::Stack* ss = at_ply(1);
  ss->skippedMove = move_from_uci_string(pos, "a1a8");
  EXPECT_LE(Search::search_non_pv(pos, ss, alpha, beta, depth), alpha);

  std::memset(stack, 0, sizeof stack);
  ss = at_ply(1);
  // The split point is entered without the node's own opening steps, so the ply, evaluation and
  // margin are filled in by hand. The evaluation must be there before the picker is built, because
  // it helps to decide which captures count as good.
  ss->ply = 1;
  ss->skippedMove = move_from_uci_string(pos, "a1a8");
  ss->positionEval = evaluate_position(pos, ss->margin);
  SearchHistory.reset();
  MovePicker mp(pos, MOVE_NONE, depth, SearchHistory, ss, beta);
  Threads.set_size(2);
  // The calling thread has to look like one in the middle of a search. The two flags changed below
  // are saved first and put back after the split, so that later tests find them as they were.
  Threads[0].is_searching = true;
  const bool sleepRequested = Threads[0].sleep_requested;
  Threads[0].sleep_requested = false;
  // Thread tests that ran before this one leave their exit requests behind;
  // a master that saw one would leave its split point without searching it.
  const bool terminate = Threads[0].do_terminate;
  Threads[0].do_terminate = false;
  const Value v = Threads.split<true>(pos, ss, alpha, beta, alpha, depth, MOVE_NONE, 1, &mp, NODE_NON_PV);
  Threads[0].do_terminate = terminate;
  Threads[0].sleep_requested = sleepRequested;
  Threads[0].is_searching = false;
  Threads.set_size(1);
  EXPECT_LE(v, alpha);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "eval/score.h"
#include "eval_test_util.h"

namespace {

using evaltest::EvalOptionsTest;
using evaltest::allocate_thread_tables;

const Score PassedWeight = pack_score(216, 266);  // the default passed-pawn weight

struct TermCase {
  const char* what;
  const char* fen;
  bool chess960;
  int term;
  Color colour;
  Score expected;
};

void check_terms(const std::vector<TermCase>& cases) {
  for (const TermCase& c : cases) {
    Position pos(c.fen, c.chess960, 0);
    EvalTrace trace;
    trace_evaluation(pos, trace);
    ASSERT_FALSE(trace.byEndgameFunction) << c.what;
    const Score got = trace.scores[c.colour][c.term];
    EXPECT_EQ(mg_value(got), mg_value(c.expected)) << c.what << ": " << c.fen;
    EXPECT_EQ(eg_value(got), eg_value(c.expected)) << c.what << ": " << c.fen;
  }
}

TEST_F(EvalOptionsTest, PieceTerms) {
  check_terms({
      // Knight outposts: 35 on e5, defended by a pawn.
      {"outpost, no enemy minor on its colour", "2b3k1/8/8/4N3/3P4/8/8/6K1 w - - 0 1", false,
       KNIGHT, WHITE, pack_score(87, 87)},
      {"outpost against a knight", "1n4k1/8/8/4N3/3P4/8/8/6K1 w - - 0 1", false, KNIGHT, WHITE,
       pack_score(52, 52)},
      {"outpost against a bishop of its colour", "3b2k1/8/8/4N3/3P4/8/8/6K1 w - - 0 1", false,
       KNIGHT, WHITE, pack_score(52, 52)},
      {"outpost without pawn support", "2b3k1/8/8/4N3/8/8/P7/6K1 w - - 0 1", false, KNIGHT, WHITE,
       pack_score(35, 35)},
      {"no outpost where a pawn can come", "2b3k1/3p4/8/4N3/3P4/8/8/6K1 w - - 0 1", false,
       KNIGHT, WHITE, pack_score(0, 0)},
      {"attacked by a pawn", "2b3k1/8/3p4/4N3/8/8/P7/6K1 w - - 0 1", false, KNIGHT, WHITE,
       pack_score(-56, -70)},
      // Rooks.
      {"seventh rank and open file", "7k/R6p/8/8/8/8/7P/6K1 w - - 0 1", false, ROOK, WHITE,
       pack_score(90, 141)},
      {"seventh rank, king not on the eighth", "8/R6p/6k1/8/8/8/7P/6K1 w - - 0 1", false, ROOK,
       WHITE, pack_score(43, 43)},
      {"half-open file", "7k/7p/p7/8/8/8/7P/R5K1 w - - 0 1", false, ROOK, WHITE,
       pack_score(19, 19)},
      {"trapped by its king", "4k3/p7/8/8/7P/8/8/6KR w - - 0 1", false, ROOK, WHITE,
       pack_score(-148, 0)},
      {"trapped, king on e1", "4k3/p7/8/8/7P/8/5PP1/4K2R w - - 0 1", false, ROOK, WHITE,
       pack_score(-116, 0)},
      {"trapped, castling still possible", "4k3/p7/8/8/7P/8/5PP1/4K2R w K - 0 1", false, ROOK,
       WHITE, pack_score(-58, 0)},
      {"black rook trapped", "6kr/8/8/7p/8/8/P7/4K3 b - - 0 1", false, ROOK, BLACK,
       pack_score(-148, 0)},
      // Chess960 bishop in the corner behind its b2 pawn.
      {"cornered bishop", "k7/7p/8/8/8/8/1P6/B5K1 w - - 0 1", true, BISHOP, WHITE,
       pack_score(-50, -50)},
      {"cornered bishop, pawn blocked", "k7/7p/8/8/8/1N6/1P6/B5K1 w - - 0 1", true, BISHOP,
       WHITE, pack_score(-200, -200)},
      {"cornered bishop, pawn chain", "k7/7p/8/8/8/2P5/1P6/B5K1 w - - 0 1", true, BISHOP, WHITE,
       pack_score(-100, -100)},
      {"cornered bishop, ordinary chess", "k7/7p/8/8/8/8/1P6/B5K1 w - - 0 1", false, BISHOP,
       WHITE, pack_score(0, 0)},
      // Threats count once per attacker and victim type.
      {"knight forks rook and queen", "7k/2r1q3/8/3N4/8/8/8/K7 w - - 0 1", false, TERM_THREATS,
       WHITE, pack_score(82, 200)},
      {"knight forks two rooks", "7k/2r1r3/8/3N4/8/8/8/K7 w - - 0 1", false, TERM_THREATS, WHITE,
       pack_score(41, 100)},
  });
}

// Worked by hand for the start position with White's d- and e-pawns on d4
// and e4 (eight minor pieces: space factor 64).
TEST_F(EvalOptionsTest, MobilityAndSpaceTerms) {
  const char* fen = "rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 1";
  check_terms({
      // Knights 3 and 3, bishops 4 and 4 (a6 and h6 are pawn-guarded),
      // rooks 0, queen 6: S(25, -13), weighted by S(252, 344).
      {"mobility of the opened side", fen, false, TERM_MOBILITY, WHITE, pack_score(24, -17)},
      // Knights 2, bishops, rooks and queen 0: S(-124, -176).
      {"mobility of the closed side", fen, false, TERM_MOBILITY, BLACK, pack_score(-122, -236)},
      // Eight safe squares, four of them (d2 e2 d3 e3) behind the d- and
      // e-pawns: 64 * 12 * 46 / 256.
      {"space behind advanced pawns", fen, false, TERM_SPACE, WHITE, pack_score(138, 0)},
      // c5 to f5 are guarded by the white pawns: four squares, 64 * 4 * 46 / 256.
      {"space of the closed side", fen, false, TERM_SPACE, BLACK, pack_score(46, 0)},
  });
}

TEST_F(EvalOptionsTest, PassedPawnTerms) {
  check_terms({
      {"second rank", "k7/p7/8/8/8/8/4P3/K7 w - - 0 1", false, TERM_PASSED, WHITE,
       weight_score(pack_score(0, 10), PassedWeight)},
      {"third rank", "k7/p7/8/8/8/4P3/8/K7 w - - 0 1", false, TERM_PASSED, WHITE,
       weight_score(pack_score(0, 20), PassedWeight)},
      // e7 with the kings six squares from e8: 260 + 5*20*6 - 2*20*6 = 620,
      // plus the path bonus.
      {"free path, defended", "R7/4P2p/8/8/8/8/K6k/8 w - - 0 1", false, TERM_PASSED, WHITE,
       weight_score(pack_score(400, 620 + 20 * 17), PassedWeight)},
      {"free path", "8/4P2p/8/8/8/8/K6k/8 w - - 0 1", false, TERM_PASSED, WHITE,
       weight_score(pack_score(400, 620 + 20 * 15), PassedWeight)},
      {"rook behind, path defended", "R7/4P2p/8/8/8/8/K6k/4r3 w - - 0 1", false, TERM_PASSED,
       WHITE, weight_score(pack_score(400, 620 + 20 * 13), PassedWeight)},
      {"rook behind", "8/4P2p/8/8/8/8/K6k/4r3 w - - 0 1", false, TERM_PASSED, WHITE,
       weight_score(pack_score(400, 620 + 20 * 8), PassedWeight)},
      // a5: 100 + 5*6*7 - 2*6*4 - 6*4 + 6*15 = 328, then a quarter up or down.
      {"rook pawn against a knight", "7k/7p/8/P7/4K3/8/8/7n w - - 0 1", false, TERM_PASSED, WHITE,
       weight_score(pack_score(120, 328 + 82), PassedWeight)},
      {"rook pawn against a rook", "7k/7p/8/P7/4K3/8/8/7r w - - 0 1", false, TERM_PASSED, WHITE,
       weight_score(pack_score(120, 328 - 82), PassedWeight)},
      {"black pawn mirrored", "7N/8/8/4k3/p7/8/7P/7K b - - 0 1", false, TERM_PASSED, BLACK,
       weight_score(pack_score(120, 328 + 82), PassedWeight)},
      // Pawn races with no pieces: the bonus is not weighted.
      {"race won by the a-pawn", "7k/8/8/8/8/8/P6P/6K1 w - - 0 1", false, TERM_UNSTOPPABLE,
       WHITE, pack_score(0, 992)},
      {"race won by Black", "6k1/p6p/8/8/8/8/8/7K b - - 0 1", false, TERM_UNSTOPPABLE, WHITE,
       pack_score(0, -992)},
      {"equal race", "8/8/8/7p/P7/7k/8/K7 w - - 0 1", false, TERM_UNSTOPPABLE, WHITE,
       pack_score(0, 0)},
      // b4 queens in 7 plies; Black's h4 is stopped by the king but is passed,
      // so the race is not clearly decided...
      {"loser keeps a passed pawn", "7k/8/8/8/1P5p/8/6K1/8 w - - 0 1", false, TERM_UNSTOPPABLE,
       WHITE, pack_score(0, 0)},
      // ...while a blocked h4 can neither sacrifice nor be freed in time.
      {"loser's pawn blocked", "7k/8/8/8/1P5p/7P/6K1/8 w - - 0 1", false, TERM_UNSTOPPABLE,
       WHITE, pack_score(0, 1280 - 32 * 7)},
  });
}

TEST_F(EvalOptionsTest, KingAttacksCountOnlyWithQueenAndEnoughMaterial) {
  struct Case {
    const char* fen;
    bool counted;
  } cases[] = {
      {"6k1/5ppp/8/8/8/3Q4/8/5RK1 w - - 0 1", true},          // queen and rook: 3791
      {"6k1/5ppp/8/8/8/1B1Q4/8/6K1 w - - 0 1", false},        // queen and bishop: 3357
      {"6k1/5ppp/8/4N3/8/3Q4/8/6K1 w - - 0 1", false},        // queen and knight: 3338
      {"6k1/5ppp/8/4N3/8/1B1Q4/8/6K1 w - - 0 1", true},       // all three: 4174
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
  };
  for (const Case& c : cases) {
    Position pos(c.fen, false, 0);
    EvalTrace trace;
    trace_evaluation(pos, trace);
    EXPECT_EQ(trace.margins[BLACK] > 0, c.counted) << c.fen;
    EXPECT_EQ(int(trace.margins[WHITE]), 0) << c.fen;
    // The danger is what the king-safety term lost beyond its shelter.
    if (c.counted) {
      EXPECT_LT(mg_value(trace.scores[BLACK][KING]), 192);
    }
  }
}

// Attack units worked by hand. Black: king g8, pawns f7 g7 (shelter 128,
// so -4 units). White: queen h5, rook h1 (seeing through the queen to h8),
// king b1, no pawns. Queen and rook reach the ring: min(25, 2 * 8 / 2) = 8;
// five attacks next to the king (queen f7 h7 h8, rook h7 h8) and three
// undefended neighbours (f7 h7 h8): 3 * 8 = 24; g8 itself adds nothing.
// Safe queen contact checks h7 h8 (backed by the rook): 6 * 2; rook contact
// check h8 (backed by the queen): 4 * 1; both doubled with White to move.
// A knight on d5 adds a third attacker, min(25, 3 * 10 / 2) = 15, and a safe
// knight check on e7: 1.
TEST_F(EvalOptionsTest, KingDangerUnitsAndMargins) {
  struct Case {
    const char* fen;
    int danger;  // KingDangerScores[BLACK][units]
  } cases[] = {
      // 8 + 24 - 4 + 24 + 8 = 60; Aggressiveness weighs Black: 1237 * 259 / 256
      {"6k1/5pp1/8/7Q/8/8/8/1K5R w - - 0 1", 1251},
      // 8 + 24 - 4 + 12 + 4 = 44; Cowardice weighs Black: 757 * 247 / 256
      {"6k1/5pp1/8/7Q/8/8/8/1K5R b - - 0 1", 730},
      // 15 + 24 - 4 + 24 + 8 + 1 = 68, on the cap: 1280 * 259 / 256
      {"6k1/5pp1/8/3N3Q/8/8/8/1K5R w - - 0 1", 1295},
      // 15 + 24 - 4 + 12 + 4 + 1 = 52: 997 * 247 / 256
      {"6k1/5pp1/8/3N3Q/8/8/8/1K5R b - - 0 1", 961},
  };
  for (const Case& c : cases) {
    Position pos(c.fen, false, 0);
    EvalTrace trace;
    trace_evaluation(pos, trace);
    EXPECT_EQ(int(trace.margins[BLACK]), c.danger) << c.fen;
    EXPECT_EQ(int(trace.margins[WHITE]), 0) << c.fen;
    EXPECT_SCORE(trace.scores[BLACK][KING], 128 - c.danger, 0);
  }
}

TEST_F(EvalOptionsTest, OppositeBishopsScaleDown) {
  struct Case {
    const char* fen;
    int scale;
  } cases[] = {
      {"k7/8/4P3/8/8/8/b7/2B1K3 w - - 0 1", 8},      // bishops and one pawn
      {"k7/7p/4P3/8/8/8/b7/2B1K3 w - - 0 1", 32},    // bishops and more pawns
      {"k7/7p/4P3/8/8/8/b7/2B1K1N1 w - - 0 1", 50},  // and another piece
      {"k7/7p/4P3/8/8/8/1b6/2B1K1N1 w - - 0 1", 64}, // bishops of one colour
  };
  for (const Case& c : cases) {
    Position pos(c.fen, false, 0);
    EvalTrace trace;
    trace_evaluation(pos, trace);
    EXPECT_EQ(int(trace.scale), c.scale) << c.fen;
  }
}

TEST_F(EvalOptionsTest, EndgameFunctionReplacesTheEvaluation) {
  allocate_thread_tables(0);
  load_eval_weights(WHITE);
  // King and rook against king, the kings two squares apart.
  for (const char* fen : {"k7/8/K7/8/8/8/8/7R w - - 0 1", "k7/8/K7/8/8/8/8/7R b - - 0 1"}) {
    Position pos(fen, false, 0);
    EvalTrace trace;
    const Value traced = trace_evaluation(pos, trace);
    EXPECT_TRUE(trace.byEndgameFunction);
    Value margin = 123;
    const Value v = evaluate_position(pos, margin);
    EXPECT_EQ(int(margin), 0);
    EXPECT_EQ(v, traced);
    EXPECT_EQ(std::abs(v), 1270 + 100 + 100 + 15000);
    EXPECT_EQ(v > 0, pos.side_to_move() == WHITE);
  }
}

// Piles of promoted material stay well inside the non-mate range.
TEST_F(EvalOptionsTest, ResultIsBounded) {
  allocate_thread_tables(0);
  EngineOptions["Mobility (Middle Game)"] = std::string("200");
  struct Case {
    const char* fen;
    Value expected;  // for the side to move
  } cases[] = {
      {"QQQQQQQQ/QRRBBNNK/8/8/8/8/p7/k7 w - - 0 1", VALUE_EVAL_BOUND},
      {"QQQQQQQQ/QRRBBNNK/8/8/8/8/p7/k7 b - - 0 1", -VALUE_EVAL_BOUND},
      {"K7/P7/8/8/8/8/qrrbbnnk/qqqqqqqq b - - 0 1", VALUE_EVAL_BOUND},
      {"7K/8/8/8/8/8/2QQQQQQ/k7 b - - 0 1", -VALUE_EVAL_BOUND},  // lone king
  };
  for (const Case& c : cases) {
    Position pos(c.fen, false, 0);
    load_eval_weights(pos.side_to_move());
    Value margin;
    const Value v = evaluate_position(pos, margin);
    EvalTrace trace;
    EXPECT_EQ(trace_evaluation(pos, trace), v) << c.fen;
    // The endgame functions bound themselves and may stay below the bound.
    if (trace.byEndgameFunction) {
      EXPECT_LE(std::abs(v), VALUE_EVAL_BOUND) << c.fen;
      EXPECT_EQ(v > 0, c.expected > 0) << c.fen;
    } else {
      EXPECT_EQ(v, c.expected) << c.fen;
    }
  }
}

TEST_F(EvalOptionsTest, ResultIsBlendedForTheSideToMove) {
  for (const std::string& fen : evaltest::bench_fens()) {
    Position pos(fen, false, 0);
    EvalTrace trace;
    const Value v = trace_evaluation(pos, trace);
    EXPECT_EQ(v % 8, 0) << fen;
    EXPECT_EQ(v, pos.side_to_move() == WHITE ? trace.value : -trace.value) << fen;
    EXPECT_EQ(trace.value,
              scale_by_game_phase(trace.scores[WHITE][TERM_TOTAL], trace.phase, trace.scale))
        << fen;
  }
}

// Every weight option scales its term, and 0 removes it.
TEST_F(EvalOptionsTest, WeightOptionsReachTheirTerms) {
  // Open middlegame with passed pawns, space and king attacks for both.
  const char* fen = "r1b2rk1/pp1P1ppp/1qn2n2/4p3/1P2P3/P1N2N2/2Q2PPP/R1B2RK1 w - - 0 1";
  Position pos(fen, false, 0);
  EvalTrace base;
  trace_evaluation(pos, base);
  ASSERT_NE(int(base.scores[WHITE][TERM_MOBILITY]), 0);
  ASSERT_NE(int(base.scores[WHITE][TERM_PASSED]), 0);
  ASSERT_NE(int(base.scores[WHITE][TERM_SPACE]), 0);

  struct Case {
    const char* option;
    int term;
    bool midgame, endgame;
  } cases[] = {
      {"Mobility (Middle Game)", TERM_MOBILITY, true, false},
      {"Mobility (Endgame)", TERM_MOBILITY, false, true},
      {"Passed Pawns (Middle Game)", TERM_PASSED, true, false},
      {"Passed Pawns (Endgame)", TERM_PASSED, false, true},
      {"Space", TERM_SPACE, true, false},
  };
  for (const Case& c : cases) {
    evaltest::reset_eval_options();
    EngineOptions[c.option] = std::string("0");
    EvalTrace t;
    trace_evaluation(pos, t);
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      const Score got = t.scores[colour][c.term], was = base.scores[colour][c.term];
      EXPECT_EQ(mg_value(got), c.midgame ? 0 : mg_value(was)) << c.option;
      EXPECT_EQ(eg_value(got), c.endgame ? 0 : eg_value(was)) << c.option;
    }
    // Terms without that weight stay as they were.
    EXPECT_EQ(int(t.scores[WHITE][TERM_MATERIAL]), int(base.scores[WHITE][TERM_MATERIAL]));
    EXPECT_EQ(int(t.scores[WHITE][PAWN]), int(base.scores[WHITE][PAWN]));
    EXPECT_EQ(int(t.scores[WHITE][KNIGHT]), int(base.scores[WHITE][KNIGHT]));
  }
}

// Cowardice weighs the danger to the mover's king, Aggressiveness the other.
TEST_F(EvalOptionsTest, KingDangerWeightsFollowTheSideToMove) {
  // Both kings under attack by queen and rook.
  const char* fens[] = {"5rk1/6pp/3q4/8/8/3Q4/6PP/5RK1 w - - 0 1",
                        "5rk1/6pp/3q4/8/8/3Q4/6PP/5RK1 b - - 0 1"};
  for (const char* fen : fens) {
    evaltest::reset_eval_options();
    Position pos(fen, false, 0);
    const Color us = pos.side_to_move(), them = Color(us ^ 1);
    EvalTrace base;
    trace_evaluation(pos, base);
    ASSERT_GT(int(base.margins[us]), 0) << fen;
    ASSERT_GT(int(base.margins[them]), 0) << fen;

    evaltest::reset_eval_options();
    EngineOptions["Cowardice"] = std::string("0");
    EvalTrace t;
    trace_evaluation(pos, t);
    EXPECT_EQ(int(t.margins[us]), 0) << fen;
    EXPECT_EQ(int(t.margins[them]), int(base.margins[them])) << fen;

    evaltest::reset_eval_options();
    EngineOptions["Aggressiveness"] = std::string("0");
    trace_evaluation(pos, t);
    EXPECT_EQ(int(t.margins[us]), int(base.margins[us])) << fen;
    EXPECT_EQ(int(t.margins[them]), 0) << fen;

  }
}

// The trace must not touch the weights a running search reads.
TEST_F(EvalOptionsTest, TraceLeavesTheSearchWeightsAlone) {
  load_eval_weights(WHITE);
  const EvalWeightSet before = SearchEvalWeights;
  EngineOptions["Mobility (Middle Game)"] = std::string("0");
  EngineOptions["Cowardice"] = std::string("10");
  Position pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", false, 0);
  format_eval_trace(pos);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(int(SearchEvalWeights.weights[i]), int(before.weights[i]));
  for (int c = WHITE; c <= BLACK; ++c)
    for (int i = 0; i < 128; ++i)
      EXPECT_EQ(int(SearchEvalWeights.kingDanger[c][i]), int(before.kingDanger[c][i]));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

const char* const Header[] = {
    "           Eval term |    White    |    Black    |     Total     ",
    "                     |   MG    EG  |   MG    EG  |   MG     EG   ",
    "---------------------+-------------+-------------+---------------"};

TEST_F(EvalOptionsTest, TraceTextOfAQuietPosition) {
  Position pos("4k3/3pp3/8/8/8/8/3PP3/4K3 w - - 0 1", false, 0);
  const std::string expected = std::string(Header[0]) + "\n" + Header[1] + "\n" + Header[2] +
                               "\n"
                               "Material, PST, Tempo |   ---   --- |   ---   --- |   0.12   0.06 \n"
                               "  Material imbalance |   ---   --- |   ---   --- |   0.00   0.00 \n"
                               "               Pawns |   ---   --- |   ---   --- |   0.00   0.00 \n"
                               "             Knights |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 \n"
                               "             Bishops |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 \n"
                               "               Rooks |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 \n"
                               "              Queens |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 \n"
                               "            Mobility |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 \n"
                               "         King safety |  0.65  0.00 |  0.65  0.00 |  +0.00  +0.00 \n"
                               "             Threats |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 \n"
                               "        Passed pawns |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 \n"
                               "   Unstoppable pawns |   ---   --- |   ---   --- |  +0.00  +0.00 \n"
                               "               Space |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 \n"
                               "---------------------+-------------+-------------+---------------\n"
                               "               Total |   ---   --- |   ---   --- |  +0.12  +0.06 \n"
                               "\n"
                               "Uncertainty margin: White: +0.00, Black: +0.00\n"
                               "Scaling:   0.00% MG, 100.00% * 100.00% EG.\n"
                               "Total evaluation: 0.04";
  EXPECT_EQ(format_eval_trace(pos), expected);

  // Black to move: negative numbers keep their sign in every column, and
  // the total is still White's.
  Position black("4k3/3pp3/8/8/8/8/3PP3/4K3 b - - 0 1", false, 0);
  const std::vector<std::string> lines = lines_of(format_eval_trace(black));
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[3], "Material, PST, Tempo |   ---   --- |   ---   --- |  -0.12  -0.06 ");
  EXPECT_EQ(lines[17], "               Total |   ---   --- |   ---   --- |  -0.12  -0.06 ");
  EXPECT_EQ(lines[21], "Total evaluation: -0.04");
}

TEST_F(EvalOptionsTest, TraceTextOfAnEndgameFunctionIsAllZero) {
  Position pos("k7/8/8/8/8/8/8/K6R w - - 0 1", false, 0);
  const std::string single = " |   ---   --- |   ---   --- |  +0.00  +0.00 \n";
  const std::string twin = " |  0.00  0.00 |  0.00  0.00 |  +0.00  +0.00 \n";
  const std::string expected = std::string(Header[0]) + "\n" + Header[1] + "\n" + Header[2] +
                               "\n" + "Material, PST, Tempo" + single +
                               "  Material imbalance" + single + "               Pawns" + single +
                               "             Knights" + twin + "             Bishops" + twin +
                               "               Rooks" + twin + "              Queens" + twin +
                               "            Mobility" + twin + "         King safety" + twin +
                               "             Threats" + twin + "        Passed pawns" + twin +
                               "   Unstoppable pawns" + single + "               Space" + twin +
                               Header[2] + "\n" + "               Total" + single;
  EXPECT_EQ(format_eval_trace(pos), expected);
}

TEST_F(EvalOptionsTest, TraceTextLayout) {
  // In check, with king attacks, a full middlegame and phase 128.
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"}) {
    Position pos(fen, false, 0);
    const std::vector<std::string> lines = lines_of(format_eval_trace(pos));
    ASSERT_EQ(lines.size(), 22u) << fen;
    for (int i = 0; i <= 17; ++i) {
      EXPECT_EQ(lines[i].size(), 65u) << lines[i];
      EXPECT_EQ(lines[i][20], lines[i][0] == '-' ? '-' : ' ') << lines[i];
      EXPECT_EQ(lines[i][21], lines[i][0] == '-' ? '+' : '|') << lines[i];
    }
    EXPECT_EQ(lines[18], "");
    EXPECT_EQ(lines[19].rfind("Uncertainty margin: White: ", 0), 0u);
    EXPECT_EQ(lines[20].rfind("Scaling: ", 0), 0u);
    EXPECT_EQ(lines[21].rfind("Total evaluation: ", 0), 0u);
  }
  Position start("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, 0);
  const std::vector<std::string> lines = lines_of(format_eval_trace(start));
  EXPECT_EQ(lines[20], "Scaling: 100.00% MG,   0.00% * 100.00% EG.");
  EXPECT_EQ(lines[19], "Uncertainty margin: White: +0.00, Black: +0.00");
}

}  // namespace

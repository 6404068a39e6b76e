// Move-path counts against published reference figures: the strongest single
// check of generation, legality and making/unmaking moves together (on the
// checked build every move is also verified against a recomputation).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/movegen.h"
#include "board/position.h"

namespace {

// Leaf count of the legal tree, depth in plies; the last level is counted
// from the list size.
uint64_t perft(Position& pos, int depth) {
  MoveStack list[MOVE_LIST_SIZE];
  const MoveStack* end = generate<GEN_LEGAL>(pos, list);
  if (depth <= 1) return uint64_t(end - list);
  const CheckInfo ci(pos);
  uint64_t n = 0;
  for (const MoveStack* cur = list; cur != end; ++cur) {
    StateInfo st;
    pos.do_move(cur->move, st, ci, pos.move_gives_check(cur->move, ci));
    n += perft(pos, depth - 1);
    pos.undo_move(cur->move);
  }
  return n;
}

struct PerftCase {
  const char* fen;
  bool chess960;
  int depth;
  uint64_t leaves;
};

// Published reference counts: castling of every kind, en passant,
// promotions with and without capture, discovered and double checks, and
// Chess960 castling with the king or rook on unusual files.
const PerftCase Cases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", false, 3, 97862},
    {"r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1", false, 3, 13607},
    {"8/8/8/8/8/8/1k6/R3K3 w Q - 0 1", false, 4, 4573},
    {"4k2r/6K1/8/8/8/8/8/8 b k - 0 1", false, 4, 2219},
    {"7k/RR6/8/8/8/8/rr6/7K w - - 0 1", false, 3, 5300},
    {"K7/8/8/3Q4/4q3/8/8/7k b - - 0 1", false, 4, 8349},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", false, 4, 43238},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1", false, 3, 9483},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", false, 3, 9483},
    {"8/PPPk4/8/8/8/8/4Kppp/8 w - - 0 1", false, 4, 79355},
    {"3k4/3pp3/8/8/8/8/3PP3/3K4 b - - 0 1", false, 4, 2902},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", true, 3, 12189},
    {"qbbn1krn/pp3ppp/4r3/2ppp3/P1P4P/8/1P1PPPP1/QBBNRKRN w GEg - 1 9", true, 3, 21100},
    {"qrkbb1r1/ppp1pnpp/3p2n1/5p2/1P3P2/2Q3N1/P1PPP1PP/1RKBB1RN w GBgb - 0 9", true, 3, 32244},
    {"qbrk1nnr/1pp1pppp/2b5/p2p4/P2P2P1/8/1PP1PP1P/QBKRBNNR w hc - 1 9", true, 3, 18103},
    {"qrkrbbnn/pp2pp2/2pp2pp/1B6/P7/4P3/1PPP1PPP/QRKRB1NN w DBdb - 0 9", true, 3, 12653},
};

}  // namespace

TEST(Perft, ReferenceCounts) {
  for (const PerftCase& c : Cases) {
    Position pos;
    ASSERT_TRUE(pos.from_fen(c.fen, c.chess960)) << c.fen;
    const std::string fenBefore = pos.to_fen_string();
    const Key keyBefore = pos.key();
    EXPECT_EQ(perft(pos, c.depth), c.leaves) << c.fen;
    EXPECT_EQ(pos.to_fen_string(), fenBefore);
    EXPECT_EQ(pos.key(), keyBefore);
  }
}

TEST(Perft, StartPositionDepthFour) {
  Position pos;
  ASSERT_TRUE(pos.from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false));
  EXPECT_EQ(perft(pos, 4), 197281u);
}

// Speed measurement, run by hand: --gtest_also_run_disabled_tests
// --gtest_filter=*Speed*. Never part of the suite.
TEST(Perft, DISABLED_SpeedStartPositionDepthSix) {
  Position pos;
  ASSERT_TRUE(pos.from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false));
  EXPECT_EQ(perft(pos, 6), 119060324u);
}

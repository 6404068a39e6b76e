// Move-code validation against the generators, checkmate and draw tests.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "board/move.h"
#include "board/movegen.h"
#include "board/position.h"

namespace {

Position& setup(Position& pos, const char* fen) {
  EXPECT_TRUE(pos.from_fen(fen, false)) << fen;
  return pos;
}

void play(Position& pos, StateInfo* states, std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    const Move m = move_from_uci_string(pos, text);
    ASSERT_NE(m, MOVE_NONE) << text;
    pos.do_move(m, *states++);
  }
}

}  // namespace

// Every one of the 65536 codes: accepted by is_pseudo_legal and
// pl_move_is_legal exactly when it is in the legal list, and a non-special
// code accepted by is_pseudo_legal is one the generator produces.
TEST(MoveValidation, EveryCodeAgreesWithTheGenerators) {
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
      "4k3/8/8/8/8/5n2/8/r3K2R w K - 0 1",       // double check
      "4r1k1/8/8/8/8/8/8/R3K3 w Q - 0 1",         // single check along a file
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",       // check by a double-stepped pawn
  };
  for (const char* fen : fens) {
    Position pos;
    setup(pos, fen);
    MoveStack list[MOVE_LIST_SIZE];
    const MoveStack* end = generate<GEN_LEGAL>(pos, list);
    std::set<int> legal;
    for (const MoveStack* cur = list; cur != end; ++cur) legal.insert(cur->move);
    MoveStack pseudo[MOVE_LIST_SIZE];
    const MoveStack* pend =
        pos.in_check() ? generate<GEN_EVASIONS>(pos, pseudo) : generate<GEN_NON_EVASIONS>(pos, pseudo);
    std::set<int> generated;
    for (const MoveStack* cur = pseudo; cur != pend; ++cur) generated.insert(cur->move);

    const Bitboard pinned = pos.pinned_pieces();
    for (int code = 0; code < 65536; ++code) {
      const Move m = Move(code);
      const bool pl = pos.is_pseudo_legal(m);
      const bool fully = pl && pos.pl_move_is_legal(m, pinned);
      ASSERT_EQ(fully, legal.count(code) == 1) << fen << ' ' << move_to_uci_string(m, false);
      if (pl && !is_special(m)) {
        // In check the validator is looser than the evasion generator only
        // for pinned pieces, which the legality test then refuses.
        ASSERT_TRUE(generated.count(code) == 1 || (pinned & SquareMask[from_sq(m)]))
            << fen << ' ' << move_to_uci_string(m, false);
      }
    }
  }
}

TEST(MoveValidation, Examples) {
  Position pos;
  setup(pos, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_FALSE(pos.is_pseudo_legal(make_move(SQ_A7, SQ_A8)));  // promotion without the flag
  EXPECT_TRUE(pos.is_pseudo_legal(make_promotion_move(SQ_A7, SQ_A8, QUEEN)));
  EXPECT_FALSE(pos.is_pseudo_legal(Move(int(make_move(SQ_E1, SQ_E2)) | (2 << 12))));  // stray promotion bits
  EXPECT_FALSE(pos.is_pseudo_legal(MOVE_NONE));
  EXPECT_FALSE(pos.is_pseudo_legal(NULL_MOVE));
  EXPECT_FALSE(pos.is_pseudo_legal(make_move(SQ_E8, SQ_E7)));  // the enemy's piece
  setup(pos, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_TRUE(pos.is_pseudo_legal(make_move(SQ_A1, SQ_A8)));
  setup(pos, "4k3/8/8/8/8/8/P7/R3K3 w - - 0 1");
  EXPECT_FALSE(pos.is_pseudo_legal(make_move(SQ_A1, SQ_A8)));  // path now blocked
}

TEST(MateAndDraw, Checkmate) {
  Position pos;
  EXPECT_TRUE(setup(pos, "R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1").is_checkmate());
  EXPECT_FALSE(setup(pos, "R5k1/5p1p/8/8/8/8/8/4K3 b - - 0 1").is_checkmate());
  EXPECT_FALSE(setup(pos, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1").is_checkmate());  // stalemate
}

TEST(MateAndDraw, InsufficientMaterialAndFiftyMoves) {
  const struct {
    const char* fen;
    bool drawn;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/3NK3 b - - 0 1", true},
      {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 99 80", false},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 100 80", true},
      // Mated on the hundredth ply: not a draw.
      {"R5k1/5ppp/8/8/8/8/8/4K3 b - - 100 80", false},
  };
  for (const auto& c : cases) {
    Position pos;
    setup(pos, c.fen);
    EXPECT_EQ(pos.is_drawn<true>(), c.drawn) << c.fen;
    EXPECT_EQ(pos.is_drawn<false>(), c.drawn) << c.fen;
  }
}

TEST(MateAndDraw, Repetition) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  Position pos;
  StateInfo st[16];
  setup(pos, start);
  play(pos, st, {"g1f3", "g8f6", "f3g1"});
  EXPECT_FALSE(pos.is_drawn<true>());
  play(pos, st + 3, {"f6g8"});
  EXPECT_TRUE(pos.is_drawn<true>());
  EXPECT_FALSE(pos.is_drawn<false>());

  // A pawn move in between: the walk stops there.
  setup(pos, start);
  play(pos, st, {"g1f3", "g8f6", "f3g1", "e7e6", "g1f3", "f6g8", "f3g1"});
  EXPECT_FALSE(pos.is_drawn<true>());
  play(pos, st + 7, {"g8f6", "g1f3", "f6g8", "f3g1"});
  EXPECT_TRUE(pos.is_drawn<true>());

  // A null move made and taken back leaves no trace; two null moves in
  // between (the same side to move again) stop the walk.
  setup(pos, start);
  play(pos, st, {"g1f3", "g8f6"});
  StateInfo backup, backup2;
  pos.do_null_move<true>(backup);
  pos.do_null_move<false>(backup);
  play(pos, st + 2, {"f3g1", "f6g8"});
  EXPECT_TRUE(pos.is_drawn<true>());
  setup(pos, start);
  play(pos, st, {"g1f3", "g8f6"});
  pos.do_null_move<true>(backup);
  pos.do_null_move<true>(backup2);
  play(pos, st + 2, {"f3g1", "f6g8"});
  EXPECT_EQ(pos.key(), Position(start, false, 0).key());
  EXPECT_FALSE(pos.is_drawn<true>());
}

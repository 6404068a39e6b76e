// Making and unmaking moves: every incremental quantity must equal a
// recomputation from scratch after each step, and undoing must restore the
// position bit for bit.
#include <gtest/gtest.h>

#include <string>

#include "board/move.h"
#include "board/position.h"

namespace {

struct Snapshot {
  std::string fen;
  Key key, pawnKey, materialKey;
  Score psq;
  Value npm[2];
  Bitboard checkers;

  explicit Snapshot(const Position& pos)
      : fen(pos.to_fen_string()),
        key(pos.key()),
        pawnKey(pos.pawn_key()),
        materialKey(pos.material_key()),
        psq(pos.psq_score()),
        npm{pos.non_pawn_material(WHITE), pos.non_pawn_material(BLACK)},
        checkers(pos.checkers()) {}

  bool operator==(const Snapshot& o) const {
    return fen == o.fen && key == o.key && pawnKey == o.pawnKey && materialKey == o.materialKey && psq == o.psq &&
           npm[0] == o.npm[0] && npm[1] == o.npm[1] && checkers == o.checkers;
  }
};

}  // namespace

TEST(MakeMove, SpecialMovesKeepTheStateExact) {
  const struct {
    const char* fen;
    const char* move;
    bool chess960;
    const char* after;  // FEN after the move
  } cases[] = {
      // Double push without an enemy pawn beside: no en-passant square.
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 3 1", "e2e4", false, "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1"},
      // With one beside: recorded.
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", false, "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"},
      // En passant empties the captured pawn's square.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", false, "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
      // Capturing a rook on its corner takes away that castling right.
      {"r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1", "g2a8", false, "B3k2r/8/8/8/8/8/8/R3K2R b KQk - 0 1"},
      // A king move takes both rights, a rook move one.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", false, "r3k2r/8/8/8/8/8/4K3/R6R b kq - 1 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h5", false, "r3k3/8/8/7r/8/8/8/R3K2R w KQq - 1 1"},
      // Promotion with capture and check.
      {"5r1k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7f8q", false, "5Q1k/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1n", false, "4k3/8/8/8/8/8/8/n3K3 w - - 0 1"},
      // Castling resets the fifty-move counter.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 1", "e1g1", false, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 1", "e8c8", false, "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      // Chess960: the king's destination is the rook's start square, and the
      // rook's destination the king's start square.
      {"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "e1g1", true, "4k3/8/8/8/8/8/8/5RK1 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", true, "4k3/8/8/8/8/8/8/2KR4 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/1R4KR w HB - 0 1", "g1h1", true, "4k3/8/8/8/8/8/8/1R3RK1 b - - 0 1"},
  };
  for (const auto& c : cases) {
    Position pos;
    ASSERT_TRUE(pos.from_fen(c.fen, c.chess960)) << c.fen;
    const Snapshot before(pos);
    const int pliesSinceNull = pos.plies_since_null();
    const Move m = move_from_uci_string(pos, c.move);
    ASSERT_NE(m, MOVE_NONE) << c.fen << ' ' << c.move;
    StateInfo st;
    pos.do_move(m, st);
    EXPECT_EQ(pos.to_fen_string(), c.after) << c.fen << ' ' << c.move;
    EXPECT_TRUE(pos.state_is_consistent()) << c.fen << ' ' << c.move;
    EXPECT_EQ(pos.plies_since_null(), pliesSinceNull + 1);
    Position fresh;
    ASSERT_TRUE(fresh.from_fen(c.after, c.chess960));
    EXPECT_EQ(pos.key(), fresh.key()) << c.after;
    EXPECT_EQ(pos.material_key(), fresh.material_key()) << c.after;
    EXPECT_EQ(pos.pawn_key(), fresh.pawn_key()) << c.after;
    EXPECT_EQ(pos.psq_score(), fresh.psq_score()) << c.after;
    pos.undo_move(m);
    EXPECT_TRUE(Snapshot(pos) == before) << c.fen << ' ' << c.move;
    EXPECT_TRUE(pos.state_is_consistent());
  }
}

TEST(MakeMove, CapturedTypeAndCounters) {
  Position pos;
  ASSERT_TRUE(pos.from_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 12 1", false));
  StateInfo st;
  pos.do_move(make_enpassant_move(SQ_E5, SQ_D6), st);
  EXPECT_EQ(pos.captured_piece_type(), PAWN);
  EXPECT_EQ(pos.fifty_move_count(), 0);
  EXPECT_EQ(pos.nodes_searched(), 1);
  StateInfo st2;
  pos.do_move(make_move(SQ_E8, SQ_E7), st2);
  EXPECT_EQ(pos.captured_piece_type(), NO_PIECE_TYPE);
  EXPECT_EQ(pos.fifty_move_count(), 1);
  EXPECT_EQ(pos.nodes_searched(), 2);
}

TEST(MakeMove, NullMoveRestoresEverything) {
  Position pos;
  ASSERT_TRUE(pos.from_fen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 4 10", false));
  const Snapshot before(pos);
  const int plies = pos.plies_since_null();
  StateInfo backup;
  pos.do_null_move<true>(backup);
  EXPECT_EQ(pos.side_to_move(), WHITE);
  EXPECT_EQ(pos.ep_square(), NO_SQUARE);
  EXPECT_EQ(pos.plies_since_null(), 0);
  EXPECT_EQ(pos.fifty_move_count(), 5);
  EXPECT_TRUE(pos.state_is_consistent());
  pos.do_null_move<false>(backup);
  EXPECT_TRUE(Snapshot(pos) == before);
  EXPECT_EQ(pos.plies_since_null(), plies);
  EXPECT_EQ(pos.nodes_searched(), 0);
}

TEST(MakeMove, CopyKeepsTheHistoryButNotTheNodes) {
  Position pos;
  ASSERT_TRUE(pos.from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false));
  StateInfo st[4];
  const char* moves[] = {"g1f3", "g8f6", "f3g1"};
  for (int i = 0; i < 3; ++i) pos.do_move(move_from_uci_string(pos, moves[i]), st[i]);
  Position copy(pos, 3);
  EXPECT_EQ(copy.nodes_searched(), 0);
  copy.do_move(move_from_uci_string(copy, "f6g8"), st[3]);
  EXPECT_TRUE(copy.is_drawn<true>());
}

#if !VELKOR_CHECKS
// The verification the checked build runs after every move notices a state
// that disagrees with the board, here checkers left empty by a caller that
// lied about the check.
TEST(MakeMove, VerificationNoticesAWrongCheckFlag) {
  Position pos;
  ASSERT_TRUE(pos.from_fen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false));
  const CheckInfo ci(pos);
  StateInfo st;
  pos.do_move(make_move(SQ_D1, SQ_D7), st, ci, false);
  EXPECT_FALSE(pos.state_is_consistent());
  pos.undo_move(make_move(SQ_D1, SQ_D7));
  EXPECT_TRUE(pos.state_is_consistent());
}
#elif GTEST_HAS_DEATH_TEST
// On the checked build every move is verified against a recomputation, so a
// caller that lies about the check leaves a state the verification catches.
TEST(MakeMoveDeathTest, CheckedBuildCatchesAWrongCheckFlag) {
  EXPECT_DEATH(
      {
        Position pos;
        if (pos.from_fen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false)) {
          const CheckInfo ci(pos);
          StateInfo st;
          pos.do_move(make_move(SQ_D1, SQ_D7), st, ci, false);
        }
      },
      "state_is_consistent");
}
#endif

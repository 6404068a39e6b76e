// Attack questions, pins, check detection and legality of pseudo-legal moves.
#include <gtest/gtest.h>

#include "board/movegen.h"
#include "board/position.h"

namespace {

Position& setup(Position& pos, const char* fen, bool chess960 = false) {
  EXPECT_TRUE(pos.from_fen(fen, chess960)) << fen;
  return pos;
}

}  // namespace

TEST(Attacks, AttackersIgnoreTheOccupancyOfTheAttackersThemselves) {
  Position pos;
  setup(pos, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  const Bitboard withoutRook = pos.occupied_squares() & ~SquareMask[SQ_A1];
  EXPECT_TRUE(pos.attackers_of(SQ_A5, withoutRook) & SquareMask[SQ_A1]);
  EXPECT_EQ(pos.attackers_of(SQ_D2), SquareMask[SQ_E1]);
  EXPECT_EQ(Position::attacks_from(WP, SQ_E4, 0), SquareMask[SQ_D5] | SquareMask[SQ_F5]);
  EXPECT_EQ(Position::attacks_from(Piece(QUEEN), SQ_D4, 0), queen_attacks(SQ_D4, 0));
}

TEST(Attacks, PinsAndDiscoveredCheckCandidates) {
  Position pos;
  // The e2 knight is pinned by the e8 rook; the d4 knight blocks the own
  // queen's line to the black king.
  setup(pos, "4r2k/8/8/8/3N4/8/4N3/Q3K3 w - - 0 1");
  EXPECT_EQ(pos.pinned_pieces(), SquareMask[SQ_E2]);
  EXPECT_EQ(pos.discovered_check_candidates(), SquareMask[SQ_D4]);
  const CheckInfo ci(pos);
  EXPECT_EQ(ci.pinned, SquareMask[SQ_E2]);
  EXPECT_EQ(ci.dcCandidates, SquareMask[SQ_D4]);
  EXPECT_EQ(ci.checkSquares[KNIGHT], StepAttackSet[WN][SQ_H8]);
  EXPECT_EQ(ci.checkSquares[KING], 0u);
}

TEST(Attacks, MoveGivesCheck) {
  const struct {
    const char* fen;
    Move m;
    bool check;
    bool chess960;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", make_move(SQ_D1, SQ_D7), true, false},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", make_move(SQ_D1, SQ_C2), false, false},
      // A pawn alone in front of an own rook on the king's file: no
      // discovered check by pushing; on a diagonal it is one.
      {"4k3/8/8/8/8/4P3/8/K3R3 w - - 0 1", make_move(SQ_E3, SQ_E4), false, false},
      {"7k/8/8/8/8/2P5/8/B3K3 w - - 0 1", make_move(SQ_C3, SQ_C4), true, false},
      // En passant removing both pawns between a rook and the enemy king.
      {"8/8/8/K2pP2k/8/8/8/8 w - d6 0 1", make_enpassant_move(SQ_E5, SQ_D6), false, false},
      {"8/8/8/R2pP2k/8/8/8/K7 w - d6 0 1", make_enpassant_move(SQ_E5, SQ_D6), true, false},
      // Promotion checking through the square the pawn leaves.
      {"8/P7/8/8/8/8/8/k3K3 w - - 0 1", make_promotion_move(SQ_A7, SQ_A8, ROOK), true, false},
      {"8/P7/8/8/8/8/8/k3K3 w - - 0 1", make_promotion_move(SQ_A7, SQ_A8, BISHOP), false, false},
      // Castling whose rook lands on the enemy king's file.
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", make_castle_move(SQ_E1, SQ_H1), true, false},
      {"6k1/8/8/8/8/8/8/4K2R w K - 0 1", make_castle_move(SQ_E1, SQ_H1), false, false},
      // Chess960: the rook ends on the king's start square and checks along
      // the file; a king that stays on its square checks nobody.
      {"3k4/8/8/8/8/8/8/2RK4 w C - 0 1", make_castle_move(SQ_D1, SQ_C1), true, true},
      {"2k5/8/8/8/8/8/8/1R4KR w H - 0 1", make_castle_move(SQ_G1, SQ_H1), false, true},
  };
  for (const auto& c : cases) {
    Position pos;
    setup(pos, c.fen, c.chess960);
    const CheckInfo ci(pos);
    EXPECT_EQ(pos.move_gives_check(c.m, ci), c.check) << c.fen;
    // The state after the move agrees with the answer.
    StateInfo st;
    pos.do_move(c.m, st, ci, pos.move_gives_check(c.m, ci));
    EXPECT_EQ(pos.in_check(), c.check) << c.fen;
    EXPECT_TRUE(pos.state_is_consistent()) << c.fen;
  }
}

TEST(Attacks, LegalityOfPseudoLegalMoves) {
  const struct {
    const char* fen;
    Move m;
    bool legal;
  } cases[] = {
      // A pinned piece moves along its pin line, capturing the pinner too.
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", make_move(SQ_E2, SQ_E5), true},
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", make_move(SQ_E2, SQ_E8), true},
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", make_move(SQ_E2, SQ_D2), false},
      // En passant that opens the fifth rank to an enemy rook.
      {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", make_enpassant_move(SQ_E5, SQ_D6), false},
      {"8/8/8/K2pP3/8/8/8/7k w - d6 0 1", make_enpassant_move(SQ_E5, SQ_D6), true},
      // King steps into an attack, or next to the other king.
      {"4k3/8/8/8/8/8/r7/4K3 w - - 0 1", make_move(SQ_E1, SQ_E2), false},
      {"8/8/8/8/8/4k3/8/4K3 w - - 0 1", make_move(SQ_E1, SQ_E2), false},
      {"8/8/8/8/8/4k3/8/4K3 w - - 0 1", make_move(SQ_E1, SQ_F1), true},
  };
  for (const auto& c : cases) {
    Position pos;
    setup(pos, c.fen);
    EXPECT_EQ(pos.pl_move_is_legal(c.m, pos.pinned_pieces()), c.legal) << c.fen;
  }
}

TEST(Attacks, MoveAttacksSquare) {
  Position pos;
  // Moving the knight opens the rook's file to e8; the a-file was open already.
  setup(pos, "4r2k/8/8/8/4N3/8/8/R3R1K1 w - - 0 1");
  EXPECT_TRUE(pos.move_attacks_square(make_move(SQ_E4, SQ_C5), SQ_E7));
  EXPECT_FALSE(pos.move_attacks_square(make_move(SQ_E4, SQ_C5), SQ_A7));
  EXPECT_TRUE(pos.move_attacks_square(make_move(SQ_E4, SQ_C5), SQ_B7));
  EXPECT_FALSE(pos.move_attacks_square(make_move(SQ_E4, SQ_C5), SQ_H7));
}

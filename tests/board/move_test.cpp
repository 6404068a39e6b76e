// Move text: coordinate notation both ways, algebraic notation out.
#include <gtest/gtest.h>

#include <string>

#include "board/move.h"
#include "board/movegen.h"
#include "board/position.h"

namespace {

Position& setup(Position& pos, const char* fen, bool chess960 = false) {
  EXPECT_TRUE(pos.from_fen(fen, chess960)) << fen;
  return pos;
}

}  // namespace

TEST(MoveText, CoordinateNotationWritten) {
  const struct {
    Move m;
    bool chess960;
    const char* text;
  } cases[] = {
      {MOVE_NONE, false, "(none)"},
      {NULL_MOVE, false, "0000"},
      {make_move(SQ_E2, SQ_E4), false, "e2e4"},
      {make_promotion_move(SQ_E7, SQ_E8, KNIGHT), false, "e7e8n"},
      {make_promotion_move(SQ_B2, SQ_A1, QUEEN), false, "b2a1q"},
      {make_enpassant_move(SQ_E5, SQ_D6), false, "e5d6"},
      {make_castle_move(SQ_E1, SQ_H1), false, "e1g1"},
      {make_castle_move(SQ_E1, SQ_A1), false, "e1c1"},
      {make_castle_move(SQ_E8, SQ_H8), false, "e8g8"},
      {make_castle_move(SQ_E8, SQ_A8), false, "e8c8"},
      {make_castle_move(SQ_E1, SQ_H1), true, "e1h1"},
      {make_castle_move(SQ_E1, SQ_A1), true, "e1a1"},
      // The king's real destination also when the rook is not on a corner.
      {make_castle_move(SQ_E1, SQ_G1), false, "e1g1"},
      {make_castle_move(SQ_E1, SQ_B1), false, "e1c1"},
      // A king off the e-file (a Chess960 text read as standard chess): its
      // destination would read as a king step, or as none, so king to rook.
      {make_castle_move(SQ_B8, SQ_A8), false, "b8a8"},
      {make_castle_move(SQ_F1, SQ_H1), false, "f1h1"},
      {make_castle_move(SQ_G1, SQ_H1), false, "g1h1"},
      {make_castle_move(SQ_F1, SQ_G1), true, "f1g1"},
  };
  for (const auto& c : cases) EXPECT_EQ(move_to_uci_string(c.m, c.chess960), c.text);
}

TEST(MoveText, CoordinateNotationReadOnlyAsLegalMoves) {
  Position pos;
  setup(pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(move_from_uci_string(pos, "e2e4"), make_move(SQ_E2, SQ_E4));
  EXPECT_EQ(move_from_uci_string(pos, "g1f3"), make_move(SQ_G1, SQ_F3));
  for (const char* bad : {"e2e5", "", "e2", "e2e4e", "0000", "(none)", "e7e5", "E2E4", "e2e4 ", "a1a1", "e1g1"})
    EXPECT_EQ(move_from_uci_string(pos, bad), MOVE_NONE) << bad;

  // Every legal move reads back from its own text, in both notations.
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "1r2k1r1/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
      // Castling kings off the e-file, beside their plain steps.
      "4k3/8/8/8/8/8/8/5K1R w K - 0 1",
      "r5kr/8/8/8/8/8/8/R5KR w KQkq - 0 1",
      "1kr5/8/8/8/8/8/8/4K3 b k - 0 1",
  };
  for (const char* fen : fens)
    for (bool chess960 : {false, true}) {
      setup(pos, fen, chess960);
      MoveStack list[MOVE_LIST_SIZE];
      const MoveStack* end = generate<GEN_LEGAL>(pos, list);
      for (const MoveStack* cur = list; cur != end; ++cur)
        EXPECT_EQ(move_from_uci_string(pos, move_to_uci_string(cur->move, chess960)), cur->move)
            << fen << ' ' << move_to_uci_string(cur->move, chess960);
    }
}

TEST(MoveText, CastlingTextFollowsTheChess960Setting) {
  Position pos;
  // Rooks on b1 and g1: standard chess has no castling there (its text, the
  // king's step, could not tell the rook), so no move is written e1g1 / e1c1.
  setup(pos, "4k3/8/8/8/8/8/8/1R2K1R1 w KQ - 0 1");
  EXPECT_EQ(move_from_uci_string(pos, "e1g1"), MOVE_NONE);
  EXPECT_EQ(move_from_uci_string(pos, "e1c1"), MOVE_NONE);
  EXPECT_EQ(move_from_uci_string(pos, "e1b1"), MOVE_NONE);
  setup(pos, "4k3/8/8/8/8/8/8/1R2K1R1 w KQ - 0 1", true);
  EXPECT_EQ(move_from_uci_string(pos, "e1g1"), make_castle_move(SQ_E1, SQ_G1));
  EXPECT_EQ(move_from_uci_string(pos, "e1b1"), make_castle_move(SQ_E1, SQ_B1));
  EXPECT_EQ(move_from_uci_string(pos, "e1c1"), MOVE_NONE);

  setup(pos, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  EXPECT_EQ(move_from_uci_string(pos, "e8g8"), make_castle_move(SQ_E8, SQ_H8));
  EXPECT_EQ(move_from_uci_string(pos, "e8h8"), MOVE_NONE);
  setup(pos, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true);
  EXPECT_EQ(move_from_uci_string(pos, "e8h8"), make_castle_move(SQ_E8, SQ_H8));
  EXPECT_EQ(move_from_uci_string(pos, "e8g8"), MOVE_NONE);
}

TEST(MoveText, AlgebraicNotation) {
  const struct {
    const char* fen;
    Move m;
    const char* san;
  } cases[] = {
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", make_move(SQ_B1, SQ_D2), "Nbd2"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", make_move(SQ_A1, SQ_A3), "R1a3"},
      {"2k5/8/8/Q7/8/8/8/Q3Q1K1 w - - 0 1", make_move(SQ_A1, SQ_E5), "Qa1e5"},
      // The twin is pinned, so nothing needs telling apart.
      {"4k3/8/8/7b/8/5N2/8/1N1K4 w - - 0 1", make_move(SQ_B1, SQ_D2), "Nd2"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", make_enpassant_move(SQ_E5, SQ_D6), "exd6"},
      {"5r1k/4P3/8/8/8/8/8/4K3 w - - 0 1", make_promotion_move(SQ_E7, SQ_F8, QUEEN), "exf8=Q+"},
      {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", make_move(SQ_A1, SQ_A8), "Ra8#"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", make_castle_move(SQ_E1, SQ_H1), "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", make_castle_move(SQ_E8, SQ_A8), "O-O-O"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", NULL_MOVE, "(null)"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", MOVE_NONE, "(none)"},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", make_move(SQ_E2, SQ_E4), "e4"},
      {"4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", make_move(SQ_E2, SQ_D3), "exd3"},
  };
  for (const auto& c : cases) {
    Position pos;
    setup(pos, c.fen);
    const Key before = pos.key();
    EXPECT_EQ(move_to_san(pos, c.m), c.san) << c.fen;
    EXPECT_EQ(pos.key(), before);
  }
}

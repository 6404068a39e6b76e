// Static exchange evaluation on one square.
#include <gtest/gtest.h>

#include "board/position.h"

TEST(StaticExchange, Outcomes) {
  const struct {
    const char* fen;
    Move m;
    int value;
  } cases[] = {
      // Pawn takes a knight defended by a pawn.
      {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", make_move(SQ_E4, SQ_D5), 619},
      // Rook takes a pawn defended by a pawn.
      {"4k3/8/2p5/3p4/8/8/3R4/4K3 w - - 0 1", make_move(SQ_D2, SQ_D5), 198 - 1270},
      // Queen takes a pawn defended only by the king...
      {"8/8/3k4/3p4/8/8/3Q4/4K3 w - - 0 1", make_move(SQ_D2, SQ_D5), 198 - 2521},
      // ...and with a rook behind it the king cannot recapture.
      {"8/8/3k4/3p4/8/8/3Q4/3RK3 w - - 0 1", make_move(SQ_D2, SQ_D5), 198},
      // Doubled rooks against one defending rook: the rook behind joins.
      {"3r2k1/8/8/3p4/8/8/3R4/3R2K1 w - - 0 1", make_move(SQ_D2, SQ_D5), 198},
      // The same with no second rook loses the exchange.
      {"3r2k1/8/8/3p4/8/8/3R4/6K1 w - - 0 1", make_move(SQ_D2, SQ_D5), 198 - 1270},
      // A recapture opens the line behind the recapturer, so a knight that
      // takes a pawn loses itself for two pawns: through a pawn, a bishop
      // and a rook in turn.
      {"6k1/5b2/4p3/3p4/8/2N5/8/3R2K1 w - - 0 1", make_move(SQ_C3, SQ_D5), 198 - 817},
      {"7k/1q6/2b5/3p4/8/2N5/8/3R2K1 w - - 0 1", make_move(SQ_C3, SQ_D5), 198 - 817},
      {"3q3k/3r4/8/3p4/8/2N5/8/3R2K1 w - - 0 1", make_move(SQ_C3, SQ_D5), 198 - 817},
      // En passant with nothing defending the destination.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", make_enpassant_move(SQ_E5, SQ_D6), 198},
      // Quiet moves: to an unattacked square, into a pawn's attack, and the
      // same square also defended by an own pawn.
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", make_move(SQ_B1, SQ_C3), 0},
      {"4k3/8/8/8/3p4/8/8/1N2K3 w - - 0 1", make_move(SQ_B1, SQ_C3), -817},
      {"4k3/8/8/8/3p4/8/1P6/1N2K3 w - - 0 1", make_move(SQ_B1, SQ_C3), -619},
      // Castling is never an exchange.
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", make_castle_move(SQ_E1, SQ_H1), 0},
      // The king is the only, and so the cheapest, recapturer: it takes when
      // the square is not defended any more, and does not when it is.
      {"4k3/8/8/8/8/8/4p3/3RK3 b - - 0 1", make_move(SQ_E2, SQ_D1), 1270 - 198},
      {"4k3/8/8/8/b7/8/4p3/3RK3 b - - 0 1", make_move(SQ_E2, SQ_D1), 1270},
  };
  for (const auto& c : cases) {
    Position pos;
    ASSERT_TRUE(pos.from_fen(c.fen, false)) << c.fen;
    EXPECT_EQ(pos.see(c.m), c.value) << c.fen;
    EXPECT_EQ(pos.see_sign(c.m) < 0, c.value < 0) << c.fen;
  }
}

TEST(StaticExchange, SignTestShortcuts) {
  Position pos;
  ASSERT_TRUE(pos.from_fen("4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", false));
  EXPECT_EQ(pos.see_sign(make_move(SQ_E4, SQ_D5)), 1);
  EXPECT_EQ(pos.see_sign(make_move(SQ_E1, SQ_D2)), 1);
}

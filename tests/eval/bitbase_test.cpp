#include <gtest/gtest.h>

#include <string>

#include "board/types.h"
#include "eval/bitbase.h"

namespace {

Square sq(const char* s) { return make_square(BoardFile(s[0] - 'a'), BoardRank(s[1] - '1')); }

bool white_wins(const char* wk, const char* wp, const char* bk, Color stm) {
  return kpk_probe(sq(wk), sq(wp), sq(bk), stm) != 0;
}

TEST(KpkBitbase, IndexPacksPawnKingsAndSideToMove) {
  EXPECT_EQ(25208, compute_index(SQ_E1, SQ_D2, SQ_E8, WHITE));
  EXPECT_EQ(25209, compute_index(SQ_E1, SQ_D2, SQ_E8, BLACK));
  EXPECT_EQ(0, compute_index(SQ_A1, SQ_A2, SQ_A1, WHITE));
  EXPECT_EQ(196607, compute_index(SQ_H8, SQ_D7, SQ_H8, BLACK));
}

TEST(KpkBitbase, ClassifiesKnownPositions) {
  struct Case {
    const char *wk, *wp, *bk;
    bool winWhiteToMove, winBlackToMove;
  } cases[] = {
      {"d6", "d5", "d8", true, true},    // king in front on the sixth: won whoever moves
      {"d5", "d4", "d7", false, true},   // opposition: only the side to move decides
      {"d6", "d4", "d8", true, true},    // king on the sixth ahead of its pawn
      {"h1", "b5", "h8", true, true},    // the defending king is outside the pawn's square
      {"a1", "d4", "e4", false, false},  // the pawn falls
      {"b6", "a6", "b8", false, false},  // rook pawn: the defender reaches the corner
      {"b7", "a6", "c5", true, true},    // rook pawn with the defender shut out of the corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wk) + " " + c.wp + " " + c.bk);
    EXPECT_EQ(c.winWhiteToMove, white_wins(c.wk, c.wp, c.bk, WHITE));
    EXPECT_EQ(c.winBlackToMove, white_wins(c.wk, c.wp, c.bk, BLACK));
  }
}

TEST(KpkBitbase, KingBehindItsPawnWinsWithTheMove) {
  EXPECT_TRUE(white_wins("d1", "d2", "d8", WHITE));
}

TEST(KpkBitbase, StalemateOfTheDefenderIsADraw) {
  EXPECT_FALSE(white_wins("d6", "d7", "d8", BLACK));
  EXPECT_FALSE(white_wins("b6", "a7", "a8", BLACK));
}

TEST(KpkBitbase, RookPawnWithTheKingInTheCornerNeverWins) {
  for (int r = RANK_2; r <= RANK_7; ++r)
    for (int k = SQ_A1; k <= SQ_H8; ++k)
      for (Color stm : {WHITE, BLACK})
        EXPECT_FALSE(kpk_probe(Square(k), make_square(FILE_A, BoardRank(r)), SQ_A8, stm))
            << "white king " << k << " pawn rank " << r + 1 << " stm " << stm;
}

TEST(KpkBitbase, IllegalPlacementsAreNotWins) {
  EXPECT_FALSE(white_wins("d4", "d4", "h8", WHITE));  // king on its own pawn
  EXPECT_FALSE(white_wins("d4", "b2", "d5", WHITE));  // kings adjacent
  EXPECT_FALSE(white_wins("a1", "d4", "e5", WHITE));  // white to move with the king in check by the pawn
}

}  // namespace

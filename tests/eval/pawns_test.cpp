#include <gtest/gtest.h>

#include <memory>

#include "eval/pawns.h"
#include "eval/score.h"
#include "eval_test_util.h"

namespace {

Bitboard squares(std::initializer_list<Square> list) {
  Bitboard b = 0;
  for (Square s : list) b |= SquareMask[s];
  return b;
}

std::unique_ptr<PawnInfoTable> fresh_table() {
  auto table = std::make_unique<PawnInfoTable>();
  table->allocate_entries();
  return table;
}

TEST(PawnStructure, EntriesOfHandCheckedStructures) {
  struct Case {
    const char* fen;
    int mg, eg;  // weighted structure score, White minus Black
    Bitboard passedWhite, passedBlack;
    int halfOpenWhite, halfOpenBlack;
  } cases[] = {
      // One isolated, unopposed pawn: -S(60,52) weighted by S(233,201).
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", -54, -40, squares({SQ_E4}), 0, 0xEF, 0xFF},
      // Three on a file: all isolated, the rear two doubled; only the front
      // one counts as passed.
      {"4k3/8/8/8/4P3/4P3/4P3/4K3 w - - 0 1", -205, -197, squares({SQ_E4}), 0, 0xEF, 0xFF},
      // e3 is backward (its advance square f4 is watched from f5); d4 is a
      // chain pawn and passed; f5 is isolated.
      {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", 22, 3, squares({SQ_D4}), 0, 0xE7, 0xDF},
      // e4 stands beside d4: a chain pawn, never backward, and a candidate.
      {"4k3/8/5p2/8/3PP3/8/8/4K3 w - - 0 1", 92, 62, squares({SQ_D4}), 0, 0xE7, 0xDF},
      // The same structures seen from the other side.
      {"4k3/8/8/4p3/8/8/8/4K3 b - - 0 1", 54, 40, 0, squares({SQ_E5}), 0xFF, 0xEF},
      {"4k3/8/4p3/3p4/5P2/8/8/4K3 b - - 0 1", -22, -3, 0, squares({SQ_D5}), 0xDF, 0xE7},
  };
  for (const Case& c : cases) {
    auto table = fresh_table();
    Position pos(c.fen, false, 0);
    PawnInfo* e = table->pawn_entry(pos);
    EXPECT_SCORE(e->structure_score(), c.mg, c.eg);
    EXPECT_EQ(e->passed_set(WHITE), c.passedWhite) << c.fen;
    EXPECT_EQ(e->passed_set(BLACK), c.passedBlack) << c.fen;
    EXPECT_EQ(e->halfOpenFileMask[WHITE], c.halfOpenWhite) << c.fen;
    EXPECT_EQ(e->halfOpenFileMask[BLACK], c.halfOpenBlack) << c.fen;
    // A second probe of the same structure is a hit on the same entry.
    EXPECT_EQ(table->pawn_entry(pos), e);
  }
}

TEST(PawnStructure, AttacksAndHalfOpenFileQueries) {
  auto table = fresh_table();
  Position pos("4k3/p6p/8/8/8/8/P3P2P/4K3 w - - 0 1", false, 0);
  PawnInfo* e = table->pawn_entry(pos);
  EXPECT_EQ(e->attack_set(WHITE), squares({SQ_B3, SQ_D3, SQ_F3, SQ_G3}));
  EXPECT_EQ(e->attack_set(BLACK), squares({SQ_B6, SQ_G6}));
  // White pawns on a, e and h.
  EXPECT_FALSE(e->is_half_open(WHITE, FILE_A));
  EXPECT_TRUE(e->is_half_open(WHITE, FILE_B));
  EXPECT_TRUE(e->half_open_left_of(WHITE, FILE_C));   // b
  EXPECT_FALSE(e->half_open_left_of(WHITE, FILE_B));  // only a, which has a pawn
  EXPECT_TRUE(e->half_open_right_of(WHITE, FILE_E));  // f, g
  EXPECT_FALSE(e->half_open_right_of(WHITE, FILE_G)); // only h
  EXPECT_FALSE(e->half_open_right_of(WHITE, FILE_H));
}

TEST(PawnStructure, KingShelterCountsThreeRanksAndIsCachedPerSquare) {
  auto table = fresh_table();
  Position pos("k7/5P2/4P3/3P4/4K3/8/8/8 w - - 0 1", false, 0);
  PawnInfo* e = table->pawn_entry(pos);
  EXPECT_SCORE(e->shelter_score<WHITE>(pos, SQ_E4), 112, 0);  // 64 + 32 + 16
  EXPECT_EQ(e->shelterKingSq[WHITE], SQ_E4);
  EXPECT_SCORE(e->shelter_score<WHITE>(pos, SQ_E5), 0, 0);  // fifth rank: no shelter
  EXPECT_EQ(e->shelterKingSq[WHITE], SQ_E5);
  EXPECT_SCORE(e->shelter_score<WHITE>(pos, SQ_D4), 64 + 32, 0);  // f7 is off its files
  EXPECT_SCORE(e->shelter_score<BLACK>(pos, SQ_A8), 0, 0);

  Position black("8/8/8/4k3/3p4/4p3/5p2/K7 b - - 0 1", false, 0);
  e = table->pawn_entry(black);
  EXPECT_SCORE(e->shelter_score<BLACK>(black, SQ_E5), 112, 0);
}

// A pawnless position has pawn key 0; an untouched slot must not pass for
// its entry.
TEST(PawnStructure, KeyZeroIsComputedOnAFreshTable) {
  auto table = fresh_table();
  Position pos("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false, 0);
  ASSERT_EQ(pos.pawn_key(), Key(0));
  PawnInfo* e = table->pawn_entry(pos);
  EXPECT_EQ(e->key, Key(0));
  EXPECT_EQ(e->halfOpenFileMask[WHITE], 0xFF);
  EXPECT_EQ(e->halfOpenFileMask[BLACK], 0xFF);
  EXPECT_EQ(e->shelterKingSq[WHITE], NO_SQUARE);
  EXPECT_EQ(e->shelterKingSq[BLACK], NO_SQUARE);
  EXPECT_EQ(int(e->structure_score()), 0);
}

}  // namespace

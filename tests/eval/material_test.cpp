#include <gtest/gtest.h>

#include <memory>

#include "eval/material.h"

namespace {

std::unique_ptr<MaterialInfoTable> fresh_table() {
  auto table = std::make_unique<MaterialInfoTable>();
  table->allocate();
  return table;
}

TEST(MaterialTable, GeneralEntries) {
  struct Case {
    const char* fen;
    int phase, spaceFactor, imbalance, scaleWhite, scaleBlack;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 128, 64, 0, 64, 64},
      // Bishop pair against knight and bishop: (7244 - 6615) / 16.
      {"r1bqkn1r/pppppppp/8/8/8/8/PPPPPPPP/R1BQKB1R w - - 0 1", 104, 16, 39, 64, 64},
      {"rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB1R w - - 0 1", 122, 36, 44, 64, 64},
      // Rook and bishop against rook: the pawnless sides get small factors
      // (one bishop 12; none 6, though Black has less material).
      {"4k3/8/8/8/8/8/8/3RKB1r w - - 0 1", 0, 0, -3, 12, 6},
      // Equal pawnless material draws: factor 0 for both.
      {"3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", 0, 0, 0, 0, 0},
      // Queen and rook against rook and knight: n = 5878; only the weaker
      // pawnless side is scaled down.
      {"3nkr2/8/8/8/8/8/8/3QKR2 w - - 0 1", (5878 - 3998) * 128 / 11583, 0, 62, 64, 6},
      // Space counts from 11756 of non-pawn material on: knight, bishop, two
      // rooks and three queens reach it exactly (two minors: factor 4); with a
      // second knight for the bishop (11737) there is no space term.
      {"rr1qk3/p7/8/8/8/8/P7/1NBQKQ2 w - - 0 1", 85, 4, 31, 64, 64},
      {"rr1qk3/p7/8/8/8/8/P7/1NNQKQ2 w - - 0 1", 85, 0, -20, 64, 64},
  };
  for (const Case& c : cases) {
    auto table = fresh_table();
    Position pos(c.fen, false, 0);
    MaterialInfo* e = table->material_info(pos);
    EXPECT_EQ(int(e->phase_value()), c.phase) << c.fen;
    EXPECT_EQ(e->space_factor(), c.spaceFactor) << c.fen;
    EXPECT_EQ(e->imbalance, c.imbalance) << c.fen;
    EXPECT_EQ(int(e->scale_factor_for(pos, WHITE)), c.scaleWhite) << c.fen;
    EXPECT_EQ(int(e->scale_factor_for(pos, BLACK)), c.scaleBlack) << c.fen;
    EXPECT_EQ(e->eval_function(), nullptr) << c.fen;
    EXPECT_EQ(table->material_info(pos), e) << "second probe hits";
  }
}

TEST(MaterialTable, ImbalancePolynomial) {
  // Two bishops against knight and bishop, each with 8 pawns, 2 rooks, 1 queen.
  const int counts[2][8] = {{1, 8, 0, 2, 2, 1, 0, 0}, {0, 8, 1, 1, 2, 1, 0, 0}};
  EXPECT_EQ(material_imbalance<WHITE>(counts), 7244);
  EXPECT_EQ(material_imbalance<BLACK>(counts), 6615);
}

TEST(MaterialTable, PhaseRule) {
  struct Case {
    const char* fen;
    int phase;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/2QRK3 w - - 0 1", 0},                      // 3791
      {"2qrk3/8/8/8/8/8/8/2QRK3 w - - 0 1", (7582 - 3998) * 128 / 11583},
      {"r2qk2r/8/8/8/8/8/8/R2QK2R w - - 0 1", (10122 - 3998) * 128 / 11583},
      {"rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w - - 0 1", 128},
  };
  for (const Case& c : cases) {
    Position pos(c.fen, false, 0);
    EXPECT_EQ(int(MaterialInfoTable::phase_of(pos)), c.phase) << c.fen;
  }
}

enum Expect { NONE, EVAL, SCALE_W, SCALE_B, SCALE_BOTH };

TEST(MaterialTable, EndgameFunctionsAreChosenByMaterial) {
  struct Case {
    const char* fen;
    Expect kind;
    Color strong;  // of the evaluation function
  } cases[] = {
      {"k7/8/8/8/8/8/8/K6R w - - 0 1", EVAL, WHITE},   // lone king
      {"k6r/8/8/8/8/8/8/K7 w - - 0 1", EVAL, BLACK},
      {"k7/8/8/8/8/8/8/K6N w - - 0 1", EVAL, WHITE},   // one minor: a draw...
      {"k7/8/8/8/8/8/8/K6N b - - 0 1", EVAL, BLACK},   // ...bound to the side to move
      {"k7/8/8/8/8/8/8/K7 w - - 0 1", EVAL, WHITE},    // bare kings
      {"k5b1/8/8/8/8/8/8/KB6 w - - 0 1", EVAL, WHITE}, // a bishop each
      {"k7/8/8/8/8/8/P7/KB6 w - - 0 1", SCALE_W, WHITE},   // bishop and pawns
      {"k7/p7/8/8/8/8/8/KQ5r w - - 0 1", SCALE_W, WHITE},  // queen against rook and pawn
      {"k7/8/8/8/8/8/PP6/K7 w - - 0 1", SCALE_W, WHITE},   // pawns against the king
      {"k7/pp6/8/8/8/8/8/K7 w - - 0 1", SCALE_B, BLACK},
      {"k7/p7/8/8/8/8/P7/K7 w - - 0 1", SCALE_BOTH, WHITE},  // a pawn each
      {"k6r/8/8/8/8/8/P7/KR6 w - - 0 1", SCALE_W, WHITE},    // registered rook endings
      {"k6r/p7/8/8/8/8/8/KR6 w - - 0 1", SCALE_B, BLACK},
      {"k6r/8/8/8/8/8/PP6/KR6 w - - 0 1", NONE, WHITE},
  };
  for (const Case& c : cases) {
    auto table = fresh_table();
    Position pos(c.fen, false, 0);
    MaterialInfo* e = table->material_info(pos);
    if (c.kind == EVAL) {
      ASSERT_NE(e->eval_function(), nullptr) << c.fen;
      EXPECT_EQ(e->eval_function()->stronger_side(), c.strong) << c.fen;
      EXPECT_EQ(int(e->imbalance), 0);
      EXPECT_EQ(e->space_factor(), 0);
    } else {
      EXPECT_EQ(e->eval_function(), nullptr) << c.fen;
    }
    const bool w = c.kind == SCALE_W || c.kind == SCALE_BOTH;
    const bool b = c.kind == SCALE_B || c.kind == SCALE_BOTH;
    EXPECT_EQ(e->scaleFunction[WHITE] != nullptr, w) << c.fen;
    EXPECT_EQ(e->scaleFunction[BLACK] != nullptr, b) << c.fen;
    if (w) {
      EXPECT_EQ(e->scaleFunction[WHITE]->stronger_side(), WHITE);
    }
    if (b) {
      EXPECT_EQ(e->scaleFunction[BLACK]->stronger_side(), BLACK);
    }
  }
}

// Bare kings have material key 0; an untouched slot must not pass for
// their entry.
TEST(MaterialTable, KeyZeroIsComputedOnAFreshTable) {
  auto table = fresh_table();
  Position pos("8/8/4k3/8/8/3K4/8/8 w - - 0 1", false, 0);
  ASSERT_EQ(pos.material_key(), Key(0));
  MaterialInfo* e = table->material_info(pos);
  EXPECT_EQ(e->key, Key(0));
  ASSERT_NE(e->eval_function(), nullptr);
  EXPECT_EQ(int((*e->eval_function())(pos)), 0);
  EXPECT_EQ(int(e->scaleFactor[WHITE]), 64);
  EXPECT_EQ(int(e->scaleFactor[BLACK]), 64);
}

}  // namespace

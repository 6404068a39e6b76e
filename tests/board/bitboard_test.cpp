// Bitboard tables, bit scanning and counting, slider attacks, the
// pseudo-random generator and packed scores.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "board/bitboard.h"
#include "board/rng.h"
#include "board/types.h"

namespace {

// Built by shifting alone, without SquareMask, so the expected sets don't depend on the tables
// under test. Duplicates are harmless because bits are ORed, and an empty list gives 0.
Bitboard set_of(std::initializer_list<Square> squares) {
  Bitboard b = 0;
  for (Square s : squares) b |= Bitboard(1) << s;
  return b;
}

// Ray attacks square by square: the reference the magic tables must match.
Bitboard reference_attacks(PieceType pt, Square s, Bitboard occ) {
  // Each pair is a file step followed by a rank step.
  static const int rookDirs[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  static const int bishopDirs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  const int(*dirs)[2] = pt == ROOK ? rookDirs : bishopDirs;
  Bitboard result = 0;
  for (int i = 0; i < 4; ++i) {
    // Starts one step away from s, so the slider's own square is never part of the result.
    int f = file_of(s) + dirs[i][0], r = rank_of(s) + dirs[i][1];
    // File and rank are bounded separately; stepping the square number alone would let a ray run
    // from the h-file onto the a-file.
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += dirs[i][0], r += dirs[i][1]) {
      const Bitboard bit = Bitboard(1) << (r * 8 + f);
      // The bit is added before the blocker test, so a blocked ray includes the blocker and
      // nothing behind it: a rook on a1 with a3 occupied gets a2 and a3 on the file.
      result |= bit;
      if (occ & bit) break;
    }
  }
  return result;
}

}  // namespace

TEST(Rng, FixedSeedGivesPublishedSequence) {
  Rng64 a, b;
  EXPECT_EQ(a.rand(), 0xA23F7E2075FC0663ull);
  EXPECT_EQ(a.rand(), 0x87E7FBECA8338670ull);
  // Two discarded draws bring b level with a, which has already given the two checked values. From
  // there both must run in step.
  b.rand();
  b.rand();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.rand(), b.rand());
}

TEST(BitScan, EverySingleSquareAndUpperHalfSets) {
  for (Square s = SQ_A1; s <= SQ_H8; ++s) {
    Bitboard b = SquareMask[s];
    EXPECT_EQ(first_bit(b), s);
    EXPECT_EQ(pop_first_bit(&b), s);
    EXPECT_EQ(b, 0u);
    // The square with every higher square also set.
    Bitboard upper = ~Bitboard(0) << s;
    EXPECT_EQ(first_bit(upper), s);
    EXPECT_EQ(pop_first_bit(&upper), s);
    // H8 needs its own case: s + 1 would be 64 there, and shifting a 64-bit value by its full
    // width is undefined.
    EXPECT_EQ(upper, s == SQ_H8 ? 0u : ~Bitboard(0) << (s + 1));
  }
  Bitboard corners = set_of({SQ_A1, SQ_H8});
  EXPECT_EQ(pop_first_bit(&corners), SQ_A1);
  EXPECT_EQ(corners, SquareMask[SQ_H8]);
}

TEST(BitCount, BothFormsAgreeWithNaiveCount) {
  EXPECT_EQ(count_bits(~Bitboard(0)), 64);
  EXPECT_EQ(count_bits(0), 0);
  Rng64 rng;
  for (int i = 0; i < 2000; ++i) {
    const Bitboard b = rng.rand() & rng.rand();
    int naive = 0;
    // x &= x - 1 clears the lowest set bit, so the loop runs once per bit.
    for (Bitboard x = b; x; x &= x - 1) ++naive;
    EXPECT_EQ(count_bits(b), naive);
    // Keep the 15 lowest bits only for the small-set count.
    Bitboard small = 0, x = b;
    for (int k = 0; k < 15 && x; ++k) small |= SquareMask[pop_first_bit(&x)];
    EXPECT_EQ(count_bits_max15(small), count_bits(small));
  }
  for (Square s = SQ_A1; s <= SQ_H8; ++s) {
    EXPECT_EQ(count_bits_max15(RookMasks[s]), count_bits(RookMasks[s]));
    // A rook on an empty board reaches 7 squares along its file and 7 along its rank from
    // anywhere, which stays inside the limit of 15.
    EXPECT_EQ(count_bits_max15(EmptyBoardAttacks[ROOK][s]), 14);
  }
}

TEST(Tables, StepAttacks) {
  EXPECT_EQ(StepAttackSet[WN][SQ_A1], set_of({SQ_B3, SQ_C2}));
  EXPECT_EQ(StepAttackSet[BN][SQ_A1], set_of({SQ_B3, SQ_C2}));
  EXPECT_EQ(StepAttackSet[WP][SQ_A2], set_of({SQ_B3}));
  EXPECT_EQ(StepAttackSet[BP][SQ_H7], set_of({SQ_G6}));
  EXPECT_EQ(StepAttackSet[WP][SQ_E4], set_of({SQ_D5, SQ_F5}));
  EXPECT_EQ(StepAttackSet[WK][SQ_H4], set_of({SQ_G3, SQ_H3, SQ_G4, SQ_G5, SQ_H5}));
  // Guards against a step wrapping round the board edge from the h-file to the a-file.
  EXPECT_EQ(StepAttackSet[WK][SQ_H4] & FileMask[FILE_A], 0u);
  for (BoardFile f = FILE_A; f <= FILE_H; ++f) {
    EXPECT_EQ(StepAttackSet[WP][make_square(f, RANK_8)], 0u);
    EXPECT_EQ(StepAttackSet[BP][make_square(f, RANK_1)], 0u);
  }
  for (Square s = SQ_A1; s <= SQ_H8; ++s) {
    // Sliders have no step attacks, so their rows must stay empty, as must row 0.
    EXPECT_EQ(StepAttackSet[WB][s] | StepAttackSet[WR][s] | StepAttackSet[WQ][s] | StepAttackSet[0][s], 0u);
    EXPECT_EQ(StepAttackSet[WK][s], StepAttackSet[BK][s]);
  }
}

TEST(Tables, BetweenAndSpans) {
  // Both end squares are left out. Pairs that share no line, neighbours and a square with itself
  // all give the empty set.
  EXPECT_EQ(BetweenMask[SQ_A1][SQ_H8], set_of({SQ_B2, SQ_C3, SQ_D4, SQ_E5, SQ_F6, SQ_G7}));
  EXPECT_EQ(BetweenMask[SQ_A1][SQ_B3], 0u);
  EXPECT_EQ(BetweenMask[SQ_E4][SQ_E5], 0u);
  EXPECT_EQ(BetweenMask[SQ_E4][SQ_E4], 0u);
  EXPECT_EQ(BetweenMask[SQ_H1][SQ_A1], set_of({SQ_B1, SQ_C1, SQ_D1, SQ_E1, SQ_F1, SQ_G1}));
  for (Square a = SQ_A1; a <= SQ_H8; ++a)
    for (Square b = SQ_A1; b <= SQ_H8; ++b) ASSERT_EQ(BetweenMask[a][b], BetweenMask[b][a]);

  const Bitboard dToF58 = (FileMask[FILE_D] | FileMask[FILE_E] | FileMask[FILE_F]) &
                          (RankMask[RANK_5] | RankMask[RANK_6] | RankMask[RANK_7] | RankMask[RANK_8]);
  EXPECT_EQ(PassedSpanMask[WHITE][SQ_E4], dToF58);
  // From the a-file only the b-file is left to attack, and for Black the span runs down from the
  // rank below the pawn.
  EXPECT_EQ(attack_span_mask(BLACK, SQ_A5), set_of({SQ_B4, SQ_B3, SQ_B2, SQ_B1}));
  EXPECT_EQ(FileAheadMask[WHITE][SQ_E8], 0u);
  EXPECT_EQ(FileAheadMask[BLACK][SQ_E2], SquareMask[SQ_E1]);
  EXPECT_EQ(AdjacentFilesMask[FILE_A], FileMask[FILE_B]);
  EXPECT_EQ(square_distance(SQ_A1, SQ_H8), 7);
  // Distance is the larger of the file and rank differences: e4 to f6 is 1 file and 2 ranks, so 2.
  EXPECT_EQ(square_distance(SQ_E4, SQ_F6), 2);
  // The NO_SQUARE entries are neutral: ANDing with the clear mask removes nothing and ORing the
  // square mask adds nothing.
  EXPECT_EQ(SquareClearMask[NO_SQUARE], ~Bitboard(0));
  EXPECT_EQ(SquareMask[NO_SQUARE], 0u);
}

TEST(SliderAttacks, MatchRayReferenceForEveryOccupancyOfTheMask) {
  uint64_t rookEntries = 0, bishopEntries = 0;
  for (Square s = SQ_A1; s <= SQ_H8; ++s) {
    for (PieceType pt : {ROOK, BISHOP}) {
      const Bitboard mask = pt == ROOK ? RookMasks[s] : BishopMasks[s];
      (pt == ROOK ? rookEntries : bishopEntries) += uint64_t(1) << count_bits(mask);
      // Squares outside the mask, the slider's own included, change nothing.
      const Bitboard outside = ~mask;
      // The empty occupancy is a subset too and is also the value that ends the walk, hence a
      // do-while loop.
      Bitboard b = 0;
      do {
        const Bitboard expected = reference_attacks(pt, s, b);
        const Bitboard noisy = b | (outside & 0x9249249249249249ull) | SquareMask[s];
        if (pt == ROOK) {
          ASSERT_EQ(rook_attacks(s, b), expected) << s;
          ASSERT_EQ(rook_attacks(s, noisy), expected) << s;
        } else {
          ASSERT_EQ(bishop_attacks(s, b), expected) << s;
          ASSERT_EQ(bishop_attacks(s, noisy), expected) << s;
        }
        // Steps to the next subset of the mask and returns to 0 after the full mask. With mask 5
        // (binary 101), b runs 0, 1, 4, 5 and back to 0.
        b = (b - mask) & mask;
      } while (b);
    }
  }
  // The sum of 2^bits over all squares. For rooks, 4 corners with 12 mask bits, 24 edge squares
  // with 11 and 36 inner squares with 10 give 16384 + 49152 + 36864.
  EXPECT_EQ(rookEntries, 102400u);
  EXPECT_EQ(bishopEntries, 5248u);
}

TEST(SliderAttacks, MaskSizesAndExamples) {
  // The last square of each ray is not in the mask, since a piece there hides nothing behind it:
  // a1 keeps a2 to a7 and b1 to g1.
  EXPECT_EQ(count_bits(RookMasks[SQ_A1]), 12);
  EXPECT_EQ(count_bits(RookMasks[SQ_E4]), 10);
  EXPECT_EQ(count_bits(BishopMasks[SQ_A1]), 6);
  EXPECT_EQ(count_bits(BishopMasks[SQ_E4]), 9);
  EXPECT_EQ(rook_attacks(SQ_A1, 0), (FileMask[FILE_A] | RankMask[RANK_1]) & ~SquareMask[SQ_A1]);
  EXPECT_EQ(rook_attacks(SQ_A1, set_of({SQ_A2, SQ_B1})), set_of({SQ_A2, SQ_B1}));
  EXPECT_EQ(count_bits(bishop_attacks(SQ_D4, 0)), 13);
  EXPECT_EQ(count_bits(queen_attacks(SQ_D4, 0)), 27);
  EXPECT_EQ(EmptyBoardAttacks[QUEEN][SQ_D4], queen_attacks(SQ_D4, 0));
}

TEST(SliderAttacks, MagicSearchIsDeterministic) {
#if !VELKOR_IS_64BIT
  // The 32-bit index form has published multipliers for the first squares.
  EXPECT_EQ(RookMagics[SQ_A1], 0x8840800800101121ull);
  EXPECT_EQ(RookMagics[SQ_B1], 0x003E004020400020ull);
#endif
  // The multipliers are copied first because the tables are about to be built again in place.
  Bitboard rook[64], bishop[64];
  for (int s = 0; s < 64; ++s) {
    rook[s] = RookMagics[s];
    bishop[s] = BishopMagics[s];
  }
  init_bitboard_tables();
  for (int s = 0; s < 64; ++s) {
    EXPECT_EQ(RookMagics[s], rook[s]);
    EXPECT_EQ(BishopMagics[s], bishop[s]);
  }
}

TEST(Score, PackAndReadBothHalves) {
  // Mixed signs and the 16-bit limits matter most, since a negative second half borrows from the
  // first.
  const int cases[][2] = {{0, 0}, {24, 11}, {-24, -11}, {5, -3}, {-5, 3}, {-1, -1}, {32767, -32768}, {-32768, 32767}};
  for (const auto& c : cases) {
    const Score s = pack_score(c[0], c[1]);
    EXPECT_EQ(mg_value(s), c[0]);
    EXPECT_EQ(eg_value(s), c[1]);
  }
  const Score a = pack_score(100, -40), b = pack_score(-30, 70);
  EXPECT_EQ(a + b, pack_score(70, 30));
  EXPECT_EQ(a - b, pack_score(130, -110));
  EXPECT_EQ(-a, pack_score(-100, 40));
  EXPECT_EQ(a * 3, pack_score(300, -120));
  // The packed value is first * 65536 + second, here 65536 - 1. Shifting that right by 16 would
  // give 0, so reading the first half has to make up for the borrow.
  EXPECT_EQ(int32_t(pack_score(1, -1)), 65535);
  EXPECT_EQ(int32_t(pack_score(7, 7)), 7 * 65537);
}

TEST(BitboardDump, RanksEightToOneWithAMarkPerSquare) {
  // Capturing must begin before the dump, which writes to standard output.
  testing::internal::CaptureStdout();
  dump_bitboard(set_of({SQ_A1, SQ_C1, SQ_H8}));
  const std::string sep = "+---+---+---+---+---+---+---+---+\n";
  const std::string empty = "|   |   |   |   |   |   |   |   |\n";
  std::string expected = sep + "|   |   |   |   |   |   |   | X |\n";
  // Ranks 7 down to 2 hold none of the three squares.
  for (int i = 0; i < 6; ++i) expected += sep + empty;
  expected += sep + "| X |   | X |   |   |   |   |   |\n" + sep;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

// Bitboards: sets of squares as 64-bit words, the lookup tables built once at
// start-up, bit scanning and counting, and the sliding-piece attacks found by
// magic multiplication.
//
// The word size and the bit-count method are build choices
// (VELKOR_IS_64BIT, VELKOR_HW_POPCOUNT): 32-bit builds scan and count on two
// 32-bit halves and index the slider tables with two 32-bit products, so
// they never need a 64-bit multiplication.
#ifndef VELKOR_BOARD_BITBOARD_H
#define VELKOR_BOARD_BITBOARD_H

#include <cstdint>

#include "board/types.h"

// ---------------------------------------------------------------- tables

extern uint8_t ByteBitCount[256];
extern Bitboard SquareMask[65];       // [NO_SQUARE] is empty
extern Bitboard SquareClearMask[65];  // [NO_SQUARE] is every square
extern Bitboard FileMask[8];
extern Bitboard RankMask[8];
extern Bitboard AdjacentFilesMask[8];
extern Bitboard FileAndAdjacentMask[8];
extern Bitboard RanksAheadMask[2][8];
extern Bitboard FileAheadMask[2][64];
extern Bitboard PassedSpanMask[2][64];
extern Bitboard AttackSpan[2][64];
extern int DistanceTable[64][64];
extern int FirstBitTable[64];
// Squares attacked by a pawn, knight or king of the piece standing on s;
// empty rows for the sliders and for numbers that name no piece.
extern Bitboard StepAttackSet[16][64];
// Attacks on an empty board; rows BISHOP, ROOK and QUEEN are filled.
extern Bitboard EmptyBoardAttacks[8][64];
// Squares strictly between two squares on a common line, else empty.
extern Bitboard BetweenMask[64][64];

// Slider tables: relevant-occupancy masks, multipliers, shifts and the start
// of each square's block of attack sets.
extern Bitboard RookMasks[64];
extern Bitboard RookMagics[64];
extern int RookShifts[64];
extern Bitboard* RookAttacks[64];
extern Bitboard BishopMasks[64];
extern Bitboard BishopMagics[64];
extern int BishopShifts[64];
extern Bitboard* BishopAttacks[64];

// Fills every table above. Called once at start-up, before
// Position::init_tables and before any position exists.
void init_bitboard_tables();

// Prints the set as an 8x8 diagram on standard output (debugging aid).
void dump_bitboard(Bitboard b);

// ---------------------------------------------------------------- bit scan and count

#if VELKOR_IS_64BIT

inline Square first_bit(Bitboard b) { return Square(__builtin_ctzll(b)); }

inline Square pop_first_bit(Bitboard* b) {
  const Square s = first_bit(*b);
  *b &= *b - 1;
  return s;
}

#else

// Folds the lowest set bit and all bits below it into one 32-bit word whose
// product with a de Bruijn-like constant indexes FirstBitTable.
inline Square first_bit(Bitboard b) {
  const Bitboard x = b ^ (b - 1);
  const uint32_t f = uint32_t(x) ^ uint32_t(x >> 32);
  return Square(FirstBitTable[(f * 0x783A9B23u) >> 26]);
}

inline Square pop_first_bit(Bitboard* b) {
  uint32_t lo = uint32_t(*b);
  uint32_t hi = uint32_t(*b >> 32);
  uint32_t f;
  if (lo) {
    f = lo ^ (lo - 1);
    lo &= lo - 1;
  } else {
    f = ~(hi ^ (hi - 1));
    hi &= hi - 1;
  }
  *b = (Bitboard(hi) << 32) | lo;
  return Square(FirstBitTable[(f * 0x783A9B23u) >> 26]);
}

#endif

#if VELKOR_HW_POPCOUNT

inline int count_bits(Bitboard b) { return __builtin_popcountll(b); }
inline int count_bits_max15(Bitboard b) { return __builtin_popcountll(b); }

#else

inline int count_bits(Bitboard b) {
  uint32_t w = uint32_t(b);
  uint32_t v = uint32_t(b >> 32);
  w -= (w >> 1) & 0x55555555u;
  v -= (v >> 1) & 0x55555555u;
  w = (w & 0x33333333u) + ((w >> 2) & 0x33333333u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  w = (w + (w >> 4)) & 0x0F0F0F0Fu;
  v = (v + (v >> 4)) & 0x0F0F0F0Fu;
  return int(((w + v) * 0x01010101u) >> 24);
}

// Only for sets known to hold at most 15 squares: the top nibble overflows
// above that.
inline int count_bits_max15(Bitboard b) {
  uint32_t w = uint32_t(b);
  uint32_t v = uint32_t(b >> 32);
  w -= (w >> 1) & 0x55555555u;
  v -= (v >> 1) & 0x55555555u;
  w = (w & 0x33333333u) + ((w >> 2) & 0x33333333u);
  w += (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return int((w * 0x11111111u) >> 28);
}

#endif

inline bool more_than_one(Bitboard b) { return (b & (b - 1)) != 0; }

// ---------------------------------------------------------------- table readers

inline int square_distance(Square a, Square b) { return DistanceTable[a][b]; }
inline Bitboard attack_span_mask(Color c, Square s) { return AttackSpan[c][s]; }
inline bool bit_is_set(Bitboard b, Square s) { return (b & SquareMask[s]) != 0; }

// ---------------------------------------------------------------- sliding attacks

#if VELKOR_IS_64BIT

inline unsigned magic_index(Bitboard mask, Bitboard magic, int shift, Bitboard occupied) {
  return unsigned(((occupied & mask) * magic) >> shift);
}

#else

inline unsigned magic_index(Bitboard mask, Bitboard magic, int shift, Bitboard occupied) {
  const uint32_t lo = uint32_t(occupied) & uint32_t(mask);
  const uint32_t hi = uint32_t(occupied >> 32) & uint32_t(mask >> 32);
  return (lo * uint32_t(magic) ^ hi * uint32_t(magic >> 32)) >> shift;
}

#endif

// The first occupied square of each ray (of either colour) and every empty
// square before it. The occupancy may hold any squares, the slider's own too.
inline Bitboard rook_attacks(Square s, Bitboard occupied) {
  return RookAttacks[s][magic_index(RookMasks[s], RookMagics[s], RookShifts[s], occupied)];
}

inline Bitboard bishop_attacks(Square s, Bitboard occupied) {
  return BishopAttacks[s][magic_index(BishopMasks[s], BishopMagics[s], BishopShifts[s], occupied)];
}

inline Bitboard queen_attacks(Square s, Bitboard occupied) {
  return rook_attacks(s, occupied) | bishop_attacks(s, occupied);
}

#endif

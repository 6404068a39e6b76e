/*
 * Fills, once at start-up, the global lookup tables for masks, distances and piece attacks. The
 * order inside init_bitboard_tables matters: bit counts, square, file and rank masks and distances
 * come first, because the step attacks and the slider search read them. That search walks rays
 * with the slow sliding_attacks and stores the results under a magic index. The empty-board and
 * between tables come last, as they are read out of the finished slider tables.
 */
#include "board/bitboard.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/rng.h"

uint8_t ByteBitCount[256];
Bitboard SquareMask[65];
Bitboard SquareClearMask[65];
Bitboard FileMask[8];
Bitboard RankMask[8];
Bitboard AdjacentFilesMask[8];
Bitboard FileAndAdjacentMask[8];
Bitboard RanksAheadMask[2][8];
Bitboard FileAheadMask[2][64];
Bitboard PassedSpanMask[2][64];
Bitboard AttackSpan[2][64];
int DistanceTable[64][64];
int FirstBitTable[64];
Bitboard StepAttackSet[16][64];
Bitboard EmptyBoardAttacks[8][64];
Bitboard BetweenMask[64][64];

Bitboard RookMasks[64];
Bitboard RookMagics[64];
int RookShifts[64];
Bitboard* RookAttacks[64];
Bitboard BishopMasks[64];
Bitboard BishopMagics[64];
int BishopShifts[64];
Bitboard* BishopAttacks[64];

namespace {

// Each square needs two to the power of its mask size: for the rook, 4 corners of 4096, 24 edge
// squares of 2048 and 36 inner squares of 1024 make 102400.
Bitboard RookAttackTable[102400];
Bitboard BishopAttackTable[5248];

// Rotation counts for the candidate multipliers, by index form and rank of
// the square; they make the search end quickly on every square.
const int MagicBoosters[2][8] = {
    {3191, 2184, 1310, 3618, 2091, 1308, 2452, 3996},
    {1059, 3608, 605, 3234, 3326, 38, 2029, 3043}};

// Pointers to one piece's global arrays, so that one builder serves both sliders. It owns nothing
// and is filled by position, so the member order matters.
struct SliderTables {
  Bitboard* masks;
  Bitboard* magics;
  int* shifts;
  Bitboard** attacks;
  Bitboard* table;
};

uint64_t rotate_right(uint64_t x, int k) { return k == 0 ? x : (x >> k) | (x << (64 - k)); }

// Ray attacks computed square by square; used only to fill the tables.
Bitboard sliding_attacks(PieceType pt, Square s, Bitboard occupied) {
  static const int rookSteps[4] = {8, 1, -8, -1};
  static const int bishopSteps[4] = {9, -7, -9, 7};
  const int* steps = pt == ROOK ? rookSteps : bishopSteps;
  Bitboard result = 0;
  for (int i = 0; i < 4; ++i) {
    const int d = steps[i];
    // The distance test stops a ray at the side of the board: h1 is 7, and one step more gives 8,
    // which is a2, at distance 7.
    for (int t = int(s) + d; t >= 0 && t <= 63 && DistanceTable[t][t - d] == 1; t += d) {
      result |= SquareMask[t];
      if (occupied & SquareMask[t]) break;
    }
  }
  return result;
}

void build_slider_tables(PieceType pt, const SliderTables& tb) {
  static Bitboard occupancy[4096];
  static Bitboard reference[4096];
  static unsigned stamp[4096];
  unsigned attempt = 0;
  // The array is static and attempt restarts at zero, so stamps left by the previous piece could
  // otherwise pass for current ones.
  for (unsigned& v : stamp) v = 0;
  Rng64 rng;
  const int form = VELKOR_IS_64BIT ? 1 : 0;
  const int wordBits = VELKOR_IS_64BIT ? 64 : 32;
  tb.attacks[0] = tb.table;

  for (Square s = SQ_A1; s <= SQ_H8; ++s) {
    // A blocker on the last square of a ray changes nothing, so edges are left out unless the
    // slider stands on that edge. A rook on a1 keeps a2 to a7 and b1 to g1: 12 bits, 4096 subsets
    // and, with 64-bit words, a shift of 52.
    const Bitboard edges = ((RankMask[RANK_1] | RankMask[RANK_8]) & ~RankMask[rank_of(s)]) |
                           ((FileMask[FILE_A] | FileMask[FILE_H]) & ~FileMask[file_of(s)]);
    const Bitboard mask = sliding_attacks(pt, s, 0) & ~edges;
    tb.masks[s] = mask;
    tb.shifts[s] = wordBits - count_bits_max15(mask);

    // Every subset of the mask (carry-rippler), then each with its attack
    // set in order of blocker count, the sparsest first. Whether a candidate
    // passes does not depend on the order, but sparse occupancies have long,
    // mostly different attack sets, so a bad candidate clashes within a few
    // of them instead of after a hundred; that makes the search several
    // times shorter.
    // The reference array holds the subsets until they are sorted.
    int size = 0;
    int withBits[16] = {};
    Bitboard b = 0;
    do {
      reference[size++] = b;
      ++withBits[count_bits_max15(b)];
      // The subtraction carries through the bits outside the mask to the next subset: for binary
      // mask 101, b runs 0, 1, 4, 5 and then back to 0, which ends the loop.
      b = (b - mask) & mask;
    } while (b);
    int next[16];
    for (int c = 0, at = 0; c < 16; ++c) {
      next[c] = at;
      at += withBits[c];
    }
    for (int i = 0; i < size; ++i) occupancy[next[count_bits_max15(reference[i])]++] = reference[i];
    // Overwrites the unsorted subsets, so it must follow the copy into occupancy. From here on,
    // reference[i] is the attack set belonging to occupancy[i].
    for (int i = 0; i < size; ++i) reference[i] = sliding_attacks(pt, s, occupancy[i]);

    if (s < SQ_H8) tb.attacks[s + 1] = tb.attacks[s] + size;

    const int booster = MagicBoosters[form][rank_of(s)];
    // Two six-bit counts share one number: 1059 is 16 * 64 + 35, so s1 is 35 and s2 is 16.
    const int s1 = booster & 63;
    const int s2 = (booster >> 6) & 63;
    Bitboard* block = tb.attacks[s];

    for (;;) {
      Bitboard m;
      // ANDing three random words leaves few bits set. Candidates that put fewer than six bits
      // into the top byte of the product are dropped before the costly test.
      do {
        m = rng.rand();
        m = rotate_right(m, s1);
        m &= rng.rand();
        m = rotate_right(m, s2);
        m &= rng.rand();
      } while (ByteBitCount[((mask * m) >> 56) & 0xFF] < 6);

      // A slot counts as written only when stamped by this candidate, which
      // spares clearing the block before every attempt.
      ++attempt;
      tb.magics[s] = m;
      int i = 0;
      for (; i < size; ++i) {
        const unsigned k = magic_index(mask, m, tb.shifts[s], occupancy[i]);
        // Two occupancies may share a slot as long as their attack sets are equal; only a
        // different set rejects the candidate.
        if (stamp[k] != attempt) {
          stamp[k] = attempt;
          block[k] = reference[i];
        } else if (block[k] != reference[i]) {
          break;
        }
      }
      if (i == size) break;
    }
    // Slots no occupancy maps to keep nothing from failed candidates.
    for (int k = 0; k < size; ++k)
      if (stamp[k] != attempt) block[k] = 0;
  }
}

}  // namespace

void init_bitboard_tables() {
  for (int i = 0; i < 256; ++i) {
    int n = 0;
    for (int v = i; v; v &= v - 1) ++n;
    ByteBitCount[i] = uint8_t(n);
  }

  for (Square s = SQ_A1; s <= SQ_H8; ++s) {
    SquareMask[s] = Bitboard(1) << s;
    SquareClearMask[s] = ~SquareMask[s];
  }
  SquareMask[NO_SQUARE] = 0;
  SquareClearMask[NO_SQUARE] = ~Bitboard(0);

  FileMask[FILE_A] = 0x0101010101010101ull;
  RankMask[RANK_1] = 0xFFull;
  for (int i = 1; i < 8; ++i) {
    FileMask[i] = FileMask[i - 1] << 1;
    RankMask[i] = RankMask[i - 1] << 8;
  }

  for (int f = FILE_A; f <= FILE_H; ++f) {
    AdjacentFilesMask[f] = (f > FILE_A ? FileMask[f - 1] : 0) | (f < FILE_H ? FileMask[f + 1] : 0);
    FileAndAdjacentMask[f] = AdjacentFilesMask[f] | FileMask[f];
  }

  RanksAheadMask[WHITE][RANK_8] = 0;
  RanksAheadMask[BLACK][RANK_1] = 0;
  for (int r = RANK_7; r >= RANK_1; --r)
    RanksAheadMask[WHITE][r] = RankMask[r + 1] | RanksAheadMask[WHITE][r + 1];
  for (int r = RANK_2; r <= RANK_8; ++r)
    RanksAheadMask[BLACK][r] = RankMask[r - 1] | RanksAheadMask[BLACK][r - 1];

  for (Color c = WHITE; c <= BLACK; ++c)
    for (Square s = SQ_A1; s <= SQ_H8; ++s) {
      const Bitboard ahead = RanksAheadMask[c][rank_of(s)];
      const BoardFile f = file_of(s);
      FileAheadMask[c][s] = FileMask[f] & ahead;
      PassedSpanMask[c][s] = FileAndAdjacentMask[f] & ahead;
      AttackSpan[c][s] = AdjacentFilesMask[f] & ahead;
    }

  for (Square a = SQ_A1; a <= SQ_H8; ++a)
    for (Square b = SQ_A1; b <= SQ_H8; ++b) {
      const int df = std::abs(int(file_of(a)) - int(file_of(b)));
      const int dr = std::abs(int(rank_of(a)) - int(rank_of(b)));
      DistanceTable[a][b] = df > dr ? df : dr;
    }

  for (Square s = SQ_A1; s <= SQ_H8; ++s) {
    // Must fold and multiply exactly as the 32-bit first_bit does. For s = 3 both x and f are 15;
    // for s = 32 the halves 0xFFFFFFFF and 1 give 0xFFFFFFFE.
    const Bitboard x = SquareMask[s] ^ (SquareMask[s] - 1);
    const uint32_t f = uint32_t(x) ^ uint32_t(x >> 32);
    FirstBitTable[(f * 0x783A9B23u) >> 26] = int(s);
  }

  static const int pawnSteps[] = {7, 9, 0};
  static const int knightSteps[] = {17, 15, 10, 6, -6, -10, -15, -17, 0};
  static const int kingSteps[] = {9, 7, -7, -9, 8, 1, -1, -8, 0};
  for (Color c = WHITE; c <= BLACK; ++c)
    for (PieceType pt = PAWN; pt <= KING; ++pt) {
      const int* steps = pt == PAWN ? pawnSteps : pt == KNIGHT ? knightSteps : pt == KING ? kingSteps : nullptr;
      if (!steps) continue;
      const Piece pc = make_piece(c, pt);
      for (Square s = SQ_A1; s <= SQ_H8; ++s)
        for (int i = 0; steps[i]; ++i) {
          const int t = int(s) + (c == WHITE ? steps[i] : -steps[i]);
          // The distance limit drops steps that wrap round a side: a2 plus 7 is h2, at distance 7.
          if (t >= 0 && t <= 63 && DistanceTable[s][t] <= 2) StepAttackSet[pc][s] |= SquareMask[t];
        }
    }

  build_slider_tables(ROOK, {RookMasks, RookMagics, RookShifts, RookAttacks, RookAttackTable});
  build_slider_tables(BISHOP, {BishopMasks, BishopMagics, BishopShifts, BishopAttacks, BishopAttackTable});

  for (Square s = SQ_A1; s <= SQ_H8; ++s) {
    EmptyBoardAttacks[BISHOP][s] = bishop_attacks(s, 0);
    EmptyBoardAttacks[ROOK][s] = rook_attacks(s, 0);
    EmptyBoardAttacks[QUEEN][s] = EmptyBoardAttacks[BISHOP][s] | EmptyBoardAttacks[ROOK][s];
  }

  for (Square a = SQ_A1; a <= SQ_H8; ++a)
    for (Square b = SQ_A1; b <= SQ_H8; ++b) {
      BetweenMask[a][b] = 0;
      // Leaves pairs without a common line empty, and also skips a == b, where the division below
      // would be by zero.
      if (!(EmptyBoardAttacks[QUEEN][a] & SquareMask[b])) continue;
      // The step along the line: from a1 (0) to d4 (27) it is 27 / 3 = 9, which marks 9 and 18, b2
      // and c3.
      const int d = (int(b) - int(a)) / DistanceTable[a][b];
      for (int t = int(a) + d; t != int(b); t += d) BetweenMask[a][b] |= SquareMask[t];
    }
}

void dump_bitboard(Bitboard b) {
  static const char separator[] = "+---+---+---+---+---+---+---+---+\n";
  std::string text;
  for (int r = RANK_8; r >= RANK_1; --r) {
    text += separator;
    for (int f = FILE_A; f <= FILE_H; ++f)
      text += (b & SquareMask[make_square(BoardFile(f), BoardRank(r))]) ? "| X " : "|   ";
    text += "|\n";
  }
  text += separator;
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

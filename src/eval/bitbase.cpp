#include "eval/bitbase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/bitboard.h"
#include "platform/check.h"

namespace {

// 24 pawn squares (files a to d, ranks 2 to 7) x 64 x 64 x 2 sides to move.
constexpr int IndexMax = 196608;

uint32_t KpkBits[IndexMax / 32];

enum KpkState { KPK_UNKNOWN = 0, KPK_INVALID = 1, KPK_WIN = 2, KPK_DRAW = 3 };

// One byte per working state: the passes read the states of random
// successors, and a quarter of the memory keeps far more of them in cache.
using StateTable = std::vector<uint8_t>;

struct Placement {
  Color stm;
  int bksq, wksq, wpsq;
};

Placement decode(int index) {
  Placement p;
  p.stm = Color(index & 1);
  p.bksq = (index >> 1) & 63;
  p.wksq = (index >> 7) & 63;
  p.wpsq = ((index >> 13) & 3) + 8 * ((index >> 15) + 1);
  return p;
}

Bitboard bit(int s) { return SquareMask[s]; }

Bitboard king_attacks(int s) { return StepAttackSet[make_piece(WHITE, KING)][s]; }

Bitboard pawn_attacks(int s) { return StepAttackSet[make_piece(WHITE, PAWN)][s]; }

int distance(int a, int b) { return square_distance(Square(a), Square(b)); }

int index_of(int wksq, int wpsq, int bksq, Color stm) {
  return compute_index(Square(wksq), Square(wpsq), Square(bksq), stm);
}

// The decisions that need no look-ahead: illegal placements, immediate
// promotion, stalemate, a pawn lost at once, and a few blockades whose
// outcome is known.
KpkState classify_leaf(const Placement& p) {
  const int q = p.wpsq + 8;  // square in front of the pawn
  const int pawnRank = p.wpsq >> 3;
  if (p.wksq == p.wpsq || p.wksq == p.bksq || p.bksq == p.wpsq) return KPK_INVALID;
  if (king_attacks(p.wksq) & bit(p.bksq)) return KPK_INVALID;
  if (p.stm == WHITE && (pawn_attacks(p.wpsq) & bit(p.bksq))) return KPK_INVALID;

  if (pawnRank == RANK_7 && p.stm == WHITE && p.wksq != q &&
      (distance(p.bksq, q) >= 2 || (king_attacks(p.wksq) & bit(q))))
    return KPK_WIN;

  if (p.stm == BLACK) {
    const Bitboard covered = king_attacks(p.wksq) | pawn_attacks(p.wpsq);
    if (!(king_attacks(p.bksq) & ~covered)) return KPK_DRAW;
    if ((king_attacks(p.bksq) & bit(p.wpsq)) && !(king_attacks(p.wksq) & bit(p.wpsq)))
      return KPK_DRAW;
  }
  if (p.bksq == q && pawnRank <= RANK_6) return KPK_DRAW;
  if (p.stm == WHITE && p.wksq == q && p.bksq == p.wpsq + 24 && pawnRank <= RANK_4)
    return KPK_DRAW;
  if (p.bksq == 56 && file_of(Square(p.wpsq)) == FILE_A) return KPK_DRAW;
  return KPK_UNKNOWN;
}

// One step of the retrograde analysis for an undecided white-to-move entry.
KpkState classify_white(const StateTable& states, const Placement& p) {
  bool unknownSeen = false;
  auto consider = [&](int successor) {
    const int s = states[successor];
    if (s == KPK_UNKNOWN) unknownSeen = true;
    return s == KPK_WIN;
  };
  for (Bitboard b = king_attacks(p.wksq); b; b &= b - 1)
    if (consider(index_of(first_bit(b), p.wpsq, p.bksq, BLACK))) return KPK_WIN;
  const int pawnRank = p.wpsq >> 3;
  if (pawnRank <= RANK_6) {
    const int single = index_of(p.wksq, p.wpsq + 8, p.bksq, BLACK);
    if (consider(single)) return KPK_WIN;
    if (pawnRank == RANK_2 && states[single] != KPK_INVALID &&
        consider(index_of(p.wksq, p.wpsq + 16, p.bksq, BLACK)))
      return KPK_WIN;
  }
  return unknownSeen ? KPK_UNKNOWN : KPK_DRAW;
}

KpkState classify_black(const StateTable& states, const Placement& p) {
  bool unknownSeen = false;
  for (Bitboard b = king_attacks(p.bksq); b; b &= b - 1) {
    const int s = states[index_of(p.wksq, p.wpsq, first_bit(b), WHITE)];
    if (s == KPK_DRAW) return KPK_DRAW;
    if (s == KPK_UNKNOWN) unknownSeen = true;
  }
  return unknownSeen ? KPK_UNKNOWN : KPK_WIN;
}

}  // namespace

int compute_index(Square wksq, Square wpsq, Square bksq, Color stm) {
  VK_ASSERT(file_of(wpsq) <= FILE_D);
  const int r = int(stm) + 2 * int(bksq) + 128 * int(wksq) +
                8192 * (int(file_of(wpsq)) + 4 * (int(rank_of(wpsq)) - 1));
  VK_ASSERT(r >= 0 && r < IndexMax);
  return r;
}

unsigned kpk_probe(Square wksq, Square wpsq, Square bksq, Color stm) {
  const int index = compute_index(wksq, wpsq, bksq, stm);
  return KpkBits[index >> 5] & (1u << (index & 31));
}

void kpk_build() {
  StateTable states(IndexMax);
  for (int i = 0; i < IndexMax; ++i) states[i] = uint8_t(classify_leaf(decode(i)));

  // Passes update in place, so a result found early in a pass already serves
  // later entries of the same pass. Entries on cycles stay unknown: no win.
  // Each pass visits only the entries still unknown, in increasing order as
  // a pass over the whole table would; about thirty passes are needed, and
  // most entries are decided long before the last.
  std::vector<int> unknown;
  for (int i = 0; i < IndexMax; ++i)
    if (states[i] == KPK_UNKNOWN) unknown.push_back(i);
  for (bool changed = true; changed;) {
    changed = false;
    size_t kept = 0;
    for (const int i : unknown) {
      const Placement p = decode(i);
      const KpkState s = p.stm == WHITE ? classify_white(states, p) : classify_black(states, p);
      if (s != KPK_UNKNOWN) {
        states[i] = uint8_t(s);
        changed = true;
      } else {
        unknown[kept++] = i;
      }
    }
    unknown.resize(kept);
  }

  for (int i = 0; i < IndexMax / 32; ++i) KpkBits[i] = 0;
  for (int i = 0; i < IndexMax; ++i)
    if (states[i] == KPK_WIN) KpkBits[i >> 5] |= 1u << (i & 31);
}

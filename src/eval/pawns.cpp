#include "eval/pawns.h"

#include "eval/score.h"
#include "platform/check.h"

#define S(mg, eg) pack_score(mg, eg)

namespace {

// [opposed][file]
const Score IsolatedMalus[2][8] = {
    {S(37, 45), S(54, 52), S(60, 52), S(60, 52), S(60, 52), S(60, 52), S(54, 52), S(37, 45)},
    {S(25, 30), S(36, 35), S(40, 35), S(40, 35), S(40, 35), S(40, 35), S(36, 35), S(25, 30)}};

const Score DoubledMalus[2][8] = {
    {S(13, 43), S(20, 48), S(23, 48), S(23, 48), S(23, 48), S(23, 48), S(20, 48), S(13, 43)},
    {S(13, 43), S(20, 48), S(23, 48), S(23, 48), S(23, 48), S(23, 48), S(20, 48), S(13, 43)}};

const Score BackwardMalus[2][8] = {
    {S(30, 42), S(43, 46), S(49, 46), S(49, 46), S(49, 46), S(49, 46), S(43, 46), S(30, 42)},
    {S(20, 28), S(29, 31), S(33, 31), S(33, 31), S(33, 31), S(33, 31), S(29, 31), S(20, 28)}};

const Score ChainBonusByFile[8] = {S(11, -1), S(13, -1), S(13, -1), S(14, -1),
                                   S(14, -1), S(13, -1), S(13, -1), S(11, -1)};

// By the pawn's rank seen from its own side.
const Score CandidateBonusByRank[8] = {S(0, 0),   S(6, 13),   S(6, 13), S(14, 29),
                                       S(34, 68), S(83, 166), S(0, 0),  S(0, 0)};

const Score PawnTermWeight = S(233, 201);

template <Color Us>
inline Bitboard shift_forward(Bitboard b) {
  return Us == WHITE ? b << 8 : b >> 8;
}

}  // namespace

template <Color Us>
Score PawnInfoTable::evaluate_pawns(const Position& pos, Bitboard ourPawns, Bitboard theirPawns,
                                    PawnInfo* pi) {
  constexpr Color Them = (Us == WHITE ? BLACK : WHITE);
  const Bitboard allPawns = ourPawns | theirPawns;
  Score value = S(0, 0);
  (void)pos;

  Bitboard b = ourPawns;
  while (b) {
    const Square s = pop_first_bit(&b);
    VK_ASSERT(pos.piece_on(s) == make_piece(Us, PAWN));

    const int f = file_of(s);
    pi->halfOpenFileMask[Us] &= ~(1 << f);

    // The rank of s and the one just behind it (a shift, so that a pawn on
    // the edge rank never indexes outside the tables).
    Bitboard besideOrBehind = RankMask[rank_of(s)];
    besideOrBehind |= Us == WHITE ? besideOrBehind >> 8 : besideOrBehind << 8;

    const bool passed = !(theirPawns & PassedSpanMask[Us][s]);
    const bool isolated = !(ourPawns & AdjacentFilesMask[f]);
    const bool doubled = (ourPawns & FileAheadMask[Us][s]) != 0;
    const bool opposed = (theirPawns & FileAheadMask[Us][s]) != 0;
    const bool chain = (ourPawns & AdjacentFilesMask[f] & besideOrBehind) != 0;

    // Backward: no own pawn beside or behind on the adjacent files can
    // support it, it attacks no enemy pawn, and the first rank ahead where
    // an adjacent file holds a pawn shows (or is followed by) an enemy one.
    bool backward = false;
    if (!(passed | isolated | chain) && !(ourPawns & attack_span_mask(Them, s)) &&
        !(theirPawns & StepAttackSet[make_piece(Us, PAWN)][s])) {
      Bitboard w = StepAttackSet[make_piece(Us, PAWN)][s];
      while (w && !(w & allPawns)) w = shift_forward<Us>(w);
      backward = ((w | shift_forward<Us>(w)) & theirPawns) != 0;
    }

    VK_ASSERT(opposed | passed | ((attack_span_mask(Us, s) & theirPawns) != 0));

    bool candidate = false;
    if (!(opposed | passed | backward | isolated)) {
      Bitboard helpers = ourPawns & attack_span_mask(Them, s + (Us == WHITE ? 8 : -8));
      Bitboard sentries = theirPawns & attack_span_mask(Us, s);
      candidate = helpers && count_bits_max15(helpers) >= count_bits_max15(sentries);
    }

    // Of two passed pawns on a file only the front one is recorded.
    if (passed && !doubled) pi->passed[Us] |= SquareMask[s];

    if (isolated) value -= IsolatedMalus[opposed][f];
    if (doubled) value -= DoubledMalus[opposed][f];
    if (backward) value -= BackwardMalus[opposed][f];
    if (chain) value += ChainBonusByFile[f];
    if (candidate) value += CandidateBonusByRank[relative_rank(Us, s)];
  }
  return value;
}

template Score PawnInfoTable::evaluate_pawns<WHITE>(const Position&, Bitboard, Bitboard,
                                                    PawnInfo*);
template Score PawnInfoTable::evaluate_pawns<BLACK>(const Position&, Bitboard, Bitboard,
                                                    PawnInfo*);

PawnInfo* PawnInfoTable::fill_entry(const Position& pos, Key k, PawnInfo* e) {
  const Bitboard W = pos.pieces(PAWN, WHITE);
  const Bitboard B = pos.pieces(PAWN, BLACK);

  e->attacks[WHITE] = ((W << 7) & ~FileMask[FILE_H]) | ((W << 9) & ~FileMask[FILE_A]);
  e->attacks[BLACK] = ((B >> 9) & ~FileMask[FILE_H]) | ((B >> 7) & ~FileMask[FILE_A]);
  e->key = k;
  e->passed[WHITE] = e->passed[BLACK] = 0;
  e->shelterKingSq[WHITE] = e->shelterKingSq[BLACK] = NO_SQUARE;
  e->halfOpenFileMask[WHITE] = e->halfOpenFileMask[BLACK] = 0xFF;

  Score w = evaluate_pawns<WHITE>(pos, W, B, e);
  Score b = evaluate_pawns<BLACK>(pos, B, W, e);
  e->score = weight_score(w - b, PawnTermWeight);
  return e;
}

template <Color Us>
Score PawnInfo::compute_king_shelter(const Position& pos, Square ksq) {
  int total = 0;
  const int kr = relative_rank(Us, ksq);
  if (kr < RANK_5) {
    const Bitboard pawns = pos.pieces(PAWN, Us) & FileAndAdjacentMask[file_of(ksq)];
    const int r = rank_of(ksq);
    const int step = Us == WHITE ? 1 : -1;
    // The three ranks in front of the king; kr <= 3 keeps them on the board.
    total = 64 * count_bits_max15(pawns & RankMask[r + step]) +
            32 * count_bits_max15(pawns & RankMask[r + 2 * step]) +
            16 * count_bits_max15(pawns & RankMask[r + 3 * step]);
  }
  shelterKingSq[Us] = ksq;
  shelter[Us] = S(total, 0);
  return shelter[Us];
}

template Score PawnInfo::compute_king_shelter<WHITE>(const Position&, Square);
template Score PawnInfo::compute_king_shelter<BLACK>(const Position&, Square);

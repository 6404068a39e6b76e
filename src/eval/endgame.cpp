#include "eval/endgame.h"

#include <cstdlib>

#include "board/bitboard.h"
#include "board/position.h"
#include "eval/bitbase.h"
#include "eval/score.h"
#include "platform/check.h"

namespace {

// Bonus for driving a lone king to the edge and the corners.
const int EdgeMateBonus[64] = {
    100, 90, 80, 70, 70, 80, 90, 100,  //
    90,  70, 60, 50, 50, 60, 70, 90,   //
    80,  60, 40, 30, 30, 40, 60, 80,   //
    70,  50, 30, 20, 20, 30, 50, 70,   //
    70,  50, 30, 20, 20, 30, 50, 70,   //
    80,  60, 40, 30, 30, 40, 60, 80,   //
    90,  70, 60, 50, 50, 60, 70, 90,   //
    100, 90, 80, 70, 70, 80, 90, 100};

// Bonus for driving the king towards a1 or h8, the corners a dark-squared
// bishop controls (KBNK mirrors the board for a light-squared one).
const int CornerMateBonus[64] = {
    200, 190, 180, 170, 160, 150, 140, 130,  //
    190, 180, 170, 160, 150, 140, 130, 140,  //
    180, 170, 155, 140, 140, 125, 140, 150,  //
    170, 160, 140, 120, 110, 140, 150, 160,  //
    160, 150, 140, 110, 120, 140, 160, 170,  //
    150, 140, 125, 140, 140, 155, 170, 180,  //
    140, 130, 140, 150, 160, 170, 180, 190,  //
    130, 140, 150, 160, 170, 180, 190, 200};

// By the distance between the two kings.
const int KingProximityBonus[8] = {0, 0, 100, 80, 60, 40, 20, 10};

// By the distance between the weak king and its knight.
const int KnightDistanceBonus[8] = {0, 10, 14, 20, 30, 42, 58, 80};

// A lone king's opponent may hold any amount of promoted material. Its
// material term counts in full up to three queens and a rook (every position
// a real game is likely to reach), then at 1/32, so that more material still
// scores more, and is finally capped so that the sum with the sure-win bonus
// and the mating bonuses (at most 200) never exceeds the evaluation bound,
// far from the mate scores and from the 16-bit fields of the transposition
// table.
constexpr int LoneKingMaterialKnee = 9000;
constexpr int LoneKingMaterialCap = VALUE_EVAL_BOUND - VALUE_SURE_WIN - 200;
static_assert(LoneKingMaterialKnee < LoneKingMaterialCap, "the knee lies below the cap");

int lone_king_material(int material) {
  if (material > LoneKingMaterialKnee) material = LoneKingMaterialKnee + (material - LoneKingMaterialKnee) / 32;
  return material < LoneKingMaterialCap ? material : LoneKingMaterialCap;
}

int distance(Square a, Square b) { return square_distance(a, b); }

// 1 on light squares (file + rank odd), 0 on dark ones such as a1.
int light_square(Square s) { return (int(file_of(s)) + int(rank_of(s))) & 1; }
bool opposite_colors(Square a, Square b) { return light_square(a) != light_square(b); }

// Left to right: a1 <-> h1.
Square mirror_square(Square s) { return Square(int(s) ^ 7); }
Square square_at(int file, int rank) { return make_square(BoardFile(file), BoardRank(rank)); }

// The i-th square in the piece list of colour c and type pt.
Square square_of(const Position& pos, Color c, PieceType pt, int i = 0) {
  return pos.piece_list(c, pt)[i];
}

// v is from the strong side's point of view; the evaluation wants the side
// to move's.
Value for_side_to_move(const Position& pos, Color strong, int v) {
  return clamp_eval(pos.side_to_move() == strong ? v : -v);
}

// KPK lookups are made with a white pawn on files a to d: flip a black pawn
// side, mirror a pawn on files e to h.
bool kpk_win(const Position& pos, Color strong, Square* normalisedPawn = nullptr) {
  Square wk = pos.king_square(strong);
  Square wp = square_of(pos, strong, PAWN);
  Square bk = pos.king_square(Color(strong ^ 1));
  Color stm = pos.side_to_move() == strong ? WHITE : BLACK;
  if (strong == BLACK) {
    wk = flip_square(wk);
    wp = flip_square(wp);
    bk = flip_square(bk);
  }
  if (file_of(wp) >= FILE_E) {
    wk = mirror_square(wk);
    wp = mirror_square(wp);
    bk = mirror_square(bk);
  }
  if (normalisedPawn) *normalisedPawn = wp;
  return kpk_probe(wk, wp, bk, stm) != 0;
}

}  // namespace

// Lone king against material enough to mate: drive it to the edge, bring the
// kings together.
template <>
Value Endgame<KAnyK, Value>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(weakerSide) == VALUE_ZERO);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == VALUE_ZERO);
  const Square winnerK = pos.king_square(strongerSide);
  const Square loserK = pos.king_square(weakerSide);

  const int material =
      lone_king_material(pos.non_pawn_material(strongerSide) + PawnValueEndgame * pos.piece_count(strongerSide, PAWN));
  int v = material + EdgeMateBonus[loserK] + KingProximityBonus[distance(winnerK, loserK)];
  if (pos.piece_count(strongerSide, QUEEN) || pos.piece_count(strongerSide, ROOK) ||
      pos.piece_count(strongerSide, BISHOP) > 1)
    v += VALUE_SURE_WIN;
  return for_side_to_move(pos, strongerSide, v);
}

// Bishop and knight mate only in a corner of the bishop's colour.
template <>
Value Endgame<KBNK, Value>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(weakerSide) == VALUE_ZERO);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == VALUE_ZERO);
  VK_ASSERT(pos.non_pawn_material(strongerSide) == KnightValueMidgame + BishopValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, BISHOP) == 1);
  VK_ASSERT(pos.piece_count(strongerSide, KNIGHT) == 1);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 0);
  Square winnerK = pos.king_square(strongerSide);
  Square loserK = pos.king_square(weakerSide);
  const Square bishop = square_of(pos, strongerSide, BISHOP);

  // Mirror left to right for a light-squared bishop, so its corners become
  // a1 and h8.
  if (light_square(bishop)) {
    winnerK = mirror_square(winnerK);
    loserK = mirror_square(loserK);
  }
  const int v = VALUE_SURE_WIN + KingProximityBonus[distance(winnerK, loserK)] + CornerMateBonus[loserK];
  return for_side_to_move(pos, strongerSide, v);
}

template <>
Value Endgame<KPK, Value>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == VALUE_ZERO);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == VALUE_ZERO);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 1);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 0);
  Square pawn;
  if (!kpk_win(pos, strongerSide, &pawn)) return VALUE_ZERO;
  return for_side_to_move(pos, strongerSide, VALUE_SURE_WIN + PawnValueEndgame + rank_of(pawn));
}

// Rook against pawn: usually won, unless the defending king escorts the pawn
// while the attacking king is far away.
template <>
Value Endgame<KRKP, Value>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == RookValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 0);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == 0);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 1);
  Square wk = pos.king_square(strongerSide);
  Square rook = square_of(pos, strongerSide, ROOK);
  Square bk = pos.king_square(weakerSide);
  Square pawn = square_of(pos, weakerSide, PAWN);
  if (strongerSide == BLACK) {
    wk = flip_square(wk);
    rook = flip_square(rook);
    bk = flip_square(bk);
    pawn = flip_square(pawn);
  }
  // Now the pawn runs towards the first rank.
  const Square front = Square(pawn - 8);
  const Square queening = square_at(file_of(pawn), RANK_1);
  const int tempo = pos.side_to_move() == strongerSide;

  int v;
  if (file_of(wk) == file_of(pawn) && wk < pawn)
    v = RookValueEndgame - distance(wk, pawn);
  else if (distance(bk, pawn) - (1 - tempo) >= 3 && distance(bk, rook) >= 3)
    v = RookValueEndgame - distance(wk, pawn);
  else if (rank_of(bk) <= RANK_3 && distance(bk, pawn) == 1 && rank_of(wk) >= RANK_4 &&
           distance(wk, pawn) - tempo >= 3)
    v = 80 - 8 * distance(wk, pawn);
  else
    v = 200 + 8 * (distance(pawn, queening) + distance(bk, front) - distance(wk, front));
  return for_side_to_move(pos, strongerSide, v);
}

// Rook against bishop is a draw with accurate defence: only the edge counts.
template <>
Value Endgame<KRKB, Value>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == RookValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 0);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == BishopValueMidgame);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 0);
  VK_ASSERT(pos.piece_count(weakerSide, BISHOP) == 1);
  return for_side_to_move(pos, strongerSide, EdgeMateBonus[pos.king_square(weakerSide)]);
}

// Rook against knight: the chances grow when the knight strays from its king.
template <>
Value Endgame<KRKN, Value>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == RookValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 0);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == KnightValueMidgame);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 0);
  VK_ASSERT(pos.piece_count(weakerSide, KNIGHT) == 1);
  const Square loserK = pos.king_square(weakerSide);
  const Square knight = square_of(pos, weakerSide, KNIGHT);
  const int v = EdgeMateBonus[loserK] + KnightDistanceBonus[distance(loserK, knight)];
  return for_side_to_move(pos, strongerSide, v);
}

template <>
Value Endgame<KQKR, Value>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == QueenValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 0);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == RookValueMidgame);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 0);
  const Square winnerK = pos.king_square(strongerSide);
  const Square loserK = pos.king_square(weakerSide);
  const int v = QueenValueEndgame - RookValueEndgame + EdgeMateBonus[loserK] +
                KingProximityBonus[distance(winnerK, loserK)];
  return for_side_to_move(pos, strongerSide, v);
}

// Two bishops against knight: push the knight away from its king and towards
// the edge, where it controls few squares.
template <>
Value Endgame<KBBKN, Value>::operator()(const Position& pos) const {
  VK_ASSERT(pos.piece_count(strongerSide, BISHOP) == 2);
  VK_ASSERT(pos.non_pawn_material(strongerSide) == 2 * BishopValueMidgame);
  VK_ASSERT(pos.piece_count(weakerSide, KNIGHT) == 1);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == KnightValueMidgame);
  VK_ASSERT(!pos.pieces(PAWN));
  const Square winnerK = pos.king_square(strongerSide);
  const Square loserK = pos.king_square(weakerSide);
  const Square knight = square_of(pos, weakerSide, KNIGHT);
  const int knightSquares = count_bits(StepAttackSet[make_piece(weakerSide, KNIGHT)][knight]);
  const int v = BishopValueEndgame + KingProximityBonus[distance(winnerK, loserK)] +
                32 * distance(loserK, knight) + 8 * (8 - knightSquares);
  return for_side_to_move(pos, strongerSide, v);
}

// Two knights cannot force mate.
template <>
Value Endgame<KNNK, Value>::operator()(const Position&) const {
  return VALUE_ZERO;
}

// Only minor pieces, at most two a side: drawn.
template <>
Value Endgame<KMinorsKMinors, Value>::operator()(const Position&) const {
  return VALUE_ZERO;
}

// Bishop and pawns all on a rook file, with a bishop that does not control
// the promotion square: the defending king in front of the pawns holds.
template <>
ScaleFactor Endgame<KBPawnsK, ScaleFactor>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == BishopValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, BISHOP) == 1);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) >= 1);
  const Bitboard pawns = pos.pieces(PAWN, strongerSide);
  const int f = file_of(square_of(pos, strongerSide, PAWN));
  if ((f != FILE_A && f != FILE_H) || (pawns & ~FileMask[f])) return SCALE_UNSET;

  const Square queening = relative_square(strongerSide, square_at(f, RANK_8));
  if (!opposite_colors(square_of(pos, strongerSide, BISHOP), queening)) return SCALE_UNSET;

  const Square k = pos.king_square(weakerSide);
  if (std::abs(int(file_of(k)) - f) > 1) return SCALE_UNSET;

  // Relative rank of the most advanced pawn.
  int rank = RANK_1;
  for (const Square* s = pos.piece_list(strongerSide, PAWN); *s != NO_SQUARE; ++s)
    if (int(relative_rank(strongerSide, *s)) > rank) rank = relative_rank(strongerSide, *s);
  VK_ASSERT(rank >= RANK_2 && rank <= RANK_7);

  if (distance(k, queening) <= 1 || int(relative_rank(strongerSide, k)) >= rank) return SCALE_DRAW;
  return SCALE_UNSET;
}

// Queen against rook and pawns: the rook on its third rank defended by a
// pawn, the king behind, is a fortress.
template <>
ScaleFactor Endgame<KQKRPawns, ScaleFactor>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == QueenValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, QUEEN) == 1);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 0);
  VK_ASSERT(pos.piece_count(weakerSide, ROOK) == 1);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) >= 1);
  const Square kingSq = pos.king_square(weakerSide);
  const Square rookSq = square_of(pos, weakerSide, ROOK);
  const Bitboard pawns = pos.pieces(PAWN, weakerSide);

  if (relative_rank(weakerSide, kingSq) <= RANK_2 &&
      relative_rank(weakerSide, pos.king_square(strongerSide)) >= RANK_4 &&
      relative_rank(weakerSide, rookSq) == RANK_3 &&
      (pawns & RankMask[relative_rank(weakerSide, RANK_2)]) &&
      (pawns & StepAttackSet[make_piece(weakerSide, KING)][kingSq]) &&
      (pawns & StepAttackSet[make_piece(strongerSide, PAWN)][rookSq]))
    return SCALE_DRAW;
  return SCALE_UNSET;
}

// Rook and pawn against rook: the known drawing set-ups (defending king in
// front of the pawn, checks from behind or the side) and a few clear wins,
// which scale above normal.
template <>
ScaleFactor Endgame<KRPKR, ScaleFactor>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == RookValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 1);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == RookValueMidgame);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 0);
  Square wk = pos.king_square(strongerSide);
  Square wr = square_of(pos, strongerSide, ROOK);
  Square wp = square_of(pos, strongerSide, PAWN);
  Square bk = pos.king_square(weakerSide);
  Square br = square_of(pos, weakerSide, ROOK);
  if (strongerSide == BLACK) {
    wk = flip_square(wk);
    wr = flip_square(wr);
    wp = flip_square(wp);
    bk = flip_square(bk);
    br = flip_square(br);
  }
  if (file_of(wp) >= FILE_E) {
    wk = mirror_square(wk);
    wr = mirror_square(wr);
    wp = mirror_square(wp);
    bk = mirror_square(bk);
    br = mirror_square(br);
  }
  // Now white plays up the board with a pawn on files a to d. Ranks below
  // are counted from 1, as on the board.
  const int f = file_of(wp);
  const int r = rank_of(wp) + 1;
  const Square queening = square_at(f, RANK_8);
  const Square front = Square(wp + 8);
  const int tempo = pos.side_to_move() == strongerSide;
  auto rank1 = [](Square s) { return int(rank_of(s)) + 1; };

  // Defending king on the queening square, rook cutting off from the third
  // rank (the Philidor position).
  if (r <= 5 && distance(bk, queening) <= 1 && wk <= 39 &&
      (rank1(br) == 6 || (r <= 3 && rank1(wr) != 6)))
    return SCALE_DRAW;

  // Pawn on the sixth: checks from behind.
  if (r == 6 && distance(bk, queening) <= 1 && rank1(wk) + tempo <= 6 &&
      (rank1(br) == 1 || (!tempo && std::abs(int(file_of(br)) - f) >= 3)))
    return SCALE_DRAW;

  if (r >= 6 && bk == queening && rank1(br) == 1 && (!tempo || distance(wk, wp) >= 2))
    return SCALE_DRAW;

  // Rook pawn on a7 with the rook in front of it and the defending king on
  // g7 or h7.
  if (wp == 48 && wr == 56 && (bk == 54 || bk == 55) && file_of(br) == FILE_A &&
      (rank1(br) <= 3 || file_of(wk) >= FILE_D || rank1(wk) <= 5))
    return SCALE_DRAW;

  // Defending king blocks the pawn and the attacking king is far.
  if (r <= 5 && bk == front && distance(wk, wp) - tempo >= 2 && distance(wk, br) - tempo >= 2)
    return SCALE_DRAW;

  // Pawn on the seventh supported by its rook from the side and the king
  // closer to the queening square: won.
  if (r == 7 && f != FILE_A && file_of(wr) == f && wr != queening &&
      distance(wk, queening) < distance(bk, queening) - 2 + tempo &&
      distance(wk, queening) < distance(bk, wr) + tempo)
    return ScaleFactor(128 - 2 * distance(wk, queening));

  // Rook behind the pawn and the attacking king in front: won.
  if (f != FILE_A && file_of(wr) == f && wr < wp &&
      distance(wk, queening) < distance(bk, queening) - 2 + tempo &&
      distance(wk, front) < distance(bk, front) - 2 + tempo &&
      (distance(bk, wr) + tempo >= 3 ||
       (distance(wk, queening) < distance(bk, wr) + tempo && distance(wk, front) < distance(bk, wr) + tempo)))
    return ScaleFactor(128 - 8 * distance(wp, queening) - 2 * distance(wk, queening));

  // Pawn not far advanced and the defending king in front of it: drawish.
  if (r <= 4 && bk > wp) {
    if (file_of(bk) == f) return ScaleFactor(10);
    if (std::abs(int(file_of(bk)) - f) == 1 && distance(wk, bk) > 2)
      return ScaleFactor(24 - 2 * distance(wk, bk));
  }
  return SCALE_UNSET;
}

// Rook and two pawns against rook and pawn, no passed pawn, the defending
// king in front of the pawns: hard to win.
template <>
ScaleFactor Endgame<KRPPKRP, ScaleFactor>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == RookValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 2);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == RookValueMidgame);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 1);
  const Square p1 = square_of(pos, strongerSide, PAWN, 0);
  const Square p2 = square_of(pos, strongerSide, PAWN, 1);
  if (pos.pawn_is_passed(strongerSide, p1) || pos.pawn_is_passed(strongerSide, p2)) return SCALE_UNSET;

  const Square k = pos.king_square(weakerSide);
  const int r1 = relative_rank(strongerSide, p1), r2 = relative_rank(strongerSide, p2);
  const int r = r1 > r2 ? r1 : r2;
  if (std::abs(int(file_of(k)) - int(file_of(p1))) <= 1 && std::abs(int(file_of(k)) - int(file_of(p2))) <= 1 &&
      int(relative_rank(strongerSide, k)) > r) {
    switch (r) {
      case RANK_2:
      case RANK_3: return ScaleFactor(10);
      case RANK_4: return ScaleFactor(15);
      case RANK_5: return ScaleFactor(20);
      case RANK_6: return ScaleFactor(40);
      default: break;  // a pawn on the seventh is always passed
    }
  }
  return SCALE_UNSET;
}

// Pawns on one rook file against the bare king: drawn when the king reaches
// the corner or stands in front of every pawn.
template <>
ScaleFactor Endgame<KPawnsK, ScaleFactor>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == VALUE_ZERO);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) >= 2);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == VALUE_ZERO);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 0);
  const Square k = pos.king_square(weakerSide);
  const Bitboard pawns = pos.pieces(PAWN, strongerSide);
  for (int f : {int(FILE_A), int(FILE_H)}) {
    if (pawns & ~FileMask[f]) continue;
    const Square corner = relative_square(strongerSide, square_at(f, RANK_8));
    if (distance(k, corner) <= 1 ||
        (int(file_of(k)) == f && !(pawns & RanksAheadMask[strongerSide][rank_of(k)])))
      return SCALE_DRAW;
    return SCALE_UNSET;
  }
  return SCALE_UNSET;
}

// Bishop and pawn against bishop: the defending king in front of the pawn on
// the right colour, or opposite-coloured bishops that stop the pawn.
template <>
ScaleFactor Endgame<KBPKB, ScaleFactor>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == BishopValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, BISHOP) == 1);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 1);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == BishopValueMidgame);
  VK_ASSERT(pos.piece_count(weakerSide, BISHOP) == 1);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 0);
  const Square pawn = square_of(pos, strongerSide, PAWN);
  const Square strongBishop = square_of(pos, strongerSide, BISHOP);
  const Square weakBishop = square_of(pos, weakerSide, BISHOP);
  const Square k = pos.king_square(weakerSide);

  if (file_of(k) == file_of(pawn) && relative_rank(strongerSide, k) > relative_rank(strongerSide, pawn) &&
      (opposite_colors(k, strongBishop) || relative_rank(strongerSide, k) <= RANK_6))
    return SCALE_DRAW;

  if (!opposite_colors(strongBishop, weakBishop)) return SCALE_UNSET;

  if (relative_rank(strongerSide, pawn) <= RANK_5) return SCALE_DRAW;
  const Bitboard path = FileAheadMask[strongerSide][pawn];
  if (path & SquareMask[k]) return SCALE_DRAW;
  if ((bishop_attacks(weakBishop, pos.occupied_squares()) & path) && distance(weakBishop, pawn) >= 3)
    return SCALE_DRAW;
  return SCALE_UNSET;
}

// Bishop and two pawns against the bishop of the other colour: a blockade
// on the squares in front of the pawns holds.
template <>
ScaleFactor Endgame<KBPPKB, ScaleFactor>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == BishopValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, BISHOP) == 1);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 2);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == BishopValueMidgame);
  VK_ASSERT(pos.piece_count(weakerSide, BISHOP) == 1);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 0);
  const Square wbsq = square_of(pos, strongerSide, BISHOP);
  const Square bbsq = square_of(pos, weakerSide, BISHOP);
  if (!opposite_colors(wbsq, bbsq)) return SCALE_UNSET;

  const Square k = pos.king_square(weakerSide);
  const Square p1 = square_of(pos, strongerSide, PAWN, 0);
  const Square p2 = square_of(pos, strongerSide, PAWN, 1);
  const int push = strongerSide == WHITE ? 8 : -8;
  Square block1, block2;
  if (relative_rank(strongerSide, p1) > relative_rank(strongerSide, p2)) {
    block1 = Square(p1 + push);
    block2 = square_at(file_of(p2), rank_of(p1));
  } else {
    block1 = Square(p2 + push);
    block2 = square_at(file_of(p1), rank_of(p2));
  }
  const Bitboard bishopAttacks = bishop_attacks(bbsq, pos.occupied_squares());

  switch (std::abs(int(file_of(p1)) - int(file_of(p2)))) {
    case 0:
      if (file_of(k) == file_of(block1) && relative_rank(strongerSide, k) >= relative_rank(strongerSide, block1) &&
          opposite_colors(k, wbsq))
        return SCALE_DRAW;
      return SCALE_UNSET;
    case 1:
      if (k == block1 && opposite_colors(k, wbsq) &&
          (bbsq == block2 || (bishopAttacks & SquareMask[block2]) ||
           std::abs(int(rank_of(p1)) - int(rank_of(p2))) >= 2))
        return SCALE_DRAW;
      if (k == block2 && opposite_colors(k, wbsq) && (bbsq == block1 || (bishopAttacks & SquareMask[block1])))
        return SCALE_DRAW;
      return SCALE_UNSET;
    default: return SCALE_UNSET;
  }
}

// Bishop and pawn against knight: the defending king in front of the pawn.
template <>
ScaleFactor Endgame<KBPKN, ScaleFactor>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == BishopValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, BISHOP) == 1);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 1);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == KnightValueMidgame);
  VK_ASSERT(pos.piece_count(weakerSide, KNIGHT) == 1);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 0);
  const Square pawn = square_of(pos, strongerSide, PAWN);
  const Square bishop = square_of(pos, strongerSide, BISHOP);
  const Square k = pos.king_square(weakerSide);
  if (file_of(k) == file_of(pawn) && relative_rank(strongerSide, k) > relative_rank(strongerSide, pawn) &&
      (opposite_colors(k, bishop) || relative_rank(strongerSide, k) <= RANK_6))
    return SCALE_DRAW;
  return SCALE_UNSET;
}

// Knight and rook pawn on the seventh: the king in the corner cannot be
// driven out.
template <>
ScaleFactor Endgame<KNPK, ScaleFactor>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == KnightValueMidgame);
  VK_ASSERT(pos.piece_count(strongerSide, KNIGHT) == 1);
  VK_ASSERT(pos.piece_count(strongerSide, PAWN) == 1);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == VALUE_ZERO);
  VK_ASSERT(pos.piece_count(weakerSide, PAWN) == 0);
  const Square pawn = square_of(pos, strongerSide, PAWN);
  const Square k = pos.king_square(weakerSide);
  for (int f : {int(FILE_A), int(FILE_H)})
    if (pawn == relative_square(strongerSide, square_at(f, RANK_7)) &&
        distance(k, relative_square(strongerSide, square_at(f, RANK_8))) <= 1)
      return SCALE_DRAW;
  return SCALE_UNSET;
}

// One pawn each: judge the strong side's pawn as in KPK, ignoring the other
// pawn, but only while it is not far advanced (or is a rook pawn).
template <>
ScaleFactor Endgame<KPawnKPawn, ScaleFactor>::operator()(const Position& pos) const {
  VK_ASSERT(pos.non_pawn_material(strongerSide) == VALUE_ZERO);
  VK_ASSERT(pos.non_pawn_material(weakerSide) == VALUE_ZERO);
  VK_ASSERT(pos.piece_count(WHITE, PAWN) == 1);
  VK_ASSERT(pos.piece_count(BLACK, PAWN) == 1);
  Square wp = square_of(pos, strongerSide, PAWN);
  if (strongerSide == BLACK) wp = flip_square(wp);
  if (file_of(wp) >= FILE_E) wp = mirror_square(wp);
  if (rank_of(wp) >= RANK_5 && file_of(wp) != FILE_A) return SCALE_UNSET;
  return kpk_win(pos, strongerSide) ? SCALE_UNSET : SCALE_DRAW;
}

// Registry.

Key EndgameRegistry::key(const std::string& code, Color c) {
  VK_ASSERT(code.length() > 0 && code.length() < 8);
  VK_ASSERT(code[0] == 'K');
  const std::string::size_type split = code.find('K', 1);
  VK_ASSERT(split != std::string::npos);
  std::string weak = code.substr(split);
  std::string strong = code.substr(0, split);
  std::string& lower = c == WHITE ? weak : strong;
  for (char& ch : lower) ch = char(ch - 'A' + 'a');

  // All pieces on the eighth rank, pawns included: only the counts matter.
  // Such a position is never searched or evaluated; it only yields its
  // material key.
  const std::string fen =
      weak + char('0' + 8 - code.length()) + strong + "/8/8/8/8/8/8/8 w - - 0 10";
  Position pos;
  const bool ok = pos.from_fen_trusted(fen, false);
  VK_ASSERT(ok);
  (void)ok;
  return pos.material_key();
}

template <EndgameType E, typename T>
void EndgameRegistry::add(const std::string& code) {
  std::map<Key, EndgameBase<T>*>& functions = map_of(static_cast<T*>(nullptr));
  for (Color c : {WHITE, BLACK}) {
    EndgameBase<T>*& slot = functions[key(code, c)];
    delete slot;  // no two codes share a key, but never leak one
    slot = new Endgame<E, T>(c);
  }
}

EndgameRegistry::EndgameRegistry() {
  add<KPK, Value>("KPK");
  add<KNNK, Value>("KNNK");
  add<KBNK, Value>("KBNK");
  add<KRKP, Value>("KRKP");
  add<KRKB, Value>("KRKB");
  add<KRKN, Value>("KRKN");
  add<KQKR, Value>("KQKR");
  add<KBBKN, Value>("KBBKN");

  add<KNPK, ScaleFactor>("KNPK");
  add<KRPKR, ScaleFactor>("KRPKR");
  add<KBPKB, ScaleFactor>("KBPKB");
  add<KBPKN, ScaleFactor>("KBPKN");
  add<KBPPKB, ScaleFactor>("KBPPKB");
  add<KRPPKRP, ScaleFactor>("KRPPKRP");
}

EndgameRegistry::~EndgameRegistry() {
  for (auto& entry : valueFunctions) delete entry.second;
  for (auto& entry : scaleFunctions) delete entry.second;
}

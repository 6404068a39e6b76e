/*
 * Writes the moves of a position into the caller's list, one kind of move at a time, and returns
 * the pointer just past the last one. The generators run in a chain, each continuing where the one
 * before it stopped, so the list must have room for them all. The set of target squares handed
 * down largely decides what a kind contains. Castling tests its own path, but the other moves are
 * pseudo-legal and may leave the king attacked. GEN_LEGAL runs one of the other kinds and then
 * removes the illegal moves.
 */
#include "board/movegen.h"

#include <algorithm>

#include "board/bitboard.h"
#include "platform/check.h"

namespace {

constexpr Bitboard FILE_A_BB = 0x0101010101010101ull;
constexpr Bitboard FILE_H_BB = FILE_A_BB << 7;
constexpr Bitboard RANK_2_BB = 0xFFull << 8;
constexpr Bitboard RANK_3_BB = 0xFFull << 16;
constexpr Bitboard RANK_6_BB = 0xFFull << 40;
constexpr Bitboard RANK_7_BB = 0xFFull << 48;

// Shifts a whole set by a square step (positive is towards h8).
template <int Step>
constexpr Bitboard shift_by(Bitboard b) {
  // Bits pushed past either end of the board vanish, but a sideways step wraps round: h4 (31) plus
  // 9 is 40, which is a6. Callers must mask off the file a capture can wrap onto.
  return Step > 0 ? b << Step : b >> -Step;
}

// Own pieces are not tested here, so targets must already exclude them.
inline MoveStack* emit_all(MoveStack* list, Square from, Bitboard targets) {
  while (targets) (list++)->move = make_move(from, pop_first_bit(&targets));
  return list;
}

// Promotions onto to, in the order and selection of the generator kind.
template <MoveType Type>
inline MoveStack* emit_promotions(MoveStack* list, Square from, Square to, Square ksq) {
  // Queen promotions count as captures even when the pawn just pushes, and underpromotions count
  // as non-captures even when the pawn takes something. The two kinds therefore never list the
  // same promotion, and together they list them all.
  if (Type == GEN_CAPTURES || Type == GEN_NON_EVASIONS || Type == GEN_EVASIONS)
    (list++)->move = make_promotion_move(from, to, QUEEN);
  if (Type == GEN_NON_CAPTURES || Type == GEN_NON_EVASIONS || Type == GEN_EVASIONS) {
    (list++)->move = make_promotion_move(from, to, ROOK);
    (list++)->move = make_promotion_move(from, to, BISHOP);
    (list++)->move = make_promotion_move(from, to, KNIGHT);
  }
  // Among quiet checks only the knight promotion appears, and only if it attacks the enemy king
  // from the new square. The white knight's row serves both colours because knight steps are
  // symmetric.
  if (Type == GEN_QUIET_CHECKS && (StepAttackSet[WN][to] & SquareMask[ksq]))
    (list++)->move = make_promotion_move(from, to, KNIGHT);
  return list;
}

template <MoveType Type, int Step>
inline MoveStack* emit_promotion_set(MoveStack* list, Bitboard b, Square ksq) {
  while (b) {
    const Square to = pop_first_bit(&b);
    // The whole set was shifted by Step, so stepping back from the target recovers the pawn's
    // origin. The set must hold the results of that one step only.
    list = emit_promotions<Type>(list, to - Step, to, ksq);
  }
  return list;
}

template <int Step>
inline MoveStack* emit_pawn_set(MoveStack* list, Bitboard b) {
  while (b) {
    const Square to = pop_first_bit(&b);
    (list++)->move = make_move(to - Step, to);
  }
  return list;
}

// The pawn part of every kind. target: the squares the kind may move to
// (enemy pieces for captures, empty squares for quiet kinds, the blocking
// and capturing squares for evasions, everything not own otherwise).
template <Color Us, MoveType Type>
MoveStack* generate_pawn_moves(const Position& pos, MoveStack* list, Bitboard target, Square ksq) {
  constexpr Color Them = flip(Us);
  constexpr int Up = Us == WHITE ? 8 : -8;
  constexpr int CapA = Us == WHITE ? 9 : -9;  // white towards h, black towards a
  constexpr int CapB = Us == WHITE ? 7 : -7;  // white towards a, black towards h
  // Each mask removes the file that a wrapped capture lands on. White's step of 9 from the h-file
  // arrives on the a-file, so ~FILE_A_BB drops it; Black's steps are mirrored and need the other
  // file.
  constexpr Bitboard KeepA = Us == WHITE ? ~FILE_A_BB : ~FILE_H_BB;
  constexpr Bitboard KeepB = Us == WHITE ? ~FILE_H_BB : ~FILE_A_BB;
  constexpr Bitboard Rank7 = Us == WHITE ? RANK_7_BB : RANK_2_BB;
  constexpr Bitboard Rank3 = Us == WHITE ? RANK_3_BB : RANK_6_BB;

  const Bitboard pawns = pos.pieces(PAWN, Us);
  const Bitboard p7 = pawns & Rank7;
  const Bitboard p = pawns & ~Rank7;
  const Bitboard enemy = pos.pieces(Them);
  const Bitboard empty = pos.empty_squares();
  // Pawns capture and push to different squares, so the two target sets are kept apart. In an
  // evasion a capture must take the checker and a push must block the line; the other kinds do not
  // use target here.
  const Bitboard capTarget = Type == GEN_EVASIONS ? enemy & target : enemy;
  const Bitboard pushTarget = Type == GEN_EVASIONS ? empty & target : empty;

  if (p7) {
    list = emit_promotion_set<Type, CapA>(list, shift_by<CapA>(p7) & KeepA & capTarget, ksq);
    list = emit_promotion_set<Type, CapB>(list, shift_by<CapB>(p7) & KeepB & capTarget, ksq);
    list = emit_promotion_set<Type, Up>(list, shift_by<Up>(p7) & pushTarget, ksq);
  }

  if (Type == GEN_CAPTURES || Type == GEN_NON_EVASIONS || Type == GEN_EVASIONS) {
    list = emit_pawn_set<CapA>(list, shift_by<CapA>(p) & KeepA & capTarget);
    list = emit_pawn_set<CapB>(list, shift_by<CapB>(p) & KeepB & capTarget);
  }

  if (Type != GEN_CAPTURES) {
    // The target is applied only after the double push has been worked out. If a rook on h4 checks
    // a king on a4, e3 does not block but e4 does, and masking single first would lose e2e4.
    Bitboard single = shift_by<Up>(p) & empty;
    Bitboard twice = shift_by<Up>(single & Rank3) & empty;
    if (Type == GEN_EVASIONS) {
      single &= target;
      twice &= target;
    }
    if (Type == GEN_QUIET_CHECKS) {
      // Direct checks, and discovered ones by a pawn that leaves a line it
      // blocks (a pawn on the king's file only moves along it).
      const Bitboard checkSq = StepAttackSet[make_piece(Them, PAWN)][ksq];
      const Bitboard dc = p & pos.discovered_check_candidates() & ~FileMask[file_of(ksq)];
      // A push is kept if it lands where the pawn attacks the king, or if the pawn started as a
      // discovering piece. The squares an enemy pawn on ksq would attack are exactly those from
      // which our pawns attack ksq.
      single &= checkSq | shift_by<Up>(dc);
      twice &= checkSq | shift_by<Up + Up>(dc);
    }
    list = emit_pawn_set<Up>(list, single);
    list = emit_pawn_set<Up + Up>(list, twice);
  }

  if ((Type == GEN_CAPTURES || Type == GEN_NON_EVASIONS || Type == GEN_EVASIONS) && pos.ep_square() != NO_SQUARE) {
    const Square ep = pos.ep_square();
    VK_ASSERT(Us != WHITE || rank_of(ep) == RANK_6);
    VK_ASSERT(Us != BLACK || rank_of(ep) == RANK_3);
    // An evasion only when the pawn that has just moved is the checker.
    if (Type != GEN_EVASIONS || (pos.checkers() & SquareMask[ep - Up])) {
      // Looks backwards from the target: an enemy pawn on ep would attack the squares our
      // capturing pawns stand on. With White to move and ep on e6 these are d5 and f5. The
      // assertion expects ep to be set only when such a pawn exists.
      Bitboard b1 = StepAttackSet[make_piece(Them, PAWN)][ep] & p;
      VK_ASSERT(b1);
      while (b1) (list++)->move = make_enpassant_move(pop_first_bit(&b1), ep);
    }
  }
  return list;
}

template <PieceType Pt>
inline MoveStack* generate_piece_moves(const Position& pos, MoveStack* list, Color us, Bitboard target) {
  const Bitboard occ = pos.occupied_squares();
  // The piece list ends with NO_SQUARE, so a side without this piece gets no moves.
  for (const Square* pl = pos.piece_list(us, Pt); *pl != NO_SQUARE; ++pl) {
    const Square from = *pl;
    Bitboard b;
    if (Pt == KNIGHT)
      b = StepAttackSet[WN][from];
    else if (Pt == BISHOP)
      b = bishop_attacks(from, occ);
    else if (Pt == ROOK)
      b = rook_attacks(from, occ);
    else
      b = queen_attacks(from, occ);
    list = emit_all(list, from, b & target);
  }
  return list;
}

inline MoveStack* generate_king_moves(const Position& pos, MoveStack* list, Color us, Bitboard target) {
  const Square from = pos.king_square(us);
  // Attacked destinations are not removed here; GEN_LEGAL asks about king moves later.
  return emit_all(list, from, StepAttackSet[WK][from] & target);
}

template <CastlingSide Side>
MoveStack* generate_castle_moves(const Position& pos, MoveStack* list, Color us) {
  const Color them = flip(us);
  // Shifting White's flag by the colour gives the flag of the side to move. The move itself is
  // stored as king square to rook square, which also holds when the king does not change square.
  const int right = (Side == SIDE_SHORT ? CASTLE_WHITE_SHORT : CASTLE_WHITE_LONG) << us;
  const Square kfrom = pos.king_square(us);
  const Square rfrom = pos.castle_rook_square(right);
  const Square kto = relative_square(us, Side == SIDE_SHORT ? SQ_G1 : SQ_C1);
  const Square rto = relative_square(us, Side == SIDE_SHORT ? SQ_F1 : SQ_D1);
  VK_ASSERT(!pos.in_check());
  VK_ASSERT(pos.piece_on(kfrom) == make_piece(us, KING));
  VK_ASSERT(pos.piece_on(rfrom) == make_piece(us, ROOK));

  const Bitboard occ = pos.occupied_squares();
  const Bitboard enemy = pos.pieces(them);
  // The king's start, destination and the squares between must be free of attack and empty, apart
  // from the king and the castling rook themselves. Taking min and max lets the walk run in either
  // direction.
  for (Square s = std::min(kfrom, kto), e = std::max(kfrom, kto); s <= e; ++s) {
    if (s != kfrom && s != rfrom && !pos.square_is_empty(s)) return list;
    if (pos.attackers_of(s, occ) & enemy) return list;
  }
  // The rook's path has to be empty but may be attacked. In standard long castling this adds b1,
  // which the king never crosses, so an enemy attack on b1 alone does not prevent the move.
  for (Square s = std::min(rfrom, rto), e = std::max(rfrom, rto); s <= e; ++s)
    if (s != kfrom && s != rfrom && !pos.square_is_empty(s)) return list;

  // A rook or queen on the back rank may see the king's destination only
  // through the castling rook.
  if (pos.is_chess960() && (pos.attackers_of(kto, occ & ~SquareMask[rfrom]) & enemy)) return list;

  (list++)->move = make_castle_move(kfrom, rfrom);
  return list;
}

inline MoveStack* generate_castling(const Position& pos, MoveStack* list, Color us) {
  const int shortRight = CASTLE_WHITE_SHORT << us, longRight = CASTLE_WHITE_LONG << us;
  if (pos.can_castle(shortRight | longRight)) {
    if (pos.can_castle(shortRight)) list = generate_castle_moves<SIDE_SHORT>(pos, list, us);
    if (pos.can_castle(longRight)) list = generate_castle_moves<SIDE_LONG>(pos, list, us);
  }
  return list;
}

template <Color Us, MoveType Type>
MoveStack* generate_standard(const Position& pos, MoveStack* list) {
  VK_ASSERT(!pos.in_check());
  // Pieces and king use this set; the pawn generator makes its own split. Leaving out our own
  // pieces here is what keeps them from being captured.
  const Bitboard target = Type == GEN_CAPTURES       ? pos.pieces(flip(Us))
                          : Type == GEN_NON_CAPTURES ? pos.empty_squares()
                                                     : ~pos.pieces(Us);
  const Square ksq = pos.king_square(flip(Us));
  list = generate_pawn_moves<Us, Type>(pos, list, target, ksq);
  list = generate_piece_moves<KNIGHT>(pos, list, Us, target);
  list = generate_piece_moves<BISHOP>(pos, list, Us, target);
  list = generate_piece_moves<ROOK>(pos, list, Us, target);
  list = generate_piece_moves<QUEEN>(pos, list, Us, target);
  list = generate_king_moves(pos, list, Us, target);
  if (Type != GEN_CAPTURES) list = generate_castling(pos, list, Us);
  return list;
}

// Direct quiet checks by one kind of piece, skipping the discovered-check
// candidates (all their quiet moves are already listed).
template <PieceType Pt>
MoveStack* generate_direct_checks(const Position& pos, MoveStack* list, Color us, Bitboard dc, Square ksq) {
  const Bitboard occ = pos.occupied_squares();
  const Bitboard empty = ~occ;
  // Attacks are mutual, so the squares from which this piece would check are those it would attack
  // from the king's own square under the same occupancy.
  Bitboard checkSq;
  if (Pt == KNIGHT)
    checkSq = StepAttackSet[WN][ksq] & empty;
  else if (Pt == BISHOP)
    checkSq = bishop_attacks(ksq, occ) & empty;
  else if (Pt == ROOK)
    checkSq = rook_attacks(ksq, occ) & empty;
  else
    checkSq = queen_attacks(ksq, occ) & empty;
  if (!checkSq) return list;

  for (const Square* pl = pos.piece_list(us, Pt); *pl != NO_SQUARE; ++pl) {
    const Square from = *pl;
    if (dc & SquareMask[from]) continue;
    Bitboard b;
    if (Pt == KNIGHT) {
      b = StepAttackSet[WN][from];
    } else {
      // A cheap test first: if no checking square lies on the piece's lines even on an empty
      // board, the lookup with real blockers is not needed.
      if (!(EmptyBoardAttacks[Pt][from] & checkSq)) continue;
      b = Pt == BISHOP ? bishop_attacks(from, occ) : Pt == ROOK ? rook_attacks(from, occ) : queen_attacks(from, occ);
    }
    list = emit_all(list, from, b & checkSq);
  }
  return list;
}

template <Color Us>
MoveStack* generate_quiet_checks(const Position& pos, MoveStack* list) {
  VK_ASSERT(!pos.in_check());
  const Square ksq = pos.king_square(flip(Us));
  VK_ASSERT(pos.piece_on(ksq) == make_piece(flip(Us), KING));
  const Bitboard dc = pos.discovered_check_candidates();
  const Bitboard occ = pos.occupied_squares();
  const Bitboard empty = ~occ;

  // These pieces block one of our own lines to the enemy king, so any quiet move off the line
  // gives check. A knight leaves it with every move. A bishop here can only be blocking a file or
  // rank, and a rook only a diagonal, since otherwise the piece itself would already attack the
  // king.
  for (Bitboard b = dc; b;) {
    const Square from = pop_first_bit(&b);
    switch (type_of(pos.piece_on(from))) {
      case KNIGHT: list = emit_all(list, from, StepAttackSet[WN][from] & empty); break;
      case BISHOP: list = emit_all(list, from, bishop_attacks(from, occ) & empty); break;
      case ROOK: list = emit_all(list, from, rook_attacks(from, occ) & empty); break;
      // The king can move along the line it blocks and still block it, so squares in line with the
      // enemy king are removed.
      case KING: list = emit_all(list, from, StepAttackSet[WK][from] & empty & ~EmptyBoardAttacks[QUEEN][ksq]); break;
      // A queen on such a line would already be attacking the enemy king, so it cannot be a
      // candidate. Pawns fall to the default case because generate_pawn_moves handles them.
      case QUEEN: VK_ASSERT(false); break;
      default: break;
    }
  }

  list = generate_pawn_moves<Us, GEN_QUIET_CHECKS>(pos, list, empty, ksq);
  list = generate_direct_checks<KNIGHT>(pos, list, Us, dc, ksq);
  list = generate_direct_checks<BISHOP>(pos, list, Us, dc, ksq);
  list = generate_direct_checks<ROOK>(pos, list, Us, dc, ksq);
  list = generate_direct_checks<QUEEN>(pos, list, Us, dc, ksq);
  return list;
}

template <Color Us>
MoveStack* generate_evasions(const Position& pos, MoveStack* list) {
  VK_ASSERT(pos.in_check());
  const Square ksq = pos.king_square(Us);
  VK_ASSERT(pos.piece_on(ksq) == make_piece(Us, KING));
  const Bitboard checkers = pos.checkers();

  // Squares on the lines of checking sliders: the king may not step back
  // along them (its own square hides those squares from attackers_of).
  Bitboard sliderAttacks = 0;
  int checkerCount = 0;
  // Holds the last checker found, so it identifies the checker only when there is exactly one.
  Square checksq = NO_SQUARE;
  for (Bitboard b = checkers; b;) {
    checksq = pop_first_bit(&b);
    ++checkerCount;
    VK_ASSERT(color_of(pos.piece_on(checksq)) == flip(Us));
    switch (type_of(pos.piece_on(checksq))) {
      case ROOK: sliderAttacks |= EmptyBoardAttacks[ROOK][checksq]; break;
      case BISHOP: sliderAttacks |= EmptyBoardAttacks[BISHOP][checksq]; break;
      case QUEEN:
        // At a distance, or on a file or rank, the empty-board lines rule out no square the king
        // could use. A queen touching the king diagonally is different: with the king on e1 and
        // the queen on d2, a piece on e2 shields f2, so the file and rank attacks must use the
        // real occupancy.
        if (BetweenMask[ksq][checksq] || (EmptyBoardAttacks[ROOK][checksq] & SquareMask[ksq]))
          sliderAttacks |= EmptyBoardAttacks[QUEEN][checksq];
        else
          sliderAttacks |= EmptyBoardAttacks[BISHOP][checksq] | rook_attacks(checksq, pos.occupied_squares());
        break;
      default: break;
    }
  }

  list = emit_all(list, ksq, StepAttackSet[WK][ksq] & ~pos.pieces(Us) & ~sliderAttacks);
  // No single move by another piece can answer two checkers, so only king moves remain.
  if (checkerCount > 1) return list;

  // With one checker, other pieces must block or capture it. For a knight or an adjacent checker
  // the between set is empty, which leaves only the capture.
  const Bitboard target = BetweenMask[checksq][ksq] | SquareMask[checksq];
  list = generate_pawn_moves<Us, GEN_EVASIONS>(pos, list, target, ksq);
  list = generate_piece_moves<KNIGHT>(pos, list, Us, target);
  list = generate_piece_moves<BISHOP>(pos, list, Us, target);
  list = generate_piece_moves<ROOK>(pos, list, Us, target);
  list = generate_piece_moves<QUEEN>(pos, list, Us, target);
  return list;
}

}  // namespace

template <MoveType Type>
MoveStack* generate(const Position& pos, MoveStack* list) {
  // Quiet checks, evasions and legal moves have their own specialisations below; this one must not
  // be called while in check.
  static_assert(Type == GEN_CAPTURES || Type == GEN_NON_CAPTURES || Type == GEN_NON_EVASIONS, "");
  return pos.side_to_move() == WHITE ? generate_standard<WHITE, Type>(pos, list)
                                     : generate_standard<BLACK, Type>(pos, list);
}

template <>
MoveStack* generate<GEN_QUIET_CHECKS>(const Position& pos, MoveStack* list) {
  return pos.side_to_move() == WHITE ? generate_quiet_checks<WHITE>(pos, list)
                                     : generate_quiet_checks<BLACK>(pos, list);
}

template <>
MoveStack* generate<GEN_EVASIONS>(const Position& pos, MoveStack* list) {
  return pos.side_to_move() == WHITE ? generate_evasions<WHITE>(pos, list) : generate_evasions<BLACK>(pos, list);
}

template <>
MoveStack* generate<GEN_LEGAL>(const Position& pos, MoveStack* list) {
  const Bitboard pinned = pos.pinned_pieces();
  const Square ksq = pos.king_square(pos.side_to_move());
  MoveStack* end = pos.in_check() ? generate<GEN_EVASIONS>(pos, list) : generate<GEN_NON_EVASIONS>(pos, list);
  // An illegal move's slot takes the move that is last at that time. Only
  // king moves, en-passant captures and moves of pinned pieces can be
  // illegal, so only those are asked about.
  MoveStack* cur = list;
  // After a replacement cur stays put, because the move brought in from the end has not been
  // tested yet. With five moves and the second illegal, the fifth lands in slot two and is tested
  // next. The order of the list is therefore not kept.
  while (cur != end) {
    const Move m = cur->move;
    const bool suspect = from_sq(m) == ksq || is_enpassant(m) || (pinned & SquareMask[from_sq(m)]);
    if (!suspect || pos.pl_move_is_legal(m, pinned))
      ++cur;
    else
      cur->move = (--end)->move;
  }
  return end;
}

// The template body lives in this source file, so these instantiations let other source files link
// against the three kinds. The full specialisations above need none.
template MoveStack* generate<GEN_CAPTURES>(const Position&, MoveStack*);
template MoveStack* generate<GEN_NON_CAPTURES>(const Position&, MoveStack*);
template MoveStack* generate<GEN_NON_EVASIONS>(const Position&, MoveStack*);

/*
 * Scores a position for the side to move. One pass looks up the cached material and pawn entries,
 * fills a stack-held EvalInfo with attack bitboards, and adds up terms from White's point of view
 * as packed midgame and endgame halves. It then scales the endgame half, blends the two by game
 * phase and flips the sign for Black. The stages depend on each other: pawn and king attacks of
 * both sides come before piece activity, and both sides' activity comes before king safety,
 * threats, passed pawns and space. A traced run takes the same path through separate tables and
 * weights, and records each term for the printed table.
 */
#include "eval/evaluate.h"

#include <cstring>
#include <iomanip>
#include <sstream>

#include "board/bitboard.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/score.h"
#include "platform/check.h"

#define S(mg, eg) pack_score(mg, eg)

namespace {

// Per-call scratch of one evaluation; lives on the stack.
struct EvalInfo {
  MaterialInfo* materialEntry;
  PawnInfo* pawnEntry;
  // Filled in stages: the pawn and king entries by init_attack_info, the piece entries by
  // evaluate_pieces, the union at the end of evaluate_piece_activity. Nothing clears it
  // beforehand, so reading an entry before its stage yields garbage.
  Bitboard attacks[2][8];  // [colour][piece type]; [c][0] is the union
  Bitboard kingRing[2];    // by colour of the king; 0 when its attacks are not counted
  // Indexed by the attacking side, unlike kingRing, which is indexed by the side whose king is
  // attacked. The next two arrays follow the attacker as well.
  int kingAttackerCount[2];
  int kingAttackWeight[2];
  // Hits on squares next to the enemy king, added up piece by piece, so a square reached by two
  // pieces counts twice.
  int kingAdjacentAttacks[2];
};

// Where one evaluation takes its tables and weights from, and where a traced
// one records its terms.
struct EvalContext {
  MaterialInfoTable& material;
  PawnInfoTable& pawns;
  const EvalWeightSet& weights;
  // Null in a normal evaluation, so it may be dereferenced only under the Trace template flag.
  EvalTrace* trace;
};

// The tables of each searching thread, by thread index.
struct ThreadTables {
  MaterialInfoTable* material;
  PawnInfoTable* pawns;
};
// Static storage, so the pointers are null until register_eval_tables fills a thread's slot.
ThreadTables TablesOfThread[MAX_THREADS];

const int KingRingAttackWeight[8] = {0, 0, 2, 2, 3, 5, 0, 0};

// Attacks on a king count only for a side with a queen and more than this.
constexpr int KING_ATTACK_NPM = 3790;

// Files C to F, on ranks 2 to 4 for White and 5 to 7 for Black. Twelve squares in all, so a count
// of them fits count_bits_max15.
const Bitboard SpaceZone[2] = {0x000000003C3C3C00ULL, 0x003C3C3C00000000ULL};
const Bitboard DarkSquares = 0xAA55AA55AA55AA55ULL;
const Bitboard LightSquares = 0x55AA55AA55AA55AAULL;

template <Color C>
constexpr Color opponent() {
  return C == WHITE ? BLACK : WHITE;
}

template <Color C>
constexpr int push() {
  return C == WHITE ? 8 : -8;
}

// Each call sets the pawn attacks of Us but the king attacks and king ring of Them. Both
// instantiations must therefore run before evaluate_pieces, which reads the enemy's pawn and king
// entries.
template <Color Us>
void init_attack_info(const Position& pos, EvalInfo& ei) {
  constexpr Color Them = opponent<Us>();
  const Bitboard K = StepAttackSet[make_piece(Them, KING)][pos.king_square(Them)];

  ei.attacks[Them][KING] = K;
  ei.attacks[Us][PAWN] = ei.pawnEntry->attack_set(Us);
  ei.kingAttackWeight[Us] = ei.kingAdjacentAttacks[Us] = 0;

  if (pos.piece_count(Us, QUEEN) && pos.non_pawn_material(Us) > KING_ATTACK_NPM) {
    // Widens the ring by one rank towards the attacker. With a black king on g8, the squares
    // around it gain f6, g6 and h6.
    ei.kingRing[Them] = K | (Us == WHITE ? K >> 8 : K << 8);
    // Pawns enter the attacker count as half the king-adjacent squares they hit, rounded down:
    // three squares count as one attacker. They add no attack weight.
    ei.kingAttackerCount[Us] = count_bits_max15(K & ei.attacks[Us][PAWN]) / 2;
  } else {
    // An empty ring matches no attack in evaluate_pieces, so the count stays zero and
    // evaluate_king_safety skips the danger part for Them.
    ei.kingRing[Them] = 0;
    ei.kingAttackerCount[Us] = 0;
  }
}

// Scores all pieces of one type for Us and leaves their joint attacks in ei.attacks[Us][Pt].
// Mobility goes into a separate sum because the caller weights it apart from the other terms.
template <PieceType Pt, Color Us, bool Trace>
Score evaluate_pieces(const Position& pos, EvalInfo& ei, Bitboard mobilityArea, Score& mobility,
                      EvalTrace* trace) {
  constexpr Color Them = opponent<Us>();
  const Bitboard occupied = pos.occupied_squares();
  Score typeScore = S(0, 0);
  ei.attacks[Us][Pt] = 0;

  Bitboard pieces = pos.pieces(Pt, Us);
  while (pieces) {
    const Square s = pop_first_bit(&pieces);

    Bitboard b;
    if (Pt == KNIGHT)
      b = StepAttackSet[make_piece(Us, KNIGHT)][s];
    else if (Pt == BISHOP)  // sees through its own queens
      b = bishop_attacks(s, occupied & ~pos.pieces(QUEEN, Us));
    else if (Pt == ROOK)  // sees through its own rooks and queens
      b = rook_attacks(s, occupied & ~(pos.pieces(ROOK, Us) | pos.pieces(QUEEN, Us)));
    else
      b = bishop_attacks(s, occupied) | rook_attacks(s, occupied);

    ei.attacks[Us][Pt] |= b;

    // A piece counts as an attacker once, however many ring squares it hits. Its hits right next
    // to the king are also counted one by one.
    if (b & ei.kingRing[Them]) {
      ei.kingAttackerCount[Us]++;
      ei.kingAttackWeight[Us] += KingRingAttackWeight[Pt];
      Bitboard adjacent = b & ei.attacks[Them][KING];
      if (adjacent) ei.kingAdjacentAttacks[Us] += count_bits_max15(adjacent);
    }

    // A knight, bishop or rook reaches at most 14 squares, which fits the counter limited to 15. A
    // queen can reach 27 and needs the full count.
    const int n = Pt == QUEEN ? count_bits(b & mobilityArea) : count_bits_max15(b & mobilityArea);
    mobility += MobilityByCount[Pt][n];

    if (ei.attacks[Them][PAWN] & SquareMask[s]) typeScore -= PawnAttackedPenalty[Pt];

    // Outposts: squares no enemy pawn can ever attack.
    if ((Pt == KNIGHT || Pt == BISHOP) && !(pos.pieces(PAWN, Them) & attack_span_mask(Us, s))) {
      int v = OutpostValue[Pt == BISHOP][relative_square(Us, s)];
      // The bonus grows only when an own pawn guards the outpost. A table value of 20 becomes 50
      // if the enemy has no knight and no bishop on that square colour to trade it off, otherwise
      // 30; unguarded it stays 20.
      if (v && (ei.attacks[Us][PAWN] & SquareMask[s])) {
        const Bitboard sameColour = (DarkSquares & SquareMask[s]) ? DarkSquares : LightSquares;
        if (!pos.pieces(KNIGHT, Them) && !(sameColour & pos.pieces(BISHOP, Them)))
          v = v / 2 + 2 * v;
        else
          v = v + v / 2;
      }
      typeScore += S(v, v);
    }

    // A Chess960 bishop in its corner behind an own pawn.
    if (Pt == BISHOP && pos.is_chess960()) {
      const bool onA1 = s == relative_square(Us, SQ_A1);
      if (onA1 || s == relative_square(Us, SQ_H1)) {
        const Square d = relative_square(Us, onA1 ? SQ_B2 : SQ_G2);
        if (pos.piece_on(d) == make_piece(Us, PAWN)) {
          // For a white bishop on a1 behind a pawn on b2, the penalty is doubled if b3 is
          // occupied, taken once if b3 is empty but an own pawn stands on c3, and halved
          // otherwise.
          if (!pos.square_is_empty(Square(d + push<Us>())))
            typeScore -= CorneredBishopPenalty * 2;
          else if (pos.piece_on(relative_square(Us, onA1 ? SQ_C3 : SQ_F3)) == make_piece(Us, PAWN))
            typeScore -= CorneredBishopPenalty;
          else
            typeScore -= halve_score(CorneredBishopPenalty);
        }
      }
    }

    if (Pt == ROOK) {
      if (relative_rank(Us, s) == RANK_7 && relative_rank(Us, pos.king_square(Them)) == RANK_8)
        typeScore += RookSeventhBonus;

      const int f = file_of(s);
      if (ei.pawnEntry->is_half_open(Us, f)) {
        // Reached when the file is half-open for Us; if it is half-open for Them too, the
        // open-file bonus applies instead of the smaller case.
        typeScore += ei.pawnEntry->is_half_open(Them, f) ? RookOpenFileBonus : RookSemiOpenFileBonus;
      } else if (n <= 6) {
        // Shut in by its own king on the back rank (or the king's rank).
        const Square ksq = pos.king_square(Us);
        const int kf = file_of(ksq), kr = relative_rank(Us, ksq);
        const int rf = f, rr = relative_rank(Us, s);
        const bool sameRank = kr == RANK_1 || rr == kr;
        // The rook must stand between its king and the nearer board edge, with no half-open file
        // on that side through which it could get out.
        if ((kf <= FILE_D && rf < kf && sameRank && !ei.pawnEntry->half_open_left_of(Us, kf)) ||
            (kf >= FILE_E && rf > kf && sameRank && !ei.pawnEntry->half_open_right_of(Us, kf))) {
          // The penalty falls with mobility n, from 180 at n = 0 to 84 at n = 6. Any castling
          // right left halves it, so n = 2 gives 148, or 74 while castling is possible. It touches
          // the midgame half only.
          int p = 180 - 16 * n;
          if (pos.can_castle((CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG) << Us)) p /= 2;
          typeScore -= S(p, 0);
        }
      }
    }

    if (Pt == QUEEN && relative_rank(Us, s) == RANK_7 &&
        relative_rank(Us, pos.king_square(Them)) == RANK_8)
      typeScore += QueenSeventhBonus;
  }

  if (Trace) trace->scores[Us][Pt] = typeScore;
  return typeScore;
}

template <Color Us, bool Trace>
Score evaluate_piece_activity(const Position& pos, EvalInfo& ei, Score& mobility, EvalTrace* trace) {
  constexpr Color Them = opponent<Us>();
  // Squares held by own pieces or attacked by enemy pawns do not count as mobility. The pawn
  // attacks come from init_attack_info<Them>.
  const Bitboard mobilityArea = ~(pos.pieces(Us) | ei.attacks[Them][PAWN]);

  Score sum = evaluate_pieces<KNIGHT, Us, Trace>(pos, ei, mobilityArea, mobility, trace);
  sum += evaluate_pieces<BISHOP, Us, Trace>(pos, ei, mobilityArea, mobility, trace);
  sum += evaluate_pieces<ROOK, Us, Trace>(pos, ei, mobilityArea, mobility, trace);
  sum += evaluate_pieces<QUEEN, Us, Trace>(pos, ei, mobilityArea, mobility, trace);

  // The union can be formed only now that every piece type is done. Code reading the enemy's union
  // must wait until this function has run for both colours.
  ei.attacks[Us][0] = ei.attacks[Us][PAWN] | ei.attacks[Us][KNIGHT] | ei.attacks[Us][BISHOP] |
                      ei.attacks[Us][ROOK] | ei.attacks[Us][QUEEN] | ei.attacks[Us][KING];
  return sum;
}

// Returns the pawn shelter score of the king of Us, less a danger score looked up from attack
// units. The same danger also widens margins[Us], so the caller learns how uncertain the
// evaluation is for that side.
template <Color Us, bool Trace>
Score evaluate_king_safety(const Position& pos, EvalInfo& ei, Value margins[2],
                           const EvalWeightSet& weights, EvalTrace* trace) {
  constexpr Color Them = opponent<Us>();
  const Square ksq = pos.king_square(Us);

  const Score shelter = ei.pawnEntry->shelter_score<Us>(pos, ksq);
  Score kingScore = shelter;

  // Danger needs at least two attackers and a hit next to the king; a lone attacker leaves the
  // shelter score alone.
  if (ei.kingAttackerCount[Them] >= 2 && ei.kingAdjacentAttacks[Them]) {
    const Bitboard ourDefence = ei.attacks[Us][PAWN] | ei.attacks[Us][KNIGHT] |
                                ei.attacks[Us][BISHOP] | ei.attacks[Us][ROOK] |
                                ei.attacks[Us][QUEEN];
    // Squares next to the king that the enemy attacks and only the king itself defends. These are
    // where contact checks can land.
    const Bitboard undefended = ei.attacks[Us][KING] & ei.attacks[Them][0] & ~ourDefence;
    const int contactFactor = pos.side_to_move() == Them ? 2 : 1;

    // Attacker count times weight, halved and later capped at 25. Three attackers with a total
    // weight of 10 give 15; four with a weight of 13 give 26, cut to 25.
    int ringUnits = ei.kingAttackerCount[Them] * ei.kingAttackWeight[Them] / 2;
    int units = (ringUnits < 25 ? ringUnits : 25) +
                3 * (ei.kingAdjacentAttacks[Them] + count_bits_max15(undefended)) +
                KingSquareDanger[relative_square(Us, ksq)] - mg_value(shelter) / 32;

    // Safe queen contact checks.
    Bitboard b = undefended & ei.attacks[Them][QUEEN] & ~pos.pieces(Them);
    if (b) {
      // The checking queen needs support from another piece or pawn, or the king would simply take
      // it. The rook test below asks for the same support.
      b &= ei.attacks[Them][PAWN] | ei.attacks[Them][KNIGHT] | ei.attacks[Them][BISHOP] |
           ei.attacks[Them][ROOK];
      if (b) units += 6 * count_bits_max15(b) * contactFactor;
    }

    // Safe rook contact checks.
    b = undefended & ei.attacks[Them][ROOK] & ~pos.pieces(Them) & EmptyBoardAttacks[ROOK][ksq];
    if (b) {
      b &= ei.attacks[Them][PAWN] | ei.attacks[Them][KNIGHT] | ei.attacks[Them][BISHOP] |
           ei.attacks[Them][QUEEN];
      if (b) units += 4 * count_bits_max15(b) * contactFactor;
    }

    // Safe checks from a distance.
    const Bitboard safe = ~(pos.pieces(Them) | ei.attacks[Us][0]);
    const Bitboard occupied = pos.occupied_squares();
    const Bitboard rookChecks = rook_attacks(ksq, occupied) & safe;
    const Bitboard bishopChecks = bishop_attacks(ksq, occupied) & safe;
    // Knight moves are symmetric, so the squares a knight would reach from the king's square are
    // those from which a knight checks it.
    const Bitboard knightChecks = StepAttackSet[make_piece(Us, KNIGHT)][ksq] & safe;

    units += 3 * count_bits((rookChecks | bishopChecks) & ei.attacks[Them][QUEEN]) +
             2 * count_bits_max15(rookChecks & ei.attacks[Them][ROOK]) +
             count_bits_max15(bishopChecks & ei.attacks[Them][BISHOP]) +
             count_bits_max15(knightChecks & ei.attacks[Them][KNIGHT]);

    // Keeps the index inside the danger table. A good shelter can push the sum below zero, and a
    // heavy attack can push it above 99.
    units = units < 0 ? 0 : units > 99 ? 99 : units;

    const Score danger = weights.kingDanger[Us][units];
    kingScore -= danger;
    margins[Us] = Value(margins[Us] + mg_value(danger));
  }

  if (Trace) trace->scores[Us][KING] = kingScore;
  return kingScore;
}

// Rewards attacks on enemy pieces that no enemy pawn defends. Both sides' unions and pawn attacks
// must be complete.
template <Color Us>
Score evaluate_threat_bonus(const Position& pos, const EvalInfo& ei) {
  constexpr Color Them = opponent<Us>();
  const Bitboard weak = pos.pieces(Them) & ei.attacks[Us][0] & ~ei.attacks[Them][PAWN];
  Score bonus = S(0, 0);
  if (!weak) return bonus;

  for (int pt = KNIGHT; pt <= QUEEN; ++pt) {
    const Bitboard w = weak & ei.attacks[Us][pt];
    if (!w) continue;
    // Each pair of attacker type and victim type pays once: two knights hitting three pawns earn a
    // single knight-on-pawn bonus. Kings are left out as victims.
    for (int victim = PAWN; victim <= QUEEN; ++victim)
      if (w & pos.pieces(PieceType(victim))) bonus += ThreatScores[pt][victim];
  }
  return bonus;
}

// Counts zone squares that are free of own pawns, not hit by enemy pawns, and either covered by us
// or not attacked by the enemy. Those close behind an own pawn count twice.
template <Color Us>
int count_space(const Position& pos, const EvalInfo& ei) {
  constexpr Color Them = opponent<Us>();
  const Bitboard safe = SpaceZone[Us] & ~pos.pieces(PAWN, Us) & ~ei.attacks[Them][PAWN] &
                        (ei.attacks[Us][0] | ~ei.attacks[Them][0]);

  // Up to three squares behind each own pawn.
  Bitboard behind = pos.pieces(PAWN, Us);
  // The first shift adds one square behind each pawn and the second copies both two ranks further
  // back, so a pawn on e4 marks e4, e3, e2 and e1. The pawn's own square drops out because safe
  // excludes it.
  behind |= Us == WHITE ? behind >> 8 : behind << 8;
  behind |= Us == WHITE ? behind >> 16 : behind << 16;

  return count_bits_max15(safe) + count_bits_max15(behind & safe);
}

template <Color Us>
Score evaluate_passed_pawns(const Position& pos, const EvalInfo& ei, const EvalWeightSet& weights) {
  constexpr Color Them = opponent<Us>();
  Bitboard b = ei.pawnEntry->passed_set(Us);
  if (!b) return S(0, 0);

  const Square ourKing = pos.king_square(Us);
  const Square theirKing = pos.king_square(Them);
  const Bitboard ourPawns = pos.pieces(PAWN, Us);
  Score total = S(0, 0);

  while (b) {
    const Square s = pop_first_bit(&b);
    VK_ASSERT(pos.pawn_is_passed(Us, s));

    // Zero on the second rank and five on the seventh. The product rr is zero for the second and
    // third ranks, so king distances and the path count only from the fourth. On the sixth, r = 4
    // and rr = 12, giving mg = 240 and a starting eg of 170.
    const int r = relative_rank(Us, s) - 1;
    const int rr = r * (r - 1);
    int mg = 20 * rr;
    int eg = 10 * (rr + r + 1);

    if (rr) {
      const Square blockSq = Square(s + push<Us>());
      // A far enemy king helps the pawn and a far own king hurts it. On the sixth rank, each step
      // of distance to the blocking square is worth 60 for their king and costs 24 for ours.
      eg += 5 * rr * square_distance(theirKing, blockSq) - 2 * rr * square_distance(ourKing, blockSq);
      // From the seventh rank the blocking square is already the last one, and the square beyond
      // it would be off the board.
      if (relative_rank(Us, blockSq) != RANK_8)
        eg -= rr * square_distance(ourKing, Square(blockSq + push<Us>()));

      if (pos.square_is_empty(blockSq)) {
        const Bitboard path = FileAheadMask[Us][s];
        const Bitboard defended = path & ei.attacks[Us][0];
        const Bitboard majorsBehind =
            FileAheadMask[Them][s] & (pos.pieces(ROOK, Them) | pos.pieces(QUEEN, Them));

        // An enemy rook or queen behind the pawn watches the whole path.
        const Bitboard unsafe = (majorsBehind & rook_attacks(s, pos.occupied_squares()))
                                    ? path
                                    : path & (ei.attacks[Them][0] | pos.pieces(Them));
        // With rr = 12, a path without danger earns 204 if fully defended and 180 if not. A path
        // with danger earns 156 when every unsafe square is defended, and 96 when some unsafe
        // square is not.
        if (!unsafe)
          eg += rr * (defended == path ? 17 : 15);
        else
          eg += rr * ((unsafe & ~defended) ? 8 : 13);
      }
    }

    const Bitboard neighbours = ourPawns & AdjacentFilesMask[file_of(s)];
    // A pawn beside this one counts more than one diagonally behind it, and only the better case
    // is paid.
    if (neighbours & RankMask[rank_of(s)])
      eg += 20 * r;
    else if (neighbours & RankMask[rank_of(Square(s - push<Us>()))])
      eg += 12 * r;

    // Rook pawns: easy against minor pieces, hard against majors.
    if (file_of(s) == FILE_A || file_of(s) == FILE_H) {
      // An eg of 400 becomes 500 against at most one knight's worth of material, and 300 against a
      // rook or queen.
      if (pos.non_pawn_material(Them) <= KnightValueMidgame)
        eg += eg / 4;
      else if (pos.pieces(ROOK, Them) | pos.pieces(QUEEN, Them))
        eg -= eg / 4;
    }

    total += S(mg, eg);
  }
  // The passed pawn weight is applied here, so the caller adds the result as it is.
  return weight_score(total, weights.weights[WEIGHT_PASSED_PAWNS]);
}

// Moves a pawn of c on s needs to queen, counting its double step.
inline int moves_to_queen(Color c, Square s) {
  const int rank = relative_rank(c, s);
  return RANK_8 - rank - (rank == RANK_2 ? 1 : 0);
}

// Counts both sides' moves: three pawn moves take five plies when c is to move and six when it is
// not.
inline int plies_to_queen(const Position& pos, Color c, Square s) {
  return 2 * moves_to_queen(c, s) - (pos.side_to_move() == c ? 1 : 0);
}

// A large endgame bonus for the side that wins a pure pawn race that the
// other side cannot disturb. From White's point of view.
template <bool Trace>
Score evaluate_unstoppable_pawns(const Position& pos, const EvalInfo& ei) {
  // 256 stands for no unstoppable pawn. If neither side has one, the difference is zero and the
  // function returns an empty score.
  int plies[2] = {256, 256};
  const Color stm = pos.side_to_move();

  for (int ci = WHITE; ci <= BLACK; ++ci) {
    const Color c = Color(ci), them = Color(ci ^ 1);
    // Only a side facing a bare king and pawns can have an unstoppable pawn, since any piece might
    // stop it.
    if (pos.non_pawn_material(them)) continue;

    Bitboard b = ei.pawnEntry->passed_set(c);
    while (b) {
      const Square s = pop_first_bit(&b);
      const Bitboard queeningPath = FileAheadMask[c][s];
      const Square queenSq = Square(file_of(s) + (c == WHITE ? 56 : 0));
      int m = moves_to_queen(c, s);
      // King moves the defender needs to reach the queening square, one fewer when the defender
      // moves first. The pawn must need fewer moves than this, unless its whole path is defended.
      const int o = square_distance(pos.king_square(them), queenSq) - (c != stm ? 1 : 0);
      const bool defended = (queeningPath & ei.attacks[c][0]) == queeningPath;

      if (m >= o && !defended) continue;

      // A traced position may be in check, where these need not hold.
      if (!Trace) {
        VK_ASSERT(!pos.in_check());
        VK_ASSERT((queeningPath & pos.occupied_squares()) == (queeningPath & pos.pieces(c)));
      }

      // Each own piece in the way costs one extra move to step aside, so the race against the king
      // is tested again with the longer count.
      m += count_bits_max15(pos.pieces(c) & queeningPath);
      if (m < o || defended) {
        const int p = 2 * m - (c == stm ? 1 : 0);
        if (p < plies[c]) plies[c] = p;
      }
    }
  }

  // Queening no more than two plies apart is too close to call, so no bonus is given.
  if (plies[WHITE] - plies[BLACK] <= 2 && plies[BLACK] - plies[WHITE] <= 2) return S(0, 0);

  const Color winner = plies[WHITE] < plies[BLACK] ? WHITE : BLACK;
  const Color loser = Color(winner ^ 1);
  const int P = plies[winner];
  const int winnerPush = winner == WHITE ? 8 : -8;

  const Bitboard loserPawns = pos.pieces(PAWN, loser);
  const Bitboard winnerPawns = pos.pieces(PAWN, winner);
  // Keeps the loser's pawns that could queen within P + 2 plies if nothing stood in their way, and
  // that have no own pawn ahead on the file. Only these can spoil the win.
  Bitboard candidates = loserPawns;
  for (Bitboard b = loserPawns; b;) {
    const Square s = pop_first_bit(&b);
    if (plies_to_queen(pos, loser, s) > P + 2 || (loserPawns & FileAheadMask[loser][s]))
      candidates &= ~SquareMask[s];
  }

  // A passed pawn of the loser may still queen in time.
  if (candidates & ei.pawnEntry->passed_set(loser)) return S(0, 0);

  for (Bitboard c = candidates; c;) {
    const Square s = pop_first_bit(&c);
    const Bitboard neighbours = candidates & AdjacentFilesMask[file_of(s)];
    const Bitboard opposed = winnerPawns & FileAheadMask[loser][s];
    Bitboard blockers = winnerPawns & PassedSpanMask[loser][s];
    const Bitboard others = candidates & ~SquareMask[s];
    // Passed candidates have already ended the function, so some winning-side pawn must be holding
    // this one back.
    VK_ASSERT(blockers);

    int sacrifice = 0, count = 0, minKingDistance = 256, kingPlies = 256;
    while (blockers) {
      const Square bs = pop_first_bit(&blockers);
      // Fewest moves another candidate needs to challenge this blocker; 256 if none can. Helpers
      // on the adjacent files count only when no enemy pawn stands straight ahead.
      int d = 256;
      if (!opposed) {
        Bitboard t = neighbours & RanksAheadMask[winner][rank_of(Square(bs + winnerPush))];
        while (t) {
          const int dist = square_distance(bs, pop_first_bit(&t)) - 2;
          if (dist < d) d = dist;
        }
      }
      Bitboard t = others & attack_span_mask(winner, bs);
      while (t) {
        const int dist = square_distance(bs, pop_first_bit(&t)) - 2;
        if (dist < d) d = dist;
      }
      // A blocker that can be challenged at once costs nothing. If all are like that, sacrifice
      // stays 0, and since g is at most P + 2 for a candidate, the bonus is refused below.
      if (d <= 0) continue;

      sacrifice += 2 * d;
      count++;
      const int kd = square_distance(pos.king_square(loser), bs);
      if (kd < minKingDistance) minKingDistance = kd;
      // Nearest blocker plus one move for each blocker counted so far, in plies. A king three
      // squares from the nearer of two blockers needs 2 * (3 + 2) = 10.
      kingPlies = 2 * (minKingDistance + count);
    }

    const int g = plies_to_queen(pos, loser, s);
    if (P + 2 >= g + sacrifice) return S(0, 0);  // a sacrifice frees a pawn in time
    if (P + 2 >= g + kingPlies) return S(0, 0);  // the king clears the blockers in time
  }

  // Faster queening is worth more: P = 5 gives 1120 and P = 9 gives 992. The midgame half stays
  // zero.
  const int v = 1280 - 32 * P;
  return winner == WHITE ? S(0, v) : S(0, -v);
}

// Runs the whole evaluation and sets margin for the side to move. An untraced call requires that
// the side to move is not in check.
template <bool Trace>
Value do_evaluate(const Position& pos, Value& margin, const EvalContext& ctx) {
  VK_ASSERT(pos.thread() >= 0 && pos.thread() < MAX_THREADS);
  VK_ASSERT(Trace || !pos.in_check());

  EvalInfo ei;
  Value margins[2] = {VALUE_ZERO, VALUE_ZERO};
  const EvalWeightSet& weights = ctx.weights;
  EvalTrace* trace = ctx.trace;

  // Material, and the endgame functions that replace everything else.
  ei.materialEntry = ctx.material.material_info(pos);
  // This value is returned without the sign flip made at the end, so it is taken as already
  // relative to the side to move. The pawn table is not consulted, and a trace keeps zeros in its
  // term rows.
  if (EndgameBase<Value>* f = ei.materialEntry->eval_function()) {
    margin = VALUE_ZERO;
    if (Trace) trace->byEndgameFunction = true;
    return clamp_eval((*f)(pos));
  }
  Score score = pos.psq_score() + ei.materialEntry->imbalance_score();

  ei.pawnEntry = ctx.pawns.pawn_entry(pos);
  score += ei.pawnEntry->structure_score();

  init_attack_info<WHITE>(pos, ei);
  init_attack_info<BLACK>(pos, ei);

  Score mobility[2] = {S(0, 0), S(0, 0)};
  const Score activityW = evaluate_piece_activity<WHITE, Trace>(pos, ei, mobility[WHITE], trace);
  const Score activityB = evaluate_piece_activity<BLACK, Trace>(pos, ei, mobility[BLACK], trace);
  score += weight_score(mobility[WHITE] - mobility[BLACK], weights.weights[WEIGHT_MOBILITY]);

  const Score kingW = evaluate_king_safety<WHITE, Trace>(pos, ei, margins, weights, trace);
  const Score kingB = evaluate_king_safety<BLACK, Trace>(pos, ei, margins, weights, trace);

  const Score threatsW = evaluate_threat_bonus<WHITE>(pos, ei);
  const Score threatsB = evaluate_threat_bonus<BLACK>(pos, ei);
  const Score passedW = evaluate_passed_pawns<WHITE>(pos, ei, weights);
  const Score passedB = evaluate_passed_pawns<BLACK>(pos, ei, weights);

  score += activityW - activityB + kingW - kingB + threatsW - threatsB + passedW - passedB;

  Score unstoppable = S(0, 0);
  // A trace computes this term for display in any position, but the score takes it only when one
  // side has no pieces left.
  if (Trace || !pos.non_pawn_material(WHITE) || !pos.non_pawn_material(BLACK))
    unstoppable = evaluate_unstoppable_pawns<Trace>(pos, ei);
  if (!pos.non_pawn_material(WHITE) || !pos.non_pawn_material(BLACK)) score += unstoppable;

  const int spaceFactor = ei.materialEntry->space_factor();
  int space[2] = {0, 0};
  if (spaceFactor) {
    space[WHITE] = count_space<WHITE>(pos, ei);
    space[BLACK] = count_space<BLACK>(pos, ei);
    score += weight_score(S(spaceFactor * (space[WHITE] - space[BLACK]), 0),
                          weights.weights[WEIGHT_SPACE]);
  }

  // Scale the endgame half for the side it favours; opposite-coloured
  // bishops are drawish.
  const Phase phase = ei.materialEntry->phase_value();
  // The scale belongs to the side the endgame half favours; a half of exactly zero takes Black's
  // factor.
  ScaleFactor sf = eg_value(score) > 0 ? ei.materialEntry->scale_factor_for(pos, WHITE)
                                       : ei.materialEntry->scale_factor_for(pos, BLACK);
  // Applies only if the material entry left the scale normal, so a more specific factor is not
  // overwritten.
  if (phase < PHASE_MIDGAME && pos.piece_count(WHITE, BISHOP) == 1 &&
      pos.piece_count(BLACK, BISHOP) == 1 && sf == SCALE_NORMAL) {
    const Bitboard bishops = pos.pieces(BISHOP);
    if ((bishops & DarkSquares) && (bishops & LightSquares)) {
      // Factors are out of 64. Bare bishops with one pawn on the board keep 8/64 of the endgame
      // score, with any other number of pawns 32/64, and with further pieces 50/64.
      if (pos.non_pawn_material(WHITE) == BishopValueMidgame &&
          pos.non_pawn_material(BLACK) == BishopValueMidgame)
        sf = ScaleFactor(count_bits(pos.pieces(PAWN)) == 1 ? 8 : 32);
      else
        sf = ScaleFactor(50);
    }
  }

  // Halves beyond the blend's range only come from absurd promoted material;
  // keep them inside it rather than trusting the arithmetic.
  const int mg = mg_value(score), eg = eg_value(score);
  const int limit = VALUE_INFINITE - 1;
  if (mg > limit || mg < -limit || eg > limit || eg < -limit)
    score = S(mg > limit ? limit : mg < -limit ? -limit : mg,
              eg > limit ? limit : eg < -limit ? -limit : eg);

  const Value v = clamp_eval(scale_by_game_phase(score, phase, sf));
  margin = margins[pos.side_to_move()];

  if (Trace) {
    const Score mobilityWeight = weights.weights[WEIGHT_MOBILITY];
    const Score spaceWeight = weights.weights[WEIGHT_SPACE];
    // Material, imbalance, pawn structure, unstoppable pawns and the total exist only as a
    // White-minus-Black balance, so they go into White's slot and Black's stays zero.
    trace->scores[WHITE][TERM_MATERIAL] = pos.psq_score();
    trace->scores[WHITE][TERM_IMBALANCE] = ei.materialEntry->imbalance_score();
    trace->scores[WHITE][PAWN] = ei.pawnEntry->structure_score();
    trace->scores[WHITE][TERM_MOBILITY] = weight_score(mobility[WHITE], mobilityWeight);
    trace->scores[BLACK][TERM_MOBILITY] = weight_score(mobility[BLACK], mobilityWeight);
    trace->scores[WHITE][TERM_THREATS] = threatsW;
    trace->scores[BLACK][TERM_THREATS] = threatsB;
    trace->scores[WHITE][TERM_PASSED] = passedW;
    trace->scores[BLACK][TERM_PASSED] = passedB;
    trace->scores[WHITE][TERM_UNSTOPPABLE] = unstoppable;
    trace->scores[WHITE][TERM_SPACE] = weight_score(S(spaceFactor * space[WHITE], 0), spaceWeight);
    trace->scores[BLACK][TERM_SPACE] = weight_score(S(spaceFactor * space[BLACK], 0), spaceWeight);
    trace->scores[WHITE][TERM_TOTAL] = score;
    trace->margins[WHITE] = margins[WHITE];
    trace->margins[BLACK] = margins[BLACK];
    // Stored from White's point of view, while the function returns the value for the side to
    // move.
    trace->value = v;
    trace->phase = phase;
    trace->scale = sf;
  }

  return pos.side_to_move() == WHITE ? v : Value(-v);
}

// The trace's own tables and weights: the command thread never touches the
// tables or weights of a search that may be running.
PawnInfoTable TracePawnTable;
MaterialInfoTable TraceMaterialTable;
EvalWeightSet TraceWeights;

void print_trace_row(std::ostream& out, const EvalTrace& trace, const char* name, int term) {
  const Score w = trace.scores[WHITE][term], b = trace.scores[BLACK][term];
  auto units = [](int v) { return double(v) / 198; };

  out << std::setw(20) << name;
  // These terms have no separate figures per side, so the White and Black columns are dashed out.
  if (term == PAWN || term == TERM_MATERIAL || term == TERM_IMBALANCE ||
      term == TERM_UNSTOPPABLE || term == TERM_TOTAL) {
    out << " |   ---   --- |   ---   --- | " << std::setw(6) << units(mg_value(w)) << " "
        << std::setw(6) << units(eg_value(w)) << " \n";
  } else {
    // The sign flags persist in the stream: the side columns print without a plus, and the row
    // leaves showpos on for the next one.
    out << " | " << std::noshowpos << std::setw(5) << units(mg_value(w)) << " " << std::setw(5)
        << units(eg_value(w)) << " | " << std::setw(5) << units(mg_value(b)) << " "
        << std::setw(5) << units(eg_value(b)) << " | " << std::showpos << std::setw(6)
        << units(mg_value(w - b)) << " " << std::setw(6) << units(eg_value(w - b)) << " \n";
  }
}

// Where a thread's pawn and material entries for a key live, for the
// prefetch hint after a move; nothing while the thread has no table or the
// table no entries.
const void* pawn_entry_address(int thread, Key k) {
  const PawnInfoTable* table = TablesOfThread[thread].pawns;
  return table && table->entries ? table->entry_for(k) : nullptr;
}

const void* material_entry_address(int thread, Key k) {
  const MaterialInfoTable* table = TablesOfThread[thread].material;
  return table && table->entries ? table->entry_for(k) : nullptr;
}

}  // namespace

// Must run for a thread before that thread evaluates. Only the addresses are kept, so both tables
// have to outlive their use. The prefetch hooks are shared by all threads and are set to the same
// functions each time.
void register_eval_tables(int thread, MaterialInfoTable& material, PawnInfoTable& pawns) {
  VK_ASSERT(thread >= 0 && thread < MAX_THREADS);
  TablesOfThread[thread] = {&material, &pawns};
  BoardPrefetch.pawnEntry = pawn_entry_address;
  BoardPrefetch.materialEntry = material_entry_address;
}

// Uses the tables registered for the position's thread, which must already be in place, and the
// shared search weights.
Value evaluate_position(const Position& pos, Value& margin) {
  const ThreadTables& own = TablesOfThread[pos.thread()];
  const EvalContext ctx{*own.material, *own.pawns, SearchEvalWeights, nullptr};
  return do_evaluate<false>(pos, margin, ctx);
}

Value trace_evaluation(const Position& pos, EvalTrace& trace) {
  TracePawnTable.allocate_entries();
  TraceMaterialTable.allocate();
  // Rebuilt on each trace, since the weights depend on which side is to move.
  build_eval_weights(pos.side_to_move(), TraceWeights);

  // Terms the evaluation does not write must read as zero, such as all rows when an endgame
  // function answers early.
  std::memset(static_cast<void*>(&trace), 0, sizeof trace);
  const EvalContext ctx{TraceMaterialTable, TracePawnTable, TraceWeights, &trace};
  Value margin;
  return do_evaluate<true>(pos, margin, ctx);
}

std::string format_eval_trace(const Position& pos) {
  EvalTrace trace;
  trace_evaluation(pos, trace);

  std::ostringstream out;
  out.setf(std::ios::fixed, std::ios::floatfield);
  out.setf(std::ios::showpoint | std::ios::showpos);
  out.precision(2);

  // The closing lines come first, so the plus-sign state they leave behind
  // shows in the first rows of the table.
  std::string closing;
  if (!trace.byEndgameFunction) {
    // Phase is shown out of 128 and scale out of 64: a phase of 32 prints as 25% midgame and 75%
    // endgame, and a scale of 32 as 50%.
    out << "\nUncertainty margin: White: " << double(trace.margins[WHITE]) / 198
        << ", Black: " << double(trace.margins[BLACK]) / 198 << "\nScaling: " << std::noshowpos
        << std::setw(6) << double(trace.phase) * 100 / 128 << "% MG, " << std::setw(6)
        << (1 - double(trace.phase) / 128) * 100 << "% * " << std::setw(6)
        << double(trace.scale) * 100 / 64 << "% EG.\n"
        << "Total evaluation: " << double(trace.value) / 198;
    closing = out.str();
    // Empties the text but keeps the stream's number format for the table.
    out.str("");
  }

  out << std::setw(21) << "Eval term " << "|    White    |    Black    |     Total     \n"
      << "                     |   MG    EG  |   MG    EG  |   MG     EG   \n"
      << "---------------------+-------------+-------------+---------------\n";

  print_trace_row(out, trace, "Material, PST, Tempo", TERM_MATERIAL);
  print_trace_row(out, trace, "Material imbalance", TERM_IMBALANCE);
  print_trace_row(out, trace, "Pawns", PAWN);
  print_trace_row(out, trace, "Knights", KNIGHT);
  print_trace_row(out, trace, "Bishops", BISHOP);
  print_trace_row(out, trace, "Rooks", ROOK);
  print_trace_row(out, trace, "Queens", QUEEN);
  print_trace_row(out, trace, "Mobility", TERM_MOBILITY);
  print_trace_row(out, trace, "King safety", KING);
  print_trace_row(out, trace, "Threats", TERM_THREATS);
  print_trace_row(out, trace, "Passed pawns", TERM_PASSED);
  print_trace_row(out, trace, "Unstoppable pawns", TERM_UNSTOPPABLE);
  print_trace_row(out, trace, "Space", TERM_SPACE);
  out << "---------------------+-------------+-------------+---------------\n";
  print_trace_row(out, trace, "Total", TERM_TOTAL);

  // Empty when an endgame function decided the value, so the table then ends with its total row.
  out << closing;
  return out.str();
}

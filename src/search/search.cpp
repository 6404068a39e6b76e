// The alpha-beta search with its pruning, reductions and extensions, the
// quiescence search, and the tables they read.
#include "search/search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "board/bitboard.h"
#include "board/move.h"
#include "eval/evaluate.h"
#include "platform/check.h"
#include "search/history.h"
#include "search/movepick.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "services/misc.h"

// ---------------------------------------------------------------- tables

int8_t LmrTable[2][64][64];
int FutilityMarginTable[16][64];
int FutilityMoveLimit[32];
Depth RazorDepthLimit = 8;
Depth ThreatSearchDepth = 10;
Depth IidDepthLimit[2] = {16, 10};
Depth SingularDepthLimit[2] = {16, 12};

void init_search_tables() {
  for (int hd = 1; hd < 64; ++hd) {
    for (int mc = 1; mc < 64; ++mc) {
      const double l = std::log(double(mc)) * std::log(double(hd));
      const double p = l * 0.3333333333333333;
      const double n = l * 0.4444444444444444 + 0.33;
      LmrTable[1][hd][mc] = int8_t(p >= 1.0 ? int(std::floor(p + p)) : 0);
      LmrTable[0][hd][mc] = int8_t(n >= 1.0 ? int(std::floor(n + n)) : 0);
    }
  }
  for (int d = 1; d < 16; ++d) {
    const int b = 112 * int(std::log(double(d * d) * 0.5) * 1.4426950408889634 + 1.001) + 45;
    for (int mc = 0; mc < 64; ++mc) FutilityMarginTable[d][mc] = b - 8 * mc;
  }
  for (int d = 0; d < 32; ++d) FutilityMoveLimit[d] = int(d * d * 0.25 + 3.001);
}

Depth lookup_reduction(bool pvNode, Depth depth, int moveCount) {
  return LmrTable[pvNode ? 1 : 0][std::min(depth / 2, 63)][std::min(moveCount, 63)];
}

Value lookup_futility_margin(Depth depth, int moveCount) {
  if (depth >= 14) return 2 * VALUE_INFINITE;
  return FutilityMarginTable[std::max(depth, 1)][std::min(moveCount, 63)];
}

int lookup_move_count_limit(Depth depth) { return depth <= 31 ? FutilityMoveLimit[std::max(depth, 0)] : 256; }

// ---------------------------------------------------------------- root and job state

std::vector<RootMove> RootMoveList;
unsigned CurrentPvLine = 0;
int BestMoveChangeCount = 0;
bool Chess960Mode = false;
unsigned RequestedMultiPV = 1;
unsigned MultiPV = 1;
int SkillSetting = 20;
bool SkillActive = false;

namespace {

constexpr bool is_pv_kind(NodeType nt) {
  return nt == NODE_ROOT || nt == NODE_PV || nt == NODE_SP_ROOT || nt == NODE_SP_PV;
}

// Shifts a quiet cut-off move into the node's killers, newest first.
void update_killers(Search::Stack* ss, Move m) {
  if (m == ss->killerMoves[0]) return;
  ss->killerMoves[1] = ss->killerMoves[0];
  ss->killerMoves[0] = m;
}

// Does m1 (the move that led here) make the threat m2 possible or stronger?
bool connected_moves(const Position& pos, Move m1, Move m2) {
  VK_ASSERT(is_ok(m1));
  VK_ASSERT(is_ok(m2));
  const Square f1 = from_sq(m1), t1 = to_sq(m1), f2 = from_sq(m2), t2 = to_sq(m2);
  if (f2 == t1) return true;  // the piece that just moved makes the threat
  if (t2 == f1) return true;  // the threat goes to the square just vacated
  const PieceType threatType = type_of(pos.piece_on(f2));
  if (threatType >= BISHOP && threatType <= QUEEN && (BetweenMask[f2][t2] & SquareMask[f1])) return true;
  const Piece p1 = pos.piece_on(t1);
  if (Position::attacks_from(p1, t1, pos.occupied_squares()) & SquareMask[t2]) return true;
  // A discovered check prepared by m1.
  const Square ksq = pos.king_square(pos.side_to_move());
  const PieceType t = type_of(p1);
  if (t >= BISHOP && t <= QUEEN && (BetweenMask[t1][ksq] & SquareMask[f2])) {
    const Bitboard occ = pos.occupied_squares() & ~SquareMask[f2];
    if (Position::attacks_from(p1, t1, occ) & SquareMask[ksq]) return true;
  }
  return false;
}

// Does the quiet move m answer the threat?
bool connected_threat(const Position& pos, Move m, Move threat) {
  VK_ASSERT(is_ok(m));
  VK_ASSERT(is_ok(threat));
  VK_ASSERT(!pos.is_capture_or_promotion(m));
  VK_ASSERT(!pos.is_passed_pawn_push(m));
  const Square mfrom = from_sq(m), mto = to_sq(m), tfrom = from_sq(threat), tto = to_sq(threat);
  if (mfrom == tto) return true;  // the threatened piece moves away
  if (pos.is_capture(threat)) {
    const Piece attacker = pos.piece_on(tfrom);
    if ((MidgameValue[attacker] >= MidgameValue[pos.piece_on(tto)] || type_of(attacker) == KING) &&
        pos.move_attacks_square(m, tto))
      return true;  // m defends the square
  }
  const PieceType tt = type_of(pos.piece_on(tfrom));
  return tt >= BISHOP && tt <= QUEEN && (BetweenMask[tfrom][tto] & SquareMask[mto]) && pos.see_sign(m) >= 0;
}

// A quiet check at a non-PV quiescence node: does it threaten enough to be
// searched? best is raised by the gains that stay below beta.
bool check_is_forcing(const Position& pos, Move m, Value futilityBase, Value beta, Value& best) {
  const Square from = from_sq(m), to = to_sq(m);
  const Color them = flip(pos.side_to_move());
  const Square ksq = pos.king_square(them);
  const Bitboard kingAtt = StepAttackSet[make_piece(them, KING)][ksq];
  const Piece pc = pos.piece_on(from);
  const Bitboard occ = pos.occupied_squares() & ~SquareMask[from] & ~SquareMask[ksq];
  const Bitboard oldAtt = Position::attacks_from(pc, from, occ);
  const Bitboard newAtt = Position::attacks_from(pc, to, occ);

  const Bitboard escapes = kingAtt & ~pos.pieces(them) & ~newAtt & ~SquareMask[to];
  if (!more_than_one(escapes)) return true;
  if (type_of(pc) == QUEEN && (kingAtt & SquareMask[to])) return true;  // contact check

  Bitboard b = (pos.pieces(them) & newAtt) & ~oldAtt & ~SquareMask[ksq];
  while (b) {
    const Square victim = pop_first_bit(&b);
    const Value fv = futilityBase + EndgameValue[pos.piece_on(victim)];
    if (fv >= beta && pos.see_sign(make_move(from, victim)) >= 0) return true;
    if (fv > best) best = fv;
  }
  return false;
}

template <NodeType NT>
Value qsearch(Position& pos, Search::Stack* ss, Value alpha, Value beta, Depth depth) {
  constexpr bool PvNode = NT == NODE_PV;
  VK_ASSERT(alpha >= -VALUE_INFINITE && alpha < beta && beta <= VALUE_INFINITE);
  VK_ASSERT(PvNode || alpha == beta - 1);  // a PV window may narrow to one wide
  VK_ASSERT(depth <= DEPTH_ZERO);
  VK_ASSERT(pos.thread() >= 0 && pos.thread() < Threads.size());

  const Value oldAlpha = alpha;
  ss->ply = (ss - 1)->ply + 1;
  ss->playedMove = ss->bestFound = MOVE_NONE;

  if (pos.is_drawn<false>() || ss->ply > MAX_SEARCH_PLY) return VALUE_ZERO;

  const bool inCheck = pos.in_check();
  const Depth ttDepth = (inCheck || depth >= -ONE_PLY) ? -ONE_PLY : -2 * ONE_PLY;
  const Key posKey = pos.key();
  TransEntry* tte = SearchCache.lookup(posKey);
  const Move ttMove = tte ? Move(tte->move()) : MOVE_NONE;
  const Value ttValue = tte ? TransTable::from_stored_value(tte->value(), ss->ply) : VALUE_NONE;

  if (!PvNode && tte &&
      (ttDepth <= tte->depth() || ttValue >= std::max(VALUE_MATE_THRESHOLD, beta) ||
       ttValue < std::min(-VALUE_MATE_THRESHOLD, beta)) &&
      (((tte->bound() & LOWER_BOUND) && ttValue >= beta) || ((tte->bound() & UPPER_BOUND) && ttValue < beta))) {
    ss->bestFound = ttMove;
    return ttValue;
  }

  Value bestValue, margin, futilityBase;
  bool enoughMaterial;
  if (inCheck) {
    ss->positionEval = margin = VALUE_NONE;
    bestValue = futilityBase = -VALUE_INFINITE;
    enoughMaterial = false;
  } else {
    // An entry of another position under the same key half may lack the
    // evaluation; then the position is evaluated as if it had no entry.
    if (tte && tte->static_value() != VALUE_NONE) {
      ss->positionEval = tte->static_value();
      margin = tte->static_margin();
    } else {
      ss->positionEval = evaluate_position(pos, margin);
    }
    bestValue = ss->positionEval;  // stand pat
    if (bestValue >= beta) {
      if (!tte)
        SearchCache.save(posKey, TransTable::to_stored_value(bestValue, ss->ply), LOWER_BOUND, DEPTH_UNSET, MOVE_NONE,
                         ss->positionEval, margin);
      return bestValue;
    }
    if (PvNode && bestValue > alpha) alpha = bestValue;
    futilityBase = ss->positionEval + margin + 128;
    enoughMaterial = pos.non_pawn_material(pos.side_to_move()) > RookValueMidgame;
  }

  MovePicker mp(pos, ttMove, depth, SearchHistory, to_sq((ss - 1)->playedMove));
  const CheckInfo ci(pos);
  const bool prunableByExchange = futilityBase < beta && depth < DEPTH_ZERO;
  const Color us = pos.side_to_move();
  StateInfo st;
  Move move;

  while (bestValue < beta && (move = mp.next_move()) != MOVE_NONE) {
    VK_ASSERT(is_ok(move));
    const bool givesCheck = pos.move_gives_check(move, ci);

    if (!PvNode && !inCheck && !givesCheck && move != ttMove && enoughMaterial && !is_promotion(move) &&
        !pos.is_passed_pawn_push(move)) {
      // Delta pruning: even winning the piece leaves us below beta.
      const Value fv = futilityBase + EndgameValue[pos.piece_on(to_sq(move))] +
                       (is_enpassant(move) ? PawnValueEndgame : 0);
      if (fv < beta) {
        if (fv > bestValue) bestValue = fv;
        continue;
      }
      if (prunableByExchange && pos.see(move) <= 0) continue;
    }

    // Losing captures, and hopeless quiet evasions, are not searched.
    const bool evasionPrunable = inCheck && bestValue > -VALUE_MATE_THRESHOLD && !pos.is_capture(move) &&
                                 !pos.can_castle((CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG) << us);
    if (!PvNode && (!inCheck || evasionPrunable) && move != ttMove && !is_promotion(move) && pos.see_sign(move) < 0)
      continue;

    // Quiet checks that threaten nothing real.
    if (!PvNode && !inCheck && givesCheck && move != ttMove && !pos.is_capture_or_promotion(move) &&
        ss->positionEval + PawnValueMidgame / 4 < beta &&
        !check_is_forcing(pos, move, futilityBase, beta, bestValue)) {
      bestValue = std::max(bestValue, ss->positionEval + PawnValueMidgame / 4);
      continue;
    }

    if (!pos.pl_move_is_legal(move, ci.pinned)) continue;

    ss->playedMove = move;
    pos.do_move(move, st, ci, givesCheck);
    const Value value = -qsearch<NT>(pos, ss + 1, -beta, -alpha, depth - ONE_PLY);
    pos.undo_move(move);
    VK_ASSERT(value > -VALUE_INFINITE && value < VALUE_INFINITE);

    if (value > bestValue) {
      bestValue = value;
      ss->bestFound = move;
      if (PvNode && value > alpha && value < beta) alpha = value;
    }
  }

  if (inCheck && bestValue == -VALUE_INFINITE) return Value(ss->ply - VALUE_CHECKMATE);

  Move m = MOVE_NONE;
  BoundType bound = UPPER_BOUND;
  if (bestValue > oldAlpha) {
    m = ss->bestFound;
    bound = bestValue >= beta ? LOWER_BOUND : EXACT_BOUND;
  }
  SearchCache.save(posKey, TransTable::to_stored_value(bestValue, ss->ply), bound, ttDepth, m, ss->positionEval, margin);
  VK_ASSERT(bestValue > -VALUE_INFINITE && bestValue < VALUE_INFINITE);
  return bestValue;
}

// Writes the current-move line of the root search once the search has run
// for two seconds.
void print_current_move(Depth depth, Move move, int moveCount) {
  if (now_ms() - SearchStartMs <= 2000) return;
  write_line("info depth " + std::to_string(depth / ONE_PLY) + " currmove " + move_to_uci_string(move, Chess960Mode) +
             " currmovenumber " + std::to_string(moveCount + int(CurrentPvLine)));
}

// A root move's result: its score and, when it is the first move or beats
// alpha, its new principal variation.
void record_root_move(Position& pos, Move move, Value value, Value alpha, bool isPvMove) {
  auto rm = std::find(RootMoveList.begin(), RootMoveList.end(), move);
  if (rm == RootMoveList.end()) return;
  if (isPvMove || value > alpha) {
    rm->score = value;
    rm->extract_pv_from_tt(pos);
    if (!isPvMove && MultiPV == 1) ++BestMoveChangeCount;
  } else {
    rm->score = -VALUE_INFINITE;
  }
}

template <NodeType NT>
Value search(Position& pos, Search::Stack* ss, Value alpha, Value beta, Depth depth) {
  constexpr bool PvNode = is_pv_kind(NT);
  constexpr bool SpNode = NT == NODE_SP_ROOT || NT == NODE_SP_PV || NT == NODE_SP_NON_PV;
  constexpr bool RootNode = NT == NODE_ROOT || NT == NODE_SP_ROOT;
  constexpr NodeType ChildPv = NODE_PV;

  VK_ASSERT(alpha >= -VALUE_INFINITE && alpha < beta && beta <= VALUE_INFINITE);
  VK_ASSERT(PvNode || alpha == beta - 1);  // a PV window may narrow to one wide
  VK_ASSERT(depth > DEPTH_ZERO);
  VK_ASSERT(pos.thread() >= 0 && pos.thread() < Threads.size());

  Thread& thread = Threads[pos.thread()];
  const Value oldAlpha = alpha;
  Value bestValue = -VALUE_INFINITE;
  int moveCount = 0, playedMoveCount = 0;
  Move threatMove = MOVE_NONE;
  Move ttMove = MOVE_NONE;
  TransEntry* tte = nullptr;
  Key posKey = 0;
  bool singularNode = false;
  const bool inCheck = pos.in_check();
  Value futilityBase;
  SplitPoint* sp = nullptr;
  // Room for the node's own picker, built at step 13 (a split point's
  // helper uses its master's). Raw storage rather than std::optional, which
  // clears the whole move list on entry to every node.
  static_assert(std::is_trivially_destructible<MovePicker>::value, "the picker is never destroyed");
  alignas(MovePicker) unsigned char pickerSpace[sizeof(MovePicker)];
  MovePicker* mp;
  Move quietsPlayed[MOVE_LIST_SIZE];
  StateInfo st;

  if (SpNode) {
    // The node's preparation was done by its master; take over its state.
    sp = ss->split;
    platform::lock_grab(sp->lock);
    bestValue = sp->bestValue;
    moveCount = sp->moveCount;
    threatMove = sp->threat;
    mp = sp->picker;
    futilityBase = ss->positionEval + ss->margin;
    VK_ASSERT(bestValue > -VALUE_INFINITE && moveCount > 0);
  } else {
    // Step 1: entry.
    ss->ply = (ss - 1)->ply + 1;
    if (PvNode && ss->ply > thread.selDepth) thread.selDepth = ss->ply;
    ss->playedMove = ss->bestFound = MOVE_NONE;
    (ss + 1)->skippedMove = MOVE_NONE;
    (ss + 1)->nullMoveBarred = 0;
    (ss + 1)->reductionApplied = 0;
    (ss + 2)->killerMoves[0] = (ss + 2)->killerMoves[1] = MOVE_NONE;

    if (!RootNode) {
      // Step 2: stop, draw and ply limit.
      if (StopSignals.stop || pos.is_drawn<true>() || ss->ply > MAX_SEARCH_PLY) return VALUE_ZERO;

      // Step 3: mate-distance pruning.
      alpha = std::max(Value(ss->ply - VALUE_CHECKMATE), alpha);
      beta = std::min(Value(VALUE_CHECKMATE - 1 - ss->ply), beta);
      if (alpha >= beta) return alpha;
    }

    // Step 4: table probe; the singular test keeps its results apart.
    posKey = ss->skippedMove ? pos.exclusion_key() : pos.key();
    tte = SearchCache.lookup(posKey);
    if (RootNode)
      ttMove = RootMoveList[CurrentPvLine].pv[0];
    else
      ttMove = tte ? Move(tte->move()) : MOVE_NONE;
    const Value ttValue = tte ? TransTable::from_stored_value(tte->value(), ss->ply) : VALUE_NONE;

    // Step 5: table cut-off.
    if (!RootNode && tte &&
        (PvNode ? tte->depth() >= depth && tte->bound() == EXACT_BOUND
                : (tte->depth() >= depth || ttValue >= std::max(VALUE_MATE_THRESHOLD, beta) ||
                   ttValue < std::min(-VALUE_MATE_THRESHOLD, beta)) &&
                      (((tte->bound() & LOWER_BOUND) && ttValue >= beta) ||
                       ((tte->bound() & UPPER_BOUND) && ttValue < beta)))) {
      SearchCache.refresh(tte);
      ss->bestFound = ttMove;
      if (ttValue >= beta && ttMove != MOVE_NONE && !pos.is_capture_or_promotion(ttMove)) update_killers(ss, ttMove);
      return ttValue;
    }

    // Step 6: static evaluation.
    Value refinedValue;
    if (inCheck) {
      ss->positionEval = ss->margin = refinedValue = VALUE_NONE;
    } else if (tte && tte->static_value() != VALUE_NONE) {
      ss->positionEval = tte->static_value();
      ss->margin = tte->static_margin();
      refinedValue = (((tte->bound() & LOWER_BOUND) && ttValue >= ss->positionEval) ||
                      ((tte->bound() & UPPER_BOUND) && ttValue <= ss->positionEval))
                         ? ttValue
                         : ss->positionEval;
    } else {
      // Without an entry (or with one of another position that carries no
      // evaluation) the evaluation is computed and kept for next time.
      ss->positionEval = refinedValue = evaluate_position(pos, ss->margin);
      if (!tte)
        SearchCache.save(posKey, VALUE_NONE, NO_BOUND, DEPTH_UNSET, MOVE_NONE, ss->positionEval, ss->margin);
    }

    // Step 7: what the last quiet move gained.
    const Move prev = (ss - 1)->playedMove;
    if (prev != NULL_MOVE && (ss - 1)->positionEval != VALUE_NONE && ss->positionEval != VALUE_NONE &&
        pos.captured_piece_type() == NO_PIECE_TYPE && !is_special(prev)) {
      const Square to = to_sq(prev);
      SearchHistory.record_gain(pos.piece_on(to), to, -(ss - 1)->positionEval - ss->positionEval);
    }

    const Color us = pos.side_to_move();
    if (!PvNode && !inCheck) {
      // Step 8: razoring.
      const Value razorMargin = 512 + 16 * depth;
      if (depth < RazorDepthLimit && refinedValue + razorMargin < beta && ttMove == MOVE_NONE &&
          std::abs(beta) < VALUE_MATE_THRESHOLD && !(pos.pieces(PAWN, us) & RankMask[relative_rank(us, RANK_7)])) {
        // Kept inside the score range when beta is close to a mated score.
        const Value rbeta = std::max(beta - razorMargin, -VALUE_INFINITE + 1);
        const Value v = qsearch<NODE_NON_PV>(pos, ss, rbeta - 1, rbeta, DEPTH_ZERO);
        if (v < rbeta) return v;
      }

      // Step 9: static null-move pruning.
      if (!ss->nullMoveBarred && depth < RazorDepthLimit && std::abs(beta) < VALUE_MATE_THRESHOLD &&
          pos.non_pawn_material(us) && refinedValue - lookup_futility_margin(depth, 0) >= beta)
        return refinedValue - lookup_futility_margin(depth, 0);

      // Step 10: null move.
      if (!ss->nullMoveBarred && depth > ONE_PLY && refinedValue >= beta && std::abs(beta) < VALUE_MATE_THRESHOLD &&
          pos.non_pawn_material(us)) {
        ss->playedMove = NULL_MOVE;
        int R = 3 + (depth >= 5 * ONE_PLY ? depth / 8 : 0);
        if (refinedValue - PawnValueMidgame > beta) ++R;
        const Depth nullDepth = depth - R * ONE_PLY;

        pos.do_null_move<true>(st);
        (ss + 1)->nullMoveBarred = 1;
        Value nullValue = nullDepth <= ONE_PLY / 2
                              ? -qsearch<NODE_NON_PV>(pos, ss + 1, -beta, -alpha, DEPTH_ZERO)
                              : -search<NODE_NON_PV>(pos, ss + 1, -beta, -alpha, nullDepth);
        (ss + 1)->nullMoveBarred = 0;
        pos.do_null_move<false>(st);

        if (nullValue >= beta) {
          if (nullValue >= VALUE_MATE_THRESHOLD) nullValue = beta;  // a mate found by passing is not proven
          if (depth < 6 * ONE_PLY) return nullValue;
          ss->nullMoveBarred = 1;
          const Value v = search<NODE_NON_PV>(pos, ss, alpha, beta, nullDepth);
          ss->nullMoveBarred = 0;
          if (v >= beta) return nullValue;
        } else {
          threatMove = (ss + 1)->bestFound;
          if (depth < ThreatSearchDepth && threatMove != MOVE_NONE && (ss - 1)->reductionApplied &&
              connected_moves(pos, (ss - 1)->playedMove, threatMove))
            return beta - 1;
        }
      }

      // Step 11: ProbCut, a good capture that beats beta by a margin at a
      // reduced depth.
      if (depth >= RazorDepthLimit + ONE_PLY && !ss->nullMoveBarred && ss->skippedMove == MOVE_NONE &&
          std::abs(beta) < VALUE_MATE_THRESHOLD) {
        const Value rbeta = std::min(beta + 200, VALUE_INFINITE);
        const Depth rdepth = depth - 4 * ONE_PLY;
        VK_ASSERT(rdepth >= ONE_PLY);
        MovePicker pcPicker(pos, ttMove, SearchHistory, pos.captured_piece_type());
        const CheckInfo pcci(pos);
        Move m;
        while ((m = pcPicker.next_move()) != MOVE_NONE) {
          if (!pos.pl_move_is_legal(m, pcci.pinned)) continue;
          pos.do_move(m, st, pcci, pos.move_gives_check(m, pcci));
          const Value value = -search<NODE_NON_PV>(pos, ss + 1, -rbeta, -rbeta + 1, rdepth);
          pos.undo_move(m);
          if (value >= rbeta) return value;
        }
      }
    }

    // Step 12: internal iterative deepening, for a move to try first.
    if (depth >= IidDepthLimit[PvNode ? 1 : 0] && ttMove == MOVE_NONE &&
        (PvNode || (!inCheck && ss->positionEval + 256 >= beta))) {
      ss->nullMoveBarred = 1;
      if (PvNode)
        search<NODE_PV>(pos, ss, alpha, beta, depth - 2 * ONE_PLY);
      else
        search<NODE_NON_PV>(pos, ss, alpha, beta, depth / 2);
      ss->nullMoveBarred = 0;
      tte = SearchCache.lookup(posKey);
      ttMove = tte ? Move(tte->move()) : MOVE_NONE;
    }

    // Step 13: move loop preparation.
    mp = new (pickerSpace) MovePicker(pos, ttMove, depth, SearchHistory, ss, PvNode ? -VALUE_INFINITE : beta);
    ss->bestFound = MOVE_NONE;
    futilityBase = ss->positionEval + ss->margin;
    singularNode = !RootNode && depth >= SingularDepthLimit[PvNode ? 1 : 0] && ttMove != MOVE_NONE &&
                   ss->skippedMove == MOVE_NONE && tte && (tte->bound() & LOWER_BOUND) &&
                   tte->depth() >= depth - 3 * ONE_PLY;
  }

  const CheckInfo ci(pos);
  const Color us = pos.side_to_move();
  Move move;
  Value value = -VALUE_INFINITE;

  // Step 14: the move loop.
  while (bestValue < beta && (move = mp->next_move()) != MOVE_NONE && !thread.cutoff_in_ancestors() &&
         !StopSignals.stop) {
    VK_ASSERT(is_ok(move));
    // Also at a split point: the singular and easy-move tests may split, and
    // their excluded move must stay out of every thread's share.
    if (move == ss->skippedMove) continue;
    // Lines finished earlier in a multi-line search are not searched again.
    if (RootNode && std::find(RootMoveList.begin() + CurrentPvLine, RootMoveList.end(), move) == RootMoveList.end())
      continue;

    // The move count: root and PV nodes count legal moves; at non-PV nodes
    // the pruning sees the next count, which stands once the move is pruned
    // or found legal; at a split point the count is shared.
    int count;
    if (SpNode) {
      if (!pos.pl_move_is_legal(move, ci.pinned)) continue;
      count = moveCount = ++sp->moveCount;
      platform::lock_release(sp->lock);
    } else if (PvNode) {
      if (!pos.pl_move_is_legal(move, ci.pinned)) continue;
      count = ++moveCount;
    } else {
      count = moveCount + 1;
    }

    if (RootNode) {
      StopSignals.onFirstRootMove = count == 1;
      if (pos.thread() == 0) print_current_move(depth, move, count);
    }

    const bool captureOrPromotion = pos.is_capture_or_promotion(move);
    const bool givesCheck = pos.move_gives_check(move, ci);

    // Extensions of checks and of other dangerous moves.
    Depth ext = 0;
    bool dangerous = givesCheck;
    if (givesCheck) {
      ext = PvNode ? ONE_PLY : (pos.see_sign(move) >= 0 ? ONE_PLY / 2 : 0);
    } else {
      const Piece mover = pos.piece_on(from_sq(move));
      const Square to = to_sq(move);
      if (type_of(mover) == PAWN && (relative_rank(us, to) == RANK_7 || pos.pawn_is_passed(us, to)))
        dangerous = true;
      else if (captureOrPromotion && type_of(pos.piece_on(to)) != PAWN && !is_special(move) &&
               MidgameValue[pos.piece_on(to)] == pos.non_pawn_material(WHITE) + pos.non_pawn_material(BLACK))
        dangerous = true;  // the capture leads to a pawn ending
      if (dangerous && PvNode) ext = ONE_PLY;
    }

    // Singular extension: the table move is extended when every other move
    // falls clearly short of its value.
    if (singularNode && ext == 0 && move == ttMove && pos.pl_move_is_legal(move, ci.pinned)) {
      const Value t = TransTable::from_stored_value(tte->value(), ss->ply);
      if (std::abs(t) < VALUE_SURE_WIN) {
        const Value rBeta = t - depth;
        ss->skippedMove = move;
        ss->nullMoveBarred = 1;
        const Value v = search<NODE_NON_PV>(pos, ss, rBeta - 1, rBeta, depth / 2);
        ss->nullMoveBarred = 0;
        ss->skippedMove = MOVE_NONE;
        ss->bestFound = MOVE_NONE;
        if (v < rBeta) ext = ONE_PLY;
      }
    }

    const Depth newDepth = depth - ONE_PLY + ext;

    // Futility, move-count and exchange pruning of quiet moves.
    if (!PvNode && !captureOrPromotion && !dangerous && move != ttMove && !is_castle(move) && !inCheck &&
        (bestValue > -VALUE_MATE_THRESHOLD || bestValue == -VALUE_INFINITE)) {
      bool prune = count >= lookup_move_count_limit(depth) &&
                   (threatMove == MOVE_NONE || !connected_threat(pos, move, threatMove));
      if (!prune) {
        const Depth predictedDepth = newDepth - lookup_reduction(false, depth, count);
        const Value futilityValue = futilityBase + lookup_futility_margin(predictedDepth, count) +
                                    SearchHistory.gain_of(pos.piece_on(from_sq(move)), to_sq(move));
        prune = futilityValue < beta || (predictedDepth < 2 * ONE_PLY && pos.see_sign(move) < 0);
      }
      if (prune) {
        if (SpNode)
          platform::lock_grab(sp->lock);
        else
          moveCount = count;
        continue;
      }
    }

    if (!PvNode && !SpNode) {
      if (!pos.pl_move_is_legal(move, ci.pinned)) continue;
      moveCount = count;
    }

    ss->playedMove = move;
    if (!captureOrPromotion && !SpNode) quietsPlayed[playedMoveCount++] = move;
    const bool isPvMove = PvNode && moveCount == 1;

    pos.do_move(move, st, ci, givesCheck);

    // Late-move reduction, with a full-depth search when it fails high.
    bool doFullDepthSearch = !isPvMove;
    if (depth > 3 * ONE_PLY && !isPvMove && !captureOrPromotion && !dangerous && !is_castle(move) &&
        move != ss->killerMoves[0] && move != ss->killerMoves[1]) {
      ss->reductionApplied = lookup_reduction(PvNode, depth, moveCount);
      const Depth d = newDepth - ss->reductionApplied;
      if (SpNode) alpha = sp->alpha;
      value = d <= ONE_PLY / 2 ? -qsearch<NODE_NON_PV>(pos, ss + 1, -(alpha + 1), -alpha, DEPTH_ZERO)
                               : -search<NODE_NON_PV>(pos, ss + 1, -(alpha + 1), -alpha, d);
      doFullDepthSearch = value > alpha && ss->reductionApplied != 0;
      ss->reductionApplied = 0;
    }

    if (doFullDepthSearch) {
      if (SpNode) alpha = sp->alpha;
      value = newDepth <= ONE_PLY / 2 ? -qsearch<NODE_NON_PV>(pos, ss + 1, -(alpha + 1), -alpha, DEPTH_ZERO)
                                      : -search<NODE_NON_PV>(pos, ss + 1, -(alpha + 1), -alpha, newDepth);
    }

    if (PvNode && (isPvMove || (value > alpha && (RootNode || value < beta)))) {
      if (SpNode) alpha = sp->alpha;
      value = newDepth <= ONE_PLY / 2 ? -qsearch<ChildPv>(pos, ss + 1, -beta, -alpha, DEPTH_ZERO)
                                      : -search<ChildPv>(pos, ss + 1, -beta, -alpha, newDepth);
    }

    pos.undo_move(move);
    VK_ASSERT(value > -VALUE_INFINITE && value < VALUE_INFINITE);

    if (SpNode) {
      platform::lock_grab(sp->lock);
      bestValue = sp->bestValue;
      alpha = sp->alpha;
    }

    if (RootNode && !StopSignals.stop) record_root_move(pos, move, value, alpha, isPvMove);

    if (value > bestValue) {
      bestValue = value;
      if (PvNode && value > alpha && value < beta) alpha = value;
      if (!SpNode) {
        ss->bestFound = move;
      } else if (!thread.cutoff_in_ancestors()) {
        sp->bestValue = value;
        sp->stack->bestFound = move;
        sp->alpha = alpha;
        sp->cutoff = value >= beta;
      }
    }

    // Offer the remaining moves to idle threads.
    if (!SpNode && depth >= Threads.minSplitDepth && bestValue < beta &&
        Threads.available_slave_exists(pos.thread()) && !StopSignals.stop && !thread.cutoff_in_ancestors()) {
      bestValue = Threads.split<false>(pos, ss, alpha, beta, bestValue, depth, PvNode ? MOVE_NONE : threatMove,
                                       moveCount, mp, NT);
    }
  }

  if (SpNode) {
    sp->slaves[pos.thread()] = false;
    sp->nodes += pos.nodes_searched();
    platform::lock_release(sp->lock);
    return bestValue;
  }

  // Step 15: no legal move, the table store, killers and history.
  if (!moveCount) return ss->skippedMove ? oldAlpha : inCheck ? Value(ss->ply - VALUE_CHECKMATE) : VALUE_ZERO;

  if (bestValue == -VALUE_INFINITE) {
    VK_ASSERT(!playedMoveCount);
    bestValue = alpha;
  }

  if (!StopSignals.stop && !thread.cutoff_in_ancestors()) {
    Move m = MOVE_NONE;
    BoundType bound = UPPER_BOUND;
    if (bestValue > oldAlpha) {
      m = ss->bestFound;
      bound = bestValue >= beta ? LOWER_BOUND : EXACT_BOUND;
    }
    SearchCache.save(posKey, TransTable::to_stored_value(bestValue, ss->ply), bound, depth, m, ss->positionEval, ss->margin);

    if (bestValue >= beta && m != MOVE_NONE && !pos.is_capture_or_promotion(m) && !inCheck) {
      update_killers(ss, m);
      const Value bonus = depth * depth;
      SearchHistory.adjust(pos.piece_on(from_sq(m)), to_sq(m), bonus);
      for (int i = 0; i < playedMoveCount - 1; ++i)
        SearchHistory.adjust(pos.piece_on(from_sq(quietsPlayed[i])), to_sq(quietsPlayed[i]), -bonus);
    }
  }

  VK_ASSERT(bestValue > -VALUE_INFINITE && bestValue < VALUE_INFINITE);
  return bestValue;
}

}  // namespace

namespace Search {

void split_point_search(Position& pos, SplitPoint* sp) {
  // The parent's record, the node's and the two below, at the start of a
  // stack deep enough for everything searched from here.
  // Under the split point's lock: threads already working there update the
  // node's best move in the master's record.
  Stack stack[MAX_SEARCH_PLY + 6];
  platform::lock_grab(sp->lock);
  std::memcpy(stack, sp->stack - 1, 4 * sizeof(Stack));
  platform::lock_release(sp->lock);
  Stack* ss = stack + 1;
  ss->split = sp;
  switch (sp->nodeType) {
    case NODE_ROOT: search<NODE_SP_ROOT>(pos, ss, sp->alpha, sp->beta, sp->depth); break;
    case NODE_PV: search<NODE_SP_PV>(pos, ss, sp->alpha, sp->beta, sp->depth); break;
    case NODE_NON_PV: search<NODE_SP_NON_PV>(pos, ss, sp->alpha, sp->beta, sp->depth); break;
    default: VK_ASSERT(false);
  }
}

Value search_root(Position& pos, Stack* ss, Value alpha, Value beta, Depth depth) {
  return search<NODE_ROOT>(pos, ss, alpha, beta, depth);
}
Value search_pv(Position& pos, Stack* ss, Value alpha, Value beta, Depth depth) {
  return search<NODE_PV>(pos, ss, alpha, beta, depth);
}
Value search_non_pv(Position& pos, Stack* ss, Value alpha, Value beta, Depth depth) {
  return search<NODE_NON_PV>(pos, ss, alpha, beta, depth);
}
Value qsearch_pv(Position& pos, Stack* ss, Value alpha, Value beta, Depth depth) {
  return qsearch<NODE_PV>(pos, ss, alpha, beta, depth);
}
Value qsearch_non_pv(Position& pos, Stack* ss, Value alpha, Value beta, Depth depth) {
  return qsearch<NODE_NON_PV>(pos, ss, alpha, beta, depth);
}

}  // namespace Search


// The staged move picker and the shared history table.
#include "search/movepick.h"

#include "board/movegen.h"
#include "platform/check.h"

History SearchHistory;

namespace {

// Every sequence starts with the hash-move stage; a picker without an
// accepted hash move enters its sequence one element later.
const PickPhase MainPhases[] = {PICK_HASH_MOVE, PICK_GOOD_CAPTURES, PICK_KILLERS, PICK_QUIETS_POSITIVE,
                                PICK_QUIETS_REST, PICK_BAD_CAPTURES, PICK_STOP};
const PickPhase EvasionPhases[] = {PICK_HASH_MOVE, PICK_EVASIONS, PICK_STOP};
const PickPhase QuiescenceCheckPhases[] = {PICK_HASH_MOVE, PICK_QS_CAPTURES, PICK_QS_CHECKS, PICK_STOP};
const PickPhase QuiescenceCapturePhases[] = {PICK_HASH_MOVE, PICK_QS_CAPTURES, PICK_STOP};
const PickPhase RecapturePhases[] = {PICK_HASH_MOVE, PICK_QS_RECAPTURES, PICK_STOP};
const PickPhase ProbCutPhases[] = {PICK_HASH_MOVE, PICK_PROBCUT_CAPTURES, PICK_STOP};

// Below this many half plies the quiet moves without a positive history are
// handed out in generator order: sorting them rarely pays off so close to
// the leaves.
constexpr Depth SortAllQuietsDepth = 6;

// Quiescence: quiet checks are tried at the horizon and one ply below it,
// all captures down to four plies below it, and deeper only recaptures,
// which keeps long capture sequences from exploding.
constexpr Depth QuietChecksDepth = -ONE_PLY;
constexpr Depth AllCapturesDepth = -4 * ONE_PLY;

// Near the leaves, at most this depth, a node far below beta keeps captures
// losing up to a pawn among the good ones.
constexpr Depth ShallowThresholdDepth = 5;

bool score_is_positive(const MoveStack& ms) { return ms.score > 0; }

// Highest score first; equal scores keep their order, so the generator's
// order breaks ties.
template <typename T>
void stable_insertion_sort(T* first, T* last) {
  if (last - first < 2) return;
  for (T* p = first + 1; p != last; ++p) {
    const T tmp = *p;
    T* q = p;
    for (; q != first && (q - 1)->score < tmp.score; --q) *q = *(q - 1);
    *q = tmp;
  }
}

// Two-ended partition: the entries with a positive score end up before the
// returned point. Not stable; the sort that follows keeps whatever order it
// leaves among equal scores.
MoveStack* partition_positive(MoveStack* first, MoveStack* last) {
  for (;;) {
    while (first != last && score_is_positive(*first)) ++first;
    if (first == last) return first;
    do --last;
    while (first != last && !score_is_positive(*last));
    if (first == last) return first;
    const MoveStack tmp = *first;
    *first = *last;
    *last = tmp;
    ++first;
  }
}

// Victim's value less the attacker's type: the most valuable victim first,
// and the cheapest attacker among equal victims.
int mvv_lva(const Position& pos, Move m) {
  return MidgameValue[pos.piece_on(to_sq(m))] - int(type_of(pos.piece_on(from_sq(m))));
}

}  // namespace

MovePicker::MovePicker(const Position& p, Move ttm, Depth d, const History& h, Search::Stack* ss, Value beta)
    : pos(p), history(h), depth(d), recaptureSq(NO_SQUARE), captureThreshold(0),
      badCapturesStart(list + MOVE_LIST_SIZE) {
  VK_ASSERT(d > DEPTH_ZERO);
  const bool accepted = ttm != MOVE_NONE && pos.is_pseudo_legal(ttm);
  if (pos.in_check()) {
    killerList[0] = {MOVE_NONE, 0};
    killerList[1] = {MOVE_NONE, 0};
    enter_sequence(EvasionPhases, accepted, ttm);
    return;
  }
  killerList[0] = {ss->killerMoves[0], 0};
  killerList[1] = {ss->killerMoves[1], 0};
  // Far below beta near the leaves, a capture losing up to a pawn may still
  // restore the balance; far above beta, even captures that lose the surplus
  // keep the node above it.
  const Value eval = ss->positionEval;
  if (eval < beta - PawnValueMidgame && d <= ShallowThresholdDepth)
    captureThreshold = -PawnValueMidgame;
  else if (eval > beta)
    captureThreshold = beta - eval;
  enter_sequence(MainPhases, accepted, ttm);
}

MovePicker::MovePicker(const Position& p, Move ttm, Depth d, const History& h, Square recaptureSquare)
    : pos(p), history(h), depth(d), recaptureSq(recaptureSquare), captureThreshold(0),
      badCapturesStart(list + MOVE_LIST_SIZE) {
  VK_ASSERT(d <= DEPTH_ZERO);
  killerList[0] = {MOVE_NONE, 0};
  killerList[1] = {MOVE_NONE, 0};
  if (pos.in_check())
    enter_sequence(EvasionPhases, ttm != MOVE_NONE && pos.is_pseudo_legal(ttm), ttm);
  else if (d >= QuietChecksDepth)
    enter_sequence(QuiescenceCheckPhases, ttm != MOVE_NONE && pos.is_pseudo_legal(ttm), ttm);
  else if (d >= AllCapturesDepth)
    enter_sequence(QuiescenceCapturePhases,
                   ttm != MOVE_NONE && pos.is_capture_or_promotion(ttm) && pos.is_pseudo_legal(ttm), ttm);
  else
    enter_sequence(RecapturePhases, false, ttm);
}

MovePicker::MovePicker(const Position& p, Move ttm, const History& h, PieceType capturedType)
    : pos(p), history(h), depth(DEPTH_ZERO), recaptureSq(NO_SQUARE),
      captureThreshold(MidgameValue[capturedType]), badCapturesStart(list + MOVE_LIST_SIZE) {
  VK_ASSERT(!pos.in_check());
  killerList[0] = {MOVE_NONE, 0};
  killerList[1] = {MOVE_NONE, 0};
  const bool accepted = ttm != MOVE_NONE && pos.is_pseudo_legal(ttm) && pos.is_capture(ttm) &&
                        pos.see(ttm) > captureThreshold;
  enter_sequence(ProbCutPhases, accepted, ttm);
}

void MovePicker::enter_sequence(const PickPhase* seq, bool hashMoveAccepted, Move ttm) {
  hashMove = hashMoveAccepted ? ttm : MOVE_NONE;
  phaseSeq = hashMoveAccepted ? seq : seq + 1;
  prepare_phase();
}

void MovePicker::go_next_phase() {
  ++phaseSeq;
  prepare_phase();
}

// Generates and scores the moves of the phase phaseSeq points at.
void MovePicker::prepare_phase() {
  cursor = list;
  phase = *phaseSeq;
  switch (phase) {
    case PICK_HASH_MOVE:
    case PICK_STOP:
      listEnd = cursor + 1;
      return;
    case PICK_GOOD_CAPTURES:
    case PICK_PROBCUT_CAPTURES:
    case PICK_QS_CAPTURES:
      listEnd = generate<GEN_CAPTURES>(pos, list);
      rank_captures();
      return;
    case PICK_KILLERS:
      cursor = killerList;
      listEnd = killerList + 2;
      return;
    case PICK_QUIETS_POSITIVE:
      listEnd = quietEnd = generate<GEN_NON_CAPTURES>(pos, list);
      VK_ASSERT(quietEnd <= badCapturesStart);
      rank_quiets();
      listEnd = partition_positive(cursor, listEnd);
      stable_insertion_sort(cursor, listEnd);
      return;
    case PICK_QUIETS_REST:
      // The previous phase left listEnd at the partition point.
      cursor = listEnd;
      listEnd = quietEnd;
      if (depth >= SortAllQuietsDepth) stable_insertion_sort(cursor, listEnd);
      return;
    case PICK_BAD_CAPTURES:
      cursor = badCapturesStart;
      listEnd = list + MOVE_LIST_SIZE;
      return;
    case PICK_EVASIONS:
      VK_ASSERT(pos.in_check());
      listEnd = generate<GEN_EVASIONS>(pos, list);
      if (listEnd - cursor > 1) rank_evasions();
      return;
    case PICK_QS_RECAPTURES:
      listEnd = generate<GEN_CAPTURES>(pos, list);
      return;
    case PICK_QS_CHECKS:
      listEnd = generate<GEN_QUIET_CHECKS>(pos, list);
      return;
  }
  VK_ASSERT(false);
  phase = PICK_STOP;
  listEnd = cursor + 1;
}

void MovePicker::rank_captures() {
  for (MoveStack* cur = cursor; cur != listEnd; ++cur) {
    const Move m = cur->move;
    cur->score = mvv_lva(pos, m);
    if (is_promotion(m)) cur->score += MidgameValue[promotion_type(m)];
  }
}

void MovePicker::rank_quiets() {
  for (MoveStack* cur = cursor; cur != listEnd; ++cur) {
    const Move m = cur->move;
    cur->score = history.score_of(pos.piece_on(from_sq(m)), to_sq(m));
  }
}

// Losing moves last, below every history score; captures that do not lose
// first, above every history score; the other moves by history.
void MovePicker::rank_evasions() {
  for (MoveStack* cur = cursor; cur != listEnd; ++cur) {
    const Move m = cur->move;
    const int s = pos.see_sign(m);
    if (s < 0)
      cur->score = s - HISTORY_LIMIT;
    else if (pos.is_capture(m))
      cur->score = mvv_lva(pos, m) + HISTORY_LIMIT;
    else
      cur->score = history.score_of(pos.piece_on(from_sq(m)), to_sq(m));
  }
}

// A killer comes from another node of the same ply. Its phase hands it out
// only if it is one of the quiet-stage moves, which then skip it: not the
// hash move, not the first killer again, and a non-capture-stage move
// (under-promotions, capturing or not, belong to the quiet stage; queen
// promotions and other captures to the capture stage). So every move comes
// exactly once whatever the killer slots hold.
bool MovePicker::killer_is_new(Move m) const {
  if (m == MOVE_NONE || m == hashMove) return false;
  if (cursor == killerList + 2 && m == killerList[0].move) return false;
  if (is_promotion(m)) return promotion_type(m) != QUEEN;
  return !pos.is_capture(m);
}

// Moves the highest-scored entry (the first of equals) to the cursor and
// hands it out: a node cut off after a few moves never sorts the rest.
Move MovePicker::pick_best() {
  MoveStack* best = cursor;
  for (MoveStack* cur = cursor + 1; cur < listEnd; ++cur)
    if (cur->score > best->score) best = cur;
  const MoveStack tmp = *cursor;
  *cursor = *best;
  *best = tmp;
  VK_ASSERT(is_ok(cursor->move));
  return (cursor++)->move;
}

Move MovePicker::next_move() {
  for (;;) {
    while (cursor == listEnd) go_next_phase();

    Move m;
    switch (phase) {
      case PICK_HASH_MOVE:
        ++cursor;
        return hashMove;

      case PICK_GOOD_CAPTURES: {
        VK_ASSERT(captureThreshold <= 0);
        m = pick_best();
        if (m == hashMove) continue;
        const int s = pos.see_sign(m);
        if (s >= captureThreshold) return m;
        // Set aside for the last stage, growing down from the end of the list.
        --badCapturesStart;
        badCapturesStart->move = m;
        badCapturesStart->score = s;
        continue;
      }

      case PICK_PROBCUT_CAPTURES:
        m = pick_best();
        if (m != hashMove && pos.see(m) > captureThreshold) return m;
        continue;

      case PICK_KILLERS:
        m = (cursor++)->move;
        if (killer_is_new(m) && pos.is_pseudo_legal(m)) return m;
        continue;

      case PICK_QUIETS_POSITIVE:
      case PICK_QUIETS_REST:
        m = (cursor++)->move;
        if (m != hashMove && m != killerList[0].move && m != killerList[1].move) return m;
        continue;

      case PICK_BAD_CAPTURES:
        return pick_best();

      case PICK_EVASIONS:
      case PICK_QS_CAPTURES:
        m = pick_best();
        if (m != hashMove) return m;
        continue;

      case PICK_QS_RECAPTURES:
        m = (cursor++)->move;
        if (to_sq(m) == recaptureSq) return m;
        continue;

      case PICK_QS_CHECKS:
        m = (cursor++)->move;
        if (m != hashMove) return m;
        continue;

      case PICK_STOP:
        return MOVE_NONE;
    }
    VK_ASSERT(false);
    return MOVE_NONE;
  }
}

// The staged move picker: hands a search node its moves one at a time in an
// order that makes early cut-offs likely, generating and scoring the moves of
// each stage only when the stage before is used up.
//
// Three flavours, chosen by constructor:
// - main search: hash move, good captures, killers, quiet moves by history,
//   losing captures;
// - quiescence: hash move, captures, then quiet checks near the horizon, or
//   only recaptures on one square far below it;
// - ProbCut: only captures that win more than the piece just captured.
// In check, every flavour but ProbCut hands out the check evasions instead.
//
// Moves are pseudo-legal; the caller tests legality with pl_move_is_legal.
// A picker lives in its node's stack frame and allocates nothing.
#ifndef VELKOR_SEARCH_MOVEPICK_H
#define VELKOR_SEARCH_MOVEPICK_H

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "search/history.h"
#include "search/stack.h"

enum PickPhase : uint8_t {
  PICK_HASH_MOVE,         // the transposition-table move, once
  PICK_GOOD_CAPTURES,     // captures and queen promotions whose exchange reaches the threshold
  PICK_PROBCUT_CAPTURES,  // captures whose exchange beats the threshold
  PICK_KILLERS,           // the node's two killer moves
  PICK_QUIETS_POSITIVE,   // non-captures with a history score above 0, sorted
  PICK_QUIETS_REST,       // the other non-captures, sorted only when deep
  PICK_BAD_CAPTURES,      // the captures set aside by the good-capture stage
  PICK_EVASIONS,          // check evasions, scored
  PICK_QS_CAPTURES,       // captures and queen promotions by victim and attacker
  PICK_QS_RECAPTURES,     // captures onto one square
  PICK_QS_CHECKS,         // non-captures that give check
  PICK_STOP               // exhausted
};

class MovePicker {
 public:
  // Main search, d > DEPTH_ZERO. Reads ss->killerMoves and ss->positionEval;
  // beta is the node's beta at non-PV nodes, -VALUE_INFINITE at PV and root
  // nodes.
  MovePicker(const Position& p, Move ttm, Depth d, const History& h, Search::Stack* ss, Value beta);
  // Quiescence search, d <= DEPTH_ZERO; recaptureSq matters only far below
  // the horizon.
  MovePicker(const Position& p, Move ttm, Depth d, const History& h, Square recaptureSq);
  // ProbCut, side to move not in check; capturedType is what the move that
  // led here captured.
  MovePicker(const Position& p, Move ttm, const History& h, PieceType capturedType);

  MovePicker(const MovePicker&) = delete;
  MovePicker& operator=(const MovePicker&) = delete;

  // The next move, or MOVE_NONE once exhausted (and on every later call).
  Move next_move();

 private:
  void enter_sequence(const PickPhase* seq, bool hashMoveAccepted, Move ttm);
  void go_next_phase();
  void prepare_phase();
  Move pick_best();
  bool killer_is_new(Move m) const;
  void rank_captures();
  void rank_quiets();
  void rank_evasions();

  const Position& pos;
  const History& history;
  Depth depth;
  Move hashMove;
  MoveStack killerList[2];
  Square recaptureSq;
  int captureThreshold;
  PickPhase phase;
  const PickPhase* phaseSeq;
  MoveStack* cursor;
  MoveStack* listEnd;
  MoveStack* quietEnd;
  MoveStack* badCapturesStart;
  MoveStack list[MOVE_LIST_SIZE];
};

#endif

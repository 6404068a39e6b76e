// The per-ply record every search node reads and writes. The searches pass
// a pointer into an array of these: a node reads the record before its own
// and writes its own and the two after it, so the array needs one spare
// record before the root and two after the deepest ply.
#ifndef VELKOR_SEARCH_STACK_H
#define VELKOR_SEARCH_STACK_H

#include "board/types.h"

struct SplitPoint;

namespace Search {

struct Stack {
  SplitPoint* split;       // the split point a split-point node works for
  int ply;                 // distance from the root
  Move playedMove;         // move being searched from here (NULL_MOVE in the null-move search)
  Move skippedMove;        // move left out by the singular-extension test, else MOVE_NONE
  Move bestFound;          // best move so far; after a null move, its refutation
  Move killerMoves[2];     // quiet moves that caused cut-offs at this ply, newest first
  Depth reductionApplied;  // late-move reduction of the move being searched, else 0
  Value positionEval;      // static evaluation, VALUE_NONE in check
  Value margin;            // margin returned with positionEval, VALUE_NONE in check
  int nullMoveBarred;      // set: no static null-move pruning, null move or ProbCut here
};

}  // namespace Search

#endif

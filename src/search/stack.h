// The per-ply record shared by the main search, the quiescence search, the
// move picker and the split-point searches.
#ifndef VELKOR_SEARCH_STACK_H
#define VELKOR_SEARCH_STACK_H

#include "board/types.h"

struct SplitPoint;

namespace Search {

struct Stack {
  SplitPoint* split;
  int ply;
  Move playedMove;
  Move skippedMove;
  Move bestFound;
  Move killerMoves[2];
  Depth reductionApplied;
  Value positionEval;
  Value margin;
  int nullMoveBarred;
};

}  // namespace Search

#endif

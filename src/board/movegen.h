// Move generation. Each kind appends pseudo-legal moves (the caller checks
// legality with Position::pl_move_is_legal) except GEN_LEGAL, which filters
// them. The order in which moves are appended is part of the contract: the
// move picker sorts stably and the root move list starts in legal-list order.
#ifndef VELKOR_BOARD_MOVEGEN_H
#define VELKOR_BOARD_MOVEGEN_H

#include "board/position.h"
#include "board/types.h"

enum MoveType {
  GEN_CAPTURES,       // captures, queen promotions, en passant; not in check
  GEN_NON_CAPTURES,   // quiet moves, under-promotions, castling; not in check
  GEN_CHECKS,         // no generator exists for this kind
  GEN_QUIET_CHECKS,   // non-captures that give check; not in check
  GEN_EVASIONS,       // moves that may get out of check; in check
  GEN_NON_EVASIONS,   // every pseudo-legal move; not in check
  GEN_LEGAL           // every legal move; either
};

enum CastlingSide { SIDE_SHORT, SIDE_LONG };

// Appends the moves of the kind at list (an array of MOVE_LIST_SIZE entries)
// and returns one past the last entry written. Only the move field of each
// entry is written.
template <MoveType Type>
MoveStack* generate(const Position& pos, MoveStack* list);

template <>
MoveStack* generate<GEN_QUIET_CHECKS>(const Position& pos, MoveStack* list);
template <>
MoveStack* generate<GEN_EVASIONS>(const Position& pos, MoveStack* list);
template <>
MoveStack* generate<GEN_LEGAL>(const Position& pos, MoveStack* list);

#endif

// Move text: UCI coordinate notation (read and written) and standard
// algebraic notation (written only).
#ifndef VELKOR_BOARD_MOVE_H
#define VELKOR_BOARD_MOVE_H

#include <string>

#include "board/position.h"
#include "board/types.h"

// "e2e4", "e7e8q". Castling is written as the king's real destination
// (e1g1) in standard chess and as king square to rook square (e1h1) with
// chess960, and also in standard chess when the king does not start on the
// e-file. MOVE_NONE gives "(none)", NULL_MOVE "0000".
std::string move_to_uci_string(Move m, bool chess960);

// The legal move of pos whose text (in pos's chess960 setting) is exactly
// text, or MOVE_NONE. Never returns an illegal move.
Move move_from_uci_string(const Position& pos, const std::string& text);

// "Nbd7", "exd6", "O-O", "e8=Q+". pos is changed and restored (the check
// suffix needs the move made); m must be a legal move of pos.
std::string move_to_san(Position& pos, Move m);

#endif

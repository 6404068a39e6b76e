// King and pawn against king, decided exactly by a table computed once at
// start-up. The table holds one bit per placement of the white king, the white
// pawn (files a to d), the black king and the side to move: set when white
// wins. Callers map a black pawn or a pawn on files e to h onto it by flipping
// and mirroring first.
#ifndef VELKOR_EVAL_BITBASE_H
#define VELKOR_EVAL_BITBASE_H

#include "board/types.h"

// Fills the table by retrograde analysis. Run once, on the main thread, after
// the bitboard tables and before any evaluation.
void kpk_build();

// Nonzero when white wins. The pawn must be white, on files a to d and ranks 2
// to 7.
unsigned kpk_probe(Square wksq, Square wpsq, Square bksq, Color stm);

// Position of a placement in the table; exposed for tests.
int compute_index(Square wksq, Square wpsq, Square bksq, Color stm);

#endif

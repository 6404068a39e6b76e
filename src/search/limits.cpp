/*
 * Defines the single set of request globals shared by the searching threads.
 */
#include "search/limits.h"

Position SearchRootPos;
GoLimits ActiveLimits;
std::vector<Move> GoSearchMoves;
SearchSignals StopSignals;

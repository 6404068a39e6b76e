// The search request and the search's entry points used by the front end.
// Stand-in until the search lands: the request records exist, the tables
// are empty and a search answers at once (see ThreadsManager::start_search).
#ifndef VELKOR_SEARCH_H
#define VELKOR_SEARCH_H

#include <vector>

#include "board/position.h"
#include "board/types.h"

// The limits of one search; 0 means not given, for every field.
struct GoLimits {
  int time = 0;
  int increment = 0;
  int movesToGo = 0;
  int moveTime = 0;
  int depth = 0;
  int nodes = 0;
  int infinite = 0;
  int ponder = 0;
};

struct SearchSignals {
  bool stopAtPonderhit = false;
  bool onFirstRootMove = false;
  bool stop = false;
  bool rootFailedLow = false;
};

extern Position SearchRootPos;
extern GoLimits ActiveLimits;
extern std::vector<Move> GoSearchMoves;
extern SearchSignals StopSignals;

// Fills the reduction and futility tables; called once by main before any
// thread exists.
void init_search_tables();

#endif

// The search request and the search's entry points used by the front end.
// Stand-in until the search lands: the tables are empty and a search job
// answers at once with the first permitted legal move.
#ifndef VELKOR_SEARCH_H
#define VELKOR_SEARCH_H

#include "board/position.h"
#include "board/types.h"
#include "search/limits.h"

struct SplitPoint;

// Fills the reduction and futility tables; called once by main before any
// thread exists.
void init_search_tables();

namespace Search {

// One search job on thread 0: answers the request installed by
// ThreadsManager::start_search with a "bestmove" line.
void run();

// A helper's share of a split point, searched on its private copy pos.
void split_point_search(Position& pos, SplitPoint* sp);

}  // namespace Search

#endif

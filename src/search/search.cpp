#include "search/search.h"

Position SearchRootPos;
GoLimits ActiveLimits;
std::vector<Move> GoSearchMoves;
SearchSignals StopSignals;

// Stand-in: the search and its tables are not built yet.
void init_search_tables() {}

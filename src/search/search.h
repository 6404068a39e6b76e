// The search request and the search's entry points used by the front end.
// Stand-in until the search lands: the request records exist, the tables
// are empty and a search answers at once (see ThreadsManager::start_search).
#ifndef VELKOR_SEARCH_H
#define VELKOR_SEARCH_H

#include "board/types.h"
#include "search/limits.h"

// Fills the reduction and futility tables; called once by main before any
// thread exists.
void init_search_tables();

#endif

#include "search/search.h"

// Stand-in: the search and its tables are not built yet.
void init_search_tables() {}

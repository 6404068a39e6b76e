// Search entry points used by the program's start-up.
// Stand-in until the search lands: only what start-up calls exists here.
#ifndef VELKOR_SEARCH_H
#define VELKOR_SEARCH_H

// Fills the reduction and futility tables; called once by main before any
// thread exists.
void init_search_tables();

#endif

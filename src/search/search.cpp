#include "search/search.h"

#include <algorithm>
#include <string>

#include "board/move.h"
#include "board/movegen.h"
#include "frontend/misc.h"
#include "platform/check.h"
#include "search/thread.h"

// Stand-in: the search and its tables are not built yet.
void init_search_tables() {}

namespace Search {

// Stand-in answer: the first legal move that "searchmoves" permits, held
// back like a finished search until an infinite or ponder request is
// released.
void run() {
  MoveStack moves[MOVE_LIST_SIZE];
  MoveStack* end = generate<GEN_LEGAL>(SearchRootPos, moves);
  Move best = MOVE_NONE;
  for (MoveStack* cur = moves; cur != end && best == MOVE_NONE; ++cur) {
    if (GoSearchMoves.empty() || std::find(GoSearchMoves.begin(), GoSearchMoves.end(), cur->move) != GoSearchMoves.end())
      best = cur->move;
  }
  Threads[0].sleep_until_stop();
  bool chess960 = SearchRootPos.is_chess960();
  write_line("bestmove " + move_to_uci_string(best, chess960) + " ponder " + move_to_uci_string(MOVE_NONE, chess960));
}

// Nothing splits without the search.
void split_point_search(Position&, SplitPoint*) { VK_ASSERT(false); }

}  // namespace Search

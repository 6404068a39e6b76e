#include "search/thread.h"

#include <algorithm>
#include <string>

#include "board/move.h"
#include "board/movegen.h"
#include "frontend/misc.h"
#include "search/search.h"

ThreadsManager Threads;

namespace {

// Where a thread's pawn and material entries for a key live, for the
// prefetch hint after a move; nothing while the table has no entries.
const void* pawn_entry_address(int thread, Key k) {
  const PawnInfoTable& table = Threads[thread].pawnCache;
  return table.entries ? table.entry_for(k) : nullptr;
}

const void* material_entry_address(int thread, Key k) {
  const MaterialInfoTable& table = Threads[thread].materialCache;
  return table.entries ? table.entry_for(k) : nullptr;
}

}  // namespace

void ThreadsManager::start_all() {
  // Thread 0's evaluation tables; helpers get theirs when first used.
  slots[0].pawnCache.allocate_entries();
  slots[0].materialCache.allocate();
  BoardPrefetch.pawnEntry = pawn_entry_address;
  BoardPrefetch.materialEntry = material_entry_address;

  for (int i = 0; i <= MAX_THREADS; ++i) {
    slots[i].is_searching = false;
    slots[i].threadID = i;
    slots[i].sleep_requested = i != 0;
  }
}

void ThreadsManager::shutdown() {
  for (int i = 0; i <= MAX_THREADS; ++i) slots[i].do_terminate = true;
}

// Stand-in answer: the first legal move that "searchmoves" permits, so a
// controller is never left waiting.
void ThreadsManager::start_search(const Position& pos, const GoLimits& limits, const std::vector<Move>& searchMoves,
                                  bool /*asynchronous*/) {
  SearchRootPos.copy(pos, 0);
  ActiveLimits = limits;
  GoSearchMoves = searchMoves;
  StopSignals = SearchSignals();

  MoveStack moves[MOVE_LIST_SIZE];
  MoveStack* end = generate<GEN_LEGAL>(SearchRootPos, moves);
  Move best = MOVE_NONE;
  for (MoveStack* cur = moves; cur != end && best == MOVE_NONE; ++cur) {
    if (searchMoves.empty() || std::find(searchMoves.begin(), searchMoves.end(), cur->move) != searchMoves.end())
      best = cur->move;
  }
  bool chess960 = SearchRootPos.is_chess960();
  write_line("bestmove " + move_to_uci_string(best, chess960) + " ponder " + move_to_uci_string(MOVE_NONE, chess960));
}

void ThreadsManager::stop_and_wait_main() { StopSignals.stop = true; }

// One search job: from the request that start_search installed to the
// "bestmove" line, with the book probe and the search log.
#include <algorithm>
#include <string>

#include "board/move.h"
#include "board/movegen.h"
#include "eval/score.h"
#include "search/book.h"
#include "search/history.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "services/misc.h"
#include "services/ucioption.h"

namespace {

bool option_on(const char* name) { return int(EngineOptions[name]) != 0; }

// An empty GoSearchMoves permits every legal move; otherwise only legal moves named in it enter
// the list, so an illegal one is dropped silently.
void build_root_move_list() {
  RootMoveList.clear();
  MoveStack moves[MOVE_LIST_SIZE];
  const MoveStack* end = generate<GEN_LEGAL>(SearchRootPos, moves);
  for (const MoveStack* cur = moves; cur != end; ++cur) {
    if (GoSearchMoves.empty() || std::find(GoSearchMoves.begin(), GoSearchMoves.end(), cur->move) != GoSearchMoves.end())
      RootMoveList.push_back(RootMove(cur->move));
  }
}

// The book's move, put first in the root move list; false when the book
// has none that the root moves permit.
bool answer_from_book(Book& book) {
  if (!option_on("OwnBook")) return false;
  const Move bookMove =
      book.pick_move(SearchRootPos, std::string(EngineOptions["Book File"]), option_on("Best Book Move"));
  // Either failure, no book move or one outside the permitted root moves, returns false and lets
  // the normal search run.
  if (bookMove == MOVE_NONE) return false;
  auto it = std::find(RootMoveList.begin(), RootMoveList.end(), bookMove);
  if (it == RootMoveList.end()) return false;
  // The swap leaves the move's pv as built, the move followed by MOVE_NONE, so run() can read both
  // entries for its answer.
  std::iter_swap(RootMoveList.begin(), it);
  return true;
}

void write_log_header() {
  const GoLimits& l = ActiveLimits;
  Log log{std::string(EngineOptions["Search Log Filename"])};
  log << "\nSearching: " << SearchRootPos.to_fen_string() << "\ninfinite: " << l.infinite << " ponder: " << l.ponder
      << " time: " << l.time << " increment: " << l.increment << " moves to go: " << l.movesToGo << std::endl;
}

void write_log_footer() {
  const int64_t e = now_ms() - SearchStartMs;
  const int64_t nodesBefore = SearchRootPos.nodes_searched();
  const uint64_t nodes = uint64_t(nodesBefore);
  const std::vector<Move>& pv = RootMoveList[0].pv;
  // The speed is scaled from milliseconds: 50000 nodes in 250 ms give 200000. An elapsed time of 0
  // prints 0 instead of dividing by it.
  std::string text = "Nodes: " + std::to_string(nodes) +
                     "\nNodes/second: " + std::to_string(e > 0 ? nodes * 1000 / uint64_t(e) : 0) +
                     "\nBest move: " + move_to_san(SearchRootPos, pv[0]);
  // The ponder move is a reply to the best move, so its notation has to be made on the position
  // after that move. The move is undone below, leaving the root as it was.
  StateInfo st;
  if (pv[0] != MOVE_NONE) {
    const CheckInfo ci(SearchRootPos);
    SearchRootPos.do_move(pv[0], st, ci, SearchRootPos.move_gives_check(pv[0], ci));
  }
  text += "\nPonder move: " + move_to_san(SearchRootPos, pv[1]);
  if (pv[0] != MOVE_NONE) SearchRootPos.undo_move(pv[0]);
  SearchRootPos.set_nodes_searched(nodesBefore);  // writing the log is not searching
  Log log{std::string(EngineOptions["Search Log Filename"])};
  log << text << std::endl;
}

}  // namespace

void Search::run() {
  static Book OpeningBook;

  Chess960Mode = SearchRootPos.is_chess960();
  SearchStartMs = now_ms();
  SearchBudget.setup(ActiveLimits, SearchRootPos.game_ply_at_root() + SearchRootPos.plies_since_null());
  SearchCache.next_generation();
  SearchHistory.reset();
  // Must come before the book probe, which looks its move up in this list.
  build_root_move_list();

  // A book answer skips option reading, helpers, timer and search, and goes straight to the final
  // wait.
  if (!answer_from_book(OpeningBook)) {
    load_eval_weights(SearchRootPos.side_to_move());
    Threads.read_options();
    SearchCache.resize(unsigned(int(EngineOptions["Hash"])));
    if (option_on("Clear Hash")) {
      // Set back so that one request clears the table once, not before every later search.
      EngineOptions["Clear Hash"] = std::string("false");
      SearchCache.clear();
    }
    RequestedMultiPV = unsigned(int(EngineOptions["MultiPV"]));
    SkillSetting = int(EngineOptions["Skill Level"]);
    SkillActive = SkillSetting < 20;
    // do_skill_level needs several lines to choose from: level 10 with MultiPV 1 searches 4, while
    // level 20 keeps 1.
    MultiPV = SkillActive ? std::max(RequestedMultiPV, 4u) : RequestedMultiPV;
    if (option_on("Use Search Log")) write_log_header();

    // read_options clears the helpers' sleep flags without signalling them, so they are woken
    // here.
    for (int i = 0; i < Threads.size(); ++i) {
      Threads[i].selDepth = 0;
      Threads[i].signal_wakeup();
    }
    Threads.set_timer_interval(timer_period(SearchBudget, ActiveLimits));
    id_loop(SearchRootPos);
    // Stops the time checks before the answer goes out, so none reads the request globals while
    // the next request replaces them.
    Threads.set_timer_interval(0);
    // Parks every helper until the next job reads the options again.
    Threads.set_size(1);
    if (option_on("Use Search Log")) write_log_footer();
  }

  // An infinite or ponder search that has finished holds its answer until
  // "stop", "quit" or "ponderhit".
  Threads[0].sleep_until_stop();

  const std::vector<Move>& pv = RootMoveList[0].pv;
  write_line("bestmove " + move_to_uci_string(pv[0], Chess960Mode) + " ponder " +
             move_to_uci_string(pv[1], Chess960Mode));
}

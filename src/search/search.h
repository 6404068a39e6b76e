// The search: the request being searched, the root move list, iterative
// deepening, the alpha-beta and quiescence searches and one search job.
#ifndef VELKOR_SEARCH_H
#define VELKOR_SEARCH_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "board/types.h"
#include "search/limits.h"
#include "search/stack.h"

// ---------------------------------------------------------------- tables

constexpr int MAX_SEARCH_PLY = 100;
constexpr Depth DEPTH_UNSET = -254;

extern int8_t LmrTable[2][64][64];
extern int FutilityMarginTable[16][64];
extern int FutilityMoveLimit[32];
extern Depth RazorDepthLimit;
extern Depth ThreatSearchDepth;
extern Depth IidDepthLimit[2];
extern Depth SingularDepthLimit[2];

// Fills the reduction and futility tables; called once by main before any
// thread exists.
void init_search_tables();

Depth lookup_reduction(bool pvNode, Depth depth, int moveCount);
Value lookup_futility_margin(Depth depth, int moveCount);
int lookup_move_count_limit(Depth depth);

// ---------------------------------------------------------------- root moves

struct RootMove {
  explicit RootMove(Move m) : pv{m, MOVE_NONE} {}
  bool operator==(Move m) const { return pv[0] == m; }

  // Rebuilds pv behind its first move from the transposition table.
  void extract_pv_from_tt(Position& pos);
  // Stores pv into the transposition table, so the next iteration finds it.
  void insert_pv_in_tt(Position& pos);

  Value score = -VALUE_INFINITE;
  Value lastScore = -VALUE_INFINITE;
  std::vector<Move> pv;  // always ended by MOVE_NONE
};

// Highest score first; equal scores keep their order.
template <typename T>
void stable_insertion_sort(T* first, T* last) {
  for (T* p = first + 1; p < last; ++p) {
    T tmp = std::move(*p);
    T* q = p;
    for (; q != first && (q - 1)->score < tmp.score; --q) *q = std::move(*(q - 1));
    *q = std::move(tmp);
  }
}

extern std::vector<RootMove> RootMoveList;
extern unsigned CurrentPvLine;
extern int BestMoveChangeCount;

// ---------------------------------------------------------------- the job's globals

extern bool Chess960Mode;
extern unsigned RequestedMultiPV;
extern unsigned MultiPV;
extern int SkillSetting;
extern bool SkillActive;

// ---------------------------------------------------------------- searching

enum NodeType { NODE_ROOT, NODE_PV, NODE_NON_PV, NODE_SP_ROOT, NODE_SP_PV, NODE_SP_NON_PV };

// The score part of an info line: "cp 50", "mate -3", with a bound when v
// lies outside (alpha, beta).
std::string uci_score_text(Value v, Value alpha, Value beta);

// The search log's line for one iteration (without its line end).
std::string search_log_line(Position& pos, int depth, Value v, int64_t ms, const std::vector<Move>& pv);

// Iterative deepening on the root position.
void id_loop(Position& pos);

// The strength limit's choice among the best root moves.
Move do_skill_level();

namespace Search {

// One search job on thread 0: from the request installed by start_search
// to the "bestmove" line.
void run();

// The moves of a split point searched by one of its threads, on that
// thread's own copy of the position.
void split_point_search(Position& pos, SplitPoint* sp);

// The root search of one iteration's line (from CurrentPvLine on).
Value search_root(Position& pos, Stack* ss, Value alpha, Value beta, Depth depth);

// Entry points for tests: the node kinds of the main and quiescence
// searches on a caller's position and stack.
Value search_pv(Position& pos, Stack* ss, Value alpha, Value beta, Depth depth);
Value search_non_pv(Position& pos, Stack* ss, Value alpha, Value beta, Depth depth);
Value qsearch_pv(Position& pos, Stack* ss, Value alpha, Value beta, Depth depth);
Value qsearch_non_pv(Position& pos, Stack* ss, Value alpha, Value beta, Depth depth);

}  // namespace Search

#endif

// Iterative deepening with aspiration windows and several principal
// variations, the root moves' variations and the search output.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/move.h"
#include "eval/evaluate.h"
#include "platform/check.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "services/misc.h"
#include "services/ucioption.h"

namespace {

// How far the other root moves must fall short of the best score before the best move counts as
// easy.
constexpr Value EASY_MOVE_MARGIN = 336;

// The position needs st until the move is undone, so callers playing a line hand in a separate
// array entry for each ply.
void make_move(Position& pos, Move m, StateInfo& st) {
  const CheckInfo ci(pos);
  pos.do_move(m, st, ci, pos.move_gives_check(m, ci));
}

// The deepest ply any active thread has reached.
int selective_depth() {
  int sd = 0;
  for (int i = 0; i < Threads.size(); ++i) sd = std::max(sd, Threads[i].selDepth);
  return sd;
}

// Lines after CurrentPvLine have not been searched at this depth yet, so they repeat the previous
// iteration's score with depth - 1. Only the current line is compared with the window; the others
// get the full range and so carry no bound mark.
void print_info_lines(const Position& pos, int depth, Value alpha, Value beta) {
  const int64_t t = now_ms() - SearchStartMs;
  const int sd = selective_depth();
  const uint64_t nodes = uint64_t(pos.nodes_searched());
  const uint64_t nps = t > 0 ? nodes * 1000 / uint64_t(t) : 0;
  const size_t lines = std::min(RootMoveList.size(), size_t(RequestedMultiPV));
  for (size_t i = 0; i < lines; ++i) {
    const bool updated = i <= CurrentPvLine;
    // The first iteration has no earlier scores to repeat.
    if (depth == 1 && !updated) continue;
    const RootMove& rm = RootMoveList[i];
    const int d = updated ? depth : depth - 1;
    const Value v = updated ? rm.score : rm.lastScore;
    const std::string score = i == CurrentPvLine ? uci_score_text(v, alpha, beta)
                                                 : uci_score_text(v, -VALUE_INFINITE, VALUE_INFINITE);
    std::string line = "info depth " + std::to_string(d) + " seldepth " + std::to_string(sd) + " score " + score +
                       " nodes " + std::to_string(nodes) + " nps " + std::to_string(nps) + " time " +
                       std::to_string(t) + " multipv " + std::to_string(i + 1) + " pv";
    for (size_t k = 0; rm.pv[k] != MOVE_NONE; ++k) line += " " + move_to_uci_string(rm.pv[k], Chess960Mode);
    write_line(line);
  }
}

// Needs pos at the root, because writing the variation plays it out from there and takes it back.
void append_search_log_line(Position& pos, int depth, Value v) {
  if (!int(EngineOptions["Use Search Log"])) return;
  const std::string text = search_log_line(pos, depth, v, now_ms() - SearchStartMs, RootMoveList[0].pv);
  Log log{std::string(EngineOptions["Search Log Filename"])};
  log << text << std::endl;
}

}  // namespace

// Centipawns below the mate threshold, otherwise a mate distance halved from plies to moves,
// negative for the side being mated. A score on or outside the window is only a bound and is
// marked as such.
std::string uci_score_text(Value v, Value alpha, Value beta) {
  std::string s;
  if (std::abs(v) < VALUE_MATE_THRESHOLD)
    s = "cp " + std::to_string(v * 100 / PawnValueMidgame);
  else
    s = "mate " + std::to_string(v > 0 ? (VALUE_INFINITE - v) / 2 : (-VALUE_CHECKMATE - v) / 2);
  if (v >= beta)
    s += " lowerbound";
  else if (v <= alpha)
    s += " upperbound";
  return s;
}

// Keeps the first move and rebuilds the rest by following the table's moves from position to
// position. pos is back at the root on return, and pv ends with MOVE_NONE, which the loops over it
// rely on.
void RootMove::extract_pv_from_tt(Position& pos) {
  StateInfo states[MAX_SEARCH_PLY + 2];
  const Move first = pv[0];
  VK_ASSERT(first != MOVE_NONE && pos.is_pseudo_legal(first));
  pv.clear();
  pv.push_back(first);
  make_move(pos, first, states[0]);
  for (int ply = 1;; ++ply) {
    TransEntry* tte = SearchCache.lookup(pos.key());
    if (!tte) break;
    // An entry may belong to another position with a matching key, so its move is checked before
    // it is played. The draw test is skipped at ply 1, which keeps a reply even in a drawn
    // position; the ply limit keeps the line inside states.
    const Move m = Move(tte->move());
    if (m == MOVE_NONE || !pos.is_pseudo_legal(m) || !pos.pl_move_is_legal(m, pos.pinned_pieces()) ||
        ply >= MAX_SEARCH_PLY || (ply != 1 && pos.is_drawn<true>()))
      break;
    pv.push_back(m);
    make_move(pos, m, states[ply]);
  }
  for (size_t i = pv.size(); i-- > 0;) pos.undo_move(pv[i]);
  // Appended only after the undo loop, which must see real moves only.
  pv.push_back(MOVE_NONE);
}

// Puts the variation back where its entries were overwritten, so that the next search meets it
// again. An entry that already holds the right move is left alone and keeps its depth and bound.
void RootMove::insert_pv_in_tt(Position& pos) {
  StateInfo states[MAX_SEARCH_PLY + 2];
  VK_ASSERT(pv[0] != MOVE_NONE && pos.is_pseudo_legal(pv[0]));
  Value margin = VALUE_NONE;
  size_t ply = 0;
  for (; pv[ply] != MOVE_NONE; ++ply) {
    TransEntry* tte = SearchCache.lookup(pos.key());
    if (!tte || Move(tte->move()) != pv[ply]) {
      const Value v = pos.in_check() ? VALUE_NONE : evaluate_position(pos, margin);
      // With no bound and no depth the entry supplies a move and an evaluation, not a score to cut
      // off with.
      SearchCache.save(pos.key(), VALUE_NONE, NO_BOUND, DEPTH_UNSET, pv[ply], v, margin);
    }
    make_move(pos, pv[ply], states[ply]);
  }
  while (ply-- > 0) pos.undo_move(pv[ply]);
}

std::string search_log_line(Position& pos, int depth, Value v, int64_t ms, const std::vector<Move>& pv) {
  char buf[64];
  std::string line;
  std::snprintf(buf, sizeof buf, "%2d", depth);
  line += buf;

  std::string score;
  if (v >= VALUE_MATE_THRESHOLD)
    score = "#" + std::to_string((VALUE_INFINITE - v) / 2);
  else if (v <= -VALUE_MATE_THRESHOLD)
    score = "-#" + std::to_string((v + VALUE_CHECKMATE) / 2);
  else {
    std::snprintf(buf, sizeof buf, "%+.2f", double(float(v) * (1.0f / 198.0f)));
    score = buf;
  }
  std::snprintf(buf, sizeof buf, "%8s", score.c_str());
  line += buf;

  // Hours appear only when there are some: 3725000 ms gives "1:02:05", 125000 ms gives "02:05".
  const int64_t hours = ms / 3600000;
  std::string clock;
  if (hours) clock = std::to_string(hours) + ":";
  std::snprintf(buf, sizeof buf, "%02d:%02d", int((ms % 3600000) / 60000), int((ms % 60000) / 1000));
  clock += buf;
  std::snprintf(buf, sizeof buf, "%8s", clock.c_str());
  line += buf;

  // Each form is ten characters wide, so the columns stay aligned; 1234567 nodes are written as
  // "1234K".
  const uint64_t n = uint64_t(pos.nodes_searched());
  if (n < 1000000u)
    std::snprintf(buf, sizeof buf, "%8llu  ", static_cast<unsigned long long>(n));
  else if (n < 1000000000u)
    std::snprintf(buf, sizeof buf, "%7lluK  ", static_cast<unsigned long long>(n / 1000));
  else
    std::snprintf(buf, sizeof buf, "%7lluM  ", static_cast<unsigned long long>(n / 1000000));
  line += buf;

  // The variation in algebraic notation, wrapped below column 80 under its
  // own start. Writing it makes moves; the node count is left as it was.
  const int64_t nodesBefore = pos.nodes_searched();
  const std::string pad(line.size(), ' ');
  size_t len = line.size();
  StateInfo states[MAX_SEARCH_PLY + 2];
  size_t made = 0;
  for (; made < pv.size() && pv[made] != MOVE_NONE && made < MAX_SEARCH_PLY + 1; ++made) {
    const std::string san = move_to_san(pos, pv[made]);
    if (len + san.size() > 80) {
      line += "\n" + pad;
      len = pad.size();
    }
    line += san + " ";
    len += san.size() + 1;
    make_move(pos, pv[made], states[made]);
  }
  while (made-- > 0) pos.undo_move(pv[made]);
  pos.set_nodes_searched(nodesBefore);
  return line;
}

// Each depth runs one pass per principal variation, and each pass repeats the root search until
// its score is accepted. The answer is left at the front of RootMoveList.
void id_loop(Position& pos) {
  Search::Stack stack[MAX_SEARCH_PLY + 6];
  std::memset(stack, 0, sizeof stack);
  Search::Stack* const ss = stack + 1;  // stack[0] stands for the position before the root
  stack[0].playedMove = NULL_MOVE;
  Move skillMove = MOVE_NONE;
  BestMoveChangeCount = 0;

  if (RootMoveList.empty()) {
    write_line("info depth 0 score " +
               uci_score_text(pos.in_check() ? -VALUE_CHECKMATE : VALUE_ZERO, -VALUE_INFINITE, VALUE_INFINITE));
    // Keeps the list non-empty, so that its front entry can still be read as the answer, here no
    // move.
    RootMoveList.push_back(RootMove(MOVE_NONE));
    return;
  }

  Value bestValue = -VALUE_INFINITE, alpha = -VALUE_INFINITE, beta = VALUE_INFINITE, delta = -VALUE_INFINITE;
  bool bestMoveNeverChanged = true;
  int depth = 0;

  while (!StopSignals.stop && depth + 1 <= MAX_SEARCH_PLY && (!ActiveLimits.depth || ActiveLimits.depth >= depth + 1)) {
    ++depth;
    // Saved before the search overwrites the scores: the windows are centred on these values, and
    // lines not yet searched are printed with them.
    for (RootMove& rm : RootMoveList) rm.lastScore = rm.score;
    const int prevBestMoveChanges = BestMoveChangeCount;
    BestMoveChangeCount = 0;

    for (CurrentPvLine = 0; CurrentPvLine < std::min(RootMoveList.size(), size_t(MultiPV)); ++CurrentPvLine) {
      const Value last = RootMoveList[CurrentPvLine].lastScore;
      // A last score of 30 gives the window 14 to 46. Early iterations and near-decisive scores
      // get the full range.
      if (depth >= 5 && std::abs(last) < VALUE_SURE_WIN) {
        alpha = last - 16;
        beta = last + 16;
        delta = 16;
      } else {
        alpha = -VALUE_INFINITE;
        beta = VALUE_INFINITE;
      }

      for (;;) {
        bestValue = Search::search_root(pos, ss, alpha, beta, depth * ONE_PLY);
        RootMove* const list = RootMoveList.data();
        // Only the tail is sorted, so the lines already finished in this iteration keep their
        // places.
        stable_insertion_sort(list + CurrentPvLine, list + RootMoveList.size());
        if (CurrentPvLine > 0 && alpha < bestValue && bestValue < beta)
          stable_insertion_sort(list, list + CurrentPvLine);
        // Comes before the stop test, so an interrupted pass also leaves its variations in the
        // table.
        for (unsigned i = 0; i <= CurrentPvLine; ++i) RootMoveList[i].insert_pv_in_tt(pos);
        if (StopSignals.stop) break;
        // Scores outside the window are shown only after two seconds, which keeps quick
        // re-searches out of the output.
        if ((alpha < bestValue && bestValue < beta) || now_ms() - SearchStartMs > 2000)
          print_info_lines(pos, depth, alpha, beta);

        // Widen the side that failed, within the score range.
        if (bestValue >= beta) {
          // The step grows by half each time: failing high from 46 with delta 16 moves beta to 62,
          // then with delta 24 to 86.
          beta = std::min(beta + delta, VALUE_INFINITE);
          delta += delta / 2;
        } else if (bestValue <= alpha) {
          alpha = std::max(alpha - delta, -VALUE_INFINITE);
          delta += delta / 2;
          // The best move is now in doubt, so an earlier decision to stop at "ponderhit" is
          // withdrawn.
          StopSignals.rootFailedLow = true;
          StopSignals.stopAtPonderhit = false;
        } else {
          break;
        }
        // Reached only after a failed window. A decisive score is accepted as a bound instead of
        // being searched again.
        if (std::abs(bestValue) >= VALUE_SURE_WIN) break;
      }
    }

    // The weakened choice is made at this one depth, though the search may go on deeper.
    if (SkillActive && depth == SkillSetting + 1) skillMove = do_skill_level();
    append_search_log_line(pos, depth, bestValue);
    if (depth > 2 && BestMoveChangeCount) bestMoveNeverChanged = false;

    // Time rules: is another iteration worth starting?
    if (StopSignals.stop || StopSignals.stopAtPonderhit || !is_time_managed(ActiveLimits)) continue;
    // Best-move changes in this iteration and the one before it adjust the extra time added to the
    // optimum below.
    if (depth >= 5 && depth <= 49) SearchBudget.add_instability(BestMoveChangeCount, prevBestMoveChanges);
    const int64_t available = int64_t(SearchBudget.optimum) + SearchBudget.instabilityExtra;
    // With an optimum of 1000 ms and 500 ms extra, no new iteration starts after 930 ms.
    bool stopSearch = now_ms() - SearchStartMs > available * 62 / 100;

    // An easy move: no other move comes near the best one.
    if (depth >= 10 && !stopSearch && (bestMoveNeverChanged || now_ms() - SearchStartMs > available * 40 / 100)) {
      // Searches the root without its best move in a window one point wide: a best score of 100
      // gives -237 to -236. A result below rBeta means the alternatives are all at least the
      // margin worse. The lower clamp keeps rBeta - 1 within the score range.
      const Value rBeta = std::max(bestValue - EASY_MOVE_MARGIN, -VALUE_INFINITE + 1);
      ss->skippedMove = RootMoveList[0].pv[0];
      ss->nullMoveBarred = 1;
      const Value v = Search::search_non_pv(pos, ss, rBeta - 1, rBeta, depth);
      // Both fields must be cleared again, because the next iteration searches the root with the
      // same stack entry.
      ss->nullMoveBarred = 0;
      ss->skippedMove = MOVE_NONE;
      stopSearch = v < rBeta;
    }
    // While pondering the answer waits for "ponderhit".
    if (stopSearch) Threads.stop_or_await_ponderhit();
  }

  if (SkillActive) {
    // The search may have ended before the depth at which the choice is normally made.
    if (skillMove == MOVE_NONE) skillMove = do_skill_level();
    auto it = std::find(RootMoveList.begin(), RootMoveList.end(), skillMove);
    if (it != RootMoveList.end()) std::iter_swap(RootMoveList.begin(), it);
  }
}

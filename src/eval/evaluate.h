// The static evaluation and its term-by-term trace.
#ifndef VELKOR_EVAL_EVALUATE_H
#define VELKOR_EVAL_EVALUATE_H

#include <string>

#include "board/position.h"
#include "board/types.h"

class MaterialInfoTable;
class PawnInfoTable;

// Each searching thread evaluates with material and pawn tables of its own.
// Their owner (the search's thread record) registers them here under the
// thread's index before that thread evaluates its first position; this may
// be done during static initialisation.
void register_eval_tables(int thread, MaterialInfoTable& material, PawnInfoTable& pawns);

// The evaluation of a position that is not in check, from the side to move's
// point of view, with the tables of the thread the position belongs to and
// the weights of the current search. `margin` receives the king-danger
// margin of the side to move.
Value evaluate_position(const Position& pos, Value& margin);

// Trace terms: 1 to 6 are the piece types PAWN to KING.
enum TraceTerm {
  TERM_MATERIAL = 8,
  TERM_IMBALANCE = 9,
  TERM_MOBILITY = 10,
  TERM_THREATS = 11,
  TERM_PASSED = 12,
  TERM_UNSTOPPABLE = 13,
  TERM_SPACE = 14,
  TERM_TOTAL = 15
};

// What one traced evaluation records.
struct EvalTrace {
  Score scores[2][16];  // by colour and term
  Value margins[2];     // by colour of the king
  Value value;          // the blended value from White's point of view
  Phase phase;
  ScaleFactor scale;
  bool byEndgameFunction;  // an endgame function gave the value; nothing recorded
};

// Evaluates pos like evaluate_position and records its terms, with weights
// built from the current options for its side to move and with tables of
// its own, so that it never disturbs a search. The position may be in check.
Value trace_evaluation(const Position& pos, EvalTrace& trace);

// The text of the `eval` command for pos.
std::string format_eval_trace(const Position& pos);

#endif

// Score arithmetic beyond packing, the evaluation weights built from the
// options, and the constant score tables the evaluation reads.
#ifndef VELKOR_EVAL_SCORE_H
#define VELKOR_EVAL_SCORE_H

#include "board/types.h"

// The static evaluation never leaves this range, so that a search that adds
// margins to it stays far from the mate scores and from the 16-bit fields of
// the transposition table. Endgame functions are bounded to it as well.
constexpr int VALUE_EVAL_BOUND = 25000;

inline Value clamp_eval(int v) {
  return Value(v > VALUE_EVAL_BOUND ? VALUE_EVAL_BOUND : v < -VALUE_EVAL_BOUND ? -VALUE_EVAL_BOUND : v);
}

// Scales each half of s by the matching half of w, w in units of 1/256.
inline Score weight_score(Score s, Score w) {
  return pack_score(mg_value(s) * mg_value(w) / 256, eg_value(s) * eg_value(w) / 256);
}

inline Score halve_score(Score s) { return pack_score(mg_value(s) / 2, eg_value(s) / 2); }

// Scales the endgame half by sf / 64, blends the halves by the phase and
// rounds to the nearest multiple of 8 (exact halves upwards).
Value scale_by_game_phase(const Score& v, Phase ph, ScaleFactor sf);

enum EvalWeightIndex {
  WEIGHT_MOBILITY = 0,
  WEIGHT_PASSED_PAWNS = 1,
  WEIGHT_SPACE = 2,
  WEIGHT_KING_DANGER = 3  // + colour of the king in danger
};

// One complete set of user weights. The search reads the global set; the
// `eval` command builds a private one so that it never disturbs a search.
struct EvalWeightSet {
  Score weights[5];
  Score kingDanger[2][128];  // by colour of the king under attack, attack units
};

extern EvalWeightSet SearchEvalWeights;
extern Score (&EvalWeights)[5];
extern Score (&KingDangerScores)[2][128];

// Fills `set` from the current option values for a search by `us`.
void build_eval_weights(Color us, EvalWeightSet& set);
// Rebuilds the weights the searches read; called once per search.
void load_eval_weights(Color us);

// Constant tables.
extern const Score FixedWeights[5];
extern const Score MobilityByCount[6][32];
extern const Score PawnAttackedPenalty[6];
extern const Score ThreatScores[6][8];
extern const int OutpostValue[2][64];
extern const int KingSquareDanger[64];

extern const Score RookSeventhBonus;
extern const Score QueenSeventhBonus;
extern const Score RookOpenFileBonus;
extern const Score RookSemiOpenFileBonus;
extern const Score CorneredBishopPenalty;

#endif

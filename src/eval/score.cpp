/*
 * Holds the tuning constants of the evaluation, turns the engine options into the weights of a
 * search, and blends a middlegame and endgame pair into one value. build_eval_weights first sets
 * the five weights and then derives the king danger tables from them, so that order matters.
 * load_eval_weights does this for the shared set, which EvalWeights and KingDangerScores alias.
 */
#include "eval/score.h"

#include "platform/check.h"
#include "services/ucioption.h"

#define S(mg, eg) pack_score(mg, eg)

EvalWeightSet SearchEvalWeights;
// References into the set, not copies: reloading the set changes what they show without any
// further step.
Score (&EvalWeights)[5] = SearchEvalWeights.weights;
Score (&KingDangerScores)[2][128] = SearchEvalWeights.kingDanger;

// Entry [3] scales the option "Cowardice", entry [4] "Aggressiveness".
const Score FixedWeights[5] = {S(252, 344), S(216, 266), S(46, 0), S(247, 0), S(259, 0)};

// Indexed by piece type, then count; the empty rows keep the type numbers usable as indices.
// Unlisted entries are zero, but a knight reaches at most 8 squares, a bishop 13, a rook 14 and a
// queen 27, all within the listed values.
const Score MobilityByCount[6][32] = {
    {},
    {},
    // Knights
    {S(-38, -33), S(-25, -23), S(-12, -13), S(0, -3), S(12, 7), S(25, 17), S(31, 22), S(38, 27),
     S(38, 27)},
    // Bishops
    {S(-25, -30), S(-11, -16), S(3, -2), S(17, 12), S(31, 26), S(45, 40), S(57, 52), S(65, 60),
     S(71, 65), S(74, 69), S(76, 71), S(78, 73), S(79, 74), S(80, 75), S(81, 76), S(81, 76)},
    // Rooks
    {S(-20, -36), S(-14, -19), S(-8, -3), S(-2, 13), S(4, 29), S(10, 46), S(14, 62), S(19, 79),
     S(23, 95), S(26, 106), S(27, 111), S(28, 114), S(29, 116), S(30, 117), S(31, 118), S(32, 118)},
    // Queens
    {S(-10, -18), S(-8, -13), S(-6, -7), S(-3, -2), S(-1, 3), S(1, 8), S(3, 13), S(5, 19),
     S(8, 23), S(10, 27), S(12, 32), S(15, 34), S(16, 35), S(17, 35), S(18, 35), S(20, 35),
     S(20, 35), S(20, 35), S(20, 35), S(20, 35), S(20, 35), S(20, 35), S(20, 35), S(20, 35),
     S(20, 35), S(20, 35), S(20, 35), S(20, 35), S(20, 35), S(20, 35), S(20, 35), S(20, 35)},
};

// By type of the attacked piece, from knight to queen in the last four entries; there is no slot
// for a king.
const Score PawnAttackedPenalty[6] = {S(0, 0),   S(0, 0),   S(56, 70),
                                      S(56, 70), S(76, 99), S(86, 118)};

// [attacker][attacked]
const Score ThreatScores[6][8] = {
    {},
    {},
    {S(0, 0), S(7, 39), S(0, 0), S(24, 49), S(41, 100), S(41, 100)},     // knight
    {S(0, 0), S(7, 39), S(24, 49), S(0, 0), S(41, 100), S(41, 100)},     // bishop
    {S(0, 0), S(-1, 29), S(15, 49), S(15, 49), S(0, 0), S(24, 49)},      // rook
    {S(0, 0), S(15, 39), S(15, 39), S(15, 39), S(15, 39), S(0, 0)},      // queen
};

const Score RookSeventhBonus = S(47, 98);
const Score QueenSeventhBonus = S(27, 54);
const Score RookOpenFileBonus = S(43, 43);
const Score RookSemiOpenFileBonus = S(19, 19);
const Score CorneredBishopPenalty = S(100, 100);

// By square seen from White's side, a1 first.
const int OutpostValue[2][64] = {
    {
        0, 0, 0, 0, 0, 0, 0, 0,  //
        0, 0, 0, 0, 0, 0, 0, 0,  //
        0, 0, 4, 8, 8, 4, 0, 0,  //
        0, 4, 17, 26, 26, 17, 4, 0,  //
        0, 8, 26, 35, 35, 26, 8, 0,  //
        0, 4, 17, 17, 17, 17, 4, 0,  //
        0, 0, 0, 0, 0, 0, 0, 0,  //
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {
        0, 0, 0, 0, 0, 0, 0, 0,  //
        0, 0, 0, 0, 0, 0, 0, 0,  //
        0, 0, 5, 5, 5, 5, 0, 0,  //
        0, 5, 10, 10, 10, 10, 5, 0,  //
        0, 10, 21, 21, 21, 21, 10, 0,  //
        0, 5, 8, 8, 8, 8, 5, 0,  //
        0, 0, 0, 0, 0, 0, 0, 0,  //
        0, 0, 0, 0, 0, 0, 0, 0,
    },
};

// Attack units a king starts with, by square seen from its own side.
const int KingSquareDanger[64] = {
    2,  0,  2,  5,  5,  2,  0,  2,   //
    2,  2,  4,  8,  8,  4,  2,  2,   //
    7,  10, 12, 12, 12, 12, 10, 7,   //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,
};

// Blends by phase, where 128 is all middlegame and 0 all endgame. The scale factor touches only
// the endgame half, so a drawish ending loses little of its value while many pieces remain.
Value scale_by_game_phase(const Score& v, Phase ph, ScaleFactor sf) {
  VK_ASSERT(mg_value(v) > -VALUE_INFINITE && mg_value(v) < VALUE_INFINITE);
  VK_ASSERT(eg_value(v) > -VALUE_INFINITE && eg_value(v) < VALUE_INFINITE);
  VK_ASSERT(ph >= PHASE_ENDGAME && ph <= PHASE_MIDGAME);

  int e = int(eg_value(v)) * int(sf) / 64;
  // With scores 100 and 60, phase 96 and factor 32, e is 30 and r is (9600 + 960) / 128 = 82,
  // which the return rounds to 80.
  int r = (int(mg_value(v)) * int(ph) + e * (128 - int(ph))) / 128;
  // Clearing the low bits of r + 4 rounds to the nearest multiple of 8 with
  // ties upwards on both signs (two's complement).
  return Value((r + 4) & ~7);
}

namespace {

// Converts a percentage to units of 1/256: 100 gives 256 and 150 gives 384.
int option_weight(const char* name) { return int(EngineOptions[name]) * 256 / 100; }

Score option_weights(const char* mgName, const char* egName, Score fixed) {
  return weight_score(pack_score(option_weight(mgName), option_weight(egName)), fixed);
}

}  // namespace

// The weights are stored by absolute colour but chosen relative to us, so a set built for one side
// to move does not fit the other unless analysis mode has averaged the two king weights.
void build_eval_weights(Color us, EvalWeightSet& set) {
  const Color them = Color(us ^ 1);

  set.weights[WEIGHT_MOBILITY] =
      option_weights("Mobility (Middle Game)", "Mobility (Endgame)", FixedWeights[0]);
  set.weights[WEIGHT_PASSED_PAWNS] =
      option_weights("Passed Pawns (Middle Game)", "Passed Pawns (Endgame)", FixedWeights[1]);
  set.weights[WEIGHT_SPACE] = option_weights("Space", "Space", FixedWeights[2]);
  // The index is the colour of the king in danger: our own king takes "Cowardice", the opponent's
  // takes "Aggressiveness".
  set.weights[WEIGHT_KING_DANGER + us] = option_weights("Cowardice", "Cowardice", FixedWeights[3]);
  set.weights[WEIGHT_KING_DANGER + them] =
      option_weights("Aggressiveness", "Aggressiveness", FixedWeights[4]);

  // In analysis both kings are weighted alike, whoever is to move.
  if (int(EngineOptions["UCI_AnalyseMode"]))
    set.weights[WEIGHT_KING_DANGER + WHITE] = set.weights[WEIGHT_KING_DANGER + BLACK] =
        halve_score(set.weights[WEIGHT_KING_DANGER + WHITE] +
                    set.weights[WEIGHT_KING_DANGER + BLACK]);

  // Danger curve: quadratic in the attack units, rising at most 30 a step,
  // capped at 1280.
  int t[100];
  t[0] = 0;
  // Ascending order is needed, as each entry limits the next. The square law holds up to t[38] =
  // 577; t[39] would be 608 but is held to 607, and the cap of 1280 is reached at 62.
  for (int i = 1; i < 100; ++i) {
    int quadratic = int(double(i) * double(i) * 0.4);
    int v = quadratic < t[i - 1] + 30 ? quadratic : t[i - 1] + 30;
    t[i] = v < 1280 ? v : 1280;
  }

  for (int c = WHITE; c <= BLACK; ++c) {
    // Read after the averaging above, so analysis mode gives both colours the same table. A weight
    // of 256 leaves the curve unchanged, and a larger one can lift entries above 1280.
    int w = mg_value(set.weights[WEIGHT_KING_DANGER + c]);
    for (int i = 0; i < 100; ++i) set.kingDanger[c][i] = pack_score(t[i] * w / 256, 0);
    // The curve has 100 steps but the table 128 entries; the tail is zero, so attack units have to
    // stay below 100 to count as danger.
    for (int i = 100; i < 128; ++i) set.kingDanger[c][i] = pack_score(0, 0);
  }
}

// Overwrites the shared set in place, so evaluations that read it use the new weights from then
// on.
void load_eval_weights(Color us) { build_eval_weights(us, SearchEvalWeights); }

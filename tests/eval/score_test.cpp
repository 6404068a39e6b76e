/*
 * Checks packed score arithmetic and how engine options turn into evaluation weights. The
 * arithmetic tests need no set-up; the others share a fixture and read the weights and king danger
 * tables that result from EngineOptions. Options have to be set before the weights are computed:
 * load_eval_weights fills the global tables, while build_eval_weights fills a set passed to it.
 */
#include <gtest/gtest.h>

#include <string>

#include "eval/score.h"
#include "eval_test_util.h"
#include "services/ucioption.h"

namespace {

using evaltest::EvalOptionsTest;

void set_all(const char* value) {
  for (const char* name : evaltest::WeightOptions) EngineOptions[name] = std::string(value);
}

// The int for (0, -1) has all its bits set, yet its middle-game half must read 0, so unpacking has
// to undo the borrow from a negative endgame half. Weights count in 256ths and truncate: -3 * 100
// / 256 gives -1. Halving -7 gives -3, where an arithmetic shift would give -4.
TEST(ScoreArithmetic, HalvesRoundTripAndRoundTowardsZero) {
  EXPECT_EQ(int(pack_score(0, -1)), -1);
  EXPECT_SCORE(pack_score(0, -1), 0, -1);
  EXPECT_SCORE(pack_score(-5, 3), -5, 3);
  EXPECT_SCORE(weight_score(pack_score(-3, 5), pack_score(100, 100)), -1, 1);
  EXPECT_SCORE(weight_score(pack_score(-300, 300), pack_score(256, 128)), -300, 150);
  EXPECT_SCORE(halve_score(pack_score(-7, 7)), -3, 3);
  EXPECT_SCORE(halve_score(pack_score(253 * 2 + 1, 0)), 253, 0);
}

// Phase 128 is pure middle game and 0 pure endgame; the scale factor, in 64ths, touches only the
// endgame half. For 100 and 200 at phase 64 the blend is 150, which rounds to 152. A blend of 4
// goes up to 8, but -4 goes up to 0.
TEST(ScoreArithmetic, PhaseBlendRoundsToMultiplesOfEightWithTiesUp) {
  struct Case {
    int mg, eg, phase, sf, expected;
  } cases[] = {
      {100, 200, 64, 64, 152},    {-100, -200, 64, 64, -152}, {100, 200, 0, 64, 200},
      {100, 200, 128, 0, 104},    {3, 0, 128, 64, 0},         {4, 0, 128, 64, 8},
      {-4, 0, 128, 64, 0},        {-5, 0, 128, 64, -8},       {-12, 0, 128, 64, -8},
      {12, 0, 128, 64, 16},       {0, 100, 0, 32, 48},        {0, -100, 0, 32, -48},
      {0, 63, 0, 1, 0},           {29999, -29999, 128, 64, 30000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(int(scale_by_game_phase(pack_score(c.mg, c.eg), Phase(c.phase), ScaleFactor(c.sf))),
              c.expected)
        << c.mg << " " << c.eg << " phase " << c.phase << " sf " << c.sf;
}

TEST_F(EvalOptionsTest, DefaultsGiveFixedWeightsWithCowardiceOnTheMoverSide) {
  for (int us = WHITE; us <= BLACK; ++us) {
    load_eval_weights(Color(us));
    const int them = us ^ 1;
    EXPECT_SCORE(EvalWeights[WEIGHT_MOBILITY], 252, 344);
    EXPECT_SCORE(EvalWeights[WEIGHT_PASSED_PAWNS], 216, 266);
    EXPECT_SCORE(EvalWeights[WEIGHT_SPACE], 46, 0);
    EXPECT_SCORE(EvalWeights[WEIGHT_KING_DANGER + us], 247, 0);
    EXPECT_SCORE(EvalWeights[WEIGHT_KING_DANGER + them], 259, 0);
    // Entry 99 lies on the cap of 1280, so 1280 * 247 / 256 = 1235 here and 1280 * 259 / 256 =
    // 1295 below. Entry 20 is 160 on the curve, which truncates to 154 and 161.
    EXPECT_SCORE(KingDangerScores[us][99], 1235, 0);
    EXPECT_SCORE(KingDangerScores[them][99], 1295, 0);
    EXPECT_SCORE(KingDangerScores[us][20], 154, 0);
    EXPECT_SCORE(KingDangerScores[them][20], 161, 0);
    for (int i = 100; i < 128; ++i) EXPECT_EQ(int(KingDangerScores[us][i]), 0);
  }
}

// The curve follows 0.4 * i * i, truncated, until a step would exceed 30: entry 38 is 577, and
// entry 39 is 607 rather than 608. From there it climbs by 30 to 1267 at entry 61, and the next
// step is cut to 1280.
TEST_F(EvalOptionsTest, DangerCurveIsQuadraticRateLimitedAndCapped) {
  const int expected[62] = {0,   0,   1,   3,   6,   10,  14,  19,  25,  32,  40,  48,  57,
                            67,  78,  90,  102, 115, 129, 144, 160, 176, 193, 211, 230, 250,
                            270, 291, 313, 336, 360, 384, 409, 435, 462, 490, 518, 547, 577,
                            607, 637, 667, 697, 727, 757, 787, 817, 847, 877, 907, 937, 967,
                            997, 1027, 1057, 1087, 1117, 1147, 1177, 1207, 1237, 1267};
  // A weight of exactly 256 shows the curve itself: Cowardice 100 gives
  // 247, so ask for the weight that lands on 256 instead.
  EngineOptions["Cowardice"] = std::string("104");  // 104 * 256 / 100 = 266; 266 * 247 / 256 = 256
  EvalWeightSet set;
  build_eval_weights(WHITE, set);
  // With any other weight the whole table would be scaled, so the comparison below would mean
  // nothing.
  ASSERT_EQ(mg_value(set.weights[WEIGHT_KING_DANGER + WHITE]), 256);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(mg_value(set.kingDanger[WHITE][i]), i < 62 ? expected[i] : 1280) << i;
}

// An option is a percentage that becomes 256ths before it multiplies the fixed weight: Space 50
// gives 128, and 128 * 46 / 256 = 23.
TEST_F(EvalOptionsTest, OptionValuesScaleEachWeightAndZeroRemovesIt) {
  struct Case {
    const char* option;
    const char* value;
    int index;  // slot of EvalWeights, for White to move
    int mg, eg;
  } cases[] = {
      {"Mobility (Middle Game)", "0", WEIGHT_MOBILITY, 0, 344},
      {"Mobility (Endgame)", "200", WEIGHT_MOBILITY, 252, 688},
      {"Mobility (Middle Game)", "37", WEIGHT_MOBILITY, 92, 344},  // w = 94; 94 * 252 / 256
      {"Passed Pawns (Middle Game)", "200", WEIGHT_PASSED_PAWNS, 432, 266},
      {"Passed Pawns (Endgame)", "0", WEIGHT_PASSED_PAWNS, 216, 0},
      {"Space", "50", WEIGHT_SPACE, 23, 0},
      {"Space", "0", WEIGHT_SPACE, 0, 0},
      {"Cowardice", "0", WEIGHT_KING_DANGER + WHITE, 0, 0},
      {"Aggressiveness", "200", WEIGHT_KING_DANGER + BLACK, 518, 0},
  };
  for (const Case& c : cases) {
    // Option changes persist between cases, so without this reset the check of the other slots
    // would see the previous case's value.
    evaltest::reset_eval_options();
    EngineOptions[c.option] = std::string(c.value);
    EvalWeightSet set;
    build_eval_weights(WHITE, set);
    EXPECT_SCORE(set.weights[c.index], c.mg, c.eg);
    // The other slots keep their defaults.
    for (int i = 0; i < WEIGHT_KING_DANGER; ++i) {
      if (i == c.index) continue;
      EXPECT_EQ(int(set.weights[i]), int(FixedWeights[i]));
    }
  }
}

TEST_F(EvalOptionsTest, AllWeightsZeroClearEveryWeightedTerm) {
  set_all("0");
  EvalWeightSet set;
  build_eval_weights(BLACK, set);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(int(set.weights[i]), 0) << i;
  for (int c = WHITE; c <= BLACK; ++c)
    for (int i = 0; i < 128; ++i) EXPECT_EQ(int(set.kingDanger[c][i]), 0);
}

// Both kings get 253, the mean of the default 247 and 259, whichever side is to move.
TEST_F(EvalOptionsTest, AnalyseModeWeighsBothKingsAlike) {
  EngineOptions["UCI_AnalyseMode"] = std::string("true");
  for (int us = WHITE; us <= BLACK; ++us) {
    EvalWeightSet set;
    build_eval_weights(Color(us), set);
    EXPECT_SCORE(set.weights[WEIGHT_KING_DANGER + WHITE], 253, 0);
    EXPECT_SCORE(set.weights[WEIGHT_KING_DANGER + BLACK], 253, 0);
    for (int i = 0; i < 128; ++i)
      EXPECT_EQ(int(set.kingDanger[WHITE][i]), int(set.kingDanger[BLACK][i]));
  }
}

}  // namespace

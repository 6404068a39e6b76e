#include "search/timeman.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "services/ucioption.h"

TimeBudget SearchBudget;
int64_t SearchStartMs = 0;

namespace {

// The relative importance of the move at each game ply (clamped to 511): the
// opening and middle game deserve more of the clock than a long endgame.
constexpr int PlyImportance[512] = {
    7780, 7780, 7780, 7780, 7780, 7780, 7780, 7780, 7780, 7780, 7780, 7780, 7780, 7780, 7780, 7780,
    7780, 7780, 7780, 7780, 7778, 7778, 7776, 7776, 7776, 7773, 7770, 7768, 7766, 7763, 7757, 7751,
    7743, 7735, 7724, 7713, 7696, 7689, 7670, 7656, 7627, 7605, 7571, 7549, 7522, 7493, 7462, 7425,
    7385, 7350, 7308, 7272, 7230, 7180, 7139, 7094, 7055, 7010, 6959, 6902, 6841, 6778, 6705, 6651,
    6569, 6508, 6435, 6378, 6323, 6253, 6152, 6085, 5995, 5931, 5859, 5794, 5717, 5646, 5544, 5462,
    5364, 5282, 5172, 5078, 4988, 4901, 4831, 4764, 4688, 4609, 4536, 4443, 4365, 4293, 4225, 4155,
    4085, 4005, 3927, 3844, 3765, 3693, 3634, 3560, 3479, 3404, 3331, 3268, 3207, 3146, 3077, 3011,
    2947, 2894, 2828, 2776, 2727, 2676, 2626, 2589, 2538, 2490, 2442, 2394, 2345, 2302, 2243, 2192,
    2156, 2115, 2078, 2043, 2004, 1967, 1922, 1893, 1845, 1809, 1772, 1736, 1702, 1674, 1640, 1605,
    1566, 1536, 1509, 1479, 1452, 1423, 1388, 1362, 1332, 1304, 1289, 1266, 1250, 1228, 1206, 1180,
    1160, 1134, 1118, 1100, 1080, 1068, 1051, 1034, 1012, 1001, 980, 960, 945, 934, 916, 900,
    888, 878, 865, 852, 828, 807, 787, 770, 753, 744, 731, 722, 706, 700, 683, 676,
    671, 664, 652, 641, 634, 627, 613, 604, 591, 582, 568, 560, 552, 540, 534, 529,
    519, 509, 495, 484, 474, 467, 460, 450, 438, 427, 419, 410, 406, 399, 394, 387,
    382, 377, 372, 366, 359, 353, 348, 343, 337, 333, 328, 321, 315, 309, 303, 298,
    293, 287, 284, 281, 277, 273, 265, 261, 255, 251, 247, 241, 240, 235, 229, 218,
    217, 213, 212, 208, 206, 197, 193, 191, 189, 185, 184, 180, 177, 172, 170, 170,
    170, 166, 163, 159, 158, 156, 155, 151, 146, 141, 138, 136, 132, 130, 128, 125,
    123, 122, 118, 118, 118, 117, 115, 114, 108, 107, 105, 105, 105, 102, 97, 97,
    95, 94, 93, 91, 88, 86, 83, 80, 80, 79, 79, 79, 78, 76, 75, 72,
    72, 71, 70, 68, 65, 63, 61, 61, 59, 59, 59, 58, 56, 55, 54, 54,
    52, 49, 48, 48, 48, 48, 45, 45, 45, 44, 43, 41, 41, 41, 41, 40,
    40, 38, 37, 36, 34, 34, 34, 33, 31, 29, 29, 29, 28, 28, 28, 28,
    28, 28, 28, 27, 27, 27, 27, 27, 24, 24, 23, 23, 22, 21, 20, 20,
    19, 19, 19, 19, 19, 18, 18, 18, 18, 17, 17, 17, 17, 17, 16, 16,
    15, 15, 14, 14, 14, 12, 12, 11, 9, 9, 9, 9, 9, 9, 9, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6, 5, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1,
};

int importance(int ply) { return PlyImportance[std::min(std::max(ply, 0), 511)]; }

int clamp_to_int(int64_t v) { return int(std::min<int64_t>(std::max<int64_t>(v, INT_MIN), INT_MAX)); }

// T0 plus the share r of the time t, rounded down.
int candidate(int minThinkingTime, float r, int t) {
  float share = r * float(t);
  return clamp_to_int(int64_t(minThinkingTime) + int64_t(std::floor(share)));
}

}  // namespace

TimeOptions TimeOptions::from_engine_options() {
  TimeOptions o;
  o.emergencyMoveHorizon = EngineOptions["Emergency Move Horizon"];
  o.emergencyBaseTime = EngineOptions["Emergency Base Time"];
  o.emergencyMoveTime = EngineOptions["Emergency Move Time"];
  o.minThinkingTime = EngineOptions["Minimum Thinking Time"];
  o.ponder = int(EngineOptions["Ponder"]) != 0;
  return o;
}

void TimeBudget::setup(const GoLimits& limits, int ply) { setup(limits, ply, TimeOptions::from_engine_options()); }

// For each horizon of n moves, the clock plus the increments still to come,
// less an emergency reserve, is shared between this move and the next n - 1
// moves of the same side in proportion to their importance; the tightest
// horizon wins. All arithmetic on times is 64-bit and saturated, so clock
// values near the int range cannot overflow.
void TimeBudget::setup(const GoLimits& limits, int ply, const TimeOptions& o) {
  instabilityExtra = 0;
  optimum = maximum = limits.time;

  const int passes = limits.movesToGo == 0 ? 50 : std::min(limits.movesToGo, 50);
  const int w0 = importance(ply);
  int wo = 0;  // importance of the other n - 1 moves
  for (int n = 1; n <= passes; ++n) {
    if (n > 1) wo += importance(ply + 2 * (n - 1));
    int64_t t64 = int64_t(limits.time) + int64_t(limits.increment) * (n - 1) - o.emergencyBaseTime -
                  int64_t(o.emergencyMoveTime) * std::min(n, o.emergencyMoveHorizon);
    const int t = clamp_to_int(std::max<int64_t>(t64, 0));

    const float fw0 = float(w0), fwo = float(wo), fsum = float(w0 + wo);
    const float ratioA = fw0 / (fwo + fw0);
    const float ratioB = fw0 / fsum;
    optimum = std::min(optimum, candidate(o.minThinkingTime, std::min(ratioA, ratioB), t));

    const float three = 3.0f * fw0;
    const float r1 = three / (fwo + three);
    const float r2 = (fw0 + fwo * 0.33f) / fsum;
    maximum = std::min(maximum, candidate(o.minThinkingTime, std::min(r1, r2), t));
  }
  if (o.ponder) optimum = clamp_to_int(int64_t(optimum) + optimum / 4);
  optimum = std::min(optimum, maximum);
}

void TimeBudget::add_instability(int changes, int prevChanges) {
  instabilityExtra = clamp_to_int(int64_t(changes) * (optimum / 2) + int64_t(prevChanges) * (optimum / 3));
}

int timer_period(const TimeBudget& budget, const GoLimits& limits) {
  // A fixed move time is checked at a tenth of it, so that a short one is not
  // overrun by a whole 100 ms tick.
  if (!is_time_managed(limits) && limits.moveTime > 0) return std::min(std::max(limits.moveTime / 10, 5), 100);
  if (!is_time_managed(limits)) return 100;
  return int(std::min<int64_t>(std::max<int64_t>(budget.available() / 16, 5), 100));
}

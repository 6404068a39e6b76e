// The strength limit: below the top level the engine plays a move chosen
// among the best lines with a handicap that grows as the level falls.
#include <algorithm>
#include <cstdint>

#include "board/rng.h"
#include "platform/check.h"
#include "search/search.h"
#include "services/misc.h"

Move do_skill_level() {
  // One generator for the whole process, so that successive searches
  // continue its sequence; the clock decides how far it runs ahead.
  static Rng64 SkillRng;
  VK_ASSERT(MultiPV > 1);

  int64_t skips = now_ms() % 50;
  if (skips < 0) skips = -skips;
  for (int64_t i = 0; i < skips; ++i) SkillRng.rand();

  const size_t size = std::min(RootMoveList.size(), size_t(MultiPV));
  if (size == 0) return MOVE_NONE;

  const Value top = RootMoveList[0].score;
  const int variance = std::min(top - RootMoveList[size - 1].score, int(PawnValueMidgame));
  const int weakness = 120 - 2 * SkillSetting;
  Value bestScore = -VALUE_INFINITE;
  Move best = MOVE_NONE;

  for (size_t i = 0; i < size; ++i) {
    Value s = RootMoveList[i].score;
    // A clear blunder, and every line after it, is never chosen.
    if (i > 0 && RootMoveList[i - 1].score > s + 336) break;
    const uint32_t r = uint32_t(SkillRng.rand());
    const uint32_t bonus =
        (uint32_t(weakness) * uint32_t(top - s) + uint32_t(variance) * (r % uint32_t(weakness))) >> 7;
    s = Value(int32_t(uint32_t(s) + bonus));
    if (s > bestScore) {
      bestScore = s;
      best = RootMoveList[i].pv[0];
    }
  }
  return best;
}

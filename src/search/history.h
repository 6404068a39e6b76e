// Statistics that order quiet moves: per moving piece and destination, a
// score raised for quiet moves that caused a cut-off and lowered for the
// quiet moves tried before them, and the largest evaluation gain a quiet
// move of that piece to that square has recently produced.
//
// One instance, SearchHistory, is shared by every search thread without a
// lock: a lost or torn update only changes the move order.
#ifndef VELKOR_SEARCH_HISTORY_H
#define VELKOR_SEARCH_HISTORY_H

#include <cstring>

#include "board/types.h"
#include "platform/check.h"

// Scores stay strictly inside (-HISTORY_LIMIT, +HISTORY_LIMIT); the move
// picker relies on that to rank evasions around them.
constexpr int HISTORY_LIMIT = 2000;

class History {
 public:
  int score_of(Piece p, Square s) const {
    VK_ASSERT(unsigned(p) < 16 && square_is_ok(s));
    return scores[p][s];
  }

  // A change that would reach the limit is dropped, not clamped, so a score
  // near the limit stays where it is for bonuses and maluses alike.
  void adjust(Piece p, Square s, Value bonus) {
    VK_ASSERT(unsigned(p) < 16 && square_is_ok(s));
    const int v = scores[p][s] + bonus;
    if (v < HISTORY_LIMIT && v > -HISTORY_LIMIT) scores[p][s] = v;
  }

  Value gain_of(Piece p, Square s) const {
    VK_ASSERT(unsigned(p) < 16 && square_is_ok(s));
    return gains[p][s];
  }

  // The recorded gain decays by one per observation unless the new gain is
  // larger.
  void record_gain(Piece p, Square s, Value g) {
    VK_ASSERT(unsigned(p) < 16 && square_is_ok(s));
    const int decayed = gains[p][s] - 1;
    gains[p][s] = g > decayed ? g : decayed;
  }

  void reset() {
    std::memset(scores, 0, sizeof(scores));
    std::memset(gains, 0, sizeof(gains));
  }

 private:
  int scores[16][64];
  int gains[16][64];
};

extern History SearchHistory;

#endif

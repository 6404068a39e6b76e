#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/position.h"
#include "eval/endgame.h"
#include "eval/score.h"

namespace {

using ValueFn = Value (*)(const Position&, Color);
using ScaleFn = ScaleFactor (*)(const Position&, Color);

template <EndgameType E>
Value value_of(const Position& pos, Color strong) {
  return Endgame<E, Value>(strong)(pos);
}

template <EndgameType E>
ScaleFactor scale_of(const Position& pos, Color strong) {
  return Endgame<E, ScaleFactor>(strong)(pos);
}

// The same position seen from the other side: colours swapped, board turned
// top to bottom.
struct Flipped {
  explicit Flipped(const std::string& fen) : pos(fen, false, 0) { pos.flip_me(); }
  Position pos;
};

// The board turned left to right, side to move and everything else kept.
std::string mirror_fen(const std::string& fen) {
  const std::string::size_type end = fen.find(' ');
  std::string out, rank;
  auto flush = [&] {
    std::string expanded;
    for (char ch : rank) {
      if (ch >= '1' && ch <= '8') expanded.append(ch - '0', '1');
      else expanded += ch;
    }
    std::reverse(expanded.begin(), expanded.end());
    int empty = 0;
    for (char ch : expanded) {
      if (ch == '1') ++empty;
      else {
        if (empty) out += char('0' + empty);
        empty = 0;
        out += ch;
      }
    }
    if (empty) out += char('0' + empty);
    rank.clear();
  };
  for (char ch : fen.substr(0, end)) {
    if (ch == '/') {
      flush();
      out += '/';
    } else {
      rank += ch;
    }
  }
  flush();
  return out + fen.substr(end);
}

struct ValueCase {
  const char* name;
  ValueFn fn;
  const char* fen;
  Color strong;
  int expected;
};

// Expected values are for the side to move.
const ValueCase ValueCases[] = {
    // rook 1270 + edge a8 100 + kings two apart 100 + sure win
    {"KRK", value_of<KAnyK>, "k7/8/2K5/8/8/8/8/7R w - - 0 1", WHITE, 16470},
    {"KRK, weak side to move", value_of<KAnyK>, "k7/8/2K5/8/8/8/8/7R b - - 0 1", WHITE, -16470},
    // two bishops on dark squares still count as a sure win: 1672 + 20 + 60
    {"KBBK, same colour", value_of<KAnyK>, "8/8/8/3k4/8/4B3/8/2B1K3 w - - 0 1", WHITE, 16752},
    // three knights: material and bonuses only, 2451 + 20 + 60
    {"KNNNK", value_of<KAnyK>, "8/8/8/3k4/8/4N3/8/2N1KN2 w - - 0 1", WHITE, 2531},
    // pawns count at their endgame value: 2 x 258 + edge h8 100 + distance 7 (10)
    {"KPPK", value_of<KAnyK>, "7k/8/8/8/8/8/PP6/K7 w - - 0 1", WHITE, 626},

    // light-squared bishop (f1): its corners are h1 and a8
    {"KBNK, light bishop, h1", value_of<KBNK>, "8/8/8/8/8/5K2/8/4NB1k w - - 0 1", WHITE, 15300},
    {"KBNK, light bishop, a8", value_of<KBNK>, "k7/8/1K6/8/8/8/8/4NB2 w - - 0 1", WHITE, 15300},
    {"KBNK, light bishop, a1", value_of<KBNK>, "8/8/8/8/8/1K6/8/k3NB2 w - - 0 1", WHITE, 15230},
    {"KBNK, light bishop, h8", value_of<KBNK>, "7k/8/5K2/8/8/8/8/4NB2 w - - 0 1", WHITE, 15230},
    {"KBNK, dark bishop, a1", value_of<KBNK>, "8/8/8/8/8/1K6/8/k1B1N3 w - - 0 1", WHITE, 15300},
    {"KBNK, weak side to move", value_of<KBNK>, "8/8/8/8/8/1K6/8/k1B1N3 b - - 0 1", WHITE, -15300},

    // won: sure win + 258 + the pawn's rank counted from 0
    {"KPK, won", value_of<KPK>, "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", WHITE, 15262},
    {"KPK, won, weak side to move", value_of<KPK>, "4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", WHITE, -15262},
    {"KPK, opposition, won", value_of<KPK>, "8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", WHITE, -15261},
    {"KPK, opposition, drawn", value_of<KPK>, "8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", WHITE, 0},
    {"KPK, rook pawn, drawn", value_of<KPK>, "k7/8/8/8/8/8/P7/4K3 w - - 0 1", WHITE, 0},
    {"KPK, rook pawn, drawn, weak side to move", value_of<KPK>, "k7/8/8/8/8/8/P7/4K3 b - - 0 1", WHITE, 0},

    // the strong king in front of the pawn: 1278 - 2, before any other rule
    {"KRKP, king in front", value_of<KRKP>, "7k/8/8/4p3/8/4K3/8/R7 w - - 0 1", WHITE, 1276},
    {"KRKP, king in front, weak side to move", value_of<KRKP>, "7k/8/8/4p3/8/4K3/8/R7 b - - 0 1", WHITE, -1276},
    // the defending king is far from pawn and rook: 1278 - 4
    {"KRKP, defender far", value_of<KRKP>, "R7/8/7k/4p3/8/8/8/7K w - - 0 1", WHITE, 1274},
    // one tempo less: 200 + 8 x (4 + 3 - 3)
    {"KRKP, defender far, weak side to move", value_of<KRKP>, "R7/8/7k/4p3/8/8/8/7K b - - 0 1", WHITE, -232},
    // the pawn escorted on the third rank, the attacking king far: 80 - 8 x 4
    {"KRKP, pawn escorted", value_of<KRKP>, "R7/7K/8/8/8/4p3/3k4/8 w - - 0 1", WHITE, 48},

    {"KRKB", value_of<KRKB>, "4k3/8/8/8/8/8/2b5/R3K3 w - - 0 1", WHITE, 70},
    // edge b7 70 + knight five squares from its king 42
    {"KRKN", value_of<KRKN>, "8/1k6/8/8/8/8/6n1/R3K3 w - - 0 1", WHITE, 112},
    {"KRKN, weak side to move", value_of<KRKN>, "8/1k6/8/8/8/8/6n1/R3K3 b - - 0 1", WHITE, -112},
    // 2558 - 1278 + edge a1 100 + kings two apart 100
    {"KQKR", value_of<KQKR>, "8/8/8/8/8/8/2K5/k2r3Q w - - 0 1", WHITE, 1480},
    // 857 + kings three apart 80 + 32 x 4 + knight in the corner 8 x (8 - 2)
    {"KBBKN", value_of<KBBKN>, "n7/8/8/4k3/8/8/4K3/2B2B2 w - - 0 1", WHITE, 1113},
    {"KNNK", value_of<KNNK>, "8/8/8/4k3/8/8/8/1NN1K3 w - - 0 1", WHITE, 0},
    {"KNNK, weak side to move", value_of<KNNK>, "8/8/8/4k3/8/8/8/1NN1K3 b - - 0 1", WHITE, 0},
    {"KMinorsKMinors", value_of<KMinorsKMinors>, "8/8/8/4k3/2b5/8/8/1N2K3 w - - 0 1", WHITE, 0},
};

struct ScaleCase {
  const char* name;
  ScaleFn fn;
  const char* fen;
  Color strong;
  int expected;
};

const ScaleCase ScaleCases[] = {
    // h8 is dark: a dark bishop controls the queening square
    {"KBPawnsK, dark bishop", scale_of<KBPawnsK>, "6k1/8/7P/7P/8/8/8/2B1K3 w - - 0 1", WHITE, 255},
    {"KBPawnsK, light bishop", scale_of<KBPawnsK>, "6k1/8/7P/7P/8/8/8/3BK3 w - - 0 1", WHITE, 0},
    {"KBPawnsK, king ahead of the pawns", scale_of<KBPawnsK>, "8/8/6k1/8/8/7P/7P/3BK3 w - - 0 1", WHITE, 0},
    {"KBPawnsK, king behind the front pawn", scale_of<KBPawnsK>, "8/8/8/7P/6k1/8/8/3BK3 w - - 0 1", WHITE, 255},
    {"KBPawnsK, pawns on two files", scale_of<KBPawnsK>, "6k1/8/7P/6P1/8/8/8/3BK3 w - - 0 1", WHITE, 255},
    {"KBPawnsK, weak side with pieces", scale_of<KBPawnsK>, "6k1/8/7P/7P/8/8/2q5/3BK3 w - - 0 1", WHITE, 0},

    {"KQKRPawns, fortress", scale_of<KQKRPawns>, "1k6/1p6/2r5/8/8/4K3/8/7Q w - - 0 1", WHITE, 0},
    {"KQKRPawns, rook not defended", scale_of<KQKRPawns>, "1k6/1p6/8/2r5/8/4K3/8/7Q w - - 0 1", WHITE, 255},
    {"KQKRPawns, attacking king close", scale_of<KQKRPawns>, "1k6/1p6/2r1K3/8/8/8/8/7Q w - - 0 1", WHITE, 255},

    // defending king on the queening square, rook on the sixth
    {"KRPKR, third-rank defence", scale_of<KRPKR>, "4k3/8/r7/4P3/4K3/8/8/7R w - - 0 1", WHITE, 0},
    // pawn on the seventh, rook beside it on the file, king near: 128 - 2 x 2
    {"KRPKR, pawn on the seventh", scale_of<KRPKR>, "7k/3P4/2K5/8/8/8/8/r2R4 w - - 0 1", WHITE, 124},
    // rook behind the pawn, king in front: 128 - 8 x 4 - 2 x 2
    {"KRPKR, rook behind", scale_of<KRPKR>, "7k/8/2K5/8/3P4/8/8/r2R4 w - - 0 1", WHITE, 92},
    // defending king on the pawn's file in front of a pawn on the fourth
    {"KRPKR, king in front", scale_of<KRPKR>, "8/3k4/8/8/3P4/8/8/K1r4R w - - 0 1", WHITE, 10},
    // the defending king a file over, the kings far apart: 24 - 2 x 6
    {"KRPKR, king beside the file", scale_of<KRPKR>, "8/2k5/8/8/3P4/8/7R/r6K w - - 0 1", WHITE, 12},
    {"KRPKR, no rule", scale_of<KRPKR>, "k7/8/8/8/3P4/8/8/K1r4R w - - 0 1", WHITE, 255},

    {"KRPPKRP, one pawn passed", scale_of<KRPPKRP>, "8/8/4k3/4p3/P3P3/8/8/R3K2r w - - 0 1", WHITE, 255},
    {"KRPPKRP, king in front", scale_of<KRPPKRP>, "8/8/6k1/6p1/5PP1/8/8/R3K2r w - - 0 1", WHITE, 15},
    {"KRPPKRP, king beside", scale_of<KRPPKRP>, "8/8/8/6pk/5PP1/8/8/R3K2r w - - 0 1", WHITE, 255},

    {"KPawnsK, king in front of both", scale_of<KPawnsK>, "8/8/8/8/k7/P7/P7/7K w - - 0 1", WHITE, 0},
    {"KPawnsK, a pawn beyond the king", scale_of<KPawnsK>, "8/8/8/P7/k7/P7/8/7K w - - 0 1", WHITE, 255},
    {"KPawnsK, king near the corner", scale_of<KPawnsK>, "1k6/8/P7/P7/8/8/8/7K w - - 0 1", WHITE, 0},
    {"KPawnsK, h-file", scale_of<KPawnsK>, "8/6k1/8/8/7P/7P/8/K7 w - - 0 1", WHITE, 0},
    {"KPawnsK, two files", scale_of<KPawnsK>, "1k6/8/8/8/8/8/PP6/7K w - - 0 1", WHITE, 255},

    // same-coloured bishops, king in front of the pawn
    {"KBPKB, king in front", scale_of<KBPKB>, "8/8/4k3/8/4P3/8/8/2B1K1b1 w - - 0 1", WHITE, 0},
    {"KBPKB, same colours", scale_of<KBPKB>, "8/8/8/8/4P3/8/8/k1B1K1b1 w - - 0 1", WHITE, 255},
    {"KBPKB, opposite colours, pawn short of the sixth", scale_of<KBPKB>, "k7/8/8/4P3/8/8/8/2B1Kb2 w - - 0 1",
     WHITE, 0},
    {"KBPKB, opposite colours, bishop stops the pawn", scale_of<KBPKB>, "8/8/4P3/8/1b6/8/8/3BK2k w - - 0 1",
     WHITE, 0},
    {"KBPKB, opposite colours, bishop too close", scale_of<KBPKB>, "8/8/4P3/2b5/8/8/8/3BK2k w - - 0 1", WHITE,
     255},
    // the king on the queening square, a square of the strong bishop's
    // colour: held by the opposite-colours rule instead
    {"KBPKB, opposite colours, king on the path", scale_of<KBPKB>, "4k3/8/4P3/8/8/8/8/3BK1b1 w - - 0 1", WHITE,
     0},

    {"KBPPKB, same colours", scale_of<KBPPKB>, "8/4k3/8/4P3/4P3/8/b7/3BK3 w - - 0 1", WHITE, 255},
    {"KBPPKB, doubled pawns blocked", scale_of<KBPPKB>, "8/4k3/8/4P3/4P3/b7/8/3BK3 w - - 0 1", WHITE, 0},
    {"KBPPKB, doubled pawns, king on the wrong colour", scale_of<KBPPKB>, "8/4k3/8/4P3/4P3/8/b7/2B1K3 w - - 0 1",
     WHITE, 255},
    {"KBPPKB, adjacent pawns blocked", scale_of<KBPPKB>, "8/8/4k3/3PP3/8/1b6/8/2B1K3 w - - 0 1", WHITE, 0},
    {"KBPPKB, adjacent pawns, bishop off the square", scale_of<KBPPKB>, "8/8/4k3/3PP3/8/7b/8/2B1K3 w - - 0 1",
     WHITE, 255},
    {"KBPPKB, pawns apart", scale_of<KBPPKB>, "8/8/4k3/2P1P3/8/1b6/8/2B1K3 w - - 0 1", WHITE, 255},

    {"KBPKN, king in front", scale_of<KBPKN>, "8/8/4k3/8/4P3/8/8/2B1K1n1 w - - 0 1", WHITE, 0},
    {"KBPKN, king on a square of the bishop", scale_of<KBPKN>, "4k3/8/8/8/4P3/8/8/3BK1n1 w - - 0 1", WHITE, 255},
    {"KBPKN, king on the other colour", scale_of<KBPKN>, "4k3/8/8/8/4P3/8/8/2B1K1n1 w - - 0 1", WHITE, 0},

    {"KNPK, corner held", scale_of<KNPK>, "1k6/P7/8/8/8/8/8/4K1N1 w - - 0 1", WHITE, 0},
    {"KNPK, h-file corner held", scale_of<KNPK>, "7k/7P/8/8/8/8/8/1N2K3 w - - 0 1", WHITE, 0},
    {"KNPK, pawn short of the seventh", scale_of<KNPK>, "1k6/8/P7/8/8/8/8/4K1N1 w - - 0 1", WHITE, 255},

    // e5 mirrors to d5, beyond the fourth rank: no opinion, without probing
    {"KPawnKPawn, advanced centre pawn", scale_of<KPawnKPawn>, "k7/7p/8/4P3/8/8/8/7K w - - 0 1", WHITE, 255},
    {"KPawnKPawn, rook pawn, corner held", scale_of<KPawnKPawn>, "k7/7p/8/P7/8/8/8/7K w - - 0 1", WHITE, 0},
    {"KPawnKPawn, rook pawn, won", scale_of<KPawnKPawn>, "7k/1K6/8/P7/7p/8/8/8 w - - 0 1", WHITE, 255},
    {"KPawnKPawn, opposition, drawn", scale_of<KPawnKPawn>, "8/4k2p/8/4K3/4P3/8/8/8 w - - 0 1", WHITE, 0},
    {"KPawnKPawn, opposition, won", scale_of<KPawnKPawn>, "8/4k2p/8/4K3/4P3/8/8/8 b - - 0 1", WHITE, 255},
};

TEST(EndgameValues, GiveTheirRuleValueForTheSideToMove) {
  for (const ValueCase& c : ValueCases) {
    SCOPED_TRACE(c.name);
    Position pos(c.fen, false, 0);
    EXPECT_EQ(c.expected, c.fn(pos, c.strong));
  }
}

TEST(EndgameValues, ColourFlipGivesTheSameValue) {
  for (const ValueCase& c : ValueCases) {
    SCOPED_TRACE(c.name);
    Position pos(c.fen, false, 0);
    Flipped flipped(c.fen);
    EXPECT_EQ(c.fn(pos, c.strong), c.fn(flipped.pos, flip(c.strong)));
  }
}

TEST(EndgameValues, KpkAgreesWithItsMirrorImage) {
  const char* fens[] = {
      "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", "8/4k3/8/4K3/4P3/8/8/8 b - - 0 1",
      "k7/8/8/8/8/8/P7/4K3 b - - 0 1",   "7k/8/8/8/8/8/1P6/K7 w - - 0 1",   "8/8/3k4/8/8/2K5/5P2/8 b - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    Position pos(fen, false, 0);
    Position mirrored(mirror_fen(fen), false, 0);
    EXPECT_EQ(value_of<KPK>(pos, WHITE), value_of<KPK>(mirrored, WHITE));
  }
}

TEST(EndgameValues, LoneKingValueStaysBoundedWithPromotedMaterial) {
  // Queen and rook count in full: 3791 + edge a1 100 + kings two apart 100.
  Position queenRook("8/8/8/8/8/8/8/k1K1QR2 w - - 0 1", false, 0);
  EXPECT_EQ(VALUE_SURE_WIN + 3991, value_of<KAnyK>(queenRook, WHITE));
  // Two queens count in full too: 5042 plus the same bonuses.
  Position twoQueens("8/8/8/8/8/8/1QQ5/k1K5 w - - 0 1", false, 0);
  EXPECT_EQ(VALUE_SURE_WIN + 5242, value_of<KAnyK>(twoQueens, WHITE));
  // Four queens pass the knee: 9000 + (10084 - 9000) / 32 = 9033.
  Position fourQueens("8/8/8/8/8/8/1QQQQ3/k1K5 w - - 0 1", false, 0);
  EXPECT_EQ(VALUE_SURE_WIN + 9233, value_of<KAnyK>(fourQueens, WHITE));

  // Ten queens, and fifteen (more than any game reaches): inside the
  // evaluation bound, still graded by the defending king's square, and more
  // material still scores more.
  struct Case {
    const char *edge, *centre;
  } piles[] = {
      {"QQQQQQQQ/QQ6/8/8/8/8/8/k1K5 w - - 0 1", "QQQQQQQQ/QQ6/8/8/3k4/8/8/2K5 w - - 0 1"},
      {"QQQQQQQQ/QQQQQQQ1/8/8/8/8/8/k1K5 w - - 0 1", "QQQQQQQQ/QQQQQQQ1/8/8/3k4/8/8/2K5 w - - 0 1"},
  };
  Value previous = value_of<KAnyK>(twoQueens, WHITE);
  for (const Case& c : piles) {
    SCOPED_TRACE(c.edge);
    Position onEdge(c.edge, false, 0), inCentre(c.centre, false, 0);
    const Value v = value_of<KAnyK>(onEdge, WHITE);
    EXPECT_LE(v, VALUE_EVAL_BOUND);
    EXPECT_GT(v, previous);
    EXPECT_GT(v, value_of<KAnyK>(inCentre, WHITE));
    previous = v;

    std::string blackToMove(c.edge);
    blackToMove[blackToMove.find(" w ") + 1] = 'b';
    Position negated(blackToMove, false, 0);
    EXPECT_EQ(-v, value_of<KAnyK>(negated, WHITE));
  }
}

TEST(EndgameScaling, GiveTheirRuleFactor) {
  for (const ScaleCase& c : ScaleCases) {
    SCOPED_TRACE(c.name);
    Position pos(c.fen, false, 0);
    EXPECT_EQ(c.expected, int(c.fn(pos, c.strong)));
  }
}

TEST(EndgameScaling, ColourFlipGivesTheSameFactor) {
  for (const ScaleCase& c : ScaleCases) {
    SCOPED_TRACE(c.name);
    Position pos(c.fen, false, 0);
    Flipped flipped(c.fen);
    EXPECT_EQ(int(c.fn(pos, c.strong)), int(c.fn(flipped.pos, flip(c.strong))));
  }
}

TEST(EndgameScaling, KrpkrAgreesWithItsMirrorImage) {
  const char* fens[] = {
      "4k3/8/r7/4P3/4K3/8/8/7R w - - 0 1",
      "7k/3P4/2K5/8/8/8/8/r2R4 w - - 0 1",
      "7k/8/2K5/8/3P4/8/8/r2R4 b - - 0 1",
      "8/3k4/8/8/3P4/8/8/K1r4R w - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    Position pos(fen, false, 0);
    Position mirrored(mirror_fen(fen), false, 0);
    EXPECT_EQ(int(scale_of<KRPKR>(pos, WHITE)), int(scale_of<KRPKR>(mirrored, WHITE)));
  }
}

TEST(EndgameClasses, KnowTheirColours) {
  const Endgame<KRPKR, ScaleFactor> black(BLACK);
  EXPECT_EQ(BLACK, black.stronger_side());
  EXPECT_EQ(WHITE, black.weakerSide);
  const EndgameBase<Value>& white = Endgame<KBNK, Value>(WHITE);
  EXPECT_EQ(WHITE, white.stronger_side());
}

// Registry.

template <EndgameType E, typename T>
bool is_kind(const EndgameBase<T>* f) {
  return dynamic_cast<const Endgame<E, T>*>(f) != nullptr;
}

TEST(EndgameRegistry, CodeKeysAreMaterialKeys) {
  Position white("8/8/8/4k3/8/8/8/1NB1K3 w - - 0 1", false, 0);
  Position black("1nb1k3/8/8/8/4K3/8/8/8 b - - 0 1", false, 0);
  EXPECT_EQ(white.material_key(), EndgameRegistry::key("KBNK", WHITE));
  EXPECT_EQ(black.material_key(), EndgameRegistry::key("KBNK", BLACK));

  // Pawns on ordinary ranks give the key the registry computes from its
  // eighth-rank text.
  Position rookPawns("8/5k2/8/3p4/2PP4/8/3r4/R3K3 w - - 0 1", false, 0);
  EXPECT_EQ(rookPawns.material_key(), EndgameRegistry::key("KRPPKRP", WHITE));
}

TEST(EndgameRegistry, FindsEveryCodeForBothColours) {
  const EndgameRegistry registry;
  struct ValueEntry {
    const char* code;
    bool (*kind)(const EndgameBase<Value>*);
  } values[] = {
      {"KPK", is_kind<KPK, Value>},     {"KNNK", is_kind<KNNK, Value>}, {"KBNK", is_kind<KBNK, Value>},
      {"KRKP", is_kind<KRKP, Value>},   {"KRKB", is_kind<KRKB, Value>}, {"KRKN", is_kind<KRKN, Value>},
      {"KQKR", is_kind<KQKR, Value>},   {"KBBKN", is_kind<KBBKN, Value>},
  };
  struct ScaleEntry {
    const char* code;
    bool (*kind)(const EndgameBase<ScaleFactor>*);
  } scales[] = {
      {"KNPK", is_kind<KNPK, ScaleFactor>},     {"KRPKR", is_kind<KRPKR, ScaleFactor>},
      {"KBPKB", is_kind<KBPKB, ScaleFactor>},   {"KBPKN", is_kind<KBPKN, ScaleFactor>},
      {"KBPPKB", is_kind<KBPPKB, ScaleFactor>}, {"KRPPKRP", is_kind<KRPPKRP, ScaleFactor>},
  };
  for (Color c : {WHITE, BLACK}) {
    for (const ValueEntry& e : values) {
      SCOPED_TRACE(e.code);
      const Key k = EndgameRegistry::key(e.code, c);
      const EndgameBase<Value>* f = registry.find<Value>(k);
      ASSERT_NE(nullptr, f);
      EXPECT_TRUE(e.kind(f));
      EXPECT_EQ(c, f->stronger_side());
      EXPECT_EQ(nullptr, registry.find<ScaleFactor>(k));
    }
    for (const ScaleEntry& e : scales) {
      SCOPED_TRACE(e.code);
      const Key k = EndgameRegistry::key(e.code, c);
      const EndgameBase<ScaleFactor>* f = registry.find<ScaleFactor>(k);
      ASSERT_NE(nullptr, f);
      EXPECT_TRUE(e.kind(f));
      EXPECT_EQ(c, f->stronger_side());
      EXPECT_EQ(nullptr, registry.find<Value>(k));
    }
  }
}

TEST(EndgameRegistry, UnknownMaterialFindsNothing) {
  const EndgameRegistry registry;
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "8/8/8/4k3/8/8/8/3QK3 w - - 0 1",  // KQK goes to the generic lone-king function
      "8/8/8/4k3/8/8/8/4K3 w - - 0 1",   // kings alone: material key 0
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    Position pos(fen, false, 0);
    EXPECT_EQ(nullptr, registry.find<Value>(pos.material_key()));
    EXPECT_EQ(nullptr, registry.find<ScaleFactor>(pos.material_key()));
  }
}

}  // namespace

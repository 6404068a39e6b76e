// The staged move picker and the history table: the order of the stages and
// of the moves within each stage, worked by hand on small positions; that
// every flavour hands out exactly the moves it should, each once, over the
// perft-suite positions; and the update rules and bounds of the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/movegen.h"
#include "board/position.h"
#include "search/history.h"
#include "search/movepick.h"
#include "search/stack.h"

namespace {

using Texts = std::vector<std::string>;

// A move given as coordinate text: the legal move of that text when there is
// one (so castling and en passant get their codes), otherwise the plain
// origin-destination code, for moves that do not belong to the position.
Move parse(const Position& pos, const std::string& text) {
  if (text.empty()) return MOVE_NONE;
  const Move legal = move_from_uci_string(pos, text);
  if (legal != MOVE_NONE) return legal;
  const Square from = make_square(BoardFile(text[0] - 'a'), BoardRank(text[1] - '1'));
  const Square to = make_square(BoardFile(text[2] - 'a'), BoardRank(text[3] - '1'));
  if (text.size() == 5) {
    const PieceType pt = text[4] == 'q' ? QUEEN : text[4] == 'r' ? ROOK : text[4] == 'b' ? BISHOP : KNIGHT;
    return make_promotion_move(from, to, pt);
  }
  return make_move(from, to);
}

// Every move the picker hands out, in order. After the first MOVE_NONE the
// picker must keep answering MOVE_NONE.
std::vector<Move> drain(MovePicker& mp) {
  std::vector<Move> out;
  for (Move m = mp.next_move(); m != MOVE_NONE; m = mp.next_move()) {
    out.push_back(m);
    if (out.size() > 2 * MOVE_LIST_SIZE) {
      ADD_FAILURE() << "the picker does not end";
      return out;
    }
  }
  EXPECT_EQ(mp.next_move(), MOVE_NONE);
  EXPECT_EQ(mp.next_move(), MOVE_NONE);
  return out;
}

Texts texts(const std::vector<Move>& moves) {
  Texts out;
  for (Move m : moves) out.push_back(move_to_uci_string(m, false));
  return out;
}

struct HistoryEntry {
  Piece piece;
  Square to;
  int score;
};

void fill(History& h, const std::vector<HistoryEntry>& entries) {
  h.reset();
  for (const auto& e : entries) h.adjust(e.piece, e.to, e.score);
}

Search::Stack node_record(Move killer0, Move killer1, Value eval) {
  Search::Stack ss{};
  ss.killerMoves[0] = killer0;
  ss.killerMoves[1] = killer1;
  ss.positionEval = eval;
  return ss;
}

Texts main_order(const Position& pos, const History& h, const std::string& tt, const std::string& k0,
                 const std::string& k1, Depth depth, Value eval, Value beta) {
  Search::Stack ss = node_record(parse(pos, k0), parse(pos, k1), eval);
  MovePicker mp(pos, parse(pos, tt), depth, h, &ss, beta);
  return texts(drain(mp));
}

// White to move. Captures: exd5 and Nxd5 win or hold (the d5 knight is
// defended by e6), Nxb5 loses the knight for a pawn (a6 defends b5).
// Generator order of the quiet moves: g3 h3 e5 g4 h4, Nb1 Nd1 Na2 Ne2 Na4, Kg1.
const char* const OrderFen = "7k/6pp/p3p3/1p1n4/4P3/2N5/6PP/7K w - - 0 1";

// History for OrderFen: Na4 100, Nb1 30, g4 30, e5 -5, Kg1 -10, the rest 0.
// The partition of the quiet list moves Na4 and Nb1 in front of g4, so the
// sorted positive part is Na4 Nb1 g4, and the rest starts e5 h4 h3 Nd1 Na2
// Ne2 g3 Kg1.
const std::vector<HistoryEntry> OrderHistory = {
    {WN, SQ_A4, 100}, {WN, SQ_B1, 30}, {WP, SQ_G4, 30}, {WP, SQ_E5, -5}, {WK, SQ_G1, -10}};

}  // namespace

TEST(MovePicker, MainSearchStageOrder) {
  Position pos;
  ASSERT_TRUE(pos.from_fen(OrderFen, false));
  History h;
  fill(h, OrderHistory);

  const struct {
    const char* what;
    const char* tt;
    const char* killer0;
    const char* killer1;
    Depth depth;
    Value eval;
    Value beta;
    Texts expected;
  } cases[] = {
      {"quiet hash move; the capture killer waits for the capture stage", "h2h3", "c3d5", "c3a4", 4, 0, 0,
       {"h2h3", "e4d5", "c3d5", "c3a4", "c3b1", "g2g4", "e4e5", "h2h4", "c3d1", "c3a2", "c3e2", "g2g3", "h1g1",
        "c3b5"}},
      {"no hash move: h3 keeps its place among the rest", "", "c3d5", "c3a4", 4, 0, 0,
       {"e4d5", "c3d5", "c3a4", "c3b1", "g2g4", "e4e5", "h2h4", "h2h3", "c3d1", "c3a2", "c3e2", "g2g3", "h1g1",
        "c3b5"}},
      {"from depth 6 the rest is sorted too, stably", "h2h3", "c3d5", "c3a4", 6, 0, 0,
       {"h2h3", "e4d5", "c3d5", "c3a4", "c3b1", "g2g4", "h2h4", "c3d1", "c3a2", "c3e2", "g2g3", "e4e5", "h1g1",
        "c3b5"}},
      {"a capture as hash move comes once", "e4d5", "c3d5", "c3a4", 4, 0, 0,
       {"e4d5", "c3d5", "c3a4", "c3b1", "g2g4", "e4e5", "h2h4", "h2h3", "c3d1", "c3a2", "c3e2", "g2g3", "h1g1",
        "c3b5"}},
      {"a killer as hash move comes once, first", "c3a4", "c3d5", "c3a4", 4, 0, 0,
       {"c3a4", "e4d5", "c3d5", "c3b1", "g2g4", "e4e5", "h2h4", "h2h3", "c3d1", "c3a2", "c3e2", "g2g3", "h1g1",
        "c3b5"}},
      {"a losing capture as hash move comes first", "c3b5", "", "", 4, 0, 0,
       {"c3b5", "e4d5", "c3d5", "c3a4", "c3b1", "g2g4", "e4e5", "h2h4", "h2h3", "c3d1", "c3a2", "c3e2", "g2g3",
        "h1g1"}},
      {"a quiet killer leaves the history stage; the other killer slot is empty", "", "c3b1", "", 4, 0, 0,
       {"e4d5", "c3d5", "c3b1", "c3a4", "g2g4", "e4e5", "h2h4", "h2h3", "c3d1", "c3a2", "c3e2", "g2g3", "h1g1",
        "c3b5"}},
      {"killers from elsewhere that are not moves here are never handed out", "", "e2e4", "h1h2", 4, 0, 0,
       {"e4d5", "c3d5", "c3a4", "c3b1", "g2g4", "e4e5", "h2h4", "h2h3", "c3d1", "c3a2", "c3e2", "g2g3", "h1g1",
        "c3b5"}},
      {"the same killer twice comes once", "", "c3e2", "c3e2", 4, 0, 0,
       {"e4d5", "c3d5", "c3e2", "c3a4", "c3b1", "g2g4", "e4e5", "h2h4", "h2h3", "c3d1", "c3a2", "g2g3", "h1g1",
        "c3b5"}},
      {"a hash move that is no move here is dropped", "d1d8", "", "", 4, 0, 0,
       {"e4d5", "c3d5", "c3a4", "c3b1", "g2g4", "e4e5", "h2h4", "h2h3", "c3d1", "c3a2", "c3e2", "g2g3", "h1g1",
        "c3b5"}},
      {"PV node (beta -infinite): every capture is a good one", "", "", "", 4, 0, -VALUE_INFINITE,
       {"e4d5", "c3d5", "c3b5", "c3a4", "c3b1", "g2g4", "e4e5", "h2h4", "h2h3", "c3d1", "c3a2", "c3e2", "g2g3",
        "h1g1"}},
      {"evaluation 619 above beta: losing 619 is still good", "", "", "", 8, 619, 0,
       {"e4d5", "c3d5", "c3b5", "c3a4", "c3b1", "g2g4", "h2h4", "h2h3", "c3d1", "c3a2", "c3e2", "g2g3", "e4e5",
        "h1g1"}},
      {"evaluation 618 above beta: losing 619 is bad", "", "", "", 8, 618, 0,
       {"e4d5", "c3d5", "c3a4", "c3b1", "g2g4", "h2h4", "h2h3", "c3d1", "c3a2", "c3e2", "g2g3", "e4e5", "h1g1",
        "c3b5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(main_order(pos, h, c.tt, c.killer0, c.killer1, c.depth, c.eval, c.beta), c.expected) << c.what;
}

// Which captures come before the killer (good) and which after the quiet
// moves (bad), for each way the node sets the exchange threshold.
TEST(MovePicker, CaptureThreshold) {
  // Bxd6 loses 19 (e7 recaptures), Nxb5 loses 619 (a6 recaptures).
  Position pos;
  ASSERT_TRUE(pos.from_fen("7k/4p1pp/p2n4/1p6/5B2/2N5/6PP/7K w - - 0 1", false));
  History h;
  h.reset();
  const Move killer = parse(pos, "h2h3");

  const struct {
    const char* what;
    Depth depth;
    Value eval;
    Value beta;
    Texts good;
    Texts bad;
  } cases[] = {
      {"evaluation at beta: threshold 0", 4, 0, 0, {}, {"f4d6", "c3b5"}},
      {"far below beta near the leaves: a pawn's loss is allowed", 5, -199, 0, {"f4d6"}, {"c3b5"}},
      {"far below beta, but deeper: threshold 0", 6, -199, 0, {}, {"f4d6", "c3b5"}},
      {"exactly a pawn below beta: threshold 0", 5, -198, 0, {}, {"f4d6", "c3b5"}},
      {"700 above beta: losing up to 700 is allowed", 4, 700, 0, {"f4d6", "c3b5"}, {}},
      {"PV node", 4, 0, -VALUE_INFINITE, {"f4d6", "c3b5"}, {}},
  };
  for (const auto& c : cases) {
    Search::Stack ss = node_record(killer, MOVE_NONE, c.eval);
    MovePicker mp(pos, MOVE_NONE, c.depth, h, &ss, c.beta);
    const Texts all = texts(drain(mp));
    const auto k = std::find(all.begin(), all.end(), "h2h3");
    ASSERT_NE(k, all.end()) << c.what;
    const Texts good(all.begin(), k);
    Texts bad;
    for (auto it = k; it != all.end(); ++it)
      if (*it == "f4d6" || *it == "c3b5") bad.push_back(*it);
    EXPECT_EQ(good, c.good) << c.what;
    EXPECT_EQ(bad, c.bad) << c.what;
    EXPECT_TRUE(bad.empty() || all.back() == bad.back()) << c.what;
  }
}

// Killers of every kind: castling and under-promotions are killer-stage
// moves; en passant and queen promotions belong to the capture stage.
TEST(MovePicker, KillerKinds) {
  Position pos;
  ASSERT_TRUE(pos.from_fen("6k1/1P6/8/3pP3/8/8/8/4K2R w K d6 0 1", false));
  History h;
  h.reset();
  // The captures b8=Q and exd6 come first, then the killer stage; without a
  // killer the quiet moves start with the under-promotions b8=R, b8=B, b8=N.
  const struct {
    const char* killer;
    Texts first3;
  } cases[] = {
      {"e1g1", {"b7b8q", "e5d6", "e1g1"}},   // castling
      {"b7b8n", {"b7b8q", "e5d6", "b7b8n"}}, // under-promotion
      {"e1e2", {"b7b8q", "e5d6", "e1e2"}},   // plain quiet move
      {"e5d6", {"b7b8q", "e5d6", "b7b8r"}},  // en passant is a capture
      {"b7b8q", {"b7b8q", "e5d6", "b7b8r"}}, // a queen promotion is a capture-stage move
      {"e2e4", {"b7b8q", "e5d6", "b7b8r"}},  // not a move here
  };
  MoveStack list[MOVE_LIST_SIZE];
  const int pseudoLegal = int(generate<GEN_NON_EVASIONS>(pos, list) - list);
  for (const auto& c : cases) {
    const Texts all = main_order(pos, h, "", c.killer, "", 4, 0, 0);
    ASSERT_GE(all.size(), 3u) << c.killer;
    EXPECT_EQ(Texts(all.begin(), all.begin() + 3), c.first3) << c.killer;
    EXPECT_EQ(int(all.size()), pseudoLegal) << c.killer;
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size()) << c.killer;
  }
}

// In check every flavour but ProbCut hands out the evasions: captures that
// do not lose first (by victim and attacker), then the others by history,
// then the losing ones.
TEST(MovePicker, Evasions) {
  // Re1 checks. Evasions in generator order: Kg2, Nd3xe1 (wins the rook),
  // Ne3-f1 (a block that loses nothing: the king recaptures), Qxe1 (loses
  // 434: c2 takes back and d3 takes again).
  Position pos;
  ASSERT_TRUE(pos.from_fen("7k/8/8/Q7/8/3NN3/2n2P1P/4r1K1 w - - 0 1", false));
  ASSERT_TRUE(pos.in_check());

  const struct {
    const char* what;
    std::vector<HistoryEntry> history;
    const char* tt;
    Texts expected;
  } cases[] = {
      {"no history: equal quiet moves keep their order", {}, "", {"d3e1", "g1g2", "e3f1", "a5e1"}},
      {"the block has the better history", {{WN, SQ_F1, 50}}, "", {"d3e1", "e3f1", "g1g2", "a5e1"}},
      {"the king step has a bad history", {{WK, SQ_G2, -30}}, "", {"d3e1", "e3f1", "g1g2", "a5e1"}},
      {"no history lifts a quiet evasion above a capture that does not lose", {{WN, SQ_F1, 1999}}, "",
       {"d3e1", "e3f1", "g1g2", "a5e1"}},
      {"no history sinks a quiet evasion below a losing one", {{WK, SQ_G2, -1999}}, "",
       {"d3e1", "e3f1", "g1g2", "a5e1"}},
      {"the losing capture as hash move", {}, "a5e1", {"a5e1", "d3e1", "g1g2", "e3f1"}},
      {"a hash move that is no evasion is dropped", {}, "a5a6", {"d3e1", "g1g2", "e3f1", "a5e1"}},
  };
  for (const auto& c : cases) {
    History h;
    fill(h, c.history);
    const Move tt = parse(pos, c.tt);
    Search::Stack ss = node_record(parse(pos, "a5a6"), parse(pos, "g1h1"), VALUE_NONE);
    MovePicker mainPicker(pos, tt, 6, h, &ss, 0);
    EXPECT_EQ(texts(drain(mainPicker)), c.expected) << c.what;
    for (Depth d : {0, -4, -20}) {
      MovePicker qsPicker(pos, tt, d, h, SQ_E1);
      EXPECT_EQ(texts(drain(qsPicker)), c.expected) << c.what << ", quiescence depth " << d;
    }
  }
}

TEST(MovePicker, NoMovesAtAll) {
  // Smothered: Nc2 checks and nothing can capture it or move the king.
  Position pos;
  ASSERT_TRUE(pos.from_fen("7k/8/8/8/8/p7/PPn5/KR6 w - - 0 1", false));
  History h;
  h.reset();
  Search::Stack ss = node_record(parse(pos, "b1c1"), MOVE_NONE, VALUE_NONE);
  MovePicker mainPicker(pos, parse(pos, "b2a3"), 4, h, &ss, 0);
  EXPECT_TRUE(drain(mainPicker).empty());
  MovePicker qsPicker(pos, MOVE_NONE, 0, h, SQ_C2);
  EXPECT_TRUE(drain(qsPicker).empty());

  // Not in check, but nothing to capture.
  ASSERT_TRUE(pos.from_fen("7k/8/8/8/8/8/8/K7 w - - 0 1", false));
  MovePicker capturesOnly(pos, parse(pos, "a1a2"), -4, h, SQ_A2);
  EXPECT_TRUE(drain(capturesOnly).empty());
}

// Quiescence: captures by victim and attacker (whatever they lose), then the
// quiet checks near the horizon; recaptures only far below it.
TEST(MovePicker, QuiescenceStages) {
  // Captures in generator order: dxe7, exf6 e.p., Nxc5, Nxg5, Rxa6;
  // quiet checks: d7, Nf6.
  Position pos;
  ASSERT_TRUE(pos.from_fen("4k3/4b3/p2P4/2n1Ppr1/4N3/8/8/R6K w - f6 0 1", false));
  History h;
  h.reset();

  const struct {
    const char* what;
    Depth depth;
    const char* tt;
    Square recapture;
    Texts expected;
  } cases[] = {
      {"at the horizon: captures (en passant scores -1, last), then checks", 0, "", SQ_A1,
       {"e4g5", "d6e7", "e4c5", "a1a6", "e5f6", "d6d7", "e4f6"}},
      {"one ply below: a quiet check as hash move", -2, "e4f6", SQ_A1,
       {"e4f6", "e4g5", "d6e7", "e4c5", "a1a6", "e5f6", "d6d7"}},
      {"near the horizon any hash move is taken", 0, "h1h2", SQ_A1,
       {"h1h2", "e4g5", "d6e7", "e4c5", "a1a6", "e5f6", "d6d7", "e4f6"}},
      {"deeper: no checks, and a quiet hash move is refused", -3, "h1h2", SQ_A1,
       {"e4g5", "d6e7", "e4c5", "a1a6", "e5f6"}},
      {"a capture as hash move is taken down to four plies", -8, "a1a6", SQ_A1,
       {"a1a6", "e4g5", "d6e7", "e4c5", "e5f6"}},
      {"a hash move that is no move here is refused", -8, "d1d8", SQ_A1,
       {"e4g5", "d6e7", "e4c5", "a1a6", "e5f6"}},
      {"far below: only recaptures, never the hash move", -9, "e4g5", SQ_C5, {"e4c5"}},
      {"en passant recaptures on its destination", -20, "", SQ_F6, {"e5f6"}},
      {"nothing lands on the square", -20, "", SQ_H8, {}},
  };
  for (const auto& c : cases) {
    MovePicker mp(pos, parse(pos, c.tt), c.depth, h, c.recapture);
    EXPECT_EQ(texts(drain(mp)), c.expected) << c.what;
  }
}

// Captures are picked by victim's value less attacker's type, promotions
// counting the new piece, one at a time (the pick swaps the best entry to the
// front, which is why c3d5 does not follow e4d5 in generator order).
TEST(MovePicker, CaptureOrder) {
  // Generator order: g7xh8=Q, g7xf8=Q, g8=Q, exd5, Nxd5, Bxd5, Qxd5, Qxh5.
  Position pos;
  ASSERT_TRUE(pos.from_fen("5n1r/k5P1/8/3r3q/4P3/1BN5/8/1K1Q4 w - - 0 1", false));
  History h;
  h.reset();
  MovePicker mp(pos, MOVE_NONE, -4, h, SQ_A1);
  EXPECT_EQ(texts(drain(mp)), (Texts{"g7h8q", "g7f8q", "g7g8q", "d1h5", "e4d5", "c3d5", "b3d5", "d1d5"}));
}

// ProbCut: only captures whose exchange beats the value of the piece the
// last move took.
TEST(MovePicker, ProbCutCaptures) {
  // Exchange values: Nxg5 453, dxe7 638, Nxc5 817, Rxa6 -1072 (Nc5 takes
  // back), exf6 e.p. 198.
  Position pos;
  ASSERT_TRUE(pos.from_fen("4k3/4b3/p2P4/2n1Ppr1/4N3/8/8/R6K w - f6 0 1", false));
  History h;
  h.reset();

  const struct {
    const char* what;
    PieceType captured;
    const char* tt;
    Texts expected;
  } cases[] = {
      {"after a pawn capture: more than 198", PAWN, "", {"e4g5", "d6e7", "e4c5"}},
      {"a winning capture as hash move", PAWN, "e4c5", {"e4c5", "e4g5", "d6e7"}},
      {"a hash move that only equals the threshold is refused", PAWN, "e5f6", {"e4g5", "d6e7", "e4c5"}},
      {"a losing capture as hash move is refused", NO_PIECE_TYPE, "a1a6", {"e4g5", "d6e7", "e4c5", "e5f6"}},
      {"a quiet hash move is refused", PAWN, "d6d7", {"e4g5", "d6e7", "e4c5"}},
      {"after a knight capture nothing beats 817", KNIGHT, "e4c5", {}},
      {"after a quiet move: any gain", NO_PIECE_TYPE, "", {"e4g5", "d6e7", "e4c5", "e5f6"}},
  };
  for (const auto& c : cases) {
    MovePicker mp(pos, parse(pos, c.tt), h, c.captured);
    EXPECT_EQ(texts(drain(mp)), c.expected) << c.what;
  }
}

// ---------------------------------------------------------------- every move once

namespace {

std::vector<std::string> suite_fens() {
  std::vector<std::string> fens;
  std::ifstream in(std::string(VELKOR_TEST_DATA_DIR) + "/perft-standard.epd");
  std::string line;
  while (std::getline(in, line)) {
    const std::string fen = line.substr(0, line.find(';'));
    if (fen.find_first_not_of(' ') != std::string::npos) fens.push_back(fen);
  }
  return fens;
}

std::vector<Move> generated(MoveStack* (*gen)(const Position&, MoveStack*), const Position& pos) {
  MoveStack list[MOVE_LIST_SIZE];
  const MoveStack* end = gen(pos, list);
  std::vector<Move> out;
  for (const MoveStack* cur = list; cur != end; ++cur) out.push_back(cur->move);
  return out;
}

std::multiset<Move> as_set(const std::vector<Move>& v) { return std::multiset<Move>(v.begin(), v.end()); }

// A fixed spread of history scores of both signs and zeros.
void scatter_history(History& h) {
  h.reset();
  uint32_t x = 12345;
  for (int p = 0; p < 16; ++p)
    for (int s = 0; s < 64; ++s) {
      x = x * 1103515245u + 12345u;
      const int r = int((x >> 16) % 3001) - 1500;
      if (r % 3) h.adjust(Piece(p), Square(s), r);
    }
}

// One position: every flavour of picker, with hash moves and killers of
// several kinds, hands out exactly the moves it should, each once.
void check_position(const Position& pos, const History& h, const std::vector<Move>& foreign, int variant) {
  const bool inCheck = pos.in_check();
  const std::vector<Move> pseudo = generated(inCheck ? generate<GEN_EVASIONS> : generate<GEN_NON_EVASIONS>, pos);
  const std::vector<Move> legal = generated(generate<GEN_LEGAL>, pos);
  const std::vector<Move> quiets = inCheck ? std::vector<Move>() : generated(generate<GEN_NON_CAPTURES>, pos);
  const std::string fen = pos.to_fen_string();

  const Move ttChoices[] = {MOVE_NONE, legal.empty() ? MOVE_NONE : legal[variant % legal.size()],
                            Move((variant * 7919 + 1) & 0xFFFF)};
  const Value evals[] = {0, -400, 500, 40};
  const Value betas[] = {0, 0, 0, -VALUE_INFINITE};
  const Bitboard pinned = pos.pinned_pieces();

  for (const Move tt : ttChoices) {
    // Main search: every pseudo-legal move once; the legal ones are the
    // legal list.
    const Move k0 = quiets.empty() ? MOVE_NONE : quiets[(variant * 3) % quiets.size()];
    const Move k1 = foreign.empty() ? MOVE_NONE : foreign[variant % foreign.size()];
    Search::Stack ss = node_record(k0, k1, evals[variant % 4]);
    MovePicker mp(pos, tt, 1 + variant % 8, h, &ss, betas[variant % 4]);
    const std::vector<Move> out = drain(mp);
    ASSERT_EQ(as_set(out), as_set(pseudo)) << fen << " tt " << int(tt);
    std::vector<Move> legalOut;
    for (Move m : out)
      if (pos.pl_move_is_legal(m, pinned)) legalOut.push_back(m);
    ASSERT_EQ(as_set(legalOut), as_set(legal)) << fen;
    const bool ttAccepted = tt != MOVE_NONE && pos.is_pseudo_legal(tt);
    if (ttAccepted) {
      ASSERT_EQ(out.front(), tt) << fen;
    }

    // Quiescence at the horizon, a few plies below it, and far below.
    if (inCheck) {
      MovePicker qs(pos, tt, -2 * (variant % 6), h, SQ_E4);
      ASSERT_EQ(as_set(drain(qs)), as_set(pseudo)) << fen;
      continue;
    }
    const std::vector<Move> captures = generated(generate<GEN_CAPTURES>, pos);
    const std::vector<Move> checks = generated(generate<GEN_QUIET_CHECKS>, pos);
    std::vector<Move> expected = captures;
    expected.insert(expected.end(), checks.begin(), checks.end());
    if (ttAccepted && std::find(expected.begin(), expected.end(), tt) == expected.end()) expected.push_back(tt);
    MovePicker qs0(pos, tt, 0, h, SQ_A1);
    ASSERT_EQ(as_set(drain(qs0)), as_set(expected)) << fen;

    expected = captures;
    if (ttAccepted && pos.is_capture_or_promotion(tt) &&
        std::find(expected.begin(), expected.end(), tt) == expected.end())
      expected.push_back(tt);
    MovePicker qs4(pos, tt, -4, h, SQ_A1);
    ASSERT_EQ(as_set(drain(qs4)), as_set(expected)) << fen;

    const Square recapture = captures.empty() ? SQ_H8 : to_sq(captures[variant % captures.size()]);
    expected.clear();
    for (Move m : captures)
      if (to_sq(m) == recapture) expected.push_back(m);
    MovePicker qs10(pos, tt, -10, h, recapture);
    ASSERT_EQ(as_set(drain(qs10)), as_set(expected)) << fen;

    // ProbCut: the captures that beat the threshold, the hash move only when
    // it is such a capture.
    const PieceType capturedType = PieceType(variant % 6);
    const int threshold = MidgameValue[capturedType];
    expected.clear();
    for (Move m : captures)
      if (pos.see(m) > threshold) expected.push_back(m);
    if (ttAccepted && pos.is_capture(tt) && pos.see(tt) > threshold &&
        std::find(expected.begin(), expected.end(), tt) == expected.end())
      expected.push_back(tt);
    MovePicker pc(pos, tt, h, capturedType);
    ASSERT_EQ(as_set(drain(pc)), as_set(expected)) << fen;
  }
}

}  // namespace

TEST(MovePicker, EveryMoveOnceOverThePerftSuite) {
  const std::vector<std::string> fens = suite_fens();
  ASSERT_GE(fens.size(), 100u) << "perft-standard.epd not found in " << VELKOR_TEST_DATA_DIR;
  History h;
  scatter_history(h);
  int variant = 0;
  for (const std::string& fen : fens) {
    Position pos;
    ASSERT_TRUE(pos.from_fen(fen, false)) << fen;
    // The parent's quiet moves serve as killers from another position in
    // its children, where most of them are no moves at all.
    const std::vector<Move> parentMoves = generated(generate<GEN_LEGAL>, pos);
    check_position(pos, h, parentMoves, variant++);
    const CheckInfo ci(pos);
    for (Move m : parentMoves) {
      StateInfo st;
      pos.do_move(m, st, ci, pos.move_gives_check(m, ci));
      check_position(pos, h, parentMoves, variant++);
      pos.undo_move(m);
    }
  }
}

// ---------------------------------------------------------------- history

TEST(History, AdjustStaysInsideTheLimit) {
  History h;
  h.reset();
  const struct {
    int start;
    int bonus;
    int after;
  } cases[] = {
      {0, 16, 16},        {1990, 16, 1990},   {1983, 16, 1999},  {1984, 16, 1984},
      {1990, -16, 1974},  {-1990, -16, -1990}, {-1983, -16, -1999}, {-1990, 16, -1974},
      {0, 1999, 1999},    {0, 2000, 0},       {0, -2000, 0},     {500, -100, 400},
  };
  for (const auto& c : cases) {
    h.reset();
    h.adjust(WN, SQ_F3, c.start);
    ASSERT_EQ(h.score_of(WN, SQ_F3), c.start);
    h.adjust(WN, SQ_F3, c.bonus);
    EXPECT_EQ(h.score_of(WN, SQ_F3), c.after) << c.start << " + " << c.bonus;
  }

  // Repeated cut-off bonuses never reach the limit in either direction.
  h.reset();
  for (int i = 0; i < 1000; ++i) {
    h.adjust(BQ, SQ_D1, 11 * 11);
    h.adjust(WQ, SQ_D1, -13 * 13);
  }
  EXPECT_LT(h.score_of(BQ, SQ_D1), HISTORY_LIMIT);
  EXPECT_GT(h.score_of(BQ, SQ_D1), HISTORY_LIMIT - 11 * 11);
  EXPECT_GT(h.score_of(WQ, SQ_D1), -HISTORY_LIMIT);
  EXPECT_LT(h.score_of(WQ, SQ_D1), -HISTORY_LIMIT + 13 * 13);
  // Entries are kept per piece (colour and type) and square.
  EXPECT_EQ(h.score_of(BQ, SQ_D2), 0);
  EXPECT_EQ(h.score_of(WK, SQ_D1), 0);
}

TEST(History, GainsDecayUnlessBeaten) {
  History h;
  h.reset();
  const struct {
    int gain;
    int after;
  } steps[] = {{50, 50}, {10, 49}, {-100, 48}, {60, 60}, {60, 60}, {59, 59}, {-5, 58}};
  for (const auto& s : steps) {
    h.record_gain(BN, SQ_C6, s.gain);
    EXPECT_EQ(h.gain_of(BN, SQ_C6), s.after) << s.gain;
  }
  // From zero a loss is recorded only as far as the decay goes.
  h.record_gain(WB, SQ_C4, -300);
  EXPECT_EQ(h.gain_of(WB, SQ_C4), -1);
  h.record_gain(WB, SQ_C4, -300);
  EXPECT_EQ(h.gain_of(WB, SQ_C4), -2);
  EXPECT_EQ(h.gain_of(WN, SQ_C6), 0);
}

TEST(History, ResetClearsBothTables) {
  History& h = SearchHistory;
  h.adjust(WR, SQ_E1, 300);
  h.record_gain(BR, SQ_E8, 77);
  ASSERT_EQ(h.score_of(WR, SQ_E1), 300);
  ASSERT_EQ(h.gain_of(BR, SQ_E8), 77);
  h.reset();
  EXPECT_EQ(h.score_of(WR, SQ_E1), 0);
  EXPECT_EQ(h.gain_of(BR, SQ_E8), 0);
}

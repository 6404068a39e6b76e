// Move generation: the kinds, their contents and their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/movegen.h"
#include "board/position.h"

namespace {

template <MoveType Type>
std::vector<std::string> texts(const char* fen, bool chess960 = false) {
  Position pos;
  EXPECT_TRUE(pos.from_fen(fen, chess960)) << fen;
  MoveStack list[MOVE_LIST_SIZE];
  const MoveStack* end = generate<Type>(pos, list);
  std::vector<std::string> out;
  for (const MoveStack* cur = list; cur != end; ++cur) {
    std::string t = move_to_uci_string(cur->move, true);
    if (is_castle(cur->move)) t += "(c)";
    if (is_enpassant(cur->move)) t += "(ep)";
    out.push_back(t);
  }
  return out;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

using Texts = std::vector<std::string>;

}  // namespace

TEST(MoveGeneration, StartPositionOrder) {
  EXPECT_EQ(texts<GEN_NON_EVASIONS>("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
            (Texts{"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3", "a2a4", "b2b4",
                   "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"}));
  EXPECT_EQ(texts<GEN_NON_EVASIONS>("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"),
            (Texts{"a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "f7f6", "g7g6", "h7h6", "a7a5", "b7b5",
                   "c7c5", "d7d5", "e7e5", "f7f5", "g7g5", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"}));
}

TEST(MoveGeneration, PromotionsByKind) {
  const char* fen = "5n1r/6P1/8/8/8/8/8/k3K3 w - - 0 1";
  EXPECT_EQ(texts<GEN_CAPTURES>(fen), (Texts{"g7h8q", "g7f8q", "g7g8q"}));
  const Texts quiet = texts<GEN_NON_CAPTURES>(fen);
  const Texts expectedStart{"g7h8r", "g7h8b", "g7h8n", "g7f8r", "g7f8b", "g7f8n", "g7g8r", "g7g8b", "g7g8n"};
  ASSERT_GE(quiet.size(), expectedStart.size());
  EXPECT_EQ(Texts(quiet.begin(), quiet.begin() + 9), expectedStart);
  // Black promotes towards rank 1 the same way.
  EXPECT_EQ(texts<GEN_CAPTURES>("K3k3/8/8/8/8/8/1p6/N1B5 b - - 0 1"), (Texts{"b2a1q", "b2c1q", "b2b1q"}));
}

TEST(MoveGeneration, CapturesAndNonCapturesSplitTheNonEvasions) {
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
      "rnbqkb1r/ppppp1pp/7n/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
  };
  for (const char* fen : fens) {
    Texts both = texts<GEN_CAPTURES>(fen);
    const Texts quiet = texts<GEN_NON_CAPTURES>(fen);
    both.insert(both.end(), quiet.begin(), quiet.end());
    EXPECT_EQ(sorted(both), sorted(texts<GEN_NON_EVASIONS>(fen))) << fen;
  }
  // En passant is a capture; both capturers are listed, lower origin first.
  EXPECT_EQ(texts<GEN_CAPTURES>("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1"), (Texts{"c5d6(ep)", "e5d6(ep)"}));
}

TEST(MoveGeneration, Castling) {
  // Through an attacked square, onto one, and out of check: none.
  const char* const refused[] = {
      "4k3/8/8/8/8/8/5r2/4K2R w K - 0 1",   // f1 attacked... by the rook on f2
      "4k3/8/8/8/8/8/6r1/4K2R w K - 0 1",   // g1 attacked
      "4k3/8/8/8/8/8/8/4K1NR w K - 0 1",    // blocked
  };
  for (const char* fen : refused) {
    const Texts moves = texts<GEN_NON_CAPTURES>(fen);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "e1h1(c)"), 0) << fen;
  }
  // The rook's path may be attacked.
  const Texts longSide = texts<GEN_NON_CAPTURES>("1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  EXPECT_EQ(std::count(longSide.begin(), longSide.end(), "e1a1(c)"), 1);
  // Short castling is listed before long castling, both at the end.
  const Texts both = texts<GEN_NON_CAPTURES>("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  ASSERT_GE(both.size(), 2u);
  EXPECT_EQ(both[both.size() - 2], "e1h1(c)");
  EXPECT_EQ(both.back(), "e1a1(c)");
  // Chess960: the king would stand on c1 in the line of the a1 rook once the
  // b1 rook has moved away.
  const Texts guarded = texts<GEN_NON_CAPTURES>("4k3/8/8/8/8/8/8/rR1K4 w B - 0 1", true);
  EXPECT_EQ(std::count(guarded.begin(), guarded.end(), "d1b1(c)"), 0);
  const Texts free960 = texts<GEN_NON_CAPTURES>("4k3/8/8/8/8/8/8/1R1K4 w B - 0 1", true);
  EXPECT_EQ(std::count(free960.begin(), free960.end(), "d1b1(c)"), 1);
}

TEST(MoveGeneration, QuietChecks) {
  const struct {
    const char* fen;
    Texts expected;  // sorted
  } cases[] = {
      // Knight promotion giving check, by a push and by a capture.
      {"8/1P1k4/8/8/8/8/8/4K3 w - - 0 1", {"b7b8n"}},
      {"2n5/1P2k3/8/8/8/8/8/K7 w - - 0 1", {"b7c8n"}},
      // A knight in front of an own rook on the king's file: every quiet
      // knight move uncovers the check, and it is listed once.
      {"4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1",
       {"e4c3", "e4c5", "e4d2", "e4d6", "e4f2", "e4f6", "e4g3", "e4g5"}},
      // A pawn on the king's file in front of an own rook gives no check by
      // pushing it.
      {"4k3/8/8/8/8/4P3/8/K3R3 w - - 0 1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(sorted(texts<GEN_QUIET_CHECKS>(c.fen)), c.expected) << c.fen;

  // Every listed move gives check and captures nothing but a promotion's.
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "3k4/8/8/3P4/8/3R4/8/3K4 w - - 0 1",
      "8/8/8/8/k7/8/2P5/1K2B1R1 w - - 0 1",
  };
  for (const char* fen : fens) {
    Position pos;
    ASSERT_TRUE(pos.from_fen(fen, false));
    const CheckInfo ci(pos);
    MoveStack list[MOVE_LIST_SIZE];
    const MoveStack* end = generate<GEN_QUIET_CHECKS>(pos, list);
    for (const MoveStack* cur = list; cur != end; ++cur) {
      EXPECT_TRUE(pos.move_gives_check(cur->move, ci)) << fen << ' ' << move_to_uci_string(cur->move, false);
      EXPECT_TRUE(!pos.is_capture(cur->move) || is_promotion(cur->move));
    }
    // And every quiet non-king move that checks is listed.
    MoveStack all[MOVE_LIST_SIZE];
    const MoveStack* allEnd = generate<GEN_NON_CAPTURES>(pos, all);
    for (const MoveStack* cur = all; cur != allEnd; ++cur) {
      const Move m = cur->move;
      if (is_castle(m) || is_promotion(m) || type_of(pos.piece_on(from_sq(m))) == KING) continue;
      if (!pos.move_gives_check(m, ci)) continue;
      const MoveStack* found =
          std::find_if(static_cast<const MoveStack*>(list), end, [m](const MoveStack& e) { return e.move == m; });
      EXPECT_NE(found, end)
          << fen << ' ' << move_to_uci_string(m, false);
    }
  }
}

TEST(MoveGeneration, Evasions) {
  const struct {
    const char* fen;
    Texts expected;  // sorted, pseudo-legal
  } cases[] = {
      // Double check: king moves only.
      {"4k3/8/8/8/8/5n2/8/r3K2R w K - 0 1", {"e1d2", "e1e2", "e1f2"}},
      // Check along a file: no step back along it; sideways is listed.
      {"4r1k1/8/8/8/8/8/8/4K3 w - - 0 1", {"e1d1", "e1d2", "e1f1", "e1f2"}},
      // Diagonally adjacent queen: the rank square shielded by an own piece
      // stays available.
      {"6k1/8/8/8/8/8/3Nq3/3K4 w - - 0 1", {"d1c1", "d1c2", "d1e2"}},
      // A pawn that has just made a double step gives check and can be taken
      // en passant.
      {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", {"c5b4", "c5b5", "c5b6", "c5c4", "c5c6", "c5d4", "c5d5", "c5d6", "e4d3(ep)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(sorted(texts<GEN_EVASIONS>(c.fen)), c.expected) << c.fen;
  // A check by a discovered slider after a double step never lists en passant.
  const Texts discovered = texts<GEN_EVASIONS>("8/8/8/8/1k1Pp3/8/8/4BK2 b - d3 0 1");
  EXPECT_EQ(std::count(discovered.begin(), discovered.end(), "e4d3(ep)"), 0);
}

TEST(MoveGeneration, LegalListReplacesIllegalMovesFromTheEnd) {
  // The d2 knight is pinned; its moves come first and are replaced by moves
  // taken from the end.
  Position pos;
  ASSERT_TRUE(pos.from_fen("3rk3/8/8/8/8/8/3N4/3K3B w - - 0 1", false));
  MoveStack pseudo[MOVE_LIST_SIZE], legal[MOVE_LIST_SIZE];
  const MoveStack* pEnd = generate<GEN_NON_EVASIONS>(pos, pseudo);
  const MoveStack* lEnd = generate<GEN_LEGAL>(pos, legal);
  std::vector<Move> expected;
  for (const MoveStack* cur = pseudo; cur != pEnd; ++cur) expected.push_back(cur->move);
  const Bitboard pinned = pos.pinned_pieces();
  EXPECT_EQ(pinned, SquareMask[SQ_D2]);
  for (size_t i = 0; i < expected.size();) {
    if (pos.pl_move_is_legal(expected[i], pinned)) {
      ++i;
    } else {
      expected[i] = expected.back();
      expected.pop_back();
    }
  }
  ASSERT_EQ(size_t(lEnd - legal), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(legal[i].move, expected[i]);
  EXPECT_EQ(legal[0].move, pseudo[pEnd - pseudo - 1].move);
}

// The move picker sorts stably, so the order within each kind is part of its
// contract, not only the set of moves.
TEST(MoveGeneration, OrderWithinEachKind) {
  // Captures: pawn captures towards the h-file, then towards the a-file,
  // then knights, bishops, rooks, queens and the king, each destination set
  // lowest square first.
  EXPECT_EQ(texts<GEN_CAPTURES>("7k/8/8/Rn1p1p2/4P3/2N5/3n4/3QK3 w - - 0 1"),
            (Texts{"e4f5", "e4d5", "c3b5", "c3d5", "a5b5", "d1d2", "e1d2"}));
  // Quiet checks: every quiet move of a discovered-check candidate first
  // (the e4 knight in front of the e1 rook), then checking pawn pushes, then
  // direct checks by knights, bishops, rooks and queens in piece-list order
  // (the a7 rook before the e1 rook).
  EXPECT_EQ(texts<GEN_QUIET_CHECKS>("4k3/R7/3P4/1N6/2B1N3/8/8/4R2K w - - 0 1"),
            (Texts{"e4d2", "e4f2", "e4c3", "e4g3", "e4c5", "e4g5", "e4f6", "d6d7", "b5c7", "c4f7", "a7e7",
                   "a7a8"}));
  // Evasions: king steps first, then pawn pushes onto the line (single,
  // then double), then knights, bishops and queens onto it.
  EXPECT_EQ(texts<GEN_EVASIONS>("k7/8/8/8/r6K/2P2P2/1PB1N3/3Q4 w - - 0 1"),
            (Texts{"h4g3", "h4h3", "h4g5", "h4h5", "c3c4", "f3f4", "b2b4", "e2d4", "e2f4", "c2a4", "c2e4", "d1d4"}));
  // Evasions by pawns: promotions capturing the checker towards the h-file,
  // towards the a-file, then blocking by pushes, each queen to knight...
  EXPECT_EQ(texts<GEN_EVASIONS>("2r4K/1P1PP3/8/8/8/8/8/k7 w - - 0 1"),
            (Texts{"h8g7", "h8h7", "b7c8q", "b7c8r", "b7c8b", "b7c8n", "d7c8q", "d7c8r", "d7c8b", "d7c8n", "d7d8q",
                   "d7d8r", "d7d8b", "d7d8n", "e7e8q", "e7e8r", "e7e8b", "e7e8n"}));
  // ...and a plain capture of the checker before en passant, both before
  // the pieces.
  EXPECT_EQ(texts<GEN_EVASIONS>("7k/8/8/3pP3/2K1PN2/8/8/8 w - d6 0 1"),
            (Texts{"c4b3", "c4c3", "c4d3", "c4b4", "c4d4", "c4b5", "c4c5", "c4d5", "e4d5", "e5d6(ep)", "f4d5"}));
}

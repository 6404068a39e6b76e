// Position set-up: state computed from scratch, FEN reading (and refusing),
// writing, the board diagram and the colour flip.
#include <gtest/gtest.h>

#include <string>

#include "board/position.h"

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Fixture {
  Position pos;
  explicit Fixture(const std::string& fen, bool chess960 = false) {
    EXPECT_TRUE(pos.from_fen(fen, chess960)) << fen;
  }
};

}  // namespace

TEST(PositionSetup, StartPositionState) {
  Fixture f(StartFen);
  const Position& pos = f.pos;
  EXPECT_EQ(pos.psq_score(), pack_score(24, 11));
  EXPECT_EQ(pos.non_pawn_material(WHITE), 8367);
  EXPECT_EQ(pos.non_pawn_material(BLACK), 8367);
  EXPECT_EQ(pos.game_ply_at_root(), 0);
  EXPECT_FALSE(pos.in_check());
  EXPECT_EQ(pos.king_square(WHITE), SQ_E1);
  EXPECT_EQ(pos.piece_count(BLACK, PAWN), 8);
  EXPECT_TRUE(pos.state_is_consistent());

  Key material = 0;
  for (Color c = WHITE; c <= BLACK; ++c) {
    for (int i = 0; i < 8; ++i) material ^= PieceKeys[c][PAWN][i];
    for (PieceType pt : {KNIGHT, BISHOP, ROOK})
      for (int i = 0; i < 2; ++i) material ^= PieceKeys[c][pt][i];
    material ^= PieceKeys[c][QUEEN][0];
  }
  EXPECT_EQ(pos.material_key(), material);

  // The piece lists hold their squares in reading order, rank 8 first.
  EXPECT_EQ(pos.piece_list(WHITE, KNIGHT)[0], SQ_B1);
  EXPECT_EQ(pos.piece_list(WHITE, KNIGHT)[1], SQ_G1);
  EXPECT_EQ(pos.piece_list(WHITE, KNIGHT)[2], NO_SQUARE);

  Fixture black("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(black.pos.psq_score(), pack_score(-24, -11));
  EXPECT_NE(black.pos.key(), pos.key());
  EXPECT_EQ(black.pos.key(), pos.key() ^ SideKey);
}

TEST(PositionSetup, FenRoundTripsAndCounters) {
  const struct {
    const char* in;
    const char* out;
    bool chess960;
    int gamePly;
  } cases[] = {
      {StartFen, StartFen, false, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 10",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 10", false, 19},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 0",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", false, 1},
      // Only four fields: counters default.
      {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, 0},
      {"4k3/8/8/8/8/8/8/4K3 b - - 37 50", "4k3/8/8/8/8/8/8/4K3 b - - 37 50", false, 99},
      // Extra blanks between fields are only separators.
      {"4k3/8/8/8/8/8/8/4K3  w  -  -  3  7", "4k3/8/8/8/8/8/8/4K3 w - - 3 7", false, 12},
      // Rook files name the same corner rights; Chess960 writes them back as files.
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", true, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", true, 0},
      // A repeated letter grants the right once.
      {"4k3/8/8/8/8/8/8/4K2R w KK - 0 1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", false, 0},
      // En passant kept only where a pawn of the side to move can capture.
      {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", false, 1},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1", false, 1},
      // Huge counters are capped rather than overflowing.
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1", "4k3/8/8/8/8/8/8/4K3 w - - 1000000 1", false, 0},
  };
  for (const auto& c : cases) {
    Position pos;
    ASSERT_TRUE(pos.from_fen(c.in, c.chess960)) << c.in;
    EXPECT_EQ(pos.to_fen_string(), c.out) << c.in;
    EXPECT_EQ(pos.game_ply_at_root(), c.gamePly) << c.in;
    EXPECT_TRUE(pos.state_is_consistent()) << c.in;
  }
}

TEST(PositionSetup, CastlingRookSearchStaysOnTheBackRank) {
  // 'K' in Chess960 finds the first rook walking from h1: here c1.
  Fixture f("4k3/8/8/8/8/8/8/RK1R4 w K - 0 1", true);
  EXPECT_TRUE(f.pos.can_castle(CASTLE_WHITE_SHORT));
  EXPECT_EQ(f.pos.castle_rook_square(CASTLE_WHITE_SHORT), SQ_D1);
  Fixture g("4k3/8/8/8/8/8/8/RK1R4 w Q - 0 1", true);
  EXPECT_EQ(g.pos.castle_rook_square(CASTLE_WHITE_LONG), SQ_A1);
}

// Untrusted text is taken only when it can be a position; anything else is
// refused with a plain reason and leaves the previous position exactly as
// it was.
TEST(PositionSetup, UnsoundOrMalformedFenIsRefusedAndChangesNothing) {
  const struct {
    const char* fen;
    const char* fault;  // null when the text is taken
  } cases[] = {
      {"", "no placement"},
      {"   ", "no placement"},
      {"rnbqkbnr", "fewer than eight ranks"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "no side to move"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "the side to move must be w or b"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1", "the side to move must be w or b"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq - 0 1", "the side to move must be w or b"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", "rank 1 has fewer than eight squares"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", "rank 1 has more than eight squares"},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "'9' in the placement is neither a piece nor a count of squares"},
      {"rnbqkbnr/pppppppp/54/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 6 has more than eight squares"},
      {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 7 has fewer than eight squares"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "fewer than eight ranks"},
      {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than eight ranks"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1", "more than eight ranks"},
      {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "'x' in the placement is neither a piece nor a count of squares"},
      {"rnbqkbnr/ppp.pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "'.' in the placement is neither a piece nor a count of squares"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1", "not exactly one white king"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w kq - 0 1", "not exactly one white king"},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", "not exactly one black king"},
      {"k7/8/8/8/8/8/8/7K w - - 0 1 k", nullptr},  // extra words ignored
      {"4k3/8/8/8/8/8/8/QQQQKQQQ w - - 0 1", nullptr},
      {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "more than 8 black pawns"},
      {"nnnnknnn/nnnnnnnn/n7/8/8/8/8/4K3 w - - 0 1", "more than 16 black pieces"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn on the first or last rank"},
      {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn on the first or last rank"},
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", nullptr},  // side to move in check
      {"4k2R/8/8/8/8/8/8/4K3 w - - 0 1", "the side not to move is in check"},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", nullptr},
  };
  for (const auto& c : cases) {
    Position pos;
    ASSERT_TRUE(pos.from_fen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 20", false));
    const std::string before = pos.to_fen_string();
    const Key key = pos.key();
    std::string fault = "untouched";
    EXPECT_EQ(pos.from_fen(c.fen, false, &fault), c.fault == nullptr) << '"' << c.fen << '"';
    if (c.fault) {
      EXPECT_EQ(fault, c.fault) << c.fen;
      EXPECT_EQ(pos.to_fen_string(), before) << c.fen;
      EXPECT_EQ(pos.key(), key) << c.fen;
    } else {
      EXPECT_EQ(fault, "untouched") << c.fen;
    }
    EXPECT_TRUE(pos.state_is_consistent()) << c.fen;
  }
  // Text with an embedded NUL character, which a C string cannot carry; the
  // reason does not quote it.
  Position pos;
  ASSERT_TRUE(pos.from_fen(StartFen, false));
  std::string fault;
  EXPECT_FALSE(pos.from_fen(std::string("4k3/8/8/8/8/8/8/4K2\0 w - - 0 1", 30), false, &fault));
  EXPECT_EQ(fault, "a control or non-ASCII character in the placement is neither a piece nor a count of squares");
  EXPECT_EQ(pos.to_fen_string(), StartFen);
}

// What the placement does not support is dropped, each letter on its own,
// and the rest of the text is read: castling rights only where king and
// rook stand as the rules need them (in standard chess the king on its
// e-file square and the rook in its corner), an en-passant square only
// behind a pawn that has just made its double step and in reach of a pawn
// of the side to move.
TEST(PositionSetup, CastlingAndEnPassantThePlacementDoesNotSupportAreDropped) {
  const struct {
    const char* in;
    bool chess960;
    const char* out;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", false, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},              // no rook
      {"4k3/8/8/8/8/8/4K3/7R w K - 0 1", false, "4k3/8/8/8/8/8/4K3/7R w - - 0 1"},            // king off rank 1
      {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1", false, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"},            // rook only long
      {"4k3/8/8/8/8/8/8/4K2R w Q - 0 1", false, "4k3/8/8/8/8/8/8/4K2R w - - 0 1"},            // rook only short
      {"4k3/8/8/8/8/8/8/4K2R w A - 0 1", false, "4k3/8/8/8/8/8/8/4K2R w - - 0 1"},            // file with no rook
      {"4k3/8/8/8/8/8/8/4K2R w KX - 0 1", false, "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},           // no such letter
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqx - 0 1", false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w -KQ - 0 1", false, "r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      {"r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1", false, "r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
      {"4k3/8/8/8/8/8/8/4KR1R w HF - 0 1", false, "4k3/8/8/8/8/8/8/4KR1R w K - 0 1"},         // f1 is no corner
      {"4k3/8/8/8/8/8/8/4KR1R w HF - 0 1", true, "4k3/8/8/8/8/8/8/4KR1R w H - 0 1"},          // one rook a side
      {"4k3/8/8/8/8/8/8/4KR1R w FH - 0 1", true, "4k3/8/8/8/8/8/8/4KR1R w F - 0 1"},
      // Standard chess: the king on e1 and the rook in its corner, or nothing.
      {"4rkr1/4p1p1/8/8/8/8/6PP/6KR w K - 0 1", false, "4rkr1/4p1p1/8/8/8/8/6PP/6KR w - - 0 1"},
      {"4rkr1/4p1p1/8/8/8/8/6PP/6KR w K - 0 1", true, "4rkr1/4p1p1/8/8/8/8/6PP/6KR w H - 0 1"},
      {"4k3/8/8/8/8/8/8/RK6 w Q - 0 1", false, "4k3/8/8/8/8/8/8/RK6 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/RK6 w Q - 0 1", true, "4k3/8/8/8/8/8/8/RK6 w A - 0 1"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", false, "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w - - 0 1"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", true, "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1"},
      {"rk5r/8/8/8/8/8/8/R3K1RR w KQkq - 0 1", false, "rk5r/8/8/8/8/8/8/R3K1RR w KQ - 0 1"},
      // En passant.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", false,
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", false, StartFen},
      {"4k3/8/8/8/4Pp2/8/8/4K3 w - e3 0 1", false, "4k3/8/8/8/4Pp2/8/8/4K3 w - - 0 1"},     // wrong rank
      {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", false, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},           // no pawn moved
      {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", false, "4k3/8/4n3/3Pp3/8/8/8/4K3 w - - 0 1"}, // occupied
      {"4k3/4p3/8/3Pp3/8/8/8/4K3 w - e6 0 1", false, "4k3/4p3/8/3Pp3/8/8/8/4K3 w - - 0 1"}, // start occupied
      {"4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", false, "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1"},       // no capturer
      {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", false, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - e 0 1", false, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6x 0 1", false, "4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 1"},
      // Counters: the leading number, as everywhere; none gives the default.
      {"4k3/8/8/8/8/8/8/4K3 w - - 3abc 5.", false, "4k3/8/8/8/8/8/8/4K3 w - - 3 5"},
      {"4k3/8/8/8/8/8/8/4K3 w - - +4 +6", false, "4k3/8/8/8/8/8/8/4K3 w - - 4 6"},
      {"4k3/8/8/8/8/8/8/4K3 b - - x y", false, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -5 -5", false, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 9 99999999999999999999", false, "4k3/8/8/8/8/8/8/4K3 w - - 9 1000000"},
  };
  for (const auto& c : cases) {
    Position pos;
    ASSERT_TRUE(pos.from_fen(c.in, c.chess960)) << c.in;
    EXPECT_EQ(pos.to_fen_string(), c.out) << c.in << (c.chess960 ? " (Chess960)" : "");
    EXPECT_TRUE(pos.state_is_consistent()) << c.in;
  }
}

// Positions the engine builds itself to read a material key may break the
// rules of chess; they still set up, with the same key as a legal position
// of the same material.
TEST(PositionSetup, TrustedTextAcceptsMaterialProbes) {
  // Pawns on the eighth rank; in the second, the black king stands in check
  // from the rook with white to move.
  const char* const probes[] = {"krp1KRPP/8/8/8/8/8/8/8 w - - 0 10", "k4RPP/8/8/8/8/8/8/4K3 w - - 0 10"};
  for (const char* fen : probes) {
    Position probe(fen, false, 0);
    EXPECT_TRUE(probe.pos_is_ok()) << fen;
    Position strict;
    EXPECT_FALSE(strict.from_fen(fen, false)) << fen;
  }
  Position probe(probes[0], false, 0);
  Fixture legal("1k6/1rp5/8/8/8/8/4RPP1/4K3 b - - 0 1");
  EXPECT_EQ(probe.material_key(), legal.pos.material_key());

  // Structural faults are refused on this path too.
  Position pos;
  EXPECT_FALSE(pos.from_fen_trusted("k7/8/8/8/8/8/8/8 w - - 0 1", false));
  EXPECT_FALSE(pos.from_fen_trusted("k7/8/8/8/8/8/8/K8 w - - 0 1", false));
  EXPECT_FALSE(pos.from_fen_trusted("kK/8/8/8/8/8/8/8 w - - 0 1", false));
}

TEST(PositionSetup, OwnerThreadSurvivesSetupAndCopy) {
  Position pos(StartFen, false, 5);
  EXPECT_EQ(pos.thread(), 5);
  EXPECT_TRUE(pos.from_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1", false));
  EXPECT_EQ(pos.thread(), 5);
  Position copy(pos, 7);
  EXPECT_EQ(copy.thread(), 7);
  EXPECT_EQ(copy.key(), pos.key());
}

TEST(PositionSetup, FlipMirrorsAndTwiceRestores) {
  Fixture f(StartFen);
  f.pos.flip_me();
  EXPECT_EQ(f.pos.to_fen_string(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_TRUE(f.pos.state_is_consistent());

  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1",
      "1r2k1r1/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
  };
  for (const char* fen : fens) {
    Fixture g(fen, true);
    g.pos.flip_me();
    EXPECT_TRUE(g.pos.state_is_consistent()) << fen;
    g.pos.flip_me();
    Fixture again(fen, true);
    EXPECT_EQ(g.pos.key(), again.pos.key()) << fen;
    EXPECT_EQ(g.pos.to_fen_string(), again.pos.to_fen_string()) << fen;
  }
}

TEST(PositionSetup, PosIsOkReportsTheFailedTest) {
  Fixture f(StartFen);
  int step = -1;
  EXPECT_TRUE(f.pos.pos_is_ok(&step));
  EXPECT_EQ(step, 0);
  Position empty;
  EXPECT_FALSE(empty.pos_is_ok(&step));
  EXPECT_EQ(step, 2);
}

TEST(PositionSetup, BoardDiagram) {
  Fixture f(StartFen);
  testing::internal::CaptureStdout();
  f.pos.print_board();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string expectedStart =
      "\n+---+---+---+---+---+---+---+---+\n"
      "|=r=|=n=|=b=|=q=|=k=|=b=|=n=|=r=|"
      "\n+---+---+---+---+---+---+---+---+\n"
      "|=p=|=p=|=p=|=p=|=p=|=p=|=p=|=p=|"
      "\n+---+---+---+---+---+---+---+---+\n"
      "|   | . |   | . |   | . |   | . |"
      "\n+---+---+---+---+---+---+---+---+\n"
      "| . |   | . |   | . |   | . |   |";
  EXPECT_EQ(out.substr(0, expectedStart.size()), expectedStart);
  const std::string tail = std::string("Fen is: ") + StartFen + "\nKey is: " + std::to_string(f.pos.key()) + "\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_NE(out.find("| R | N | B | Q | K | B | N | R |"), std::string::npos);

  testing::internal::CaptureStdout();
  f.pos.print_board(make_move(SQ_G1, SQ_F3));
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 14), "\nMove is: Nf3\n");
}

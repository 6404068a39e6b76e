// Text from outside may be anything: mutated FEN and move texts must never
// crash, read out of bounds or leave an unsound position behind. The
// mutations come from the engine's fixed-seed generator, so every run tries
// the same texts.
#include <gtest/gtest.h>

#include <string>

#include "board/move.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/rng.h"

namespace {

const char* const BaseFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "1r2k1r1/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1",
};

const char Alphabet[] = "pnbrqkPNBRQK12345678/ -wbKQkqABCDEFGHabcdefgh0912\t.x";

std::string mutate(std::string s, Rng64& rng) {
  const int edits = 1 + int(rng.rand() % 3);
  for (int i = 0; i < edits; ++i) {
    const size_t at = s.empty() ? 0 : size_t(rng.rand() % s.size());
    const uint64_t r = rng.rand();
    const char ch = (r & 8) ? char(r >> 8) : Alphabet[(r >> 8) % (sizeof(Alphabet) - 1)];
    switch (r % 4) {
      case 0:
        if (!s.empty()) s[at] = ch;
        break;
      case 1: s.insert(s.begin() + long(at), ch); break;
      case 2:
        if (!s.empty()) s.erase(at, 1);
        break;
      default: s = s.substr(0, at); break;
    }
  }
  return s;
}

// Castling rights and the en-passant square of an accepted text are ones
// its placement supports: the king and rook stand where the rules need them
// (in standard chess the king on its e-file square and the rook in its
// corner), and the en-passant square lies behind the pawn that has just made
// its double step, in reach of a pawn of the side to move.
void expect_supported_rights(const Position& pos, const std::string& fen) {
  for (int r : {CASTLE_WHITE_SHORT, CASTLE_WHITE_LONG, CASTLE_BLACK_SHORT, CASTLE_BLACK_LONG}) {
    if (!pos.can_castle(r)) continue;
    const Color c = (r & (CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG)) ? WHITE : BLACK;
    const Square ksq = pos.king_square(c), rsq = pos.castle_rook_square(r);
    EXPECT_EQ(rank_of(ksq), relative_rank(c, RANK_1)) << fen;
    EXPECT_EQ(pos.piece_on(rsq), make_piece(c, ROOK)) << fen;
    EXPECT_EQ(rank_of(rsq), rank_of(ksq)) << fen;
    EXPECT_EQ(rsq > ksq, (r & (CASTLE_WHITE_SHORT | CASTLE_BLACK_SHORT)) != 0) << fen;
    if (!pos.is_chess960()) {
      EXPECT_EQ(ksq, relative_square(c, SQ_E1)) << fen;
      EXPECT_TRUE(rsq == relative_square(c, SQ_A1) || rsq == relative_square(c, SQ_H1)) << fen;
    }
  }
  const Square ep = pos.ep_square();
  if (ep == NO_SQUARE) return;
  const Color us = pos.side_to_move(), them = flip(us);
  const int up = us == WHITE ? 8 : -8;
  EXPECT_EQ(relative_rank(us, ep), RANK_6) << fen;
  EXPECT_EQ(pos.piece_on(ep), NO_PIECE) << fen;
  EXPECT_EQ(pos.piece_on(ep - up), make_piece(them, PAWN)) << fen;
  EXPECT_TRUE(pos.attackers_of(ep) & pos.pieces(PAWN, us)) << fen;
}

// Everything the position offers must work on an accepted text.
void exercise(Position& pos, const std::string& fen) {
  ASSERT_TRUE(pos.state_is_consistent()) << fen;
  expect_supported_rights(pos, fen);
  Position again;
  ASSERT_TRUE(again.from_fen(pos.to_fen_string(), pos.is_chess960())) << fen << " -> " << pos.to_fen_string();
  EXPECT_EQ(again.key(), pos.key()) << fen;
  MoveStack list[MOVE_LIST_SIZE];
  const MoveStack* end = generate<GEN_LEGAL>(pos, list);
  for (const MoveStack* cur = list; cur != end; ++cur) {
    ASSERT_EQ(move_from_uci_string(pos, move_to_uci_string(cur->move, pos.is_chess960())), cur->move) << fen;
    move_to_san(pos, cur->move);
    StateInfo st;
    pos.do_move(cur->move, st);
    ASSERT_TRUE(pos.state_is_consistent()) << fen;
    pos.undo_move(cur->move);
  }
  ASSERT_TRUE(pos.state_is_consistent()) << fen;
  pos.is_drawn<true>();
  pos.flip_me();
  ASSERT_TRUE(pos.state_is_consistent()) << fen;
}

}  // namespace

TEST(HostileInput, MutatedFenTextNeverBreaksThePosition) {
  Rng64 rng;
  int accepted = 0;
  for (const char* base : BaseFens)
    for (int i = 0; i < 3000; ++i) {
      const std::string fen = mutate(base, rng);
      for (bool chess960 : {false, true}) {
        Position pos;
        ASSERT_TRUE(pos.from_fen(base, chess960));
        const Key before = pos.key();
        if (pos.from_fen(fen, chess960)) {
          ++accepted;
          exercise(pos, fen);
        } else {
          EXPECT_EQ(pos.key(), before) << fen;
        }
        Position trusted;
        if (trusted.from_fen_trusted(fen, chess960)) {
          EXPECT_TRUE(trusted.pos_is_ok()) << fen;
        }
      }
    }
  // Many mutations (counters, blanks, a moved piece) still give sound text.
  EXPECT_GT(accepted, 1000);
}

TEST(HostileInput, ArbitraryMoveTextIsRefusedUnlessLegal) {
  Rng64 rng;
  int found = 0;
  for (const char* base : BaseFens) {
    Position pos;
    ASSERT_TRUE(pos.from_fen(base, false));
    MoveStack list[MOVE_LIST_SIZE];
    const MoveStack* end = generate<GEN_LEGAL>(pos, list);
    for (int i = 0; i < 3000; ++i) {
      // Mostly square-to-square shapes, so that near misses of legal moves
      // are common; sometimes any characters at all.
      std::string text;
      if (rng.rand() % 4) {
        for (int k = 0; k < 2; ++k) {
          text += char('a' + rng.rand() % 8);
          text += char('1' + rng.rand() % 8);
        }
        if (rng.rand() % 3 == 0) text += "qrbnQk"[rng.rand() % 6];
      } else {
        const int len = int(rng.rand() % 7);
        for (int k = 0; k < len; ++k) text += char(rng.rand() % 256);
      }
      const Move m = move_from_uci_string(pos, text);
      if (m == MOVE_NONE) continue;
      ++found;
      bool inList = false;
      for (const MoveStack* cur = list; cur != end; ++cur) inList |= cur->move == m;
      EXPECT_TRUE(inList) << base << ' ' << text;
      EXPECT_EQ(move_to_uci_string(m, false), text);
    }
  }
  EXPECT_GT(found, 20);
}

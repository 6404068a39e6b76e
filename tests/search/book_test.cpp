// Opening book: the book key, the probe of book files written here, the
// weighted and best choice, move conversion, and damaged or missing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/rng.h"
#include "search/book.h"

namespace {

const char* const StartFEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr Key START_KEY = 0x463B96181691FC9Cull;

struct Record {
  uint64_t key;
  uint16_t move;
  uint16_t count;
};

// A book move code: squares of a text such as "e2e4", and the promotion
// piece (1 knight ... 4 queen).
uint16_t book_move(const std::string& text, int piece = 0) {
  const int from = (text[0] - 'a') + 8 * (text[1] - '1');
  const int to = (text[2] - 'a') + 8 * (text[3] - '1');
  return uint16_t(to | (from << 6) | (piece << 12));
}

std::string record_bytes(const Record& r) {
  std::string out;
  for (int i = 7; i >= 0; --i) out += char((r.key >> (8 * i)) & 0xFF);
  out += char(r.move >> 8);
  out += char(r.move & 0xFF);
  out += char(r.count >> 8);
  out += char(r.count & 0xFF);
  out += std::string("\x12\x34\x56\x78", 4);  // learning data, ignored
  return out;
}

std::string book_bytes(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) out += record_bytes(r);
  return out;
}

// In the working directory, which is the build's own under CTest: the
// builds that run side by side must not share these files.
// They are removed when the program ends.
struct WrittenFiles {
  std::vector<std::string> paths;
  ~WrittenFiles() {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
} Written;

std::string book_path(const std::string& name) {
  Written.paths.push_back("book_test_" + name + ".bin");
  return Written.paths.back();
}

std::string write_file(const std::string& name, const std::string& bytes) {
  const std::string path = book_path(name);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

// A position and the state records of the moves played on it.
struct Game {
  Position pos;
  StateInfo states[32];
  int played = 0;

  explicit Game(const std::string& fen = StartFEN, const std::string& moves = "") {
    EXPECT_TRUE(pos.from_fen(fen, false)) << fen;
    std::istringstream in(moves);
    std::string text;
    while (in >> text) {
      const Move m = move_from_uci_string(pos, text);
      EXPECT_NE(m, MOVE_NONE) << text;
      if (m == MOVE_NONE) break;
      pos.do_move(m, states[played++]);
    }
  }
};

bool is_legal(const Position& pos, Move m) {
  MoveStack moves[MOVE_LIST_SIZE];
  const MoveStack* end = generate<GEN_LEGAL>(pos, moves);
  for (const MoveStack* cur = moves; cur != end; ++cur)
    if (cur->move == m) return true;
  return false;
}

}  // namespace

TEST(BookKey, KnownPositions) {
  // Worked from the published key definition; the en-passant file counts
  // only when a pawn of the side to move can take.
  const struct {
    const char* moves;
    Key key;
  } cases[] = {
      {"", START_KEY},
      {"e2e4", 0x823C9B50FD114196ull},
      {"e2e4 d7d5", 0x0756B94461C50FB0ull},
      {"e2e4 d7d5 e4e5", 0x662FAFB965DB29D4ull},
      {"e2e4 d7d5 e4e5 f7f5", 0x22A48B5A8E47FF78ull},
      {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652A607CA3F242C1ull},
      {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00FDD303C946BDD9ull},
      {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3C8123EA7B067637ull},
      {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5C3F9B829B279560ull},
  };
  for (const auto& c : cases) {
    Game g(StartFEN, c.moves);
    EXPECT_EQ(book_key(g.pos), c.key) << "after " << c.moves;
  }
  // The same from FEN text, whose needless en-passant square is dropped.
  Game afterE4("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(book_key(afterE4.pos), 0x823C9B50FD114196ull);
}

TEST(Book, FindsEveryPositionOfTheFile) {
  const char* const lines[] = {"", "e2e4", "e2e4 d7d5", "e2e4 d7d5 e4e5", "e2e4 d7d5 e4e5 f7f5", "d2d4"};
  const char* const replies[] = {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8f6"};
  std::vector<Record> records = {{0, book_move("a2a3"), 1}, {~0ull, book_move("h2h3"), 1}};
  for (int i = 0; i < 6; ++i) {
    Game g(StartFEN, lines[i]);
    records.push_back({book_key(g.pos), book_move(replies[i]), 1});
  }
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
  const std::string path = write_file("many", book_bytes(records));

  Book book{Rng64()};
  // Twice over, so that every probe follows one that may have read to the
  // end of the file.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 6; ++i) {
      Game g(StartFEN, lines[i]);
      EXPECT_EQ(move_to_uci_string(book.pick_move(g.pos, path, false), false), replies[i]) << "after " << lines[i];
    }
  Game notInBook(StartFEN, "g1f3");
  EXPECT_EQ(book.pick_move(notInBook.pos, path, false), MOVE_NONE);
}

TEST(Book, BooksOfOneRecord) {
  Game start;
  Book book{Rng64()};
  EXPECT_EQ(book.pick_move(start.pos, write_file("one", book_bytes({{START_KEY, book_move("c2c4"), 0}})), true),
            make_move(SQ_C2, SQ_C4));
  EXPECT_EQ(book.pick_move(start.pos, write_file("one_other", book_bytes({{START_KEY + 1, book_move("c2c4"), 5}})), false),
            MOVE_NONE);
}

TEST(Book, BookMovesBecomeTheLegalMoveTheyStandFor) {
  const struct {
    const char* fen;
    uint16_t bookMove;
    Move expected;
  } cases[] = {
      {StartFEN, book_move("g1f3"), make_move(SQ_G1, SQ_F3)},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_move("e1h1"), make_castle_move(SQ_E1, SQ_H1)},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", book_move("e1a1"), make_castle_move(SQ_E1, SQ_A1)},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", book_move("e8h8"), make_castle_move(SQ_E8, SQ_H8)},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", book_move("e8a8"), make_castle_move(SQ_E8, SQ_A8)},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", book_move("e7e8", 4), make_promotion_move(SQ_E7, SQ_E8, QUEEN)},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", book_move("e7e8", 3), make_promotion_move(SQ_E7, SQ_E8, ROOK)},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", book_move("e7e8", 2), make_promotion_move(SQ_E7, SQ_E8, BISHOP)},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", book_move("e7e8", 1), make_promotion_move(SQ_E7, SQ_E8, KNIGHT)},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", book_move("e7d8", 1), make_promotion_move(SQ_E7, SQ_D8, KNIGHT)},
      {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", book_move("b2b1", 4), make_promotion_move(SQ_B2, SQ_B1, QUEEN)},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", book_move("e5d6"), make_enpassant_move(SQ_E5, SQ_D6)},
      // Not legal here, or not a move at all: never played.
      {StartFEN, book_move("e2e5"), MOVE_NONE},
      {StartFEN, book_move("e1g1"), MOVE_NONE},
      {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", book_move("e1h1"), MOVE_NONE},
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", book_move("e2d3"), MOVE_NONE},  // pinned
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", book_move("e7e8"), MOVE_NONE},   // no piece named
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", book_move("e7e8", 5), MOVE_NONE},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", book_move("e7e8", 7), MOVE_NONE},
      {StartFEN, book_move("g1f3", 4), MOVE_NONE},
      {StartFEN, 0, MOVE_NONE},
  };
  Book book{Rng64()};
  int n = 0;
  for (const auto& c : cases) {
    Game g(c.fen);
    const std::string path = write_file("convert" + std::to_string(n++), book_bytes({{book_key(g.pos), c.bookMove, 1}}));
    EXPECT_EQ(book.pick_move(g.pos, path, false), c.expected) << c.fen << " book move " << c.bookMove;
  }
}

TEST(Book, TheFirstDrawOfAFreshGenerator) {
  // Draws 1 and 2 have the low halves 0x75FC0663 and 0xA8338670: the first
  // record is taken (anything mod 3 is below 3), then replaced since
  // 0xA8338670 mod 4 = 0 is below 1.
  Game start;
  Book book{Rng64()};
  const std::string path =
      write_file("first_draw", book_bytes({{START_KEY, book_move("e2e4"), 3}, {START_KEY, book_move("d2d4"), 1}}));
  EXPECT_EQ(book.pick_move(start.pos, path, false), make_move(SQ_D2, SQ_D4));
}

TEST(Book, ChoosesInProportionToTheWeights) {
  const struct {
    uint16_t first, second;
    bool pickBest;
    int firstIn1000, secondIn1000;  // expected share, within 40
  } cases[] = {
      {3, 1, false, 750, 250},
      {10, 5, false, 667, 333},
      {5, 10, false, 333, 667},
      // The heavier record so far is always taken, and a later draw may
      // still replace it.
      {10, 5, true, 667, 333},
      {5, 10, true, 0, 1000},
      // Weight 0 is never drawn, and never divides by zero.
      {0, 7, false, 0, 1000},
      {0, 0, false, 0, 0},
      {0, 0, true, 0, 1000},
  };
  Game start;
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = write_file(
        "weights" + std::to_string(n++),
        book_bytes({{START_KEY - 1, book_move("h2h4"), 9}, {START_KEY, book_move("e2e4"), c.first},
                    {START_KEY, book_move("d2d4"), c.second}, {START_KEY + 1, book_move("a2a4"), 9}}));
    Book book{Rng64()};
    int first = 0, second = 0;
    for (int i = 0; i < 3000; ++i) {
      const Move m = book.pick_move(start.pos, path, c.pickBest);
      first += m == make_move(SQ_E2, SQ_E4);
      second += m == make_move(SQ_D2, SQ_D4);
      ASSERT_TRUE(m == MOVE_NONE || m == make_move(SQ_E2, SQ_E4) || m == make_move(SQ_D2, SQ_D4));
    }
    EXPECT_NEAR(first, 3 * c.firstIn1000, 120) << c.first << "/" << c.second << " best " << c.pickBest;
    EXPECT_NEAR(second, 3 * c.secondIn1000, 120) << c.first << "/" << c.second << " best " << c.pickBest;
  }
}

TEST(Book, OpensTheNamedFileAgainWhenTheNameChanges) {
  Game start;
  const std::string a = write_file("a", book_bytes({{START_KEY, book_move("e2e4"), 1}}));
  const std::string b = write_file("b", book_bytes({{START_KEY, book_move("d2d4"), 1}}));
  const std::string later = book_path("later");
  std::remove(later.c_str());

  Book book{Rng64()};
  EXPECT_EQ(book.pick_move(start.pos, a, false), make_move(SQ_E2, SQ_E4));
  EXPECT_EQ(book.pick_move(start.pos, b, false), make_move(SQ_D2, SQ_D4));
  EXPECT_EQ(book.pick_move(start.pos, a, false), make_move(SQ_E2, SQ_E4));
  // A missing file gives no move, and is looked for again next time.
  EXPECT_EQ(book.pick_move(start.pos, later, false), MOVE_NONE);
  write_file("later", book_bytes({{START_KEY, book_move("c2c4"), 1}}));
  EXPECT_EQ(book.pick_move(start.pos, later, false), make_move(SQ_C2, SQ_C4));
  // Neither a directory nor an empty name is a book.
  EXPECT_EQ(book.pick_move(start.pos, ".", false), MOVE_NONE);
  EXPECT_EQ(book.pick_move(start.pos, "", false), MOVE_NONE);
  EXPECT_EQ(book.pick_move(start.pos, a, false), make_move(SQ_E2, SQ_E4));
}

TEST(Book, ShortAndOddSizedFilesReadOnlyWholeRecords) {
  Game start;
  const std::string whole = book_bytes({{1, book_move("a2a3"), 1}, {START_KEY, book_move("e2e4"), 1}});
  // The tail of a third record of the start position, cut short: its move
  // must never be read.
  const std::string tail = record_bytes({START_KEY, book_move("d2d4"), 60000});
  const struct {
    const char* what;
    std::string bytes;
    Move expected;
  } cases[] = {
      {"empty", "", MOVE_NONE},
      {"half a record", whole.substr(0, 8), MOVE_NONE},
      {"fifteen bytes", whole.substr(16, 15), MOVE_NONE},
      {"the position's record cut short", whole.substr(0, 31), MOVE_NONE},
      {"a whole record and a key", whole + tail.substr(0, 8), make_move(SQ_E2, SQ_E4)},
      {"a whole record and a key and a move", whole + tail.substr(0, 11), make_move(SQ_E2, SQ_E4)},
      {"one byte short of a second record", whole + tail.substr(0, 15), make_move(SQ_E2, SQ_E4)},
      {"a whole record then one byte", whole.substr(16) + "x", make_move(SQ_E2, SQ_E4)},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = write_file("short" + std::to_string(n++), c.bytes);
    Book book{Rng64()};
    for (int i = 0; i < 20; ++i) ASSERT_EQ(book.pick_move(start.pos, path, true), c.expected) << c.what;
  }
}

TEST(Book, GarbageNeverGivesAnIllegalMove) {
  Rng64 rng;
  std::string noise;
  for (int i = 0; i < 4099; ++i) noise += char(rng.rand() & 0xFF);
  // Plenty of records of the positions probed, with random moves and
  // weights, out of order among random ones.
  const char* const lines[] = {"", "e2e4", "e2e4 d7d5 e4e5 f7f5", "a2a4 b7b5 h2h4 b5b4 c2c4"};
  for (int i = 0; i < 100; ++i) {
    Game g(StartFEN, lines[i % 4]);
    const uint64_t r = rng.rand();
    noise.replace(size_t((r >> 32) % 256) * 16, 16, record_bytes({book_key(g.pos), uint16_t(r), uint16_t(r >> 16)}));
  }
  // One position throughout, a legal move in every fourth record.
  const char* const legal[] = {"e2e4", "g1f3", "b1a3", "h2h3"};
  std::string sameKey;
  for (int i = 0; i < 2000; ++i) {
    const uint64_t r = rng.rand();
    const uint16_t move = i % 4 == 0 ? book_move(legal[(i / 4) % 4]) : uint16_t(r >> 20);
    sameKey += record_bytes({START_KEY, move, uint16_t(r >> 40)});
  }
  const std::string files[] = {write_file("noise", noise), write_file("same_key", sameKey)};

  int found = 0;
  for (const std::string& path : files) {
    Book book{Rng64()};
    for (int i = 0; i < 200; ++i) {
      Game g(StartFEN, lines[i % 4]);
      const Move m = book.pick_move(g.pos, path, i % 3 == 0);
      if (m == MOVE_NONE) continue;
      ++found;
      ASSERT_TRUE(is_legal(g.pos, m)) << move_to_uci_string(m, false) << " after " << lines[i % 4];
    }
  }
  EXPECT_GT(found, 0);  // some random codes are legal moves
}

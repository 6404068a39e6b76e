#include "search/book.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "board/movegen.h"
#include "search/book_random.h"
#include "services/misc.h"

namespace {

constexpr int RECORD_BYTES = 16;

constexpr int CASTLE_NUMBERS = 768;
constexpr int EN_PASSANT_NUMBERS = 772;
constexpr int WHITE_TO_MOVE_NUMBER = 780;

// The format numbers the kinds black pawn 0, white pawn 1, black knight 2,
// ... white king 11.
int book_piece_kind(Piece p) { return 2 * (type_of(p) - PAWN) + (color_of(p) == WHITE ? 1 : 0); }

// The legal move of pos that the book's move code stands for, or MOVE_NONE.
// Bits 0-11 hold the squares, castling being the king onto its own rook as
// in the engine's own code; bits 12-14 the promotion piece, 1 knight to 4
// queen. A pawn reaching the last rank without a piece, or a piece code
// beyond 4, is no move.
Move legal_book_move(const Position& pos, unsigned bookMove) {
  const int squares = int(bookMove & 0xFFF);
  const int piece = int(bookMove >> 12) & 7;
  if (piece > 4) return MOVE_NONE;

  MoveStack moves[MOVE_LIST_SIZE];
  const MoveStack* end = generate<GEN_LEGAL>(pos, moves);
  for (const MoveStack* cur = moves; cur != end; ++cur) {
    const Move m = cur->move;
    if ((int(m) & 0xFFF) != squares || is_promotion(m) != (piece != 0)) continue;
    if (piece == 0 || promotion_type(m) == PieceType(KNIGHT + piece - 1)) return m;
  }
  return MOVE_NONE;
}

}  // namespace

Key book_key(const Position& pos) {
  Key k = 0;
  for (Square s = SQ_A1; s <= SQ_H8; ++s)
    if (!pos.square_is_empty(s)) k ^= BookKeyNumbers[64 * book_piece_kind(pos.piece_on(s)) + s];

  const int rights[4] = {CASTLE_WHITE_SHORT, CASTLE_WHITE_LONG, CASTLE_BLACK_SHORT, CASTLE_BLACK_LONG};
  for (int i = 0; i < 4; ++i)
    if (pos.can_castle(rights[i])) k ^= BookKeyNumbers[CASTLE_NUMBERS + i];

  // The position keeps an en-passant square only when a pawn can take.
  if (pos.ep_square() != NO_SQUARE) k ^= BookKeyNumbers[EN_PASSANT_NUMBERS + file_of(pos.ep_square())];
  if (pos.side_to_move() == WHITE) k ^= BookKeyNumbers[WHITE_TO_MOVE_NUMBER];
  return k;
}

Book::Book(const Rng64& generator) : rng(generator) {}

Book::Book() {
  for (int64_t skip = std::llabs(now_ms() % 10000); skip > 0; --skip) rng.rand();
}

bool Book::open_file(const std::string& name) {
  fileName.clear();
  if (is_open()) close();
  open(name, std::ifstream::in | std::ifstream::binary | std::ifstream::ate);
  if (!is_open()) return false;

  // A record starting beyond the last whole one is never addressed; files
  // of more than 2^32 records are read as if they ended there.
  const std::streamoff size = tellg();
  if (!good() || size < 0) {
    write_error_line("Failed to open book file " + name);
    std::_Exit(1);
  }
  entryCount = uint32_t(std::min<uint64_t>(uint64_t(size) / RECORD_BYTES, std::numeric_limits<uint32_t>::max()));
  fileName = name;
  return true;
}

void Book::seek_record(uint64_t index) { seekg(std::streamoff(index * RECORD_BYTES)); }

// Big-endian, byte by byte. At the end of the file the stream fails and the
// record holds whatever was read; callers test the stream before using it.
void Book::read_entry(BookRecord& e) {
  uint64_t bytes[RECORD_BYTES];
  for (uint64_t& b : bytes) b = uint64_t(get()) & 0xFF;
  auto field = [&](int from, int n) {
    uint64_t v = 0;
    for (int i = from; i < from + n; ++i) v = (v << 8) | bytes[i];
    return v;
  };
  e.key = field(0, 8);
  e.move = uint16_t(field(8, 2));
  e.count = uint16_t(field(10, 2));
  e.learn = uint32_t(field(12, 4));
}

// Leaves the stream at the first record whose key is not below key, or at
// the last record when all are. Terminates on any contents, sorted or not.
void Book::binary_search(uint64_t key) {
  uint32_t low = 0;
  uint32_t high = entryCount - 1;
  BookRecord e;
  while (low < high && good()) {
    const uint32_t mid = low + (high - low) / 2;
    seek_record(mid);
    read_entry(e);
    if (key <= e.key)
      high = mid;
    else
      low = mid + 1;
  }
  seek_record(low);
}

Move Book::pick_move(const Position& pos, const std::string& name, bool pickBest) {
  const Key key = book_key(pos);
  if (name != fileName && !open_file(name)) return MOVE_NONE;
  if (entryCount == 0) return MOVE_NONE;

  // An earlier probe may have read up to the end of the file.
  clear();
  binary_search(key);

  // Each record replaces the choice so far with probability count / sum.
  // The sum is kept in 64 bits: many heavy records of one key must not wrap
  // it to 0.
  uint64_t sum = 0;
  unsigned best = 0;
  unsigned chosen = 0;
  BookRecord e;
  for (read_entry(e); good() && e.key == key; read_entry(e)) {
    const uint64_t r = rng.rand() & 0xFFFFFFFF;
    sum += e.count;
    best = std::max(best, unsigned(e.count));
    // Leading records of weight 0 leave the sum at 0: no draw for them.
    if ((sum != 0 && r % sum < e.count) || (pickBest && e.count == best)) chosen = e.move;
  }
  return chosen ? legal_book_move(pos, chosen) : MOVE_NONE;
}

// The engine's numeric vocabulary: squares, pieces, moves, values, depths
// and packed midgame/endgame scores. The numeric values are fixed: tables are
// indexed by them, and move codes are stored in the transposition table and
// compared with opening-book moves.
#ifndef VELKOR_BOARD_TYPES_H
#define VELKOR_BOARD_TYPES_H

#include <cstdint>

#include "build_config.h"

using Bitboard = uint64_t;
using Key = uint64_t;

// ---------------------------------------------------------------- squares

enum Square : int {
  SQ_A1, SQ_B1, SQ_C1, SQ_D1, SQ_E1, SQ_F1, SQ_G1, SQ_H1,
  SQ_A2, SQ_B2, SQ_C2, SQ_D2, SQ_E2, SQ_F2, SQ_G2, SQ_H2,
  SQ_A3, SQ_B3, SQ_C3, SQ_D3, SQ_E3, SQ_F3, SQ_G3, SQ_H3,
  SQ_A4, SQ_B4, SQ_C4, SQ_D4, SQ_E4, SQ_F4, SQ_G4, SQ_H4,
  SQ_A5, SQ_B5, SQ_C5, SQ_D5, SQ_E5, SQ_F5, SQ_G5, SQ_H5,
  SQ_A6, SQ_B6, SQ_C6, SQ_D6, SQ_E6, SQ_F6, SQ_G6, SQ_H6,
  SQ_A7, SQ_B7, SQ_C7, SQ_D7, SQ_E7, SQ_F7, SQ_G7, SQ_H7,
  SQ_A8, SQ_B8, SQ_C8, SQ_D8, SQ_E8, SQ_F8, SQ_G8, SQ_H8,
  NO_SQUARE
};

enum BoardFile : int { FILE_A, FILE_B, FILE_C, FILE_D, FILE_E, FILE_F, FILE_G, FILE_H };
enum BoardRank : int { RANK_1, RANK_2, RANK_3, RANK_4, RANK_5, RANK_6, RANK_7, RANK_8 };

enum Color : int { WHITE, BLACK };

enum PieceType : int { NO_PIECE_TYPE, PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING };

// colour * 8 + type: white 1..6, black 9..14; 0, 7, 8 and 15 never stand on
// the board.
enum Piece : int {
  WP = 1, WN, WB, WR, WQ, WK,
  BP = 9, BN, BB, BR, BQ, BK,
  NO_PIECE = 16
};

// Castling rights, one bit each; the right of colour c is
// (short ? CASTLE_WHITE_SHORT : CASTLE_WHITE_LONG) << c.
enum CastleFlags : int {
  CASTLE_NONE = 0,
  CASTLE_WHITE_SHORT = 1,
  CASTLE_BLACK_SHORT = 2,
  CASTLE_WHITE_LONG = 4,
  CASTLE_BLACK_LONG = 8,
  CASTLE_ALL = 15
};

#define VELKOR_ENUM_STEP_OPS(T)                                              \
  constexpr T operator+(T a, int b) { return T(int(a) + b); }               \
  constexpr T operator-(T a, int b) { return T(int(a) - b); }               \
  inline T& operator++(T& a) { return a = T(int(a) + 1); }                   \
  inline T& operator--(T& a) { return a = T(int(a) - 1); }                   \
  inline T& operator+=(T& a, int b) { return a = T(int(a) + b); }           \
  inline T& operator-=(T& a, int b) { return a = T(int(a) - b); }

VELKOR_ENUM_STEP_OPS(Square)
VELKOR_ENUM_STEP_OPS(BoardFile)
VELKOR_ENUM_STEP_OPS(BoardRank)
VELKOR_ENUM_STEP_OPS(Color)
VELKOR_ENUM_STEP_OPS(PieceType)
VELKOR_ENUM_STEP_OPS(Piece)
#undef VELKOR_ENUM_STEP_OPS

constexpr Color flip(Color c) { return Color(c ^ 1); }

constexpr Square make_square(BoardFile f, BoardRank r) { return Square((int(r) << 3) | int(f)); }
constexpr BoardFile file_of(Square s) { return BoardFile(int(s) & 7); }
constexpr BoardRank rank_of(Square s) { return BoardRank(int(s) >> 3); }
constexpr bool square_is_ok(Square s) { return int(s) >= int(SQ_A1) && int(s) <= int(SQ_H8); }
// The square mirrored top to bottom (a1 <-> a8).
constexpr Square flip_square(Square s) { return Square(int(s) ^ 56); }
// The square as seen from colour c's side of the board.
constexpr Square relative_square(Color c, Square s) { return Square(int(s) ^ (56 * int(c))); }
constexpr BoardRank relative_rank(Color c, Square s) { return BoardRank(int(rank_of(s)) ^ (7 * int(c))); }
constexpr BoardRank relative_rank(Color c, BoardRank r) { return BoardRank(int(r) ^ (7 * int(c))); }

constexpr char file_char(BoardFile f) { return char('a' + int(f)); }
constexpr char rank_char(BoardRank r) { return char('1' + int(r)); }

constexpr Piece make_piece(Color c, PieceType pt) { return Piece((int(c) << 3) | int(pt)); }
constexpr Color color_of(Piece p) { return Color(int(p) >> 3); }
constexpr PieceType type_of(Piece p) { return PieceType(int(p) & 7); }

// ---------------------------------------------------------------- moves

// Bits 0-5 destination, 6-11 origin, 12-13 promotion type minus KNIGHT,
// 14-15 kind (1 promotion, 2 en passant, 3 castling). Castling is coded as
// the king capturing its own rook.
enum Move : int { MOVE_NONE = 0, NULL_MOVE = 65 };

constexpr int PROMOTION_FLAG = 0x4000;
constexpr int EN_PASSANT_FLAG = 0x8000;
constexpr int CASTLE_FLAG = 0xC000;
constexpr int MOVE_KIND_MASK = 0xC000;

constexpr Square to_sq(Move m) { return Square(int(m) & 63); }
constexpr Square from_sq(Move m) { return Square((int(m) >> 6) & 63); }
constexpr bool is_ok(Move m) { return from_sq(m) != to_sq(m); }
constexpr int move_kind(Move m) { return int(m) & MOVE_KIND_MASK; }
constexpr bool is_special(Move m) { return move_kind(m) != 0; }
constexpr bool is_promotion(Move m) { return move_kind(m) == PROMOTION_FLAG; }
constexpr bool is_enpassant(Move m) { return move_kind(m) == EN_PASSANT_FLAG; }
constexpr bool is_castle(Move m) { return move_kind(m) == CASTLE_FLAG; }
// Meaningful only for a promotion.
constexpr PieceType promotion_type(Move m) { return PieceType(int(KNIGHT) + ((int(m) >> 12) & 3)); }

constexpr Move make_move(Square from, Square to) { return Move(int(to) | (int(from) << 6)); }
constexpr Move make_promotion_move(Square from, Square to, PieceType pt) {
  return Move(int(to) | (int(from) << 6) | PROMOTION_FLAG | ((int(pt) - int(KNIGHT)) << 12));
}
constexpr Move make_enpassant_move(Square from, Square to) {
  return Move(int(to) | (int(from) << 6) | EN_PASSANT_FLAG);
}
// from = the king's square, to = the square of the rook it castles with.
constexpr Move make_castle_move(Square kingFrom, Square rookFrom) {
  return Move(int(rookFrom) | (int(kingFrom) << 6) | CASTLE_FLAG);
}

// A move-list entry: generators write the move, the move picker the score.
struct MoveStack {
  Move move;
  int score;
};

constexpr int MOVE_LIST_SIZE = 256;

// Searching threads. A position carries the index of the thread that owns
// it (0 to MAX_THREADS - 1), by which the evaluation finds that thread's tables.
constexpr int MAX_THREADS = 32;

// ---------------------------------------------------------------- values

// Internal units: a midgame pawn is 198.
using Value = int;
constexpr Value VALUE_ZERO = 0;
constexpr Value VALUE_SURE_WIN = 15000;
constexpr Value VALUE_MATE_THRESHOLD = 29900;
constexpr Value VALUE_CHECKMATE = 30000;
constexpr Value VALUE_INFINITE = 30001;
constexpr Value VALUE_NONE = 30002;

// Search depth in half plies.
using Depth = int;
constexpr Depth DEPTH_ZERO = 0;
constexpr Depth ONE_PLY = 2;

// Game phase from the endgame (0) to the midgame (128).
using Phase = int;
constexpr Phase PHASE_ENDGAME = 0;
constexpr Phase PHASE_MIDGAME = 128;

// Endgame scaling out of 64.
enum ScaleFactor : int { SCALE_DRAW = 0, SCALE_NORMAL = 64, SCALE_UNSET = 255 };

// ---------------------------------------------------------------- scores

// A midgame and an endgame value packed into one 32-bit integer as
// mg * 65536 + eg. A negative endgame half borrows one from the midgame
// half; mg_value rounds that back. Sums, differences, negation and small
// multiples act on both halves at once while each half stays within 16 bits.
enum Score : int32_t { SCORE_ZERO = 0 };

constexpr Score pack_score(int mg, int eg) {
  // Done in unsigned arithmetic so that negative halves never shift or
  // overflow a signed value; the result is the same two's-complement word.
  return Score(int32_t(uint32_t(mg) * 65536u + uint32_t(eg)));
}

constexpr Value mg_value(Score s) {
  // The upper half after rounding: (s + 32768) >> 16 read as signed 16 bits.
  return Value(int((((uint32_t(int32_t(s)) + 32768u) >> 16) ^ 0x8000u)) - 0x8000);
}

constexpr Value eg_value(Score s) {
  // The lower 16 bits read as a signed 16-bit number.
  return Value(int((uint32_t(int32_t(s)) & 0xFFFFu) ^ 0x8000u) - 0x8000);
}

constexpr Score operator+(Score a, Score b) { return Score(int32_t(uint32_t(a) + uint32_t(b))); }
constexpr Score operator-(Score a, Score b) { return Score(int32_t(uint32_t(a) - uint32_t(b))); }
constexpr Score operator-(Score a) { return Score(int32_t(0u - uint32_t(a))); }
constexpr Score operator*(Score a, int k) { return Score(int32_t(uint32_t(a) * uint32_t(k))); }
constexpr Score operator*(int k, Score a) { return a * k; }
inline Score& operator+=(Score& a, Score b) { return a = a + b; }
inline Score& operator-=(Score& a, Score b) { return a = a - b; }

#endif

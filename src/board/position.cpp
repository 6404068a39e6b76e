/*
 * Keeps a chess position and answers questions about it. Board contents are held in several forms
 * at once (square array, bitboards, piece lists), while keys, scores, clocks and checkers live in
 * a chain of StateInfo records headed by st. Text is parsed and placed first, and finish_setup
 * then derives the record from scratch. After that, do_move updates it incrementally in a record
 * the caller supplies, and undo_move repairs the board by hand and steps back along the chain.
 * Position::init_tables must run before a position is set up, because the keys and scores read its
 * tables. The attack, pin and exchange queries work on the bitboards without changing the
 * position.
 */
#include "board/position.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/move.h"
#include "board/movegen.h"
#include "board/rng.h"
#include "platform/check.h"
#include "platform/platform.h"
#include "services/misc.h"

// ---------------------------------------------------------------- tables

Key PieceKeys[2][8][64];
// En-passant keys are per square and castling keys per combination of rights, so one XOR with the
// old entry and one with the new replaces either part of a position key.
Key EnPassantKeys[64];
Key CastleKeys[16];
Key SideKey;
Key ExclusionKey;
// Indexed by coloured piece and square. Black entries are negated, so a plain sum over the board
// is a score from White's side.
Score PieceSquareScore[16][64];
// Each hook may stay null. The code tests a hook before calling it, so the board works without any
// hash tables attached.
PrefetchHooks BoardPrefetch = {nullptr, nullptr, nullptr};

// Both value tables accept a piece type or a coloured piece as index: the entries from 9 repeat
// those from 1, and the gaps between are zero. Index 0 being zero lets an empty square count as a
// capture worth nothing.
const Value MidgameValue[17] = {0, 198, 817, 836, 1270, 2521, 0, 0, 0, 198, 817, 836, 1270, 2521, 0, 0, 0};
const Value EndgameValue[17] = {0, 258, 846, 857, 1278, 2558, 0, 0, 0, 258, 846, 857, 1278, 2558, 0, 0, 0};
// The position of a letter is the piece's code, which parse_placement relies on in reverse: 'n'
// stands at offset 10, which is 8 for Black plus 2 for a knight.
const char PieceLetters[19] = " PNBRQK  pnbrqk  .";

namespace {

constexpr Score S(int mg, int eg) { return pack_score(mg, eg); }

}  // namespace

// Every row is symmetric: the macro writes files a-d and mirrors them.
#define ROW(a, b, c, d) a, b, c, d, d, c, b, a
#define SAME_ROW(v) v, v, v, v, v, v, v, v
// Indexed by piece type, then by square from a1, so the first row of each block is rank 1 as White
// sees it. Material is not included; init_tables adds it.
const Score PieceSquareBase[7][64] = {
    {SAME_ROW(S(0, 0)), SAME_ROW(S(0, 0)), SAME_ROW(S(0, 0)), SAME_ROW(S(0, 0)),
     SAME_ROW(S(0, 0)), SAME_ROW(S(0, 0)), SAME_ROW(S(0, 0)), SAME_ROW(S(0, 0))},
    // pawn
    {SAME_ROW(S(0, 0)),
     ROW(S(-28, -8), S(-6, -8), S(4, -8), S(14, -8)),
     ROW(S(-28, -8), S(-6, -8), S(9, -8), S(36, -8)),
     ROW(S(-28, -8), S(-6, -8), S(17, -8), S(58, -8)),
     ROW(S(-28, -8), S(-6, -8), S(17, -8), S(36, -8)),
     ROW(S(-28, -8), S(-6, -8), S(9, -8), S(14, -8)),
     ROW(S(-28, -8), S(-6, -8), S(4, -8), S(14, -8)),
     SAME_ROW(S(0, 0))},
    // knight
    {ROW(S(-135, -104), S(-107, -79), S(-80, -55), S(-67, -42)),
     ROW(S(-93, -79), S(-67, -55), S(-39, -30), S(-25, -17)),
     ROW(S(-53, -55), S(-25, -30), S(1, -6), S(13, 5)),
     ROW(S(-25, -42), S(1, -17), S(27, 5), S(41, 18)),
     ROW(S(-11, -42), S(13, -17), S(41, 5), S(55, 18)),
     ROW(S(-11, -55), S(13, -30), S(41, -6), S(55, 5)),
     ROW(S(-53, -79), S(-25, -55), S(1, -30), S(13, -17)),
     ROW(S(-193, -104), S(-67, -79), S(-39, -55), S(-25, -42))},
    // bishop
    {ROW(S(-40, -59), S(-40, -42), S(-35, -35), S(-30, -26)),
     ROW(S(-17, -42), S(0, -26), S(-4, -18), S(0, -11)),
     ROW(S(-13, -35), S(-4, -18), S(8, -11), S(4, -4)),
     ROW(S(-8, -26), S(0, -11), S(4, -4), S(17, 4)),
     ROW(S(-8, -26), S(0, -11), S(4, -4), S(17, 4)),
     ROW(S(-13, -35), S(-4, -18), S(8, -11), S(4, -4)),
     ROW(S(-17, -42), S(0, -26), S(-4, -18), S(0, -11)),
     ROW(S(-17, -59), S(-17, -42), S(-13, -35), S(-8, -26))},
    // rook
    {ROW(S(-12, 3), S(-7, 3), S(-2, 3), S(2, 3)), ROW(S(-12, 3), S(-7, 3), S(-2, 3), S(2, 3)),
     ROW(S(-12, 3), S(-7, 3), S(-2, 3), S(2, 3)), ROW(S(-12, 3), S(-7, 3), S(-2, 3), S(2, 3)),
     ROW(S(-12, 3), S(-7, 3), S(-2, 3), S(2, 3)), ROW(S(-12, 3), S(-7, 3), S(-2, 3), S(2, 3)),
     ROW(S(-12, 3), S(-7, 3), S(-2, 3), S(2, 3)), ROW(S(-12, 3), S(-7, 3), S(-2, 3), S(2, 3))},
    // queen
    {ROW(S(8, -80), S(8, -54), S(8, -42), S(8, -30)),
     ROW(S(8, -54), S(8, -30), S(8, -18), S(8, -6)),
     ROW(S(8, -42), S(8, -18), S(8, -6), S(8, 6)),
     ROW(S(8, -30), S(8, -6), S(8, 6), S(8, 18)),
     ROW(S(8, -30), S(8, -6), S(8, 6), S(8, 18)),
     ROW(S(8, -42), S(8, -18), S(8, -6), S(8, 6)),
     ROW(S(8, -54), S(8, -30), S(8, -18), S(8, -6)),
     ROW(S(8, -80), S(8, -54), S(8, -42), S(8, -30))},
    // king
    {ROW(S(287, 18), S(311, 77), S(262, 105), S(214, 135)),
     ROW(S(262, 77), S(287, 135), S(238, 165), S(190, 193)),
     ROW(S(214, 105), S(238, 165), S(190, 193), S(142, 222)),
     ROW(S(190, 135), S(214, 193), S(167, 222), S(119, 251)),
     ROW(S(167, 135), S(190, 193), S(142, 222), S(94, 251)),
     ROW(S(142, 105), S(167, 165), S(119, 193), S(69, 222)),
     ROW(S(119, 77), S(142, 135), S(94, 165), S(46, 193)),
     ROW(S(94, 18), S(119, 77), S(69, 105), S(21, 135))},
};
#undef ROW
#undef SAME_ROW

namespace {

// Half the tempo bonus, each half truncated: the piece-square score of a
// position carries it for the side to move, and every move adds or subtracts
// the whole bonus.
const Score HalfTempo = pack_score(mg_value(TempoBonus) / 2, eg_value(TempoBonus) / 2);

// True when the three squares share a rank, file or diagonal, in whatever order they come. One of
// them must then lie between the other two: for a1, a8 and a4, the squares between a1 and a8
// include a4. Squares that share no line leave the masks without a match.
bool aligned(Square a, Square b, Square c) {
  return ((BetweenMask[a][b] | BetweenMask[a][c] | BetweenMask[b][c]) &
          (SquareMask[a] | SquareMask[b] | SquareMask[c])) != 0;
}

// The squares a castling king and rook of colour us end on.
inline Square castle_king_to(Color us, bool shortSide) { return relative_square(us, shortSide ? SQ_G1 : SQ_C1); }
inline Square castle_rook_to(Color us, bool shortSide) { return relative_square(us, shortSide ? SQ_F1 : SQ_D1); }

#if VELKOR_PREFETCH
// Hooks may return null to say there is nothing to fetch, so the address is tested here once for
// all callers.
inline void prefetch(const void* addr) {
  if (addr) platform::prefetch_two_lines(addr);
}
#endif

}  // namespace

// ---------------------------------------------------------------- start-up

void Position::init_tables() {
  // The keys are drawn from a single sequence, so changing the order of these loops, or adding a
  // draw between them, changes the keys that follow.
  Rng64 rng;
  for (Color c = WHITE; c <= BLACK; ++c)
    for (PieceType pt = PAWN; pt <= KING; ++pt)
      for (Square s = SQ_A1; s <= SQ_H8; ++s) PieceKeys[c][pt][s] = rng.rand();
  for (Square s = SQ_A1; s <= SQ_H8; ++s) EnPassantKeys[s] = rng.rand();
  for (int i = 0; i < 16; ++i) CastleKeys[i] = rng.rand();
  SideKey = rng.rand();
  ExclusionKey = rng.rand();

  // Material and placement are folded into one score per piece and square. Black gets the mirrored
  // square and the opposite sign: a black knight on g8 scores exactly minus a white knight on g1.
  for (PieceType pt = PAWN; pt <= KING; ++pt)
    for (Square s = SQ_A1; s <= SQ_H8; ++s) {
      const Score v = PieceSquareBase[pt][s] + pack_score(MidgameValue[pt], EndgameValue[pt]);
      PieceSquareScore[make_piece(WHITE, pt)][s] = v;
      PieceSquareScore[make_piece(BLACK, pt)][flip_square(s)] = -v;
    }
}

// ---------------------------------------------------------------- set-up

Position::Position() : gamePlyAtRoot(0), ownerThread(0), isChess960(0) {
  // reset leaves castleRookAt alone, so a new object has to clear it here before anything can read
  // it.
  for (int i = 0; i < 16; ++i) castleRookAt[i] = NO_SQUARE;
  reset();
}

// Text that does not parse trips the assertion; where assertions are compiled out, the object
// keeps the empty board the default constructor made. Only parse_fen's demands apply, not those of
// placement_is_sound.
Position::Position(const std::string& fen, bool chess960, int thread) : Position() {
  ownerThread = thread;
  const bool ok = from_fen_trusted(fen, chess960);
  VK_ASSERT(ok);
  (void)ok;
}

// Empties the board and drops the link to earlier records. The owner thread, the Chess960 flag,
// the root ply and castleRookAt keep their values: flip_me depends on the flag surviving, and
// parse_fen sets the others it needs itself.
void Position::reset() {
  std::memset(&rootState, 0, sizeof(rootState));
  rootState.epSquare = NO_SQUARE;
  st = &rootState;
  for (int i = 0; i < 8; ++i) typeSets[i] = 0;
  colorSets[WHITE] = colorSets[BLACK] = 0;
  allPieces = 0;
  for (int p = 0; p < 16; ++p) {
    counts[p] = 0;
    for (int i = 0; i < 16; ++i) squaresOf[p][i] = NO_SQUARE;
  }
  for (int s = 0; s < 64; ++s) {
    listIndex[s] = 0;
    squares[s] = NO_PIECE;
    // A full mask means that moves touching the square cost no castling right. add_castle_right
    // takes bits out for king and rook squares.
    castleMaskAt[s] = CASTLE_ALL;
  }
  toMove = WHITE;
  set_nodes_searched(0);
}

// Updates only the board, bitboards and lists. Keys, scores and checkers are stale until
// finish_setup has run. The square must be empty and the piece's list must have room, since a list
// holds 16 entries.
void Position::place_piece(Piece p, Square s) {
  VK_ASSERT(square_is_empty(s) && counts[p] < 16);
  squares[s] = p;
  add_piece_to_list(p, s);
  typeSets[type_of(p)] |= SquareMask[s];
  colorSets[color_of(p)] |= SquareMask[s];
  allPieces |= SquareMask[s];
}

// The king must already be on the board, because its colour is read from there. Shifting White's
// flag by the colour gives Black's flag for the same side.
void Position::add_castle_right(Square kingFrom, Square rookFrom) {
  const Color c = color_of(piece_on(kingFrom));
  const int r = (rookFrom > kingFrom ? CASTLE_WHITE_SHORT : CASTLE_WHITE_LONG) << c;
  st->castleFlags |= r;
  // Masks are narrowed rather than assigned, so the king's square ends up losing every right
  // granted to it while each rook's square loses only its own.
  castleMaskAt[kingFrom] &= ~r;
  castleMaskAt[rookFrom] &= ~r;
  castleRookAt[r] = rookFrom;
}

// The copy gets its own current record, but that record's previous pointer still leads into the
// source's chain. Repetition detection can therefore look back past the copy, as long as the
// source's earlier records stay alive.
void Position::copy(const Position& from, int thread) {
  // Copying a position onto itself only pulls the current record into rootState, so the position
  // no longer depends on the caller's record for its present state.
  if (&from == this) {
    rootState = *st;
    st = &rootState;
    ownerThread = thread;
    set_nodes_searched(0);
    return;
  }
  std::memcpy(squares, from.squares, sizeof(squares));
  std::memcpy(typeSets, from.typeSets, sizeof(typeSets));
  std::memcpy(colorSets, from.colorSets, sizeof(colorSets));
  allPieces = from.allPieces;
  std::memcpy(counts, from.counts, sizeof(counts));
  std::memcpy(squaresOf, from.squaresOf, sizeof(squaresOf));
  std::memcpy(listIndex, from.listIndex, sizeof(listIndex));
  std::memcpy(castleMaskAt, from.castleMaskAt, sizeof(castleMaskAt));
  std::memcpy(castleRookAt, from.castleRookAt, sizeof(castleRookAt));
  gamePlyAtRoot = from.gamePlyAtRoot;
  toMove = from.toMove;
  isChess960 = from.isChess960;
  rootState = *from.st;
  // st must point at this object's own record; taking over from.st would tie both positions to one
  // record and let either change the other.
  st = &rootState;
  ownerThread = thread;
  set_nodes_searched(0);
  VK_ASSERT(pos_is_ok());
}

// Keys, scores and checkers of a freshly placed position.
void Position::finish_setup() {
  // The side to move, castling flags and en-passant square have to be set before this call, since
  // the key covers all three and both the score and the checkers depend on the side to move.
  st->positionKey = recompute_key();
  st->pawnStructureKey = recompute_pawn_key();
  st->pieceCountKey = recompute_material_key();
  st->psqScore = recompute_psq_score();
  st->nonPawnMaterial[WHITE] = recompute_non_pawn_material(WHITE);
  st->nonPawnMaterial[BLACK] = recompute_non_pawn_material(BLACK);
  st->checkers = attackers_of(king_square(toMove), allPieces) & pieces(flip(toMove));
}

// ---------------------------------------------------------------- FEN

namespace {

// Splits text at white space into at most six fields; anything after the
// sixth is ignored.
int split_fields(const std::string& text, std::string fields[6]) {
  // The return value tells the caller how many fields are filled; the rest stay untouched, so
  // parse_fen must test the count before using a field.
  int n = 0;
  size_t i = 0;
  while (n < 6) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    fields[n++] = text.substr(i, j - i);
    i = j;
  }
  return n;
}

// A counter field: its leading decimal number, read as every number of the
// program is. False when the field does not begin with a number. The value
// is kept within 0 to 1000000, so that no arithmetic on it can overflow and
// no clock runs below zero.
bool parse_counter(const std::string& text, int* out) {
  int v = 0;
  if (!parse_int(text, v)) return false;
  *out = std::min(std::max(v, 0), 1000000);
  return true;
}

const char* const ColorNames[2] = {"white", "black"};

// A character of the text as a refusal may quote it: printable ones only.
std::string quoted(char ch) {
  if (ch > ' ' && ch < 127) return std::string("'") + ch + "'";
  return "a control or non-ASCII character";
}

}  // namespace

// Everything is parsed into a temporary, so a refused text leaves this position exactly as it was.
// The fault text is written only on refusal, and only when the caller passed a place for it.
bool Position::from_fen(const std::string& fen, bool chess960, std::string* fault) {
  Position tmp;
  tmp.ownerThread = ownerThread;
  std::string why;
  if (!tmp.parse_fen(fen, chess960, why) || !tmp.placement_is_sound(why)) {
    if (fault) *fault = why;
    return false;
  }
  copy(tmp, ownerThread);
  return true;
}

// Skips placement_is_sound, so positions no game could reach, such as one with nine pawns a side,
// are accepted. A text that fails to parse still leaves this position unchanged.
bool Position::from_fen_trusted(const std::string& fen, bool chess960) {
  Position tmp;
  tmp.ownerThread = ownerThread;
  std::string why;
  if (!tmp.parse_fen(fen, chess960, why)) return false;
  copy(tmp, ownerThread);
  return true;
}

// Reads the text into this (reset) position. Both paths demand text that
// describes a placement on the 64 squares with one king per side and at most
// 16 pieces per side, so that no table is ever indexed off the board, and a
// side to move of 'w' or 'b'. Castling letters and an en-passant square that
// the placement does not support are dropped, not refused. The rules of
// chess on the placement itself are checked by placement_is_sound.
bool Position::parse_fen(const std::string& fen, bool chess960, std::string& fault) {
  // reset does not clear the castling rook squares, so they are cleared separately to keep a
  // former position's rooks from lingering.
  reset();
  for (int i = 0; i < 16; ++i) castleRookAt[i] = NO_SQUARE;
  isChess960 = chess960 ? 1 : 0;

  std::string fields[6];
  const int n = split_fields(fen, fields);
  if (n < 1) {
    fault = "no placement";
    return false;
  }
  if (!parse_placement(fields[0], fault)) return false;

  if (n < 2) {
    fault = "no side to move";
    return false;
  }
  if (fields[1] == "w") {
    toMove = WHITE;
  } else if (fields[1] == "b") {
    toMove = BLACK;
  } else {
    fault = "the side to move must be w or b";
    return false;
  }

  // The order matters: castling needs the kings placed, and the en-passant test needs both the
  // pawns and the side to move. Missing fields simply leave no rights and no square.
  if (n >= 3) parse_castling(fields[2]);
  if (n >= 4) parse_en_passant(fields[3]);

  int fifty = 0, fullMove = 1;
  // An unreadable counter does not spoil the position; it falls back to the value a missing field
  // would give.
  if (n >= 5 && !parse_counter(fields[4], &fifty)) fifty = 0;
  if (n >= 6 && !parse_counter(fields[5], &fullMove)) fullMove = 1;
  st->fiftyMoveCount = fifty;
  // Converts the full-move number to plies from the start: move 12 with Black to move gives 2 * 11
  // + 1 = 23. Move numbers of 0 and 1 both count as the first move.
  gamePlyAtRoot = (fullMove > 1 ? 2 * (fullMove - 1) : 0) + (toMove == BLACK ? 1 : 0);

  finish_setup();
  return true;
}

// Ranks 8 to 1, each exactly eight squares; one king per side.
bool Position::parse_placement(const std::string& field, std::string& fault) {
  int rank = RANK_8, file = FILE_A;
  int perSide[2] = {0, 0};
  // Always returns false, so a caller can record the fault and leave in one statement. The rank is
  // captured by reference and is therefore the one being read at the time.
  const auto rank_fault = [&](const char* what) {
    fault = "rank " + std::to_string(rank + 1) + " has " + what + " than eight squares";
    return false;
  };
  for (char ch : field) {
    if (ch == '/') {
      if (file < 8) return rank_fault("fewer");
      if (rank == RANK_1) {
        fault = "more than eight ranks";
        return false;
      }
      --rank;
      file = FILE_A;
    } else if (ch >= '1' && ch <= '8') {
      // Adjacent digits add up, so "44" fills a rank while "45" reaches 9 and is refused. The test
      // comes at once, before a piece could be placed past the h-file.
      file += ch - '0';
      if (file > 8) return rank_fault("more");
    } else {
      // The letter test has to come first: strchr would also find the blanks, the full stop and
      // the terminating zero of PieceLetters, none of which is a piece.
      const char* hit = std::isalpha(static_cast<unsigned char>(ch)) ? std::strchr(PieceLetters, ch) : nullptr;
      if (!hit) {
        fault = quoted(ch) + " in the placement is neither a piece nor a count of squares";
        return false;
      }
      if (file >= 8) return rank_fault("more");
      const Piece p = Piece(hit - PieceLetters);
      // Counted before placing, because one side's pieces could all be of one kind and a piece
      // list has just 16 slots.
      if (++perSide[color_of(p)] > 16) {
        fault = std::string("more than 16 ") + ColorNames[color_of(p)] + " pieces";
        return false;
      }
      place_piece(p, make_square(BoardFile(file), BoardRank(rank)));
      ++file;
    }
  }
  // Slashes alone move to the next rank, so text that stops early is caught here and a short last
  // rank by the test after it.
  if (rank != RANK_1) {
    fault = "fewer than eight ranks";
    return false;
  }
  if (file < 8) return rank_fault("fewer");
  // Later code asks for the one king square of a side without checking that it exists, so both a
  // missing and an extra king are refused here.
  for (Color c = WHITE; c <= BLACK; ++c)
    if (counts[make_piece(c, KING)] != 1) {
      fault = std::string("not exactly one ") + ColorNames[c] + " king";
      return false;
    }
  return true;
}

// Grants the castling rights the letters name, each only where the king and
// its rook stand as the rules need them; any other letter is dropped on its
// own. K and Q name the outermost rook on that side of the king, a file
// letter the rook on that file. In standard chess the king must stand on
// its e-file square and the rook on its corner: the move is written as the
// king's two-square step, which says nothing about the rook. A right is
// granted once; a second letter for the same side is dropped.
void Position::parse_castling(const std::string& field) {
  for (char ch : field) {
    if (!std::isalpha(static_cast<unsigned char>(ch))) continue;
    const Color c = (ch >= 'a' && ch <= 'z') ? BLACK : WHITE;
    const char up = c == BLACK ? char(ch - 'a' + 'A') : ch;
    const Square ksq = king_square(c);
    const Piece rook = make_piece(c, ROOK);
    const BoardRank firstRank = relative_rank(c, RANK_1);
    // A king off its first rank cannot have any right, so the letter is dropped before a rook is
    // looked for.
    if (rank_of(ksq) != firstRank) continue;
    Square rsq = NO_SQUARE;
    if (up == 'K' || up == 'Q') {
      // The scan starts at the board edge on the named side and stops at the first rook, which
      // makes it the outermost one.
      const int start = up == 'K' ? FILE_H : FILE_A, step = up == 'K' ? -1 : 1;
      for (int f = start; f >= FILE_A && f <= FILE_H; f += step)
        if (piece_on(make_square(BoardFile(f), firstRank)) == rook) {
          rsq = make_square(BoardFile(f), firstRank);
          break;
        }
      // The scan may run past the king. With the king on e1 and a single rook on a1, the letter K
      // finds a1, which lies on the wrong side, and is dropped.
      if (rsq != NO_SQUARE && (up == 'K') != (rsq > ksq)) continue;
    } else if (up >= 'A' && up <= 'H') {
      const Square s = make_square(BoardFile(up - 'A'), firstRank);
      if (piece_on(s) == rook) rsq = s;
    }
    if (rsq == NO_SQUARE) continue;
    // Applies to file letters too: in standard chess a letter such as G finds no right even when a
    // rook stands on g1.
    if (!isChess960 && (ksq != relative_square(c, SQ_E1) ||
                        (rsq != relative_square(c, SQ_A1) && rsq != relative_square(c, SQ_H1))))
      continue;
    const int r = (rsq > ksq ? CASTLE_WHITE_SHORT : CASTLE_WHITE_LONG) << c;
    // Without this test, a second letter for the same side could replace the rook square while the
    // first rook's square kept its narrowed mask.
    if (st->castleFlags & r) continue;
    add_castle_right(ksq, rsq);
  }
}

// The square is kept only where it makes sense: on the sixth rank seen from
// the side to move, empty, with the pawn that has just made the double step
// in front of it, the square that pawn started from empty, and a pawn of the
// side to move that can capture onto it. Anything else means no square.
void Position::parse_en_passant(const std::string& field) {
  const bool wellFormed =
      field.size() == 2 && field[0] >= 'a' && field[0] <= 'h' && (field[1] == '3' || field[1] == '6');
  if (!wellFormed) return;
  // With White to move and "e6" given, e6 and e7 must be empty, a black pawn must stand on e5 and
  // a white pawn on d5 or f5. The rank test comes first in the condition, which keeps the squares
  // one step up and down on the board.
  const Square ep = make_square(BoardFile(field[0] - 'a'), BoardRank(field[1] - '1'));
  const Color them = flip(toMove);
  const int up = toMove == WHITE ? 8 : -8;
  const bool plausible = relative_rank(toMove, ep) == RANK_6 && square_is_empty(ep) && square_is_empty(ep + up) &&
                         piece_on(ep - up) == make_piece(them, PAWN);
  // Looking from the target square with the other side's pawn attacks finds the pawns that could
  // capture onto it. do_move applies the same condition, so a position read from text gets the
  // same key as one reached by moves.
  if (plausible && (StepAttackSet[make_piece(them, PAWN)][ep] & pieces(PAWN, toMove))) st->epSquare = ep;
}

// The placement rules a position from outside must satisfy; positions the
// engine builds itself (material probes) are exempt.
bool Position::placement_is_sound(std::string& fault) const {
  for (Color c = WHITE; c <= BLACK; ++c)
    if (piece_count(c, PAWN) > 8) {
      fault = std::string("more than 8 ") + ColorNames[c] + " pawns";
      return false;
    }
  if (pieces(PAWN) & (RankMask[RANK_1] | RankMask[RANK_8])) {
    fault = "a pawn on the first or last rank";
    return false;
  }
  const Color them = flip(toMove);
  // If the side to move could already take the king, the last move was illegal; do_move also
  // requires that a king is never captured.
  if (attackers_of(king_square(them), allPieces) & pieces(toMove)) {
    fault = "the side not to move is in check";
    return false;
  }
  return true;
}

std::string Position::to_fen_string() const {
  std::string fen;
  for (int r = RANK_8; r >= RANK_1; --r) {
    // Counts the empty squares since the last piece and is flushed before a piece and at the end
    // of the rank, so no zero is ever written.
    int empty = 0;
    for (int f = FILE_A; f <= FILE_H; ++f) {
      const Piece p = piece_on(make_square(BoardFile(f), BoardRank(r)));
      if (p == NO_PIECE) {
        ++empty;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += PieceLetters[p];
    }
    if (empty) fen += char('0' + empty);
    if (r > RANK_1) fen += '/';
  }
  fen += toMove == WHITE ? " w " : " b ";

  // Both arrays run in step: entry i of plain is the letter for flag i of order. The order also
  // fixes how the castling field is written.
  static const int order[4] = {CASTLE_WHITE_SHORT, CASTLE_WHITE_LONG, CASTLE_BLACK_SHORT, CASTLE_BLACK_LONG};
  static const char plain[4] = {'K', 'Q', 'k', 'q'};
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    const int r = order[i];
    if (!(st->castleFlags & r)) continue;
    any = true;
    // Chess960 writes the file of the rook, since K or Q would be ambiguous with two rooks on one
    // side. parse_castling reads both forms.
    if (isChess960) {
      const char letter = file_char(file_of(castleRookAt[r]));
      fen += (r & (CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG)) ? char(letter - 'a' + 'A') : letter;
    } else {
      fen += plain[i];
    }
  }
  if (!any) fen += '-';

  if (st->epSquare == NO_SQUARE) {
    fen += " - ";
  } else {
    fen += ' ';
    fen += file_char(file_of(st->epSquare));
    fen += rank_char(rank_of(st->epSquare));
    fen += ' ';
  }
  fen += std::to_string(st->fiftyMoveCount);
  fen += ' ';
  // The inverse of the count in parse_fen: ply 23 with Black to move gives (23 - 1) / 2 + 1 = 12.
  // The ply is that of the root, since making moves does not advance gamePlyAtRoot.
  fen += std::to_string((gamePlyAtRoot - (toMove == BLACK ? 1 : 0)) / 2 + 1);
  return fen;
}

void Position::print_board(Move m) const {
  std::string out;
  if (m != MOVE_NONE) {
    Position p(*this, ownerThread);
    out += "\nMove is: ";
    if (toMove == BLACK) out += "..";
    out += move_to_san(p, m);
  }
  static const char separator[] = "\n+---+---+---+---+---+---+---+---+\n";
  for (int r = RANK_8; r >= RANK_1; --r) {
    out += separator;
    out += '|';
    for (int f = FILE_A; f <= FILE_H; ++f) {
      const Square s = make_square(BoardFile(f), BoardRank(r));
      const Piece p = piece_on(s);
      if (p == NO_PIECE) {
        // File plus rank is even on dark squares, a1 being 0 + 0, so empty dark squares show a
        // dot.
        out += ((f + r) % 2 == 0) ? " . " : "   ";
      } else {
        const char frame = color_of(p) == BLACK ? '=' : ' ';
        out += frame;
        out += PieceLetters[p];
        out += frame;
      }
      out += '|';
    }
  }
  out += separator;
  out += "Fen is: ";
  out += to_fen_string();
  out += "\nKey is: ";
  out += std::to_string(static_cast<unsigned long long>(st->positionKey));
  out += '\n';
  // The text is built completely and written in one call, then flushed, so it appears at once even
  // when output is buffered.
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

void Position::flip_me() {
  // The copy owns its current record, so it stays readable after reset has wiped this position.
  Position old(*this, ownerThread);
  const int thread = ownerThread;
  reset();
  ownerThread = thread;
  for (Square s = SQ_A1; s <= SQ_H8; ++s) {
    const Piece p = old.piece_on(s);
    // Toggling the bit worth 8 changes the colour and keeps the type; the square is mirrored top
    // to bottom, so files, and with them the castling sides, stay the same.
    if (p != NO_PIECE) place_piece(Piece(p ^ 8), flip_square(s));
  }
  toMove = flip(old.toMove);
  static const int order[4] = {CASTLE_WHITE_SHORT, CASTLE_WHITE_LONG, CASTLE_BLACK_SHORT, CASTLE_BLACK_LONG};
  for (int i = 0; i < 4; ++i) {
    const int r = order[i];
    if (!(old.st->castleFlags & r)) continue;
    const Color oldColor = (r & (CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG)) ? WHITE : BLACK;
    // Comes after all pieces are placed, because add_castle_right reads the king's colour from its
    // square and derives the side from how king and rook stand.
    add_castle_right(king_square(flip(oldColor)), flip_square(old.castleRookAt[r]));
  }
  if (old.st->epSquare != NO_SQUARE) st->epSquare = flip_square(old.st->epSquare);
  finish_setup();
  VK_ASSERT(pos_is_ok());
}

// ---------------------------------------------------------------- from scratch

Key Position::recompute_key() const {
  // The castling entry is always mixed in, even for no rights at all, so an incremental change
  // must XOR out the old combination and XOR in the new one.
  Key k = CastleKeys[st->castleFlags];
  for (Bitboard b = allPieces; b;) {
    const Square s = pop_first_bit(&b);
    k ^= PieceKeys[color_of(piece_on(s))][type_of(piece_on(s))][s];
  }
  if (st->epSquare != NO_SQUARE) k ^= EnPassantKeys[st->epSquare];
  if (toMove == BLACK) k ^= SideKey;
  return k;
}

// Covers pawns of both colours and nothing else, neither the kings nor the side to move, so it
// changes only when a pawn moves, is captured or promotes.
Key Position::recompute_pawn_key() const {
  Key k = 0;
  for (Bitboard b = pieces(PAWN); b;) {
    const Square s = pop_first_bit(&b);
    k ^= PieceKeys[color_of(piece_on(s))][PAWN][s];
  }
  return k;
}

// Here the last index of the piece keys is a running number, not a square: two white knights
// contribute entries 0 and 1. Where the pieces stand does not matter, and removing one means
// XORing the entry at the reduced count. Kings are left out since each side has exactly one.
Key Position::recompute_material_key() const {
  Key k = 0;
  for (Color c = WHITE; c <= BLACK; ++c)
    for (PieceType pt = PAWN; pt <= QUEEN; ++pt)
      for (int i = 0; i < piece_count(c, pt); ++i) k ^= PieceKeys[c][pt][i];
  return k;
}

Score Position::recompute_psq_score() const {
  Score s = SCORE_ZERO;
  for (Bitboard b = allPieces; b;) {
    const Square sq = pop_first_bit(&b);
    s += PieceSquareScore[piece_on(sq)][sq];
  }
  // The side to move is worth half a tempo for its own side, so passing the turn shifts the score
  // by the whole bonus.
  return s + (toMove == WHITE ? HalfTempo : -HalfTempo);
}

Value Position::recompute_non_pawn_material(Color c) const {
  return piece_count(c, KNIGHT) * KnightValueMidgame + piece_count(c, BISHOP) * BishopValueMidgame +
         piece_count(c, ROOK) * RookValueMidgame + piece_count(c, QUEEN) * QueenValueMidgame;
}

bool Position::pos_is_ok(int* failedStep) const {
  int dummy;
  // Holds the number of the test in progress, so a false result leaves the failing test's number
  // with the caller and success leaves 0.
  int& step = failedStep ? *failedStep : dummy;
  step = 1;
  if (toMove != WHITE && toMove != BLACK) return false;
  step = 2;
  if (!square_is_ok(king_square(WHITE)) || piece_on(king_square(WHITE)) != WK) return false;
  step = 3;
  if (!square_is_ok(king_square(BLACK)) || piece_on(king_square(BLACK)) != BK) return false;
  step = 8;
  if (st->epSquare != NO_SQUARE && relative_rank(toMove, st->epSquare) != RANK_6) return false;
  step = 0;
  return true;
}

// The thorough counterpart of pos_is_ok: it rebuilds every derived value and compares. It stands
// in assertions after each move made or unmade, which catches an incremental update that went
// wrong right where it happened.
bool Position::state_is_consistent() const {
  if (!pos_is_ok()) return false;
  // Placement: board, bitboards, counts and lists describe the same pieces.
  Bitboard all = 0;
  for (Square s = SQ_A1; s <= SQ_H8; ++s) {
    const Piece p = squares[s];
    if (p == NO_PIECE) continue;
    if (type_of(p) < PAWN || type_of(p) > KING) return false;
    if (!(typeSets[type_of(p)] & colorSets[color_of(p)] & SquareMask[s])) return false;
    // The board and the lists must point at each other: the slot recorded for a square has to name
    // that same square.
    if (listIndex[s] < 0 || listIndex[s] >= counts[p] || squaresOf[p][listIndex[s]] != s) return false;
    all |= SquareMask[s];
  }
  if (all != allPieces || (colorSets[WHITE] | colorSets[BLACK]) != all || (colorSets[WHITE] & colorSets[BLACK]))
    return false;
  Bitboard types = 0;
  // Adds the sets instead of joining them with OR, so a square held by two types carries into
  // another bit and does not slip through.
  for (int pt = PAWN; pt <= KING; ++pt) types += typeSets[pt];
  if (types != all || typeSets[0] || typeSets[7]) return false;
  for (int p = 0; p < 16; ++p) {
    const int c = (p & 7) >= PAWN && (p & 7) <= KING ? count_bits(pieces(PieceType(p & 7), Color(p >> 3))) : 0;
    if (counts[p] != c) return false;
    // Unused slots must hold NO_SQUARE, the state in which reset and remove_piece_from_list leave
    // them.
    for (int i = counts[p]; i < 16; ++i)
      if (squaresOf[p][i] != NO_SQUARE) return false;
  }
  // Incremental state against a recomputation.
  return st->positionKey == recompute_key() && st->pawnStructureKey == recompute_pawn_key() &&
         st->pieceCountKey == recompute_material_key() && st->psqScore == recompute_psq_score() &&
         st->nonPawnMaterial[WHITE] == recompute_non_pawn_material(WHITE) &&
         st->nonPawnMaterial[BLACK] == recompute_non_pawn_material(BLACK) &&
         st->checkers == (attackers_of(king_square(toMove), allPieces) & pieces(flip(toMove)));
}

// ---------------------------------------------------------------- attacks

Bitboard Position::attackers_of(Square s, Bitboard occ) const {
  // Looks outward from the square: a piece on s that reaches an enemy of the same kind is also
  // reached by it, and for pawns the colour is swapped. Both sides are returned. The occupancy may
  // be hypothetical, but the piece sets are the current ones, so a caller that took a piece out of
  // occ must mask it out of the result, as see does.
  return (StepAttackSet[WP][s] & pieces(PAWN, BLACK)) | (StepAttackSet[BP][s] & pieces(PAWN, WHITE)) |
         (StepAttackSet[WN][s] & pieces(KNIGHT)) | (rook_attacks(s, occ) & pieces(ROOK, QUEEN)) |
         (bishop_attacks(s, occ) & pieces(BISHOP, QUEEN)) | (StepAttackSet[WK][s] & pieces(KING));
}

// Only sliders look at the occupancy. For a pawn the result is its capture squares, never its
// pushes, which is why the coloured piece is needed.
Bitboard Position::attacks_from(Piece pc, Square s, Bitboard occ) {
  VK_ASSERT(square_is_ok(s));
  switch (type_of(pc)) {
    case BISHOP: return bishop_attacks(s, occ);
    case ROOK: return rook_attacks(s, occ);
    case QUEEN: return queen_attacks(s, occ);
    default: return StepAttackSet[pc][s];
  }
}

bool Position::move_attacks_square(Move m, Square s) const {
  VK_ASSERT(is_ok(m) && square_is_ok(s));
  const Square from = from_sq(m), to = to_sq(m);
  VK_ASSERT(!square_is_empty(from));
  // The board as it stands once the piece has left and arrived, with the mover itself still read
  // from its old square.
  const Bitboard occ = allPieces ^ SquareMask[from] ^ SquareMask[to];
  const Piece pc = piece_on(from);
  if (attacks_from(pc, to, occ) & SquareMask[s]) return true;
  const Color c = color_of(pc);
  const Bitboard xray = (rook_attacks(s, occ) & pieces(ROOK, QUEEN, c)) |
                        (bishop_attacks(s, occ) & pieces(BISHOP, QUEEN, c));
  // Sliders that already reached s before the move do not count. With a rook on a1 and a bishop on
  // a4, moving the bishop to b5 opens the file, so a move attacking a8 is found through the rook.
  return xray && (xray & ~queen_attacks(s, allPieces)) != 0;
}

namespace {

// Pieces of blockerColor that alone stand between the king on ksq and a
// slider of sliderColor.
inline Bitboard hidden_blockers(const Position& pos, Square ksq, Color sliderColor, Color blockerColor) {
  // Sliders are first taken as if the board were empty, which finds those on a shared line however
  // many pieces stand between.
  Bitboard candidates = ((pos.pieces(BISHOP, QUEEN) & EmptyBoardAttacks[BISHOP][ksq]) |
                         (pos.pieces(ROOK, QUEEN) & EmptyBoardAttacks[ROOK][ksq])) &
                        pos.pieces(sliderColor);
  Bitboard result = 0;
  const Bitboard occ = pos.occupied_squares();
  while (candidates) {
    const Square c = pop_first_bit(&candidates);
    const Bitboard b = BetweenMask[ksq][c] & occ;
    // An empty result means the slider already attacks the king, and two or more pieces mean that
    // no single move opens the line. With a king on e1, a rook on e8 and only a knight on e4
    // between, the knight is the answer.
    if (b && !more_than_one(b) && (b & pos.pieces(blockerColor))) result |= b;
  }
  return result;
}

}  // namespace

// Our own pieces that shield the enemy king from our own sliders: moving one off the line uncovers
// a check.
Bitboard Position::discovered_check_candidates() const {
  return hidden_blockers(*this, king_square(flip(toMove)), toMove, toMove);
}

// Our pieces that shield our king from an enemy slider. They may still move along that line, which
// pl_move_is_legal decides.
Bitboard Position::pinned_pieces() const {
  return hidden_blockers(*this, king_square(toMove), flip(toMove), toMove);
}

// Gathers what many moves of one position need, so it is computed once. It describes the board
// before the move and is out of date as soon as one is made.
CheckInfo::CheckInfo(const Position& pos) {
  const Color them = flip(pos.side_to_move());
  const Square ksq = pos.king_square(them);
  pinned = pos.pinned_pieces();
  dcCandidates = pos.discovered_check_candidates();
  const Bitboard occ = pos.occupied_squares();
  checkSquares[NO_PIECE_TYPE] = 0;
  // Seen from the enemy king, with the king's own colour of pawn: the squares that pawn would
  // attack are those from which our pawns give check.
  checkSquares[PAWN] = StepAttackSet[make_piece(them, PAWN)][ksq];
  checkSquares[KNIGHT] = StepAttackSet[WN][ksq];
  checkSquares[BISHOP] = bishop_attacks(ksq, occ);
  checkSquares[ROOK] = rook_attacks(ksq, occ);
  checkSquares[QUEEN] = checkSquares[BISHOP] | checkSquares[ROOK];
  // A king never checks directly, and the unused type slots are zero too, so a lookup by any piece
  // type is defined.
  checkSquares[KING] = 0;
  checkSquares[7] = 0;
}

// The part of move_gives_check past its direct-check test: castling, a
// move of a discovered-check candidate, promotions and en passant.
bool Position::gives_check_otherwise(Move m, const CheckInfo& ci) const {
  const Square from = from_sq(m), to = to_sq(m);
  const Piece pc = piece_on(from);
  const PieceType pt = type_of(pc);
  const Color us = toMove;
  const Square ksq = king_square(flip(us));

  if (is_castle(m)) {
    // Decided on the board after castling: the rook may check, and so may a
    // slider whose line the king has left (in Chess960 the king may also
    // stay on its square).
    const bool shortSide = from < to;
    const Square kto = castle_king_to(us, shortSide), rto = castle_rook_to(us, shortSide);
    const Bitboard b = (allPieces & ~SquareMask[from] & ~SquareMask[to]) | SquareMask[rto] | SquareMask[kto];
    const Bitboard rooks = (pieces(ROOK, QUEEN, us) & ~SquareMask[to]) | SquareMask[rto];
    return (rook_attacks(ksq, b) & rooks) || (bishop_attacks(ksq, b) & pieces(BISHOP, QUEEN, us));
  }

  // A candidate other than a pawn or king always uncovers the check. A knight never stays on its
  // line, and a slider able to move along the line would already be attacking the king itself.
  // Pawns and kings can step along it and keep it closed.
  if (ci.dcCandidates & SquareMask[from]) {
    if ((pt != PAWN && pt != KING) || !aligned(from, to, ksq)) return true;
  }

  switch (move_kind(m)) {
    case 0: return false;
    case PROMOTION_FLAG:
      // The pawn's old square is emptied first, so the new piece sees through it: a pawn going
      // from e7 to e8 as a queen checks a king on e1 when the file is otherwise empty.
      return (attacks_from(make_piece(us, promotion_type(m)), to, allPieces ^ SquareMask[from]) & SquareMask[ksq]) != 0;
    case EN_PASSANT_FLAG: {
      // Two squares empty at once, and the captured pawn may have been part of the shield, which
      // discovered_check_candidates does not cover. So the lines are tested on the board after the
      // capture.
      const Square capsq = make_square(file_of(to), rank_of(from));
      const Bitboard b = (allPieces ^ SquareMask[from] ^ SquareMask[capsq]) | SquareMask[to];
      return (rook_attacks(ksq, b) & pieces(ROOK, QUEEN, us)) || (bishop_attacks(ksq, b) & pieces(BISHOP, QUEEN, us));
    }
    default:
      return false;
  }
}

// Only settles whether the mover's own king is left in check; the move must already be
// pseudo-legal. The caller passes the pinned set so that it is computed once per position.
bool Position::pl_move_is_legal(Move m, Bitboard pinned) const {
  VK_ASSERT(is_ok(m));
  VK_ASSERT(pinned == pinned_pieces());
  const Color us = toMove, them = flip(us);
  const Square from = from_sq(m), to = to_sq(m);
  VK_ASSERT(color_of(piece_on(from)) == us);
  const Square ksq = king_square(us);

  // The pin test cannot see two pawns leaving one rank together. With a king on a5, its pawn on
  // b5, an enemy pawn on c5 and an enemy rook on h5, neither pawn is pinned, yet capturing on c6
  // exposes the king.
  if (is_enpassant(m)) {
    const Square capsq = to + (us == WHITE ? -8 : 8);
    VK_ASSERT(to == ep_square() && piece_on(from) == make_piece(us, PAWN));
    VK_ASSERT(piece_on(capsq) == make_piece(them, PAWN) && piece_on(to) == NO_PIECE);
    const Bitboard b = (allPieces ^ SquareMask[from] ^ SquareMask[capsq]) | SquareMask[to];
    return !(rook_attacks(ksq, b) & pieces(ROOK, QUEEN, them)) && !(bishop_attacks(ksq, b) & pieces(BISHOP, QUEEN, them));
  }

  // Castling passes without a test, so its producer has to have checked the squares the king
  // crosses. Other king moves only need an unattacked target.
  if (from == ksq) return is_castle(m) || !(attackers_of(to, allPieces) & pieces(them));

  // A pinned piece is free to move while it stays on the line through its king, which includes
  // capturing the pinning piece.
  return !pinned || !(pinned & SquareMask[from]) || aligned(from, to, ksq);
}

// ---------------------------------------------------------------- making moves

void Position::add_piece_to_list(Piece p, Square s) {
  // The count before the increment is both the new slot and, in the material key, the index of the
  // entry for the added piece.
  listIndex[s] = counts[p];
  squaresOf[p][counts[p]] = s;
  counts[p] += 1;
}

// The piece pc goes from one square to the other, keeping its list slot.
void Position::move_piece(Piece pc, Square from, Square to) {
  // XOR swaps the two squares only if the target bit is clear, so a captured piece has to be taken
  // out of the bitboards before this is called.
  const Bitboard fromTo = SquareMask[from] ^ SquareMask[to];
  typeSets[type_of(pc)] ^= fromTo;
  colorSets[color_of(pc)] ^= fromTo;
  allPieces ^= fromTo;
  squares[to] = pc;
  squares[from] = NO_PIECE;
  listIndex[to] = listIndex[from];
  squaresOf[pc][listIndex[to]] = to;
}

void Position::remove_piece_from_list(Piece p, Square s) {
  // The last entry fills the hole, which keeps the list dense without shifting. Removing slot 0 of
  // three moves slot 2 there. List order is therefore not preserved: a capture and its undo can
  // leave the same squares in another order.
  const int n = --counts[p];
  const Square last = squaresOf[p][n];
  listIndex[last] = listIndex[s];
  squaresOf[p][listIndex[s]] = last;
  // Must come after the hole is filled: when the removed piece is itself the last entry, both
  // writes hit the same slot and the slot has to end up empty.
  squaresOf[p][n] = NO_SQUARE;
}

// Hints for the pawn and material entries of the new keys. A key that the
// move left as it was names an entry the search has most likely just probed,
// so only a changed key is worth a hint.
void Position::prefetch_after_move(bool pawnsChanged, bool materialChanged) const {
#if VELKOR_PREFETCH
  if (pawnsChanged && BoardPrefetch.pawnEntry) prefetch(BoardPrefetch.pawnEntry(ownerThread, st->pawnStructureKey));
  if (materialChanged && BoardPrefetch.materialEntry)
    prefetch(BoardPrefetch.materialEntry(ownerThread, st->pieceCountKey));
#else
  (void)pawnsChanged;
  (void)materialChanged;
#endif
}

// For callers without a CheckInfo at hand. The search-friendly form below takes one, which saves
// rebuilding it for each move of a position.
void Position::do_move(Move m, StateInfo& newSt) {
  const CheckInfo ci(*this);
  do_move(m, newSt, ci, move_gives_check(m, ci));
}

// The caller owns newSt and must keep it alive and unchanged until undo_move, because st points
// into it. Both ci and moveIsCheck must describe the position before the move; when moveIsCheck is
// false, no checkers are looked for.
void Position::do_move(Move m, StateInfo& newSt, const CheckInfo& ci, bool moveIsCheck) {
  VK_ASSERT(is_ok(m));
  VK_ASSERT(&newSt != st);
  set_nodes_searched(nodes_searched() + 1);

  // Copy the leading group of fields, up to and including epSquare. The
  // counters are counted on from the old record: read back from the fresh
  // copy, they would straddle two of its stores and stall the processor.
  std::memcpy(&newSt, st, offsetof(StateInfo, positionKey));
  // Everything from positionKey on is not copied, so those fields have to be written here or in
  // do_castle_move.
  newSt.fiftyMoveCount = st->fiftyMoveCount + 1;
  newSt.pliesSinceNull = st->pliesSinceNull + 1;
  Key k = st->positionKey ^ SideKey;
  newSt.previous = st;
  st = &newSt;

  if (is_castle(m)) {
    // Castling takes its own path; the key stored here already has the side to move toggled, and
    // do_castle_move continues from it.
    st->positionKey = k;
    do_castle_move<true>(m);
    return;
  }

  const Color us = toMove, them = flip(us);
  const Square from = from_sq(m), to = to_sq(m);
  const Piece pc = piece_on(from);
  const PieceType pt = type_of(pc);
  const bool ep = is_enpassant(m);
  // An en-passant target is empty, so the captured type must be given explicitly. For quiet moves
  // this is zero, which skips the capture block.
  const PieceType capture = ep ? PAWN : type_of(piece_on(to));
  VK_ASSERT(color_of(pc) == us);
  VK_ASSERT(piece_on(to) == NO_PIECE || color_of(piece_on(to)) != us);
  VK_ASSERT(capture != KING);

  if (capture) {
    Square capsq = to;
    if (ep) {
      capsq = to + (us == WHITE ? -8 : 8);
      VK_ASSERT(pt == PAWN && to == st->epSquare && relative_rank(us, to) == RANK_6);
      VK_ASSERT(piece_on(to) == NO_PIECE && piece_on(capsq) == make_piece(them, PAWN));
      // The victim of an ordinary capture is overwritten when the mover arrives. The en-passant
      // victim stands on another square and has to be cleared by itself.
      squares[capsq] = NO_PIECE;
    }
    const Piece captured = make_piece(them, capture);
    if (capture == PAWN)
      st->pawnStructureKey ^= PieceKeys[them][PAWN][capsq];
    else
      st->nonPawnMaterial[them] -= MidgameValue[capture];
    // The victim leaves the bitboards before move_piece, whose XOR would otherwise clear the
    // target square instead of setting it.
    typeSets[capture] ^= SquareMask[capsq];
    colorSets[them] ^= SquareMask[capsq];
    allPieces ^= SquareMask[capsq];
    remove_piece_from_list(captured, capsq);
    // Follows the list removal on purpose: the reduced count is the index of the entry to take
    // out. With two knights down to one, that is entry 1.
    st->pieceCountKey ^= PieceKeys[them][capture][counts[captured]];
    k ^= PieceKeys[them][capture][capsq];
    st->psqScore -= PieceSquareScore[captured][capsq];
    st->fiftyMoveCount = 0;
  }

  k ^= PieceKeys[us][pt][from] ^ PieceKeys[us][pt][to];

  // The right to capture en passant lasts one move, so the old square leaves both the record and
  // the key whatever is played.
  if (st->epSquare != NO_SQUARE) {
    k ^= EnPassantKeys[st->epSquare];
    st->epSquare = NO_SQUARE;
  }

  if (st->castleFlags) {
    // The target square counts as well as the origin, so capturing a rook on its castling square
    // takes the right away just as moving it does.
    const int cm = castleMaskAt[from] & castleMaskAt[to];
    if (cm != CASTLE_ALL) {
      const int nf = st->castleFlags & cm;
      k ^= CastleKeys[st->castleFlags] ^ CastleKeys[nf];
      st->castleFlags = nf;
    }
  }

#if VELKOR_PREFETCH
  // The key can still change below, through a new en-passant square or a promotion. The hint then
  // names another cluster, which costs time but no correctness.
  if (BoardPrefetch.transpositionCluster) prefetch(BoardPrefetch.transpositionCluster(k));
#endif

  move_piece(pc, from, to);

  if (pt == PAWN) {
    // Numbers differ in just this bit for a double step: e2 is 12 and e4 is 28, while the single
    // step to e3, 20, gives 24.
    if ((int(to) ^ int(from)) == 16) {
      const Square jumped = Square((int(from) + int(to)) / 2);
      // The square is recorded only when an enemy pawn stands ready to capture there. Otherwise
      // the position keeps the key it would have without the double step, so that repetitions are
      // recognised.
      if (StepAttackSet[make_piece(us, PAWN)][jumped] & pieces(PAWN, them)) {
        st->epSquare = jumped;
        k ^= EnPassantKeys[jumped];
      }
    } else if (is_promotion(m)) {
      const PieceType promo = promotion_type(m);
      const Piece newPc = make_piece(us, promo);
      VK_ASSERT(relative_rank(us, to) == RANK_8);
      // move_piece has already brought the pawn to the last rank, so it is replaced there. Colour
      // set and total occupancy need no change.
      remove_piece_from_list(pc, to);
      typeSets[PAWN] ^= SquareMask[to];
      typeSets[promo] |= SquareMask[to];
      squares[to] = newPc;
      // Has to stand between removal and addition: the pawn count is already reduced and the new
      // piece's count not yet raised, and both are then the right entry numbers.
      st->pieceCountKey ^= PieceKeys[us][PAWN][counts[pc]] ^ PieceKeys[us][promo][counts[newPc]];
      add_piece_to_list(newPc, to);
      k ^= PieceKeys[us][PAWN][to] ^ PieceKeys[us][promo][to];
      // Cancels the arrival square that the general pawn update below mixes in, leaving only the
      // pawn's departure. The score line that follows works against the later move update in the
      // same way.
      st->pawnStructureKey ^= PieceKeys[us][PAWN][to];
      st->psqScore += PieceSquareScore[newPc][to] - PieceSquareScore[pc][to];
      st->nonPawnMaterial[us] += MidgameValue[promo];
    }
    st->pawnStructureKey ^= PieceKeys[us][PAWN][from] ^ PieceKeys[us][PAWN][to];
    st->fiftyMoveCount = 0;
  }

  prefetch_after_move(pt == PAWN || capture == PAWN, capture != NO_PIECE_TYPE || is_promotion(m));

  st->psqScore += PieceSquareScore[pc][to] - PieceSquareScore[pc][from];
  // Kept for undo_move, which has no other way of knowing what stood on the target square.
  st->capturedType = capture;
  st->positionKey = k;
  st->checkers = 0;

  if (moveIsCheck) {
    const Square ksq = king_square(them);
    // Promotions and en passant can open or change several lines at once, so their checkers are
    // searched on the finished board.
    if (is_special(m)) {
      st->checkers = attackers_of(ksq, allPieces) & pieces(us);
    } else {
      if (ci.checkSquares[pt] & SquareMask[to]) st->checkers = SquareMask[to];
      if (ci.dcCandidates & SquareMask[from]) {
        // A rook that shields the king along a rank or file would itself have been giving check,
        // so moving a rook can only uncover a diagonal. The bishop test below is the mirror case.
        // Together with a direct check this gives two checkers.
        if (pt != ROOK) st->checkers |= rook_attacks(ksq, allPieces) & pieces(ROOK, QUEEN, us);
        if (pt != BISHOP) st->checkers |= bishop_attacks(ksq, allPieces) & pieces(BISHOP, QUEEN, us);
      }
    }
  }

  toMove = them;
  st->psqScore += them == WHITE ? TempoBonus : -TempoBonus;
  VK_ASSERT(state_is_consistent());
}

// Only board, bitboards and lists are reversed by hand; keys, scores, clocks and rights come back
// by returning to the previous record. Moves must be undone in the reverse of the order they were
// made.
void Position::undo_move(Move m) {
  VK_ASSERT(is_ok(m));
  toMove = flip(toMove);
  if (is_castle(m)) {
    do_castle_move<false>(m);
    return;
  }
  const Color us = toMove, them = flip(us);
  const Square from = from_sq(m), to = to_sq(m);
  Piece pc = piece_on(to);
  PieceType pt = type_of(pc);
  const PieceType capture = st->capturedType;
  VK_ASSERT(square_is_empty(from) && color_of(pc) == us && capture != KING);

  // The steps run opposite to do_move: the promoted piece turns back into a pawn on the last rank,
  // then the pawn goes home, then the victim returns.
  if (is_promotion(m)) {
    VK_ASSERT(promotion_type(m) == pt && relative_rank(us, to) == RANK_8);
    remove_piece_from_list(pc, to);
    typeSets[pt] ^= SquareMask[to];
    pc = make_piece(us, PAWN);
    pt = PAWN;
    typeSets[PAWN] |= SquareMask[to];
    squares[to] = pc;
    add_piece_to_list(pc, to);
  }

  move_piece(pc, to, from);

  if (capture) {
    Square capsq = to;
    if (is_enpassant(m)) {
      capsq = to + (us == WHITE ? -8 : 8);
      VK_ASSERT(pt == PAWN && to == st->previous->epSquare && relative_rank(us, to) == RANK_6);
      VK_ASSERT(piece_on(capsq) == NO_PIECE);
    }
    const Piece captured = make_piece(them, capture);
    // Follows move_piece, which empties the target square and would otherwise wipe out the
    // restored piece.
    typeSets[capture] |= SquareMask[capsq];
    colorSets[them] |= SquareMask[capsq];
    allPieces |= SquareMask[capsq];
    squares[capsq] = captured;
    add_piece_to_list(captured, capsq);
  }

  // Done last, since the captured type and the asserted en-passant square are still read through
  // the current record.
  st = st->previous;
  VK_ASSERT(state_is_consistent());
}

template <bool Do>
void Position::do_castle_move(Move m) {
  VK_ASSERT(is_ok(m) && is_castle(m));
  const Color us = toMove;
  // A castling move is coded as the king moving to its own rook's square, so the side is told by
  // comparing the two, and the final squares come from the side alone.
  const Square kfrom = from_sq(m), rfrom = to_sq(m);
  const bool shortSide = kfrom < rfrom;
  const Square kto = castle_king_to(us, shortSide), rto = castle_rook_to(us, shortSide);
  const Piece king = make_piece(us, KING), rook = make_piece(us, ROOK);

  // Source and destination squares of one piece may be the other's, so empty
  // both sources first, then fill both destinations.
  const Square kSrc = Do ? kfrom : kto, kDst = Do ? kto : kfrom;
  const Square rSrc = Do ? rfrom : rto, rDst = Do ? rto : rfrom;
  VK_ASSERT(piece_on(kSrc) == king && piece_on(rSrc) == rook);
  // Both slots are read before any square is written. With a king on f1 and a rook on g1, short
  // castling swaps the two, and the first write would destroy the other's slot.
  const int kIdx = listIndex[kSrc], rIdx = listIndex[rSrc];
  typeSets[KING] = (typeSets[KING] & ~SquareMask[kSrc]) | SquareMask[kDst];
  typeSets[ROOK] = (typeSets[ROOK] & ~SquareMask[rSrc]) | SquareMask[rDst];
  const Bitboard both = SquareMask[kDst] | SquareMask[rDst];
  colorSets[us] = (colorSets[us] & ~SquareMask[kSrc] & ~SquareMask[rSrc]) | both;
  allPieces = (allPieces & ~SquareMask[kSrc] & ~SquareMask[rSrc]) | both;
  squares[kSrc] = NO_PIECE;
  squares[rSrc] = NO_PIECE;
  squares[kDst] = king;
  squares[rDst] = rook;
  listIndex[kDst] = kIdx;
  listIndex[rDst] = rIdx;
  squaresOf[king][kIdx] = kDst;
  squaresOf[rook][rIdx] = rDst;

  if (Do) {
    Key k = st->positionKey;
    // A piece that stays where it is, as can happen in Chess960, cancels itself out in the key and
    // in the score.
    k ^= PieceKeys[us][KING][kfrom] ^ PieceKeys[us][KING][kto];
    k ^= PieceKeys[us][ROOK][rfrom] ^ PieceKeys[us][ROOK][rto];
    st->psqScore += PieceSquareScore[king][kto] - PieceSquareScore[king][kfrom];
    st->psqScore += PieceSquareScore[rook][rto] - PieceSquareScore[rook][rfrom];
    st->capturedType = NO_PIECE_TYPE;
    if (st->epSquare != NO_SQUARE) {
      k ^= EnPassantKeys[st->epSquare];
      st->epSquare = NO_SQUARE;
    }
    // The king's mask alone is enough here, as it carries every right granted to that king.
    const int nf = st->castleFlags & castleMaskAt[kfrom];
    k ^= CastleKeys[st->castleFlags] ^ CastleKeys[nf];
    st->castleFlags = nf;
    st->fiftyMoveCount = 0;
    st->positionKey = k;
#if VELKOR_PREFETCH
    if (BoardPrefetch.transpositionCluster) prefetch(BoardPrefetch.transpositionCluster(k));
#endif
    const Color them = flip(us);
    // Recomputed in full, since the rook or a slider behind the king's old square may be the one
    // giving check.
    st->checkers = attackers_of(king_square(them), allPieces) & pieces(us);
    toMove = them;
    st->psqScore += them == WHITE ? TempoBonus : -TempoBonus;
  } else {
    st = st->previous;
  }
  VK_ASSERT(state_is_consistent());
}

template <bool Do>
void Position::do_null_move(StateInfo& backup) {
  if (Do) {
    // Passing while in check would leave the king to be captured, so the caller must test first.
    // That also lets the checkers field stay as it is, empty.
    VK_ASSERT(!in_check());
    // No new record is linked in: the current one is changed in place and just these five fields
    // are saved. The undo needs the same backup, and its other fields hold nothing of use.
    backup.positionKey = st->positionKey;
    backup.epSquare = st->epSquare;
    backup.psqScore = st->psqScore;
    backup.fiftyMoveCount = st->fiftyMoveCount;
    backup.pliesSinceNull = st->pliesSinceNull;
    toMove = flip(toMove);
    if (st->epSquare != NO_SQUARE) st->positionKey ^= EnPassantKeys[st->epSquare];
    st->positionKey ^= SideKey;
#if VELKOR_PREFETCH
    if (BoardPrefetch.transpositionCluster) prefetch(BoardPrefetch.transpositionCluster(st->positionKey));
#endif
    st->epSquare = NO_SQUARE;
    // Stops is_drawn from looking for repetitions across the pass.
    st->pliesSinceNull = 0;
    st->fiftyMoveCount += 1;
    st->psqScore += toMove == WHITE ? TempoBonus : -TempoBonus;
  } else {
    st->positionKey = backup.positionKey;
    st->epSquare = backup.epSquare;
    st->psqScore = backup.psqScore;
    st->fiftyMoveCount = backup.fiftyMoveCount;
    st->pliesSinceNull = backup.pliesSinceNull;
    toMove = flip(toMove);
  }
  VK_ASSERT(state_is_consistent());
}

// The template bodies live in this source file, so both forms are instantiated here for callers
// elsewhere.
template void Position::do_null_move<true>(StateInfo&);
template void Position::do_null_move<false>(StateInfo&);

// ---------------------------------------------------------------- static exchange

int Position::see(Move m) const {
  // Returns the material the moving side nets on the target square, in midgame values, when both
  // sides capture with their cheapest piece first and may stop at any point. Pins are not
  // considered.
  VK_ASSERT(is_ok(m));
  // The target of a castling move is the mover's own rook, which would otherwise be counted as a
  // capture.
  if (is_castle(m)) return 0;
  const Square from = from_sq(m), to = to_sq(m);
  Bitboard occ = allPieces;
  PieceType captured = type_of(piece_on(to));
  if (is_enpassant(m)) {
    const Square capQq = to + (toMove == WHITE ? -8 : 8);
    VK_ASSERT(captured == NO_PIECE_TYPE && type_of(piece_on(capQq)) == PAWN);
    occ ^= SquareMask[capQq];
    captured = PAWN;
  }
  occ ^= SquareMask[from];
  // Masked with the reduced occupancy because the mover, already lifted off the board, is still in
  // the piece sets.
  Bitboard attackers = attackers_of(to, occ) & occ;

  Color stm = flip(color_of(piece_on(from)));
  Bitboard stmAttackers = attackers & pieces(stm);
  // Nobody can recapture, so the mover keeps the whole value of what it took, or 0 for a quiet
  // move.
  if (!stmAttackers) return MidgameValue[captured];

  // Each entry is the balance for the side making that capture, if the exchange ended there. A
  // rook taking a pawn guarded by a pawn gives 198, then 1270 - 198 = 1072. Walking backwards,
  // each side takes the worse of its gain and the negated reply: min(-1072, 198) = -1072.
  int swapList[32];
  int slIndex = 1;
  swapList[0] = MidgameValue[captured];
  captured = type_of(piece_on(from));

  do {
    // The cheapest attacker of the side to capture; the king last.
    PieceType pt = PAWN;
    while (!(stmAttackers & pieces(pt))) {
      ++pt;
      VK_ASSERT(pt <= KING);
    }
    const Bitboard b = stmAttackers & pieces(pt);
    occ ^= b & (0 - b);
    // Sliders behind the capturer join. Only a line through the capturer's
    // square can open: a diagonal behind a pawn or bishop, a rank or file
    // behind a rook, either behind a queen or king, none behind a knight.
    if (pt == PAWN || pt == BISHOP || pt >= QUEEN) attackers |= bishop_attacks(to, occ) & pieces(BISHOP, QUEEN);
    if (pt == ROOK || pt >= QUEEN) attackers |= rook_attacks(to, occ) & pieces(ROOK, QUEEN);
    attackers &= occ;
    stm = flip(stm);
    stmAttackers = attackers & pieces(stm);

    VK_ASSERT(slIndex < 32);
    swapList[slIndex] = -swapList[slIndex - 1] + MidgameValue[captured];
    ++slIndex;

    // A king may not capture into a square the other side still attacks.
    if (pt == KING && stmAttackers) {
      VK_ASSERT(slIndex < 32);
      // A balance too large for any real exchange makes the walk back reject the king's capture,
      // as if it had not been available.
      swapList[slIndex++] = QueenValueMidgame * 10;
      break;
    }
    captured = pt;
  } while (stmAttackers);

  while (--slIndex) swapList[slIndex - 1] = std::min(-swapList[slIndex], swapList[slIndex - 1]);
  return swapList[0];
}

// ---------------------------------------------------------------- validation, mate, draw

bool Position::is_legal_move(Move m) const {
  // Generates the whole legal list to look for one move, which is slow but accepts any move code,
  // including special ones.
  MoveStack list[MOVE_LIST_SIZE];
  const MoveStack* end = generate<GEN_LEGAL>(*this, list);
  for (const MoveStack* cur = list; cur != end; ++cur)
    if (cur->move == m) return true;
  return false;
}

// Meant for a move that may not belong to this position at all. Special moves get the full
// legality test; ordinary ones are checked against the board, and a pinned mover is still let
// through, so pl_move_is_legal remains necessary.
bool Position::is_pseudo_legal(Move m) const {
  if (is_special(m)) return is_legal_move(m);
  if ((int(m) >> 12) & 3) return false;

  const Color us = toMove, them = flip(us);
  const Square from = from_sq(m), to = to_sq(m);
  const Piece pc = piece_on(from);
  if (pc == NO_PIECE || color_of(pc) != us) return false;
  if (pieces(us) & SquareMask[to]) return false;

  if (type_of(pc) == PAWN) {
    const int diff = int(to) - int(from);
    if ((us == WHITE) != (diff > 0)) return false;
    // A pawn reaching the last rank has to promote, and promotions were handled as special moves
    // above.
    if (rank_of(to) == RANK_8 || rank_of(to) == RANK_1) return false;
    switch (diff) {
      case 7: case 9: case -7: case -9: {
        // The square difference alone would let captures wrap round the edge: h4 plus 9 is a6,
        // seven files away.
        const int df = int(file_of(from)) - int(file_of(to));
        if (!(pieces(them) & SquareMask[to]) || (df != 1 && df != -1)) return false;
        break;
      }
      case 8: case -8:
        if (!square_is_empty(to)) return false;
        break;
      case 16:
        // Arriving on the fourth rank with a step of 16 proves that the pawn started on the
        // second. The square it jumps over must be empty too.
        if (rank_of(to) != RANK_4 || !square_is_empty(to) || !square_is_empty(from + 8)) return false;
        break;
      case -16:
        if (rank_of(to) != RANK_5 || !square_is_empty(to) || !square_is_empty(from - 8)) return false;
        break;
      default:
        return false;
    }
  } else if (!(attacks_from(pc, from, allPieces) & SquareMask[to])) {
    return false;
  }

  if (!in_check()) return true;

  const Square ksq = king_square(us);
  if (from != ksq) {
    // Against two checkers only a king move can help, as one move cannot answer both.
    if (more_than_one(st->checkers)) return false;
    const Square c = first_bit(st->checkers);
    // A single check is met by capturing the checker or by stepping between it and the king. Next
    // to the king, or with a knight checking, no square lies between and only the capture remains.
    return ((BetweenMask[c][ksq] | st->checkers) & SquareMask[to]) != 0;
  }
  // The king is lifted off first, otherwise it would shield its own retreat: from e4, checked by a
  // rook on e8, the step to e3 must be refused.
  return !(attackers_of(to, allPieces ^ SquareMask[from]) & pieces(them));
}

bool Position::is_checkmate() const {
  if (!in_check()) return false;
  MoveStack list[MOVE_LIST_SIZE];
  // An empty list while in check is mate; without the check it would be stalemate, which the test
  // above rules out.
  return generate<GEN_LEGAL>(*this, list) == list;
}

template <bool CheckRepetition>
bool Position::is_drawn() const {
  // Without pawns, a total of at most one bishop means a lone minor piece or bare kings, so nobody
  // can mate. Two knights already exceed the limit.
  if (!pieces(PAWN) && st->nonPawnMaterial[WHITE] + st->nonPawnMaterial[BLACK] <= BishopValueMidgame) return true;
  // Mate delivered by the move that completes the hundred plies still counts, so it takes
  // precedence over the draw.
  if (st->fiftyMoveCount >= 100 && !is_checkmate()) return true;
  if (CheckRepetition) {
    // A repetition cannot reach back beyond a move that reset the clock, nor beyond a pass. The
    // second limit also keeps the walk inside existing records: a position read from text may
    // start with a high clock, but its count since the last pass starts at 0.
    const int e = std::min(st->fiftyMoveCount, st->pliesSinceNull);
    if (e >= 4) {
      // The nearest possible repetition is four plies back, and only every second ply has the same
      // side to move. The pointer starts two records back and moves two more before each
      // comparison, so i = 4 compares the fourth. One earlier occurrence is enough.
      const StateInfo* stp = st->previous->previous;
      for (int i = 4; i <= e; i += 2) {
        stp = stp->previous->previous;
        if (stp->positionKey == st->positionKey) return true;
      }
    }
  }
  return false;
}

// As with the null move, both forms are instantiated here because the body is visible only in this
// source file.
template bool Position::is_drawn<true>() const;
template bool Position::is_drawn<false>() const;

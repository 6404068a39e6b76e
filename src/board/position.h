// The position: piece placement (board array, bitboards and piece lists),
// castling bookkeeping and a chain of per-move state records holding
// everything that cannot be recomputed cheaply when a move is taken back.
#ifndef VELKOR_BOARD_POSITION_H
#define VELKOR_BOARD_POSITION_H

#include <atomic>
#include <cstdint>
#include <string>

#include "board/bitboard.h"
#include "board/types.h"
#include "platform/check.h"

// ---------------------------------------------------------------- global tables

extern Key PieceKeys[2][8][64];  // [colour][type][square]; also [colour][type][count] for the material key
extern Key EnPassantKeys[64];
extern Key CastleKeys[16];
extern Key SideKey;
extern Key ExclusionKey;
// Piece value plus piece-square bonus, from white's point of view for both
// colours.
extern Score PieceSquareScore[16][64];
extern const Score PieceSquareBase[7][64];

extern const Value MidgameValue[17];
extern const Value EndgameValue[17];
constexpr Value PawnValueMidgame = 198;
constexpr Value KnightValueMidgame = 817;
constexpr Value BishopValueMidgame = 836;
constexpr Value RookValueMidgame = 1270;
constexpr Value QueenValueMidgame = 2521;
constexpr Value PawnValueEndgame = 258;
constexpr Value KnightValueEndgame = 846;
constexpr Value BishopValueEndgame = 857;
constexpr Value RookValueEndgame = 1278;
constexpr Value QueenValueEndgame = 2558;
constexpr Score TempoBonus = pack_score(48, 22);

// The letter of each piece by Piece number, a blank for NO_PIECE (16) and a
// dot at 17.
extern const char PieceLetters[19];

// ---------------------------------------------------------------- prefetch seam

// Where the hash tables keep the entry for a key. The owners of those tables
// (transposition table, per-thread pawn and material tables) fill these in
// once the tables exist; a null hook issues no hint. Only builds with
// VELKOR_PREFETCH look at them, and no result depends on them.
struct PrefetchHooks {
  const void* (*transpositionCluster)(Key positionKey);
  const void* (*pawnEntry)(int thread, Key pawnKey);
  const void* (*materialEntry)(int thread, Key materialKey);
};
extern PrefetchHooks BoardPrefetch;

// ---------------------------------------------------------------- state records

struct StateInfo {
  // Copied into the next record by do_move.
  Key pawnStructureKey;
  Key pieceCountKey;
  Value nonPawnMaterial[2];
  int castleFlags;
  int fiftyMoveCount;
  int pliesSinceNull;
  Score psqScore;
  Square epSquare;
  // Set by do_move.
  Key positionKey;
  Bitboard checkers;
  PieceType capturedType;
  StateInfo* previous;
};

class Position;

// Built once per node for the side to move and passed to every
// move_gives_check and do_move of that node.
struct CheckInfo {
  explicit CheckInfo(const Position& pos);

  Bitboard dcCandidates;     // own pieces that alone block an own slider's line to the enemy king
  Bitboard pinned;           // own pieces that alone block an enemy slider's line to the own king
  Bitboard checkSquares[8];  // by type: squares from which such a piece would attack the enemy king
};

// ---------------------------------------------------------------- position

class Position {
 public:
  // Draws every hash key and builds PieceSquareScore. Once, at start-up,
  // after init_bitboard_tables.
  static void init_tables();

  // An empty board; set it up with from_fen or copy before asking anything.
  Position();
  // For FEN texts the engine builds itself (see from_fen_trusted).
  Position(const std::string& fen, bool chess960, int thread);
  // A detached copy for the given thread: see copy().
  Position(const Position& from, int thread) { copy(from, thread); }
  // Copy only through copy(): the current record must move with the copy.
  Position(const Position&) = delete;
  Position& operator=(const Position&) = delete;

  // ---- set-up and text (FEN, diagram, flip)

  // Reads untrusted FEN text. The text is parsed into a temporary position
  // and taken only if it can be a position (see position.cpp); otherwise
  // false is returned, fault (when given) gets a short plain text naming
  // what was wrong, and this position is left exactly as it was. Castling
  // letters and an en-passant square the placement does not support are
  // dropped, not refused.
  bool from_fen(const std::string& fen, bool isChess960, std::string* fault = nullptr);
  // Reads FEN text built by the engine itself, such as the material probes
  // of the endgame registry: pawns on the first or last rank and the side not
  // to move in check are accepted. Structurally unusable text (squares off
  // the board, not one king per side, too many pieces) is still refused with
  // false and this position is left as it was.
  bool from_fen_trusted(const std::string& fen, bool isChess960);
  std::string to_fen_string() const;
  // The diagram of the `d` command on standard output; with a move, first
  // that move in algebraic notation.
  void print_board(Move m = MOVE_NONE) const;
  // Mirrors the board top to bottom and swaps the colours.
  void flip_me();
  // Becomes a detached copy of from, owned by the given thread. The copy's
  // root record is from's current one, whose previous link still leads into
  // from's chain, so the repetition test sees the history.
  void copy(const Position& from, int thread);

  // Building blocks of the set-up routines.
  void reset();
  void place_piece(Piece p, Square s);
  void add_castle_right(Square kingFrom, Square rookFrom);

  // ---- from-scratch state and consistency

  Key recompute_key() const;
  Key recompute_pawn_key() const;
  Key recompute_material_key() const;
  Score recompute_psq_score() const;
  Value recompute_non_pawn_material(Color c) const;
  // Placement and king tests; failedStep gets the number of the failing test
  // (2, 3: a king missing, 8: a bad en-passant square), or 0.
  bool pos_is_ok(int* failedStep = nullptr) const;
  // Every incremental quantity (keys, material, piece-square score,
  // checkers, board/bitboard/list agreement) equals a recomputation from
  // scratch. Slow; the checked build asserts it after every move.
  bool state_is_consistent() const;

  // ---- questions

  Piece piece_on(Square s) const { return squares[s]; }
  bool square_is_empty(Square s) const { return squares[s] == NO_PIECE; }
  Color side_to_move() const { return toMove; }
  Square king_square(Color c) const { return squaresOf[make_piece(c, KING)][0]; }
  Square ep_square() const { return st->epSquare; }
  bool in_check() const { return st->checkers != 0; }
  Bitboard checkers() const { return st->checkers; }
  Value non_pawn_material(Color c) const { return st->nonPawnMaterial[c]; }
  int piece_count(Color c, PieceType pt) const { return counts[make_piece(c, pt)]; }
  // The squares of c's pieces of type pt, piece_count(c, pt) entries, then
  // NO_SQUARE.
  const Square* piece_list(Color c, PieceType pt) const { return squaresOf[make_piece(c, pt)]; }
  Bitboard pieces(PieceType pt) const { return typeSets[pt]; }
  Bitboard pieces(PieceType pt, Color c) const { return typeSets[pt] & colorSets[c]; }
  Bitboard pieces(PieceType a, PieceType b) const { return typeSets[a] | typeSets[b]; }
  Bitboard pieces(PieceType a, PieceType b, Color c) const { return (typeSets[a] | typeSets[b]) & colorSets[c]; }
  Bitboard pieces(Color c) const { return colorSets[c]; }
  Bitboard occupied_squares() const { return allPieces; }
  Bitboard empty_squares() const { return ~allPieces; }
  int thread() const { return ownerThread; }
  bool is_chess960() const { return isChess960 != 0; }
  int game_ply_at_root() const { return gamePlyAtRoot; }

  const StateInfo* state() const { return st; }
  Key key() const { return st->positionKey; }
  Key pawn_key() const { return st->pawnStructureKey; }
  Key material_key() const { return st->pieceCountKey; }
  Key exclusion_key() const { return st->positionKey ^ ExclusionKey; }
  Score psq_score() const { return st->psqScore; }
  PieceType captured_piece_type() const { return st->capturedType; }
  int fifty_move_count() const { return st->fiftyMoveCount; }
  int plies_since_null() const { return st->pliesSinceNull; }
  int castle_flags() const { return st->castleFlags; }
  bool can_castle(int rights) const { return (st->castleFlags & rights) != 0; }
  // Start square of the rook of one castling right (a single CastleFlags bit).
  Square castle_rook_square(int right) const { return castleRookAt[right]; }

  // Read by the timer thread while the searching thread counts.
  int64_t nodes_searched() const { return nodeCount.load(std::memory_order_relaxed); }
  void set_nodes_searched(int64_t n) { nodeCount.store(n, std::memory_order_relaxed); }

  bool is_capture(Move m) const {
    return (!square_is_empty(to_sq(m)) && !is_castle(m)) || is_enpassant(m);
  }
  bool is_capture_or_promotion(Move m) const {
    return is_special(m) ? !is_castle(m) : !square_is_empty(to_sq(m));
  }
  bool pawn_is_passed(Color c, Square s) const {
    return !(pieces(PAWN, flip(c)) & PassedSpanMask[c][s]);
  }
  bool is_passed_pawn_push(Move m) const {
    return piece_on(from_sq(m)) == make_piece(toMove, PAWN) && pawn_is_passed(toMove, to_sq(m));
  }

  // ---- attacks, pins, checks, legality

  Bitboard attackers_of(Square s, Bitboard occupancy) const;
  Bitboard attackers_of(Square s) const { return attackers_of(s, allPieces); }
  static Bitboard attacks_from(Piece pc, Square s, Bitboard occupancy);
  bool move_attacks_square(Move m, Square s) const;
  Bitboard discovered_check_candidates() const;
  Bitboard pinned_pieces() const;
  // Runs for nearly every move searched, so the usual answer is found here
  // and only the rarer cases (a discovered check, a special move) go to the
  // out-of-line remainder.
  bool move_gives_check(Move m, const CheckInfo& ci) const {
    VK_ASSERT(is_ok(m));
    VK_ASSERT(ci.dcCandidates == discovered_check_candidates());
    VK_ASSERT(color_of(piece_on(from_sq(m))) == side_to_move());
    const Square from = from_sq(m), to = to_sq(m);
    // A castling move asks the king's entry, which is empty.
    if (ci.checkSquares[type_of(piece_on(from))] & SquareMask[to]) return true;
    if (!(ci.dcCandidates & SquareMask[from]) && !is_special(m)) return false;
    return gives_check_otherwise(m, ci);
  }
  bool pl_move_is_legal(Move m, Bitboard pinned) const;

  // ---- move-code validation, mate and draw

  // Any 16-bit code; true only for a pseudo-legal move of this position.
  bool is_pseudo_legal(Move m) const;
  bool is_legal_move(Move m) const;
  bool is_checkmate() const;
  // Draw by material, by the fifty-move rule and, with CheckRepetition, by
  // repetition.
  template <bool CheckRepetition>
  bool is_drawn() const;

  // ---- static exchange

  int see(Move m) const;
  // Only the sign matters: a capture of a piece worth at least the capturer
  // never loses, so most captures skip the exchange.
  int see_sign(Move m) const {
    VK_ASSERT(is_ok(m));
    if (MidgameValue[piece_on(to_sq(m))] >= MidgameValue[piece_on(from_sq(m))]) return 1;
    return see(m);
  }

  // ---- making and unmaking moves

  // moveIsCheck must equal move_gives_check(m, ci); newSt belongs to the
  // caller and must stay in place until the matching undo_move.
  void do_move(Move m, StateInfo& newSt, const CheckInfo& ci, bool moveIsCheck);
  void do_move(Move m, StateInfo& newSt);
  void undo_move(Move m);
  // Passes the turn (side to move not in check). Do = true fills backup,
  // Do = false restores from it.
  template <bool Do>
  void do_null_move(StateInfo& backup);

 private:
  template <bool Do>
  void do_castle_move(Move m);
  bool parse_fen(const std::string& fen, bool isChess960, std::string& fault);
  bool parse_placement(const std::string& field, std::string& fault);
  void parse_castling(const std::string& field);
  void parse_en_passant(const std::string& field);
  bool placement_is_sound(std::string& fault) const;
  void finish_setup();
  void add_piece_to_list(Piece p, Square s);
  void move_piece(Piece pc, Square from, Square to);
  void remove_piece_from_list(Piece p, Square s);
  void prefetch_after_move(bool pawnsChanged, bool materialChanged) const;
  bool gives_check_otherwise(Move m, const CheckInfo& ci) const;

  Piece squares[64];
  Bitboard typeSets[8];
  Bitboard colorSets[2];
  Bitboard allPieces;
  int counts[16];
  Square squaresOf[16][16];
  int listIndex[64];
  int castleMaskAt[64];
  Square castleRookAt[16];
  StateInfo rootState;
  std::atomic<int64_t> nodeCount;  // one writer, whole-value reads elsewhere
  int gamePlyAtRoot;
  Color toMove;
  int ownerThread;
  StateInfo* st;
  int isChess960;
};

#endif

#include "frontend/uci.h"

#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/move.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "frontend/benchmark.h"
#include "frontend/identity.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/tt.h"
#include "services/misc.h"
#include "services/ucioption.h"

const std::string InitialFEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

// The state records of the moves of "position" commands. They outlive the
// command: the loop's position, and a search's copy of it, link to them
// for the repetition history. The cursor runs round the ring for good.
constexpr int SETUP_RING_SIZE = 102;
StateInfo SetupStateRing[SETUP_RING_SIZE];
int SetupStateCursor = 0;

// The words of one input line, taken one after the other.
class Words {
 public:
  explicit Words(std::string_view line) : text(line) {}

  bool next(std::string& word) {
    while (at < text.size() && is_space(text[at])) ++at;
    if (at == text.size()) return false;
    size_t start = at;
    while (at < text.size() && !is_space(text[at])) ++at;
    word.assign(text.substr(start, at - start));
    return true;
  }

  // The following words up to the word stop (consumed; null for none) or
  // the end of the line, joined by single blanks.
  std::string join_until(const char* stop) {
    std::string joined, word;
    while (next(word) && !(stop && word == stop)) {
      if (!joined.empty()) joined += ' ';
      joined += word;
    }
    return joined;
  }

 private:
  static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  std::string_view text;
  size_t at = 0;
};

bool read_line(std::string& line) {
  if (!std::getline(std::cin, line)) return false;
  // A controller on any platform may end its lines with CR LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void uci_reply() {
  std::ostringstream text;
  text << "id name " << engine_identity(true) << "\n" << EngineOptions << "\nuciok";
  write_line(text.str());
}

// Sets up the position of a "position" command. A refused command says why
// on an info line and returns false: a FEN that cannot be a position leaves
// the previous position in place, and a move that is not legal where it
// stands ends the list there, leaving the position reached before it.
bool set_position(Position& pos, Words& words) {
  std::string word, fen;
  if (!words.next(word)) word.clear();
  if (word == "startpos") {
    fen = InitialFEN;
    words.next(word);  // "moves"
  } else if (word == "fen") {
    fen = words.join_until("moves");
  } else {
    write_line("info string Invalid position command: startpos or fen expected");
    return false;
  }

  std::string fault;
  if (!pos.from_fen(fen, int(EngineOptions["UCI_Chess960"]) != 0, &fault)) {
    write_line("info string Invalid FEN: " + fault);
    return false;
  }

  for (int place = 1; words.next(word); ++place) {
    Move m = move_from_uci_string(pos, word);
    if (m == MOVE_NONE) {
      write_line("info string Illegal move " + std::to_string(place) + " in the move list: " + word);
      return false;
    }
    CheckInfo ci(pos);
    bool givesCheck = pos.move_gives_check(m, ci);
    pos.do_move(m, SetupStateRing[SetupStateCursor], ci, givesCheck);
    SetupStateCursor = (SetupStateCursor + 1) % SETUP_RING_SIZE;
  }
  return true;
}

void set_option(Words& words) {
  std::string word;
  words.next(word);  // "name"
  std::string name = words.join_until("value");
  std::string value = words.join_until(nullptr);
  if (!EngineOptions.contains(name)) {
    write_line("No such option: " + name);
    return;
  }
  // A button is pressed, and a check named alone is switched on, by "true".
  EngineOptions[name] = value.empty() ? std::string("true") : value;
}

void perft_command(Position& pos, Words& words) {
  std::string word;
  int depth = 0;
  if (!words.next(word) || !parse_int(word, depth)) return;
  // The count exists from one ply on; deeper than any run could finish
  // is refused rather than recursed into.
  if (depth < 1 || depth > MAX_PERFT_PLIES) return;
  int64_t t0 = now_ms();
  uint64_t n = perft_count(pos, depth * ONE_PLY);
  int64_t elapsed = now_ms() - t0;
  int64_t speed = elapsed > 0 ? static_cast<int64_t>(double(n) / (double(elapsed) * 0.001)) : 0;
  write_line("\nNodes " + std::to_string(n) + "\nTime (ms) " + std::to_string(elapsed) + "\nNodes/second " +
             std::to_string(speed));
}

std::string hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%" PRIx64, v);
  return buf;
}

void key_command(const Position& pos) {
  write_line("key: " + hex(pos.key()) + "\nmaterial key: " + hex(pos.material_key()) +
             "\npawn key: " + hex(pos.pawn_key()));
}

// After a refused "position" command the controller believes in a position
// that does not stand here: no move of this one is an answer to it.
void go_command(const Position& pos, bool positionRefused, Words& words) {
  if (positionRefused) {
    Threads.stop_and_wait_main();
    write_line("bestmove (none)");
    return;
  }
  GoLimits limits;
  int time[2] = {0, 0}, inc[2] = {0, 0};
  std::vector<Move> searchMoves;
  std::string word, value;
  struct Field {
    const char* name;
    int* target;
  };
  const Field fields[] = {
      {"wtime", &time[WHITE]},          {"btime", &time[BLACK]},  {"winc", &inc[WHITE]},
      {"binc", &inc[BLACK]},            {"movestogo", &limits.movesToGo},
      {"depth", &limits.depth},         {"nodes", &limits.nodes}, {"movetime", &limits.moveTime},
  };
  bool reading = true;
  while (reading && words.next(word)) {
    if (word == "infinite") {
      limits.infinite = 1;
    } else if (word == "ponder") {
      limits.ponder = 1;
    } else if (word == "searchmoves") {
      while (words.next(word)) searchMoves.push_back(move_from_uci_string(pos, word));
    } else {
      for (const Field& f : fields) {
        if (word != f.name) continue;
        // A value that is not a number ends the reading of the line.
        reading = words.next(value) && parse_int(value, *f.target);
        break;
      }
    }
  }
  limits.time = time[pos.side_to_move()];
  limits.increment = inc[pos.side_to_move()];
  // A search still running is answered first: waiting for it to end by
  // itself would keep this loop from reading a "stop" or "quit" meanwhile.
  Threads.stop_and_wait_main();
  Threads.start_search(pos, limits, searchMoves, true);
}


// Runs one line; false once the loop is to end. positionRefused is set by a
// refused "position" command and cleared by the next sound one.
bool execute(Position& pos, bool& positionRefused, const std::string& line) {
  Words words(line);
  std::string cmd;
  if (!words.next(cmd)) return true;  // a line without words asks for nothing

  if (cmd == "quit" || cmd == "stop") {
    Threads.stop_and_wait_main();
    return cmd != "quit";
  }
  if (cmd == "ponderhit") {
    Threads.ponderhit();
  } else if (cmd == "go") {
    go_command(pos, positionRefused, words);
  } else if (cmd == "ucinewgame") {
    pos.from_fen(InitialFEN, false);
  } else if (cmd == "isready") {
    // A GUI starts the clock once it has this answer: a new hash size is
    // allocated now, while no search runs, and not by the next "go" on time.
    if (Threads[0].sleep_requested) SearchCache.resize(unsigned(int(EngineOptions["Hash"])));
    write_line("readyok");
  } else if (cmd == "position") {
    positionRefused = !set_position(pos, words);
  } else if (cmd == "setoption") {
    set_option(words);
  } else if (cmd == "perft") {
    perft_command(pos, words);
  } else if (cmd == "d") {
    pos.print_board(MOVE_NONE);
  } else if (cmd == "flip") {
    pos.flip_me();
  } else if (cmd == "eval") {
    // Traced with weights and tables of its own: a running search is not
    // disturbed.
    write_line(format_eval_trace(pos));
  } else if (cmd == "key") {
    key_command(pos);
  } else if (cmd == "uci") {
    uci_reply();
  } else {
    write_line("Unknown command: " + line);
  }
  return true;
}

}  // namespace

void uci_command_loop() {
  Position pos(InitialFEN, false, 0);
  bool positionRefused = false;
  std::string line;
  while (read_line(line)) {
    if (!execute(pos, positionRefused, line)) return;
  }
  // The end of input is a "quit".
  Threads.stop_and_wait_main();
}

#include "frontend/benchmark.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/tt.h"
#include "services/misc.h"
#include "services/ucioption.h"

const char* const BenchPositions[BENCH_POSITION_COUNT] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 11",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "rq3rk1/ppp2ppp/1bnpb3/3N2B1/3NP3/7P/PPPQ1PP1/2KR3R w - - 7 14",
    "r1bq1r1k/1pp1n1pp/1p1p4/4p2Q/4Pp2/1BNP4/PPP2PPP/3R1RK1 w - - 2 14",
    "r3r1k1/2p2ppp/p1p1bn2/8/1q2P3/2NPQN2/PPP3PP/R4RK1 b - - 2 15",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "2rqkb1r/ppp2p2/2npb1p1/1N1Nn2p/2P1PP2/8/PP2B1PP/R1BQK2R b KQ - 0 11",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
    "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22",
    "3q2k1/pb3p1p/4pbp1/2r5/PpN2N2/1P2P2P/5PP1/Q2R2K1 b - - 4 26",
};

namespace {

// Appends the non-empty lines of a text file (CR LF or LF ends) to lines;
// false when the file cannot be read, a folder included.
bool read_lines(const std::string& name, std::vector<std::string>& lines) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return false;
  std::string text;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, got);
  bool ok = !std::ferror(file);
  std::fclose(file);
  if (!ok) return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return true;
}

// A run that cannot go on. No search runs, so the threads are idle: join
// them first, so that the process ends with no thread left waiting (some
// emulated platforms crash tearing down waiting threads), then end without
// the exit handlers.
[[noreturn]] void fail(const std::string& message) {
  write_error_line(message);
  Threads.shutdown();
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

uint64_t perft_count(Position& pos, Depth depth) {
  MoveStack moves[MOVE_LIST_SIZE];
  MoveStack* end = generate<GEN_LEGAL>(pos, moves);
  if (depth <= ONE_PLY) return static_cast<uint64_t>(end - moves);

  StateInfo st;
  CheckInfo ci(pos);
  uint64_t sum = 0;
  for (MoveStack* cur = moves; cur != end; ++cur) {
    Move m = cur->move;
    pos.do_move(m, st, ci, pos.move_gives_check(m, ci));
    sum += perft_count(pos, depth - ONE_PLY);
    pos.undo_move(m);
  }
  return sum;
}

void run_bench(int argc, char* argv[]) {
  std::vector<std::string> args = {"128", "1", "12", "default", "depth"};
  for (int i = 2; i < argc && i - 2 < static_cast<int>(args.size()); ++i) args[i - 2] = argv[i];
  const std::string& positionsFile = args[3];
  const std::string& kind = args[4];

  EngineOptions["Hash"] = args[0];
  EngineOptions["Threads"] = args[1];
  EngineOptions["OwnBook"] = std::string("false");

  GoLimits limits;
  int limit = leading_int(args[2]);
  if (kind == "time")
    limits.moveTime = limit > INT32_MAX / 1000 ? INT32_MAX : (limit < INT32_MIN / 1000 ? INT32_MIN : 1000 * limit);
  else if (kind == "nodes")
    limits.nodes = limit;
  else
    limits.depth = limit;

  std::vector<std::string> fens;
  if (positionsFile == "default") {
    fens.assign(std::begin(BenchPositions), std::end(BenchPositions));
  } else {
    if (!read_lines(positionsFile, fens)) {
      fail("Unable to open file " + positionsFile);
    }
  }

  // A count below one ply is not defined, and a deep one would not end: a
  // failure like an unreadable file, which ends the same way.
  if (kind == "perft" && (limit < 1 || limit > MAX_PERFT_PLIES))
    fail("Perft depth must lie between 1 and " + std::to_string(MAX_PERFT_PLIES));

  // An unsound text is skipped: it is neither counted nor searched.
  std::vector<std::string> sound;
  for (const std::string& fen : fens) {
    Position probe;
    if (probe.from_fen(fen, false)) sound.push_back(fen);
  }

  int64_t t0 = now_ms();
  // A table that cannot be had ends the run here, like the failures above,
  // and not on the search thread while this one waits for it; the first
  // search finds it ready.
  const unsigned hashMegabytes = unsigned(int(EngineOptions["Hash"]));
  if (kind != "perft" && !SearchCache.try_resize(hashMegabytes)) fail(TransTable::failure_text(hashMegabytes));
  uint64_t total = 0;
  const size_t n = sound.size();
  for (size_t i = 0; i < n; ++i) {
    Position pos;
    pos.from_fen(sound[i], false);
    write_error_line("\nPosition: " + std::to_string(i + 1) + '/' + std::to_string(n));
    if (kind == "perft") {
      uint64_t count = perft_count(pos, limit * ONE_PLY);
      write_error_line("\nPerft " + std::to_string(limit) + " leaf nodes: " + std::to_string(count));
      total += count;
    } else {
      Threads.start_search(pos, limits, std::vector<Move>(), false);
      total += static_cast<uint64_t>(SearchRootPos.nodes_searched());
    }
  }
  int64_t elapsed = now_ms() - t0;
  int64_t speed = elapsed > 0 ? static_cast<int64_t>(double(total) / (double(elapsed) * 0.001)) : 0;
  write_error_line("\n===========================\nTotal time (ms) : " + std::to_string(elapsed) +
                   "\nNodes searched  : " + std::to_string(total) + "\nNodes/second    : " + std::to_string(speed));
}

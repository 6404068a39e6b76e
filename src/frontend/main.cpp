// Program start: the start-up tables, the threads, the banner, then one of
// three modes chosen by the command line, and an orderly shutdown.
#include <string>

#include "board/bitboard.h"
#include "board/position.h"
#include "eval/bitbase.h"
#include "frontend/benchmark.h"
#include "frontend/identity.h"
#include "frontend/uci.h"
#include "search/search.h"
#include "search/thread.h"
#include "services/misc.h"

int main(int argc, char* argv[]) {
  init_bitboard_tables();
  Position::init_tables();
  kpk_build();
  init_search_tables();
  Threads.start_all();

  write_line(engine_identity(false));

  if (argc <= 1) {
    uci_command_loop();
  } else if (std::string(argv[1]) == "bench") {
    run_bench(argc, argv);
  } else {
    write_error_line(
        "\nUsage: velkor bench [hash size = 128] [threads = 1] "
        "[limit = 12] [fen positions file = default] "
        "[limited by depth, time, nodes or perft = depth]");
  }

  Threads.shutdown();
  return 0;
}

// Program start: the banner, then one of three modes chosen by the command
// line. The command loop and the benchmark join as the board lands.
#include <string>

#include "frontend/identity.h"
#include "frontend/misc.h"
#include "search/search.h"
#include "search/thread.h"

int main(int argc, char* argv[]) {
  init_search_tables();
  Threads.start_all();

  write_line(engine_identity(false));

  if (argc > 1 && std::string(argv[1]) != "bench") {
    write_error_line(
        "\nUsage: velkor bench [hash size = 128] [threads = 1] "
        "[limit = 12] [fen positions file = default] "
        "[limited by depth, time, nodes or perft = depth]");
  }

  Threads.shutdown();
  return 0;
}

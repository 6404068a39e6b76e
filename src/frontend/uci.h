// The UCI command loop: reads standard input line by line until "quit" or
// the end of input and answers on standard output.
#ifndef VELKOR_UCI_H
#define VELKOR_UCI_H

#include <string>

extern const std::string InitialFEN;

void uci_command_loop();

#endif

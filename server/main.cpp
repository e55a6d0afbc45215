// colorballs-scores: the online boards of 컬러볼 over PostgreSQL, fed only by game records it
// replays itself. `colorballs-scores --help` lists the options.
#include <httplib.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "server/http.hpp"
#include "server/options.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = scores::parseOptions(args, std::getenv);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        if (*problem == "help") {
            std::cout << scores::usage();
            return 0;
        }
        std::cerr << "colorballs-scores: " << *problem << "\n" << scores::usage();
        return 2;
    }
    return scores::runServer(std::get<scores::Options>(parsed));
}

#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "server/service.hpp"

namespace scores {

struct Options {
    std::string listen = "127.0.0.1";
    int port = 8040;  // 0: any free port, printed at start
    int threads = 32;
    int readTimeoutSeconds = 5;
    bool trustProxy = false;  // take the client's address from X-Forwarded-For
    // Origins of web pages that may call the service from a browser (CORS); none by default.
    std::vector<std::string> allowedOrigins;
    int waitForDatabaseSeconds = 30;
    ServiceConfig service;
};

// Options from the command line, then the environment (COLORBALLS_SCORES_DB,
// COLORBALLS_SCORES_STANDBY_DB, COLORBALLS_SCORES_KEY_FILE, COLORBALLS_SCORES_KEY); the signing
// key is read from its file here. A string is the problem to report, or "help".
std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args,
                                                const std::function<const char*(const char*)>& env);
std::string usage();

}  // namespace scores

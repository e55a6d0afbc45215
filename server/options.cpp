/*
 * Turns the argument list and the environment into one Options value, or into a string the caller
 * prints instead of starting. The arguments are walked first, with numbers and rate limits checked
 * as they come; the environment then fills in the database strings and the key file path still
 * empty. The signing key is loaded last, since its source depends on both. A missing primary
 * database or a key under 32 bytes ends the parse with a problem.
 */
#include "server/options.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

namespace scores {

namespace {

// The number must fill the whole text: for "12x" from_chars stops at the x, so `end` is short of
// the text's end and the parse fails. An empty text fails too. `out` is written only on success,
// so a refused value leaves the caller's default in place.
bool parseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// "address=600/120": 600 a minute with a burst of 120.
std::string parseLimit(const std::string& text, Limits& limits) {
    // For "address=600/120" eq is 7 and slash is 11, so the name is the first 7 characters, the
    // rate is the 3 characters from 8 and the burst is what follows 11. A slash before the equals
    // sign is refused below, which keeps the length slash - eq - 1 from wrapping around.
    const std::size_t eq = text.find('=');
    const std::size_t slash = text.find('/');
    int perMinute = 0;
    int burst = 0;
    if (eq == std::string::npos || slash == std::string::npos || slash < eq ||
        !parseInt(text.substr(eq + 1, slash - eq - 1), 1, 100'000'000, perMinute) ||
        !parseInt(text.substr(slash + 1), 1, 100'000'000, burst)) {
        return "--limit needs NAME=PER_MINUTE/BURST, got '" + text + "'";
    }
    const std::string name = text.substr(0, eq);
    // Points into the caller's limits, so only the named rule changes and the others keep their
    // values. The rate is stored per second: 600 a minute becomes 10.0, with the burst kept as
    // given.
    RateRule* rule = name == "address"       ? &limits.perAddress
                     : name == "register"    ? &limits.registrations
                     : name == "games"       ? &limits.games
                     : name == "submissions" ? &limits.submissions
                     : name == "nickname"    ? &limits.nicknames
                                             : nullptr;
    if (!rule) {
        return "--limit knows address, register, games, submissions and nickname, not '" + name +
               "'";
    }
    *rule = {perMinute / 60.0, static_cast<double>(burst)};
    return "";
}

// Two digits make one byte, so "0aff" gives the bytes 10 and 255. A pair that does not read as a
// number, or an odd count of digits, gives an empty string, which the caller's length check then
// refuses.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        int value = 0;
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (error != std::errc() || end != hex.data() + i + 2) {
            return {};
        }
        bytes += static_cast<char>(value);
    }
    return hex.size() % 2 == 0 ? bytes : std::string();
}

}  // namespace

// The batch and committer defaults are taken from a default WriterOptions and follow it by
// themselves. The other defaults are written into the text, so a change to one of them must be
// repeated here.
std::string usage() {
    const WriterOptions writer;
    return "usage: colorballs-scores [options]\n"
           "  --db CONNINFO         the primary's libpq connection string (COLORBALLS_SCORES_DB)\n"
           "  --standby-db CONNINFO a streaming standby for board reads\n"
           "                        (COLORBALLS_SCORES_STANDBY_DB)\n"
           "  --key-file PATH       the game ids' signing key, 32 bytes or more\n"
           "                        (COLORBALLS_SCORES_KEY_FILE; or COLORBALLS_SCORES_KEY in hex)\n"
           "  --listen ADDRESS      the address to listen on (127.0.0.1)\n"
           "  --port N              the port (8040; 0 picks a free one)\n"
           "  --threads N           request threads, each holding one connection at a time (32)\n"
           "  --pool N              database connections per pool (8)\n"
           "  --verify-threads N    threads replaying submitted records (0, the default: one\n"
           "                        per CPU the service may run on)\n"
           "  --write-batch N       the most games stored in one commit (" +
           std::to_string(writer.maxBatch) +
           ")\n"
           "  --committers N        connections committing batches at the same time (" +
           std::to_string(writer.committers) +
           ")\n"
           "  --read-timeout S      seconds a client may take to send a request (5)\n"
           "  --trust-proxy         take the client's address from X-Forwarded-For (behind the\n"
           "                        reverse proxy only)\n"
           "  --allow-origin ORIGIN a web page's origin (https://example.org) whose scripts may\n"
           "                        call the service (CORS); repeatable, none by default\n"
           "  --limit NAME=M/B      a rate limit: M a minute, bursts of B; NAME is address,\n"
           "                        register, games, submissions or nickname\n"
           "  --wait-db S           seconds to wait for the database at start (30)\n"
           "On start it prints 'listening on http://ADDRESS:PORT' once it accepts requests.\n";
}

std::variant<Options, std::string> parseOptions(
    const std::vector<std::string>& args, const std::function<const char*(const char*)>& env) {
    Options options;
    std::string keyFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // main compares the returned string with exactly "help" to print the usage with status 0.
        // Arguments are read in order, so a bad one before --help is reported instead.
        if (arg == "--help" || arg == "-h") {
            return std::string("help");
        }
        if (arg == "--trust-proxy") {
            options.trustProxy = true;
            continue;
        }
        // Options without a value must be handled above this point, because everything below
        // consumes the next argument. An unknown option in last place also ends here, hence the
        // wording of the message.
        if (i + 1 >= args.size()) {
            return "option " + arg + " needs a value (or is not known)";
        }
        // The next argument is taken as the value even when it starts with dashes. When an option
        // is repeated the last value wins, except that --allow-origin collects them and --limit
        // sets one named rule at a time.
        const std::string& value = args[++i];
        bool good = true;
        if (arg == "--db") {
            options.service.primary = value;
        } else if (arg == "--standby-db") {
            options.service.standby = value;
        } else if (arg == "--key-file") {
            keyFile = value;
        } else if (arg == "--allow-origin") {
            options.allowedOrigins.push_back(value);
        } else if (arg == "--listen") {
            options.listen = value;
        } else if (arg == "--port") {
            good = parseInt(value, 0, 65535, options.port);
        } else if (arg == "--threads") {
            good = parseInt(value, 1, 1024, options.threads);
        } else if (arg == "--pool") {
            // parseInt writes an int while the field is a size_t, so the value goes through a
            // local. On a refused value the 0 is stored, but the check of `good` below returns
            // before these options can be used.
            int pool = 0;
            good = parseInt(value, 1, 1024, pool);
            options.service.poolSize = static_cast<std::size_t>(pool);
        } else if (arg == "--verify-threads") {
            int verifiers = 0;
            good = parseInt(value, 0, 1024, verifiers);
            options.service.verifyThreads = static_cast<std::size_t>(verifiers);
        } else if (arg == "--write-batch" || arg == "--committers") {
            int count = 0;
            good = parseInt(value, 1, 100'000, count);
            (arg == "--write-batch" ? options.service.writer.maxBatch
                                    : options.service.writer.committers) =
                static_cast<std::size_t>(count);
        } else if (arg == "--read-timeout") {
            good = parseInt(value, 1, 3600, options.readTimeoutSeconds);
        } else if (arg == "--wait-db") {
            good = parseInt(value, 0, 3600, options.waitForDatabaseSeconds);
        } else if (arg == "--limit") {
            // parseLimit words its own problem, so it is returned directly instead of through
            // `good`.
            if (auto problem = parseLimit(value, options.service.limits); !problem.empty()) {
                return problem;
            }
        } else {
            return "unknown option " + arg;
        }
        if (!good) {
            return "option " + arg + " got an unusable value '" + value + "'";
        }
    }
    // The environment is asked only for what is still empty, so the command line wins. An option
    // given with an empty value counts as not given.
    if (options.service.primary.empty() && env("COLORBALLS_SCORES_DB")) {
        options.service.primary = env("COLORBALLS_SCORES_DB");
    }
    if (options.service.standby.empty() && env("COLORBALLS_SCORES_STANDBY_DB")) {
        options.service.standby = env("COLORBALLS_SCORES_STANDBY_DB");
    }
    if (keyFile.empty() && env("COLORBALLS_SCORES_KEY_FILE")) {
        keyFile = env("COLORBALLS_SCORES_KEY_FILE");
    }
    if (options.service.primary.empty()) {
        return std::string("no database: give --db or COLORBALLS_SCORES_DB");
    }
    // A key file, named by either source, takes precedence over the hex variable. Its bytes become
    // the key unchanged, so a newline at the end of the file is part of the key, and hosts that
    // share a key need identical files.
    if (!keyFile.empty()) {
        std::ifstream file(keyFile, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        if (!file) {
            return "cannot read the key file " + keyFile;
        }
        options.service.key = bytes.str();
    } else if (const char* hex = env("COLORBALLS_SCORES_KEY")) {
        options.service.key = fromHex(hex);
    }
    // The length counts decoded bytes: a key given in hex needs at least 64 digits.
    if (options.service.key.size() < 32) {
        // The key itself is never quoted.
        return std::string("the signing key is missing or shorter than 32 bytes");
    }
    return options;
}

}  // namespace scores

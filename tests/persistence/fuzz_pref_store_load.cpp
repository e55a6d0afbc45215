// libFuzzer target: the preference store's load path. The input describes a database file, one
// instruction a line (unknown lines are skipped):
//     layout N | extra N | version N          the table's layout, an object beside it, the mark
//     int KEY N | real KEY X | text KEY REST | blob KEY HEX | null KEY      a row
//     damage OFFSET BYTE                      a byte of the finished file overwritten
//     write KEY REST                          what the store then writes
// and the store opens it. Whatever the file, opening must not crash; the store's own layout
// is read back row for row, any other layout is moved aside untouched; and whatever the store
// decided, what it then writes is saved and read back.
#include <sqlite3.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "tests/persistence/test_support.hpp"

namespace {

using engine::PrefValue;
using engine::SqlitePrefStore;

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// One folder for the process, in memory when the system has /dev/shm.
const std::filesystem::path& workDir() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::filesystem::path made =
            base / ("cb-fuzz-prefs-" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(made);
        return made;
    }();
    return dir;
}

using test::readFile;

// The store's own layout (twice: as it makes it, and as an ordinary table), then others.
constexpr const char* kLayouts[] = {
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
    "CREATE TABLE prefs(key TEXT, value)",
    "CREATE TABLE prefs(key TEXT UNIQUE NOT NULL, value NOT NULL)",
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL, extra)",
    "CREATE TABLE prefs(key TEXT NOT NULL, value NOT NULL, PRIMARY KEY(key, value))",
    "CREATE TABLE prefs(value NOT NULL, key TEXT PRIMARY KEY NOT NULL)",
    "CREATE TABLE prefs(key INTEGER PRIMARY KEY, value NOT NULL)",
    "CREATE TABLE prefs(name TEXT, data)",
    "CREATE TABLE other(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
    "CREATE TABLE t(key, value); CREATE VIEW prefs AS SELECT key, value FROM t",
    "",
};
constexpr std::size_t kOwnLayouts = 2;
// Objects beside the table; only the first leaves the layout the store's own.
constexpr const char* kExtras[] = {
    "",
    "CREATE INDEX prefs_by_value ON prefs(value)",
    "CREATE TRIGGER keep BEFORE DELETE ON prefs BEGIN SELECT RAISE(ABORT, 'kept'); END",
    "CREATE TABLE notes(text)",
};

// Key -> what the store should read back (none: a row it skips).
using Expected = std::map<std::string, std::optional<PrefValue>>;

struct Description {
    std::size_t layout = 0;
    std::size_t extra = 0;
    int version = 1;
    std::vector<std::string> rows;  // the row lines, in order
    std::vector<std::pair<std::size_t, std::uint8_t>> damage;
    std::string key = "fuzz.key";
    std::string text = "written";
};

// Splits off the first space-separated word of `rest`.
std::string_view word(std::string_view& rest) {
    const std::size_t space = rest.find(' ');
    std::string_view first = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    return first;
}

long long number(std::string_view text) {
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

Description describe(std::string_view input) {
    Description d;
    while (!input.empty()) {
        const std::size_t newline = input.find('\n');
        std::string_view line = input.substr(0, newline);
        input = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);
        std::string_view rest = line;
        const std::string_view verb = word(rest);
        if (verb == "layout") {
            d.layout = static_cast<std::size_t>(number(rest)) % std::size(kLayouts);
        } else if (verb == "extra") {
            d.extra = static_cast<std::size_t>(number(rest)) % std::size(kExtras);
        } else if (verb == "version") {
            d.version = static_cast<int>(number(rest) % 16);
        } else if (verb == "damage") {
            const std::string_view offset = word(rest);
            d.damage.emplace_back(static_cast<std::size_t>(number(offset)) % 65536,
                                  static_cast<std::uint8_t>(number(rest)));
        } else if (verb == "write") {
            d.key = std::string(word(rest));
            d.text = std::string(rest);
        } else if (d.rows.size() < 64) {
            d.rows.emplace_back(line);
        }
    }
    return d;
}

// Binds the value of a row line ("int KEY N" and the others) to `statement` at 2 and returns
// what the store should read back for it (none when it cannot represent it); false for a line
// that is no row.
bool bindRow(std::string_view line, sqlite3_stmt* statement, std::string& key,
             std::optional<PrefValue>& value) {
    std::string_view rest = line;
    const std::string_view type = word(rest);
    key = std::string(word(rest));
    const std::string payload(rest);
    value.reset();
    if (type == "int") {
        const long long n = std::strtoll(payload.c_str(), nullptr, 10);
        sqlite3_bind_int64(statement, 2, n);
        if (n >= INT32_MIN && n <= INT32_MAX) {
            value = PrefValue(static_cast<std::int32_t>(n));
        }
    } else if (type == "real") {
        const double real = std::strtod(payload.c_str(), nullptr);
        sqlite3_bind_double(statement, 2, real);
        if (!std::isfinite(real) || std::fabs(real) <= FLT_MAX) {
            value = PrefValue(static_cast<float>(real));
        }
    } else if (type == "text") {
        sqlite3_bind_text(statement, 2, payload.data(), static_cast<int>(payload.size()),
                          SQLITE_TRANSIENT);
        value = PrefValue(payload);
    } else if (type == "blob") {
        sqlite3_bind_blob(statement, 2, payload.data(), static_cast<int>(payload.size()),
                          SQLITE_TRANSIENT);
    } else if (type == "null") {
        sqlite3_bind_null(statement, 2);
    } else {
        return false;
    }
    return true;
}

Expected writeDatabase(const Description& d, const std::filesystem::path& file) {
    Expected expected;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF", nullptr, nullptr,
                 nullptr);
    std::string schema = kLayouts[d.layout];
    if (d.extra != 0) {
        schema += std::string(";") + kExtras[d.extra];
    }
    sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(d.version)).c_str(), nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &insert,
                       nullptr);
    for (const std::string& line : d.rows) {
        std::string key;
        std::optional<PrefValue> value;
        if (insert == nullptr || !bindRow(line, insert, key, value)) {
            continue;
        }
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) == SQLITE_DONE) {
            expected[key] = std::move(value);
        }
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Description d = describe(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::filesystem::path& dir = workDir();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::filesystem::remove_all(entry.path());
    }
    const std::filesystem::path file = dir / SqlitePrefStore::kFileName;
    // No layout (the extras on prefs then fail too) is a file the store sets up as new.
    const bool emptyFile = kLayouts[d.layout][0] == '\0' && d.extra != 3 && d.version == 0;
    // A negative version mark is no version the store ever wrote.
    const bool own = (d.layout < kOwnLayouts && d.extra == 0 && d.version >= 0) || emptyFile;
    const int version = d.version;
    const Expected expected = writeDatabase(d, file);

    bool damaged = false;
    if (!d.damage.empty()) {
        std::string bytes = readFile(file);
        for (const auto& [offset, byte] : d.damage) {
            if (offset < bytes.size()) {
                bytes[offset] = static_cast<char>(byte);
                damaged = true;
            }
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    const std::string before = readFile(file);
    const std::string& key = d.key;
    const std::string& text = d.text;

    {
        SqlitePrefStore store(dir);
        if (!store.persistent()) {
            // Only a database of a newer version is left alone, untouched.
            require(damaged || version > 1, "a usable file is not used");
            require(readFile(file) == before, "a file left alone was changed");
            return 0;
        }
        const auto aside = test::damagedFiles(dir);
        if (!damaged && version <= 1) {
            require(aside.size() == (own ? 0u : 1u), "moved aside the wrong way");
            if (own) {
                for (const auto& [name, value] : expected) {
                    if (value) {
                        require(store.hasKey(name), "a stored value is lost");
                        if (const auto* number = std::get_if<std::int32_t>(&*value)) {
                            require(store.getInt(name) == *number, "an integer reads wrong");
                        } else if (const auto* real = std::get_if<float>(&*value)) {
                            const float got = store.getFloat(name);
                            require(got == *real || (std::isnan(got) && std::isnan(*real)),
                                    "a float reads wrong");
                        } else {
                            require(store.getString(name) == std::get<std::string>(*value),
                                    "a string reads wrong");
                        }
                    } else {
                        require(!store.hasKey(name), "a value it cannot represent is read");
                    }
                }
            } else {
                require(readFile(aside[0]) == before, "a foreign file was changed");
                for (const auto& [name, value] : expected) {
                    require(!store.hasKey(name), "a foreign file's row is read");
                }
            }
        }
        if (!expected.empty()) {
            store.deleteKey(expected.begin()->first);
        }
        store.setInt("fuzz.count", 7);
        store.setString(key, text);
        require(store.save(), "the store cannot write what it opened");
    }
    SqlitePrefStore again(dir);
    require(again.persistent(), "a saved store does not open again");
    require(again.getInt("fuzz.count") == 7 || key == "fuzz.count", "a saved integer is lost");
    require(again.getString(key) == text, "a saved string is lost");
    if (!expected.empty() && expected.begin()->first != key &&
        expected.begin()->first != "fuzz.count") {
        require(!again.hasKey(expected.begin()->first), "a deleted key came back");
    }
    return 0;
}

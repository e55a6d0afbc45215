#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scores::pg {

// The database could not be reached or broke off: the request is answered 503 and the
// connection is made afresh before its next use.
class Unavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A statement the database refused (a constraint, a bad cast): a fault of the request or of
// the code, not of the connection. `sqlState` is the five-character SQLSTATE.
class QueryError : public std::runtime_error {
  public:
    QueryError(const std::string& message, std::string sqlState)
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    const std::string& sqlState() const { return sqlState_; }

  private:
    std::string sqlState_;
};

// Text parameters of one statement; std::nullopt is SQL NULL. Every value from outside goes
// through here, never into the statement's text.
class Params {
  public:
    Params& add(std::string value);
    Params& add(std::int64_t value);
    Params& addNull();
    // A bytea value, sent in binary.
    Params& addBytes(std::string_view bytes);

    int count() const { return static_cast<int>(values_.size()); }
    const char* const* values() const;
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }

  private:
    std::vector<std::optional<std::string>> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    mutable std::vector<const char*> pointers_;
};

// One result; rows and columns by number, values as text (bytea as its raw bytes).
class Result {
  public:
    explicit Result(PGresult* result) : result_(result) {}
    int rows() const { return PQntuples(result_.get()); }
    bool isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    std::string text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    std::optional<std::int64_t> optionalInteger(int row, int column) const;
    // A bytea column fetched in binary (resultFormat 1).
    std::string bytes(int row, int column) const { return text(row, column); }

  private:
    struct Clear {
        void operator()(PGresult* r) const { PQclear(r); }
    };
    std::unique_ptr<PGresult, Clear> result_;
};

class Connection {
  public:
    // Connects at once; throws Unavailable when it cannot.
    explicit Connection(const std::string& conninfo);

    // Runs one statement; each distinct text is prepared once per connection and then only
    // executed, so its plan is made once.
    Result exec(std::string_view sql, const Params& params = {}, bool binaryResult = false);
    // Several statements without parameters (migrations, BEGIN/COMMIT).
    void execScript(std::string_view sql);

    bool broken() const;
    void markBroken() { broken_ = true; }
    PGconn* raw() { return conn_.get(); }

  private:
    struct Finish {
        void operator()(PGconn* c) const { PQfinish(c); }
    };
    std::unique_ptr<PGconn, Finish> conn_;
    bool broken_ = false;
    std::unordered_map<std::string, std::string> prepared_;  // text -> statement name
    Result check(PGresult* result);
};

// A fixed number of connections shared by the request threads. A broken connection is
// dropped when it comes back and made again on a later acquire; while the database is away,
// acquire fails fast (Unavailable) instead of piling up connection attempts.
class Pool {
  public:
    Pool(std::string conninfo, std::size_t size, std::chrono::milliseconds waitLimit);

    class Lease {
      public:
        Lease(Pool& pool, std::unique_ptr<Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&&) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        Connection* operator->() { return connection_.get(); }
        Connection& operator*() { return *connection_; }

      private:
        Pool* pool_;
        std::unique_ptr<Connection> connection_;
    };

    Lease acquire();
    const std::string& conninfo() const { return conninfo_; }

  private:
    void giveBack(std::unique_ptr<Connection> connection);

    std::string conninfo_;
    std::size_t size_;
    std::chrono::milliseconds waitLimit_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t out_ = 0;  // leased or being connected
    std::chrono::steady_clock::time_point retryAfter_{};
};

// Runs `body(connection)` inside BEGIN … COMMIT; rolls back when it throws.
template <typename Body>
auto inTransaction(Connection& connection, Body&& body) {
    connection.execScript("BEGIN");
    try {
        if constexpr (std::is_void_v<decltype(body(connection))>) {
            body(connection);
            connection.execScript("COMMIT");
        } else {
            auto value = body(connection);
            connection.execScript("COMMIT");
            return value;
        }
    } catch (...) {
        if (!connection.broken()) {
            try {
                connection.execScript("ROLLBACK");
            } catch (...) {
                connection.markBroken();
            }
        }
        throw;
    }
}

}  // namespace scores::pg

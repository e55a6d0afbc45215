/*
 * Wraps libpq for the rest of the service: Params holds the values of a statement, Connection runs
 * it, Result owns the answer and Pool lends connections to threads. Failed statements pass through
 * Connection::check, which sorts them into Unavailable, for trouble with the server or link, and
 * QueryError, for the statement itself. A Lease hands its connection back when it is destroyed,
 * and giveBack decides whether it can be used again. The pool's mutex guards its counts and idle
 * list, not the work done on a leased connection.
 */
#include "server/pg.hpp"

#include <charconv>

namespace scores::pg {

Params& Params::add(std::string value) {
    // The three vectors grow in step, one entry per parameter. Format 0 marks text, for which
    // libpq ignores the length and reads up to the terminating zero.
    lengths_.push_back(0);
    formats_.push_back(0);
    values_.emplace_back(std::move(value));
    return *this;
}

Params& Params::add(std::int64_t value) {
    return add(std::to_string(value));
}

Params& Params::addNull() {
    lengths_.push_back(0);
    formats_.push_back(0);
    values_.emplace_back(std::nullopt);
    return *this;
}

Params& Params::addBytes(std::string_view bytes) {
    lengths_.push_back(static_cast<int>(bytes.size()));
    formats_.push_back(1);
    values_.emplace_back(std::string(bytes));
    return *this;
}

const char* const* Params::values() const {
    // Rebuilt on each call, because adding a value can move the strings. The returned array is
    // good until the next call of values() or change to the Params.
    pointers_.clear();
    for (const auto& value : values_) {
        pointers_.push_back(value ? value->c_str() : nullptr);
    }
    return pointers_.data();
}

std::string Result::text(int row, int column) const {
    const char* value = PQgetvalue(result_.get(), row, column);
    // The explicit length keeps zero bytes inside a binary column. SQL NULL comes out as an empty
    // string here, so callers that must tell them apart ask isNull first.
    return std::string(value, static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

std::int64_t Result::integer(int row, int column) const {
    const std::string value = text(row, column);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size()) {
        throw QueryError("not an integer column", "");
    }
    return number;
}

std::optional<std::int64_t> Result::optionalInteger(int row, int column) const {
    if (isNull(row, column)) {
        return std::nullopt;
    }
    return integer(row, column);
}

namespace {

// SQLSTATE classes that say the server or the link is the trouble, not the statement: the
// request may be sent again later.
bool transient(const std::string& state) {
    // rfind with position 0 is a prefix test: "57014" matches the class "57".
    return state.rfind("08", 0) == 0 ||             // connection exception
           state.rfind("53", 0) == 0 ||             // insufficient resources
           state.rfind("57", 0) == 0 ||             // operator intervention, statement timeout
           state.rfind("58", 0) == 0 ||             // system error
           state == "40001" || state == "40P01" ||  // serialization failure, deadlock
           state == "55P03";                        // lock wait past lock_timeout
}

}  // namespace

Connection::Connection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) {
        // The message may quote the connection string's host but never its password: libpq
        // does not repeat passwords in its errors.
        throw Unavailable(conn_ ? PQerrorMessage(conn_.get()) : "out of memory");
    }
    // The server's notices ("terminating connection…") are not for the service's log.
    PQsetNoticeProcessor(
        conn_.get(), [](void*, const char*) {}, nullptr);
}

bool Connection::broken() const {
    return broken_ || PQstatus(conn_.get()) != CONNECTION_OK;
}

Result Connection::check(PGresult* raw) {
    // Takes ownership first, so the PGresult is cleared on the throwing paths as well.
    Result result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return result;
    }
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state ? state : "";
    const std::string message = PQerrorMessage(conn_.get());
    if (PQstatus(conn_.get()) != CONNECTION_OK || sqlState.empty() || transient(sqlState)) {
        // A deadlock on a live link throws Unavailable but leaves the connection usable. A lost
        // link, or an error without an SQLSTATE, which did not come from the server, condemns it.
        broken_ = broken_ || PQstatus(conn_.get()) != CONNECTION_OK || sqlState.empty();
        throw Unavailable(message);
    }
    throw QueryError(message, sqlState);
}

Result Connection::exec(std::string_view sql, const Params& params, bool binaryResult) {
    if (broken()) {
        throw Unavailable("connection lost");
    }
    std::string text(sql);
    auto found = prepared_.find(text);
    if (found == prepared_.end()) {
        // Names run s0, s1 and so on by the map's size. The text is stored only after the prepare
        // succeeded, so a failed one is tried again next time. Each distinct text stays prepared
        // for the connection's life, so varying values belong in Params.
        std::string name(1, 's');
        name += std::to_string(prepared_.size());
        check(PQprepare(conn_.get(), name.c_str(), text.c_str(), params.count(), nullptr));
        found = prepared_.emplace(std::move(text), name).first;
    }
    return check(PQexecPrepared(conn_.get(), found->second.c_str(), params.count(), params.values(),
                                params.lengths(), params.formats(), binaryResult ? 1 : 0));
}

void Connection::execScript(std::string_view sql) {
    if (broken()) {
        throw Unavailable("connection lost");
    }
    const std::string text(sql);
    check(PQexec(conn_.get(), text.c_str()));
}

// A size of 0 becomes 1; otherwise acquire could never lend anything.
Pool::Pool(std::string conninfo, std::size_t size, std::chrono::milliseconds waitLimit)
    : conninfo_(std::move(conninfo)), size_(size == 0 ? 1 : size), waitLimit_(waitLimit) {}

Pool::Lease::~Lease() {
    // A Lease that was moved from holds no connection and returns nothing.
    if (connection_) {
        pool_->giveBack(std::move(connection_));
    }
}

Pool::Lease Pool::acquire() {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + waitLimit_;
    // The state is tested again after each wake, since another thread may have taken the
    // connection first, and after a timeout, so that one returned at the last moment is still
    // used. The deadline is fixed once, so repeated wakes do not extend the wait.
    while (idle_.empty() && out_ >= size_) {
        if (returned_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
            out_ >= size_) {
            throw Unavailable("every database connection is busy");
        }
    }
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        ++out_;
        return Lease(*this, std::move(connection));
    }
    // A new connection. While the database was unreachable a moment ago, fail at once: every
    // request thread trying to connect would only make the answer slower.
    if (std::chrono::steady_clock::now() < retryAfter_) {
        throw Unavailable("database unreachable");
    }
    // The slot is counted before the lock is released, so threads arriving during the slow connect
    // cannot exceed size_.
    ++out_;
    lock.unlock();
    try {
        auto connection = std::make_unique<Connection>(conninfo_);
        connection->execScript("SET statement_timeout = 5000; SET lock_timeout = 3000");
        return Lease(*this, std::move(connection));
    } catch (...) {
        // Gives the slot back and wakes a waiter, which for the next 250 ms fails at once unless
        // an idle connection is there.
        lock.lock();
        --out_;
        retryAfter_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        returned_.notify_one();
        throw;
    }
}

void Pool::giveBack(std::unique_ptr<Connection> connection) {
    const bool keep =
        !connection->broken() && PQtransactionStatus(connection->raw()) == PQTRANS_IDLE;
    if (!keep) {
        connection.reset();  // broken, or left inside a transaction: closed, made anew later
    }
    std::lock_guard lock(mutex_);
    --out_;
    if (keep) {
        idle_.push_back(std::move(connection));
    }
    // Even a dropped connection frees a slot, so one waiter can go on and connect anew.
    returned_.notify_one();
}

}  // namespace scores::pg

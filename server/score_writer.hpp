#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/pg.hpp"
#include "server/rank_cache.hpp"
#include "server/store.hpp"

namespace scores {

// What happened to one game handed to the writer; known only once its batch has committed.
struct WriteOutcome {
    enum class Kind {
        stored,        // committed now; `stored` holds what the answer is made of
        storedBefore,  // the game id was stored before (a resend, or the same game twice at
                       // once): answer from store::findSubmission
        playerGone,    // the player was deleted meanwhile: nothing was stored
    };
    Kind kind = Kind::stored;
    StoredSubmission stored;  // for `stored`
};

struct WriterOptions {
    // Connections that commit batches at the same time; each batch is one statement. Two
    // measured best on a primary of two cores (bench/server/write_path_parts.py): one leaves a
    // core of the database idle while its batch runs, three only split the batches smaller.
    std::size_t committers = 2;
    std::size_t maxBatch = 128;
};

// Group commit of judged games. Callers on many threads hand over one game each; a committer
// takes every game waiting (up to maxBatch), places the accepted ones with the rank cache and
// stores them all with one multi-row statement, one commit, then answers each caller. A game
// is answered only after the commit that stored it.
//
// Faults of one game stay with it: a deleted player's game is answered playerGone while the
// others are stored; a game the database refuses for another reason is found by storing the
// batch in halves, and only its caller gets the error. When the database is away, or the
// commit's outcome is unknown (the connection broke during it), every caller of that batch
// gets pg::Unavailable: nothing was acknowledged, and a resend is answered from what was
// stored, since a game id is stored once.
class ScoreWriter {
  public:
    ScoreWriter(std::string primaryConninfo, RankCache& ranks, WriterOptions options = {});
    // Stores what is still queued, then stops.
    ~ScoreWriter();
    ScoreWriter(const ScoreWriter&) = delete;
    ScoreWriter& operator=(const ScoreWriter&) = delete;

    // Stores one judged game: accepted when `rejection` is empty, else rejected for its
    // reason (so that the id stays used). Returns after the commit; throws pg::Unavailable
    // (answer 503, a resend is safe) or pg::QueryError (this game's own fault).
    WriteOutcome write(const NewSubmission& game,
                       const std::optional<Rejection>& rejection = std::nullopt);

    // Batches committed and games in them since the start, for tests and benchmarks.
    std::uint64_t batches() const { return batches_.load(); }
    std::uint64_t games() const { return games_.load(); }
    // Time spent in the batch statements (their commits included), in microseconds.
    std::uint64_t statementMicros() const { return statementMicros_.load(); }
    // Games waiting for a committer.
    std::size_t queued() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

  private:
    struct Job {
        NewSubmission game;
        std::optional<Rejection> rejection;
        Placement placement;
        std::promise<WriteOutcome> answer;
    };
    void commit(std::stop_token stop);
    void store(pg::Connection& c, std::vector<Job*>& batch);
    struct RowOutcome {
        WriteOutcome::Kind kind;
        // Not stored now, but stored before as accepted with at least this score: what the
        // rank cache counted for it is true.
        bool covered;
    };
    // Runs the batch statement; returns one outcome per job, in order.
    std::vector<RowOutcome> run(pg::Connection& c, const std::vector<Job*>& batch);
    std::unique_ptr<pg::Connection> connect();

    std::string conninfo_;
    RankCache& ranks_;
    WriterOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable_any waiting_;
    std::deque<std::unique_ptr<Job>> queue_;
    bool stopping_ = false;
    std::mutex connectMutex_;
    std::chrono::steady_clock::time_point retryAfter_{};
    std::atomic<std::uint64_t> batches_{0};
    std::atomic<std::uint64_t> games_{0};
    std::atomic<std::uint64_t> statementMicros_{0};
    std::vector<std::jthread> committers_;
};

}  // namespace scores

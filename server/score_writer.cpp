/*
 * Turns games handed over one at a time by many threads into batches, each stored by a single
 * PostgreSQL statement. A caller queues a job and blocks on its future; a committer thread drains
 * the queue, has the rank cache place the accepted games, runs the statement and settles the
 * promises. The queue and the stop flag are shared under one mutex, the reconnect time under
 * another, while a database connection belongs to one committer. A placement made in the rank
 * cache has to be followed by word that the game was committed or that its mode is uncertain, or
 * the cache would go on counting a game the database does not hold.
 */
#include "server/score_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_map>

#include "server/codec.hpp"

namespace scores {

namespace {

// A PostgreSQL array in its text form, one bound parameter: every element quoted, so that
// nothing in a value is read as the array's syntax.
class ArrayText {
  public:
    // The text starts as a lone brace, so a size above 1 means an element is already there and a
    // comma is due. Quotes and backslashes get a backslash in front: adding x and then a"b gives
    // {"x","a\"b".
    ArrayText& add(std::string_view value) {
        text_ += text_.size() > 1 ? ",\"" : "\"";
        for (const char ch : value) {
            if (ch == '"' || ch == '\\') {
                text_ += '\\';
            }
            text_ += ch;
        }
        text_ += '"';
        return *this;
    }
    ArrayText& add(std::int64_t value) { return add(std::to_string(value)); }
    // The word stands without quotes, because PostgreSQL reads a quoted "NULL" in an array as four
    // letters of text.
    ArrayText& addNull() {
        text_ += text_.size() > 1 ? ",NULL" : "NULL";
        return *this;
    }
    // A bytea element in hex.
    ArrayText& addBytes(std::string_view bytes) {
        static constexpr char kHex[] = "0123456789abcdef";
        // The single backslash here is doubled by add(), and the array parser takes one away
        // again, so the bytea input sees \x and the digits. The byte 0xAB thus travels as "\\xab".
        std::string hex = "\\x";
        for (const char b : bytes) {
            // Without the cast a byte from 0x80 up could be a negative char, and the shift would
            // index before the table.
            hex += kHex[static_cast<unsigned char>(b) >> 4];
            hex += kHex[static_cast<unsigned char>(b) & 15];
        }
        return add(hex);
    }
    // Returns a closed copy and leaves the builder open. With nothing added the result is {}, a
    // valid empty array, which is what the three arrays of bests become when no game raises one.
    std::string done() const { return text_ + "}"; }

  private:
    std::string text_ = "{";
};

// Milliseconds since the epoch as a timestamptz: 1500 becomes the epoch plus 1.5 seconds. The
// column is pasted into the SQL as it stands, so pass fixed column names, not values.
std::string at(std::string_view column) {
    return "('epoch'::timestamptz + " + std::string(column) + " * interval '1 millisecond')";
}

// The whole batch in one statement: the games, accepted or rejected, of players that still
// exist and under ids not stored before; the bests of the spans the rank cache could not rule
// out, one row per player and span, the highest; one change notice per hundred games that
// raised a best. Each game's outcome comes back by its position.
const std::string& batchStatement() {
    // All parts of one statement see the same snapshot. That is why the bests take new games from
    // what ins returns, not from the submissions table, and why the last column, which does read
    // that table, finds just games stored earlier. Inserting in game id order makes two batches
    // that share ids meet them in the same order, not crosswise in a deadlock. DISTINCT ON keeps
    // one row per player, mode and span, since ON CONFLICT DO UPDATE fails when one statement hits
    // the same row twice.
    static const std::string sql =
        "WITH g AS (SELECT * FROM unnest($1::text[], $2::uuid[], $3::smallint[], $4::bytea[],"
        "  $5::boolean[], $6::integer[], $7::text[], $8::text[], $9::bigint[], $10::integer[],"
        "  $11::integer[], $12::integer[], $13::bigint[], $14::bigint[]) WITH ORDINALITY"
        "  AS g(game_id, player_id, mode, digest, accepted, score, reason, detail, replayed,"
        "  p_all, p_week, p_today, issued, submitted, ord)),"
        " ins AS (INSERT INTO submissions (game_id, player_id, mode, record_digest, accepted,"
        "  score, reason, detail, replayed_score, place_all, place_week, place_today, issued_at,"
        "  submitted_at)"
        "  SELECT game_id, player_id, mode, digest, accepted, score, reason, detail, replayed,"
        "  p_all, p_week, p_today, " +
        at("issued") + ", " + at("submitted") +
        "  FROM g WHERE EXISTS (SELECT 1 FROM players p WHERE p.id = g.player_id)"
        "  ORDER BY game_id"
        "  ON CONFLICT (game_id) DO NOTHING"
        "  RETURNING game_id, player_id, mode, score, submitted_at),"
        " r AS (SELECT * FROM unnest($15::text[], $16::smallint[], $17::bigint[])"
        "  AS r(game_id, span, span_start)),"
        " up AS (INSERT INTO bests (mode, span, span_start, player_id, score, game_id,"
        "  achieved_at)"
        "  SELECT DISTINCT ON (i.player_id, i.mode, r.span, r.span_start) i.mode, r.span, " +
        at("r.span_start") +
        ", i.player_id, i.score, i.game_id, i.submitted_at"
        "  FROM r JOIN ins i ON i.game_id = r.game_id"
        "  ORDER BY i.player_id, i.mode, r.span, r.span_start, i.score DESC, i.submitted_at"
        "  ON CONFLICT (mode, span, span_start, player_id) DO UPDATE"
        "  SET score = EXCLUDED.score, game_id = EXCLUDED.game_id,"
        "  achieved_at = EXCLUDED.achieved_at WHERE EXCLUDED.score > bests.score"
        "  RETURNING mode, player_id, score, achieved_at),"
        " raised AS (SELECT DISTINCT 'b ' || mode || ' ' || player_id || ' ' || score || ' ' ||"
        "  (extract(epoch FROM achieved_at) * 1000)::bigint AS e FROM up),"
        " notes AS (SELECT pg_notify($18, string_agg(e, ';')) FROM"
        "  (SELECT e, (row_number() OVER () - 1) / 100 AS chunk FROM raised) c GROUP BY chunk)"
        " SELECT g.ord, i.game_id IS NOT NULL,"
        "  i.game_id IS NOT NULL OR EXISTS (SELECT 1 FROM players p WHERE p.id = g.player_id),"
        "  (SELECT count(*) FROM notes),"
        "  i.game_id IS NULL AND EXISTS (SELECT 1 FROM submissions s WHERE"
        "  s.game_id = g.game_id AND s.accepted AND s.score >= g.score)"
        " FROM g LEFT JOIN ins i ON i.game_id = g.game_id ORDER BY g.ord";
    // The count over notes has to stay in the final SELECT: PostgreSQL skips a plain SELECT in a
    // WITH list that nothing reads, and no notice would go out. Chunks come from integer division,
    // rows 1 to 100 giving 0 and row 101 giving 1. An entry takes at most about 66 bytes with its
    // separator, so a hundred make some 6600, under the 8000 that a notification payload is
    // limited to by default.
    return sql;
}

// For this long after a failed connect, connect() refuses at once, so batches arriving during an
// outage fail quickly.
constexpr auto kReconnectPause = std::chrono::milliseconds(250);

}  // namespace

ScoreWriter::ScoreWriter(std::string primaryConninfo, RankCache& ranks, WriterOptions options)
    : conninfo_(std::move(primaryConninfo)), ranks_(ranks), options_(options) {
    // With no committer, write() would wait forever; with a batch size of 0, a committer would
    // loop without taking anything from the queue.
    options_.committers = std::max<std::size_t>(1, options_.committers);
    options_.maxBatch = std::max<std::size_t>(1, options_.maxBatch);
    for (std::size_t i = 0; i < options_.committers; ++i) {
        // The threads start in the body, when every member they use has been built. The jthread
        // passes its own stop token to the lambda.
        committers_.emplace_back([this](std::stop_token stop) { commit(stop); });
    }
}

ScoreWriter::~ScoreWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set before the committers are told to stop: from here write() refuses new games, so the
        // queue can only shrink and draining it comes to an end.
        stopping_ = true;
    }
    for (auto& c : committers_) {
        c.request_stop();
    }
    waiting_.notify_all();
    // A committer returns only when it finds the queue empty, so the join waits until the queued
    // games have been stored or failed. The loop below makes sure that no caller is left waiting
    // on a future.
    committers_.clear();  // joins
    std::lock_guard lock(mutex_);
    for (auto& job : queue_) {
        job->answer.set_exception(
            std::make_exception_ptr(pg::Unavailable("the score writer stopped")));
    }
    queue_.clear();
}

WriteOutcome ScoreWriter::write(const NewSubmission& game,
                                const std::optional<Rejection>& rejection) {
    auto job = std::make_unique<Job>();
    job->game = game;
    job->rejection = rejection;
    // Taken before the job is queued: after that a committer owns the job and may already have
    // answered and destroyed it.
    std::future<WriteOutcome> answer = job->answer.get_future();
    {
        std::lock_guard lock(mutex_);
        // Checked under the mutex that guards the push. A game is either queued before the stop
        // and drained, or refused here.
        if (stopping_) {
            throw pg::Unavailable("the score writer stopped");
        }
        queue_.push_back(std::move(job));
    }
    waiting_.notify_one();
    // Blocks until the batch is settled, and rethrows here whatever exception the committer put
    // into the promise.
    return answer.get();
}

std::unique_ptr<pg::Connection> ScoreWriter::connect() {
    {
        std::lock_guard lock(connectMutex_);
        // The time is shared by all committers, so one failure holds the others back too. After a
        // failure at 0 ms, a batch at 100 ms fails at once and one at 300 ms tries again. The lock
        // is released before connecting, which may take long.
        if (std::chrono::steady_clock::now() < retryAfter_) {
            throw pg::Unavailable("database unreachable");
        }
    }
    try {
        auto connection = std::make_unique<pg::Connection>(conninfo_);
        // The batch statement's plan is made once: planning it afresh for each batch's values
        // costs more than running it (measured: a tenth of the rate), and PostgreSQL would try
        // that for the first five batches and again whenever its estimates favour it.
        connection->execScript(
            "SET statement_timeout = 5000; SET lock_timeout = 3000;"
            " SET plan_cache_mode = force_generic_plan");
        return connection;
    } catch (...) {
        std::lock_guard lock(connectMutex_);
        retryAfter_ = std::chrono::steady_clock::now() + kReconnectPause;
        throw;
    }
}

// The loop of one committer thread. It opens its connection with the first batch, keeps it for
// later ones and replaces it once broken.
void ScoreWriter::commit(std::stop_token stop) {
    std::unique_ptr<pg::Connection> connection;
    while (true) {
        std::vector<std::unique_ptr<Job>> taken;
        {
            std::unique_lock lock(mutex_);
            // Wakes for a queued game or a stop request. After a stop the predicate still decides,
            // so a non-empty queue is worked off first.
            waiting_.wait(lock, stop, [&] { return !queue_.empty(); });
            if (queue_.empty()) {
                return;  // asked to stop, nothing left
            }
            // Takes what is there without waiting for a full batch. With 300 games queued and a
            // limit of 128, this committer takes 128 and wakes another for the remaining 172.
            while (!queue_.empty() && taken.size() < options_.maxBatch) {
                taken.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
            if (!queue_.empty()) {
                waiting_.notify_one();  // more than one batch waits: another committer takes it
            }
        }
        // Plain pointers for store(); `taken` keeps owning the jobs until the end of this round.
        std::vector<Job*> batch;
        for (auto& job : taken) {
            batch.push_back(job.get());
        }
        try {
            if (!connection || connection->broken()) {
                connection.reset();
                connection = connect();
            }
            store(*connection, batch);
        } catch (...) {
            // Nothing answered yet: every game of the batch gets the fault.
            const std::exception_ptr error = std::current_exception();
            for (Job* job : batch) {
                try {
                    // Throws if the promise already has its answer. Letting that escape would
                    // leave the thread function and end the process.
                    job->answer.set_exception(error);
                } catch (const std::future_error&) {
                    // answered already
                }
            }
        }
    }
}

void ScoreWriter::store(pg::Connection& c, std::vector<Job*>& batch) {
    // The same game id twice in one batch (one game sent twice at once): the second waits for
    // the first's outcome.
    std::unordered_map<std::string, Job*> first;
    std::vector<Job*> unique;
    std::vector<std::pair<Job*, Job*>> repeats;
    for (Job* job : batch) {
        // Two rows with one game id must not reach the statement together: one would be inserted,
        // but the final join matches by id and would report both as stored.
        const auto [it, added] = first.try_emplace(job->game.gameId, job);
        if (added) {
            unique.push_back(job);
        } else {
            repeats.emplace_back(job, it->second);
        }
    }
    struct Settled {
        std::optional<WriteOutcome> outcome;
        std::exception_ptr error;
    };
    std::unordered_map<Job*, Settled> settled;
    std::vector<int> placedModes;
    try {
        for (Job* job : unique) {
            if (!job->rejection) {
                // Noted before the call, so that a mode whose placing throws halfway is also
                // marked uncertain. The rethrow then lets commit() fail the whole batch.
                placedModes.push_back(job->game.mode);
                job->placement = ranks_.place(c, job->game);
            }
        }
    } catch (...) {
        for (const int mode : placedModes) {
            ranks_.uncertain(mode);
        }
        throw;
    }

    // Stores `part`; on a fault of one game, the halves alone, down to the game at fault.
    const std::function<void(const std::vector<Job*>&, int)> attempt =
        [&](const std::vector<Job*>& part, int tries) {
            // `tries` allows one repeat of the same part; the halves start again at 0. Placements
            // were made once for the whole batch and are reused by each attempt.
            try {
                const std::vector<RowOutcome> rows = run(c, part);
                ++batches_;
                games_ += part.size();
                for (std::size_t i = 0; i < part.size(); ++i) {
                    Job* job = part[i];
                    WriteOutcome outcome;
                    outcome.kind = rows[i].kind;
                    if (outcome.kind == WriteOutcome::Kind::stored) {
                        // Built from the job instead of being read back, since the row just
                        // committed holds these same values.
                        StoredSubmission& s = outcome.stored;
                        s.playerId = job->game.playerId;
                        s.digest = job->game.digest;
                        s.mode = job->game.mode;
                        s.submittedMs = job->game.submittedMs;
                        if (job->rejection) {
                            s.reason = job->rejection->reason;
                            s.detail = job->rejection->detail;
                            s.replayedScore = job->rejection->replayedScore;
                        } else {
                            s.accepted = true;
                            s.score = job->game.score;
                            for (int span = 0; span < kSpanCount; ++span) {
                                s.places[span] = job->placement.places[span];
                            }
                            ranks_.committed(job->game);
                        }
                    } else if (!job->rejection && !rows[i].covered) {
                        ranks_.uncertain(job->game.mode);  // placed, but not stored
                    }
                    settled[job].outcome = std::move(outcome);
                }
            } catch (const pg::QueryError& e) {
                if (e.sqlState() == "23503" && tries == 0) {
                    // A player deleted after the statement's snapshot: again, and the
                    // statement's own check leaves that game out.
                    attempt(part, 1);
                    return;
                }
                if (part.size() == 1) {
                    std::fprintf(stderr, "colorballs-scores: a game could not be stored (%s): %s\n",
                                 e.sqlState().c_str(), e.what());
                    // A rejected game was not placed, so the cache has nothing to doubt.
                    if (!part[0]->rejection) {
                        ranks_.uncertain(part[0]->game.mode);
                    }
                    settled[part[0]].error = std::current_exception();
                    return;
                }
                // At least two games are left here, so neither half is empty. With five games and
                // the third at fault: two are stored, three fail, the third fails alone, and the
                // last two are stored.
                const auto half = static_cast<std::ptrdiff_t>(part.size() / 2);
                attempt({part.begin(), part.begin() + half}, 0);
                attempt({part.begin() + half, part.end()}, 0);
            } catch (const pg::Unavailable&) {
                // A deadlock or a serialization failure leaves the connection usable: once
                // more. Otherwise the statement may or may not have committed.
                if (!c.broken() && tries == 0) {
                    attempt(part, tries + 1);
                    return;
                }
                for (Job* job : part) {
                    if (!job->rejection) {
                        ranks_.uncertain(job->game.mode);
                    }
                    settled[job].error = std::current_exception();
                }
            }
        };
    attempt(unique, 0);

    // Promises are settled only after all attempts are over, one answer per job, whichever half it
    // ended up in.
    for (Job* job : unique) {
        Settled& s = settled[job];
        if (s.error) {
            job->answer.set_exception(s.error);
        } else {
            job->answer.set_value(*s.outcome);
        }
    }
    // A repeat shares the error or the missing player of the first job. If the first was stored,
    // the repeat counts as stored before, and its caller reads the row back.
    for (auto [job, original] : repeats) {
        Settled& s = settled[original];
        if (s.error) {
            job->answer.set_exception(s.error);
        } else if (s.outcome->kind == WriteOutcome::Kind::playerGone) {
            job->answer.set_value({WriteOutcome::Kind::playerGone, {}});
        } else {
            job->answer.set_value({WriteOutcome::Kind::storedBefore, {}});
        }
    }
}

// The first fourteen arrays hold one element per job at the same position, so each branch has to
// add to all of them, a NULL where there is no value. The three arrays of bests are as long as the
// number of raises.
std::vector<ScoreWriter::RowOutcome> ScoreWriter::run(pg::Connection& c,
                                                      const std::vector<Job*>& batch) {
    ArrayText ids, players, modes, digests, accepted, scoresText, reasons, details, replayed;
    ArrayText placeAll, placeWeek, placeToday, issued, submitted;
    ArrayText bestGames, bestSpans, bestStarts;
    for (const Job* job : batch) {
        const NewSubmission& g = job->game;
        ids.add(g.gameId);
        players.add(g.playerId);
        modes.add(std::int64_t{g.mode});
        digests.addBytes(g.digest);
        issued.add(g.issuedMs);
        submitted.add(g.submittedMs);
        if (job->rejection) {
            accepted.add("f");
            scoresText.addNull();
            reasons.add(job->rejection->reason);
            job->rejection->detail.empty() ? details.addNull()
                                           : details.add(job->rejection->detail);
            job->rejection->replayedScore ? replayed.add(*job->rejection->replayedScore)
                                          : replayed.addNull();
            placeAll.addNull();
            placeWeek.addNull();
            placeToday.addNull();
            continue;
        }
        accepted.add("t");
        scoresText.add(g.score);
        reasons.addNull();
        details.addNull();
        replayed.addNull();
        placeAll.add(job->placement.places[0]);
        placeWeek.add(job->placement.places[1]);
        placeToday.add(job->placement.places[2]);
        // Reckoned from the submission time, not the commit time, so waiting in the queue cannot
        // move a game into the next day or week.
        const SpanStarts starts = spanStarts(g.submittedMs);
        for (int span = 0; span < kSpanCount; ++span) {
            if (job->placement.raise[span]) {
                bestGames.add(g.gameId);
                bestSpans.add(std::int64_t{span});
                bestStarts.add(starts.ms[span]);
            }
        }
    }
    pg::Params params;
    // This order is the numbering $1 to $17 in the statement, with the channel as $18. A new
    // column needs its place in both.
    for (const ArrayText* a : {&ids, &players, &modes, &digests, &accepted, &scoresText, &reasons,
                               &details, &replayed, &placeAll, &placeWeek, &placeToday, &issued,
                               &submitted, &bestGames, &bestSpans, &bestStarts}) {
        params.add(a->done());
    }
    params.add(std::string(kBoardChannel));
    const auto start = std::chrono::steady_clock::now();
    const pg::Result r = c.exec(batchStatement(), params);
    statementMicros_ +=
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count());
    if (r.rows() != static_cast<int>(batch.size())) {
        throw pg::QueryError("the batch statement answered for another number of games", "");
    }
    std::vector<RowOutcome> rows;
    rows.reserve(batch.size());
    for (int i = 0; i < r.rows(); ++i) {
        // Columns by index: 0 the position, 1 inserted, 2 player exists, 3 the number of notices,
        // 4 covered. Rows come ordered by position, so row i belongs to batch[i].
        const bool inserted = r.text(i, 1) == "t";
        const bool playerThere = r.text(i, 2) == "t";
        rows.push_back({inserted      ? WriteOutcome::Kind::stored
                        : playerThere ? WriteOutcome::Kind::storedBefore
                                      : WriteOutcome::Kind::playerGone,
                        r.text(i, 4) == "t"});
    }
    return rows;
}

}  // namespace scores

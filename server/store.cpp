/*
 * Turns the service's reads and writes of players, submissions, bests and ranks into single SQL
 * statements, and brings the schema up to date. Times cross the boundary as milliseconds since the
 * epoch, converted inside the SQL by two small helpers. Results are read by column position, so
 * each select list and the code reading it must change together. Changes to a player also notify
 * the board channel from within the same statement.
 */
#include "server/store.hpp"

#include <string_view>

#include "server/codec.hpp"

namespace scores {

SpanStarts spanStarts(std::int64_t ms) {
    // Indexed by span number: 0 all, 1 week, 2 today. The fixed 0 gives the all-time span a start
    // like the others, so one query shape serves all three.
    return {{0, weekStart(ms), dayStart(ms)}};
}

int migrate(pg::Connection& c, const std::vector<Migration>& list) {
    return pg::inTransaction(c, [&](pg::Connection& t) {
        // Any number; the same in every instance. Held to the end of this transaction.
        t.exec("SELECT pg_advisory_xact_lock(7201420611)");
        // Must follow the lock: IF NOT EXISTS alone does not keep two sessions creating the same
        // table at once from colliding.
        t.execScript(
            "CREATE TABLE IF NOT EXISTS schema_migrations ("
            " version integer PRIMARY KEY, name text NOT NULL,"
            " applied_at timestamptz NOT NULL DEFAULT now())");
        int applied = 0;
        for (const Migration& m : list) {
            const pg::Result done = t.exec("SELECT 1 FROM schema_migrations WHERE version = $1",
                                           pg::Params().add(std::int64_t{m.version}));
            if (done.rows() > 0) {
                continue;
            }
            t.execScript(m.sql);
            // Recorded in the transaction that ran the migration, so a failure leaves neither
            // behind. It also means a migration cannot use statements PostgreSQL refuses inside a
            // transaction, such as CREATE INDEX CONCURRENTLY.
            t.exec("INSERT INTO schema_migrations (version, name) VALUES ($1, $2)",
                   pg::Params().add(std::int64_t{m.version}).add(std::string(m.name)));
            ++applied;
        }
        return applied;
    });
}

namespace store {

namespace {

// A time parameter given in milliseconds since the epoch, exactly.
std::string at(int n) {
    return "('epoch'::timestamptz + $" + std::to_string(n) + "::bigint * interval '1 millisecond')";
}
// A time column read back in milliseconds since the epoch.
std::string ms(std::string_view column) {
    // The cast rounds rather than truncates: 1.2346 s reads back as 1235 ms.
    return "(extract(epoch FROM " + std::string(column) + ") * 1000)::bigint";
}

// Expects findSubmission's column order and its binary results: numbers were cast to text there so
// that they can be parsed here, while the digest arrives as raw bytes.
StoredSubmission readSubmission(const pg::Result& r) {
    StoredSubmission s;
    s.playerId = r.text(0, 0);
    s.digest = r.bytes(0, 1);
    s.mode = static_cast<int>(r.integer(0, 2));
    // A binary boolean is one byte, 1 or 0, not the letter t or f.
    s.accepted = r.text(0, 3) == "\x01";
    s.score = r.optionalInteger(0, 4).value_or(0);
    s.reason = r.isNull(0, 5) ? "" : r.text(0, 5);
    s.detail = r.isNull(0, 6) ? "" : r.text(0, 6);
    // Stays empty for NULL, unlike score, so that no replayed score differs from a replayed score
    // of 0.
    s.replayedScore = r.optionalInteger(0, 7);
    for (int i = 0; i < 3; ++i) {
        s.places[i] = r.optionalInteger(0, 8 + i).value_or(0);
    }
    s.submittedMs = r.integer(0, 11);
    return s;
}

}  // namespace

std::string registerPlayer(pg::Connection& c, const std::string& secretHash,
                           const std::optional<std::string>& nickname) {
    pg::Params params;
    params.addBytes(secretHash);
    // Both branches fill $2; a missing nickname is stored as NULL.
    nickname ? params.add(*nickname) : params.addNull();
    return c
        .exec("INSERT INTO players (secret_hash, nickname) VALUES ($1, $2) RETURNING id::text",
              params)
        .text(0, 0);
}

// The id must be well-formed: PostgreSQL fails the uuid cast with an error instead of matching no
// row.
std::optional<PlayerRow> findPlayer(pg::Connection& c, const std::string& id) {
    const pg::Result r = c.exec("SELECT id::text, nickname, " + ms("created_at") +
                                    ", secret_hash FROM players WHERE id = $1::uuid",
                                pg::Params().add(id), true);
    if (r.rows() == 0) {
        return std::nullopt;
    }
    PlayerRow row;
    row.id = r.text(0, 0);
    if (!r.isNull(0, 1)) {
        row.nickname = r.text(0, 1);
    }
    // Binary results: the bigint arrives as 8 bytes in network order.
    const std::string created = r.bytes(0, 2);
    std::int64_t value = 0;
    for (const char b : created) {
        // The unsigned cast keeps a byte of 0x80 or more from sign-extending over the bits already
        // gathered. Final bytes 01 02 give 1 * 256 + 2 = 258.
        value = (value << 8) | static_cast<unsigned char>(b);
    }
    row.createdMs = value;
    row.secretHash = r.bytes(0, 3);
    return row;
}

bool setNickname(pg::Connection& c, const std::string& id, const std::string& nickname) {
    // The notice is selected from the updated row, so an unknown player sends none and yields no
    // row, which is the false result. PostgreSQL delivers it only on commit, so listeners never
    // hear of an undone change.
    const pg::Result r = c.exec(
        "WITH changed AS (UPDATE players SET nickname = $2 WHERE id = $1::uuid RETURNING 1)"
        " SELECT pg_notify($3, '*') FROM changed",
        pg::Params().add(id).add(nickname).add(std::string(kBoardChannel)));
    return r.rows() > 0;
}

bool deletePlayer(pg::Connection& c, const std::string& id) {
    const pg::Result r = c.exec(
        "WITH gone AS (DELETE FROM players WHERE id = $1::uuid RETURNING id)"
        " SELECT pg_notify($2, 'd ' || id) FROM gone",
        pg::Params().add(id).add(std::string(kBoardChannel)));
    return r.rows() > 0;
}

std::optional<StoredSubmission> findSubmission(pg::Connection& c, const std::string& gameId) {
    const pg::Result r = c.exec(
        "SELECT player_id::text, record_digest, mode::text, accepted, score::text, reason,"
        " detail, replayed_score::text, place_all::text, place_week::text, place_today::text, " +
            ms("submitted_at") + "::text FROM submissions WHERE game_id = $1",
        pg::Params().add(gameId), true);
    if (r.rows() == 0) {
        return std::nullopt;
    }
    return readSubmission(r);
}

std::vector<BoardRow> board(pg::Connection& c, int mode, int span, std::int64_t spanStartMs,
                            int limit) {
    // Equal scores go to the earlier one, then to the lower player id, so the order is total and
    // LIMIT cuts at the same place each time. ranks compares by the same keys; change both
    // together.
    const pg::Result r =
        c.exec("SELECT coalesce(p.nickname, ''), b.score, " + ms("b.achieved_at") +
                   " FROM bests b JOIN players p ON p.id = b.player_id"
                   " WHERE b.mode = $1::smallint AND b.span = $2::smallint AND b.span_start = " +
                   at(3) + " ORDER BY b.score DESC, b.achieved_at, b.player_id LIMIT $4::integer",
               pg::Params()
                   .add(std::int64_t{mode})
                   .add(std::int64_t{span})
                   .add(spanStartMs)
                   .add(std::int64_t{limit}));
    std::vector<BoardRow> rows;
    rows.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        rows.push_back({r.text(i, 0), r.integer(i, 1), r.integer(i, 2)});
    }
    return rows;
}

std::vector<RankRow> ranks(pg::Connection& c, const std::string& playerId,
                           const SpanStarts& spans) {
    // A rank is one plus the number of bests ahead in the same mode and span. With 900 at time 5,
    // 900 at time 7 and 800, the second has one ahead and ranks 2, the third ranks 3. A span
    // without a best gives no row.
    const pg::Result r =
        c.exec("SELECT b.mode, b.span, b.score, " + ms("b.achieved_at") +
                   ", 1 + (SELECT count(*) FROM bests o WHERE o.mode = b.mode AND o.span = b.span"
                   "  AND o.span_start = b.span_start AND (o.score > b.score OR (o.score = b.score"
                   "  AND (o.achieved_at, o.player_id) < (b.achieved_at, b.player_id))))"
                   " FROM bests b WHERE b.player_id = $1::uuid AND ("
                   " (b.span = 0 AND b.span_start = " +
                   at(2) + ") OR (b.span = 1 AND b.span_start = " + at(3) +
                   ") OR (b.span = 2 AND b.span_start = " + at(4) + "))",
               pg::Params().add(playerId).add(spans.ms[0]).add(spans.ms[1]).add(spans.ms[2]));
    std::vector<RankRow> rows;
    for (int i = 0; i < r.rows(); ++i) {
        // Column 4, the rank, comes before column 3, the time, to match RankRow's field order.
        rows.push_back({static_cast<int>(r.integer(i, 0)), static_cast<int>(r.integer(i, 1)),
                        r.integer(i, 2), r.integer(i, 4), r.integer(i, 3)});
    }
    return rows;
}

}  // namespace store

}  // namespace scores

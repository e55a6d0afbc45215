#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One row of a mode's ranking as the score store keeps it.
struct ScoreEntry {
    std::string nickname;
    std::int32_t score = 0;
    std::int64_t time = 0;  // seconds since 1970; 0 on a submission means "now"
    // The opaque id of the game the row records. A submission with the id of a row already in
    // the table replaces that row (one game is one row: a continued game's later result takes
    // its earlier one's place). Empty on a submission: the store gives the row an id of its own;
    // empty in a fetched row only for rows of stores from before game ids.
    std::string gameId;
};

// The store behind the rankings, as a networked service would offer it: a path ("scores/"
// followed by the mode's name) selects a table of (nickname, score, time, game id) rows, kept
// best first (higher score, then earlier time, then earlier arrival). Answers come through
// callbacks on the main thread, whenever the store has them; the local store answers inside the
// call.
class ScoreStore {
  public:
    // How many rows a table keeps.
    static constexpr std::size_t kKeptRows = 100;

    // The rank (1 for the best) of the row just stored, or 0 when it is not among the kept rows
    // or could not be stored.
    using Submitted = std::function<void(int rank)>;
    // Whether the table could be read, and its first rows best first.
    using Fetched = std::function<void(bool ok, std::vector<ScoreEntry> rows)>;

    // The spans of a board: every game, this week's, today's.
    enum class BoardSpan { All, Week, Today };
    // A board as shown: whether it could be read, whether it is the online one (else the
    // player's own list), and its rows best first.
    struct Board {
        bool ok = false;
        bool online = false;
        std::vector<ScoreEntry> rows;
    };
    using BoardFetched = std::function<void(Board)>;

    virtual ~ScoreStore() = default;
    virtual void Submit(std::string_view path, ScoreEntry entry, Submitted done) = 0;
    virtual void Fetch(std::string_view path, std::size_t limit, Fetched done) = 0;
    // The board of `span`. A store without boards of its own answers with its list's games made
    // since the span's start.
    virtual void FetchBoard(std::string_view path, BoardSpan span, std::size_t limit,
                            BoardFetched done);
    // The start of `span` at `now` (seconds since 1970, UTC, as the service counts them): the
    // day's midnight, the Monday of the week (ISO weeks); the smallest time for All.
    static std::int64_t SpanStart(BoardSpan span, std::int64_t now);
    // Whether the player asked for online rankings (the screens then say when they show the
    // player's own list instead).
    virtual bool OnlineRankings() const { return false; }
    // Writes the rows kept from submissions that could not be written when they came (a full
    // disk); false while some are still kept. The game calls it where it saves its preferences.
    virtual bool SavePending() { return true; }

    // The selected store (an in-memory LocalScoreStore until another is selected).
    static ScoreStore& Current();
    // Selects a store; nullptr goes back to a fresh in-memory one.
    static void Select(std::unique_ptr<ScoreStore> store);
    // Hands the selected store over (to wrap it in another).
    static std::unique_ptr<ScoreStore> Take();
};

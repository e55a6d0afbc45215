-- Players, their submitted games and the boards' rows.

CREATE TABLE players (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    -- SHA-256 of the player's secret; the secret itself is never stored.
    secret_hash bytea NOT NULL CHECK (length(secret_hash) = 32),
    nickname text CHECK (nickname IS NULL OR char_length(nickname) BETWEEN 1 AND 24),
    created_at timestamptz NOT NULL DEFAULT now()
);

-- Every submitted game, accepted or rejected: a game id counts once. A resent submission
-- finds its row here and gets the same answer.
CREATE TABLE submissions (
    game_id text PRIMARY KEY,
    player_id uuid NOT NULL REFERENCES players (id) ON DELETE CASCADE,
    mode smallint NOT NULL CHECK (mode BETWEEN 0 AND 3),
    record_digest bytea NOT NULL CHECK (length(record_digest) = 32),
    accepted boolean NOT NULL,
    score integer CHECK (score >= 0),
    -- Why a game was rejected, and its details, as the answer gave them.
    reason text,
    detail text,
    replayed_score bigint,
    -- Where the score stood on each span when it was accepted.
    place_all integer,
    place_week integer,
    place_today integer,
    issued_at timestamptz NOT NULL,
    submitted_at timestamptz NOT NULL DEFAULT now(),
    CHECK (accepted = (score IS NOT NULL AND reason IS NULL))
);
CREATE INDEX submissions_player ON submissions (player_id);

-- Each player's best accepted game per mode and span (0 all time, 1 the ISO week, 2 the UTC
-- day), the span named by its start. A board is one index range of this table.
CREATE TABLE bests (
    mode smallint NOT NULL CHECK (mode BETWEEN 0 AND 3),
    span smallint NOT NULL CHECK (span BETWEEN 0 AND 2),
    span_start timestamptz NOT NULL,
    player_id uuid NOT NULL REFERENCES players (id) ON DELETE CASCADE,
    score integer NOT NULL CHECK (score >= 0),
    game_id text NOT NULL,
    achieved_at timestamptz NOT NULL,
    PRIMARY KEY (mode, span, span_start, player_id)
);
CREATE INDEX bests_board ON bests (mode, span, span_start, score DESC, achieved_at, player_id);
CREATE INDEX bests_player ON bests (player_id);

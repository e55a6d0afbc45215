-- Rate limits that every instance shares: a token bucket per key (the limit's name and whom it
-- counts, "games:<player id>"), counted on the database's clock, so that a player or an address
-- has one budget however many instances answer them. Unlogged: the counts need no WAL and are
-- not wanted back after a crash (the buckets then start full again).
CREATE UNLOGGED TABLE rate_buckets (
    key text PRIMARY KEY,
    tokens double precision NOT NULL,
    taken_at timestamptz NOT NULL,
    -- From then on the bucket is full again and its row holds nothing a fresh one would not.
    full_at timestamptz NOT NULL
);
CREATE INDEX rate_buckets_full_at ON rate_buckets (full_at);

-- Takes a token from the bucket of `bucket_key` under the rule (`burst` at once, then
-- `per_second`): 0 when one was taken, otherwise the seconds until one will be there. One
-- round trip; concurrent takes of one key queue on its row.
CREATE FUNCTION take_rate_token(bucket_key text, burst double precision,
                                per_second double precision)
RETURNS double precision
LANGUAGE plpgsql AS $$
DECLARE
    now_at timestamptz;
    last_at timestamptz;
    have double precision;
    wait double precision := 0;
BEGIN
    LOOP
        SELECT b.tokens, b.taken_at INTO have, last_at
          FROM rate_buckets b WHERE b.key = bucket_key FOR UPDATE;
        EXIT WHEN FOUND;
        -- A first take (or the row was swept meanwhile): the bucket starts full. The table grows
        -- only here, so here up to a hundred buckets full for over a minute go (skipping any
        -- another take holds).
        DELETE FROM rate_buckets WHERE key IN (
            SELECT s.key FROM rate_buckets s
             WHERE s.full_at < clock_timestamp() - interval '1 minute'
             LIMIT 100 FOR UPDATE SKIP LOCKED);
        INSERT INTO rate_buckets (key, tokens, taken_at, full_at)
        VALUES (bucket_key, burst, clock_timestamp(), clock_timestamp())
        ON CONFLICT (key) DO NOTHING;
    END LOOP;
    -- Read once the row is held, so that a take that waited for it counts from its own time.
    now_at := clock_timestamp();
    have := least(burst, have + greatest(0, extract(epoch FROM now_at - last_at)) * per_second);
    IF have >= 1 THEN
        have := have - 1;
    ELSE
        wait := (1 - have) / per_second;
    END IF;
    UPDATE rate_buckets
       SET tokens = have, taken_at = now_at,
           full_at = now_at + (burst - have) / per_second * interval '1 second'
     WHERE key = bucket_key;
    RETURN wait;
END
$$;

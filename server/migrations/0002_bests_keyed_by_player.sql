-- The bests' key leads with the player: that one index then serves the upserts, a player's
-- own rows (their ranks, the cascade when they are deleted), and a raised best writes one
-- index entry fewer.
ALTER TABLE bests DROP CONSTRAINT bests_pkey;
ALTER TABLE bests ADD PRIMARY KEY (player_id, mode, span, span_start);
DROP INDEX bests_player;

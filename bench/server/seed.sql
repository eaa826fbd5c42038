-- Fills board level-1 with :players players (default 1,000,000), scores
-- spread over 0 to 19,990 in steps of 10 as a real board's are, and the
-- score counts that go with them. Run by load.sh with psql -v players=N.
\set ON_ERROR_STOP on
BEGIN;
INSERT INTO players (id, token_hash, nickname)
SELECT md5('player' || i)::uuid, encode(sha256(('token-' || i)::bytea), 'hex'), 'Player ' || i
FROM generate_series(1, :players) AS i;
INSERT INTO board_entries (board, player_id, score, achieved_at, nickname)
SELECT 'level-1', md5('player' || i)::uuid, (hashint4(i) & 2047) % 2000 * 10,
       timestamptz '2026-12-01' + make_interval(secs => i), 'Player ' || i
FROM generate_series(1, :players) AS i;
INSERT INTO board_score_counts (board, score, entries)
SELECT board, score, count(*) FROM board_entries WHERE board = 'level-1' GROUP BY board, score;
COMMIT;
VACUUM ANALYZE;

-- Players, tickets and the boards of verified results.

CREATE TABLE players (
    id uuid PRIMARY KEY,
    -- SHA-256 of the bearer token; the token itself is never stored.
    token_hash text NOT NULL UNIQUE,
    nickname text NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now()
);

-- One match's permission to count: a seed for its board, used once.
CREATE TABLE tickets (
    id text PRIMARY KEY,
    player_id uuid NOT NULL REFERENCES players (id),
    level integer NOT NULL,
    seed bigint NOT NULL CHECK (seed >= 0 AND seed <= 4294967295),
    levels_digest text NOT NULL,
    expires_at timestamptz NOT NULL,
    -- Set together when a result is accepted; the same record again gets the same answer.
    used_at timestamptz,
    record_hash text,
    score integer,
    completed boolean,
    claimed_score bigint
);
CREATE INDEX tickets_expiry ON tickets (expires_at);

-- Each player's best entry on each board ('highest_level', 'level-7',
-- 'weekly-level-7/2026-12-28': a weekly board's week starts that Monday).
CREATE TABLE board_entries (
    board text NOT NULL,
    player_id uuid NOT NULL REFERENCES players (id),
    score bigint NOT NULL,
    achieved_at timestamptz NOT NULL,
    PRIMARY KEY (board, player_id)
);
CREATE INDEX board_entries_order ON board_entries (board, score DESC, achieved_at, player_id);

-- How many entries of a board hold each score, kept in the transaction that
-- changes an entry: a rank is 1 + the entries with a higher score, summed over
-- the board's distinct scores (a few thousand at most) instead of counted
-- over its entries.
CREATE TABLE board_score_counts (
    board text NOT NULL,
    score bigint NOT NULL,
    entries bigint NOT NULL CHECK (entries >= 0),
    PRIMARY KEY (board, score)
);

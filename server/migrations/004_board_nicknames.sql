-- Each entry carries its player's nickname, and the board's order index
-- carries the score and nickname beside its key: a page of a board (the top,
-- or the entries around a player) is then read from the index alone, without
-- a visit to the entries' rows or the players' table for each name. A rename
-- writes the player's entries in the same transaction.
ALTER TABLE board_entries ADD COLUMN nickname text NOT NULL DEFAULT '';
UPDATE board_entries e SET nickname = p.nickname FROM players p WHERE p.id = e.player_id;
DROP INDEX board_entries_rank;
CREATE INDEX board_entries_rank ON board_entries (board, (-score), achieved_at, player_id) INCLUDE (score, nickname);

-- Board order as one ascending key, (-score, achieved_at, player_id), so that
-- "the entries before and after mine" is a range of the index read from my
-- place (a row comparison), not a scan from one end of the board.
DROP INDEX board_entries_order;
CREATE INDEX board_entries_rank ON board_entries (board, (-score), achieved_at, player_id);

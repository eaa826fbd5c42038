-- A board's version, raised when its score counts change, at the commit of
-- the transaction that changed them (a deferred trigger, so that whoever
-- writes the counts raises it, and the version rows are taken last, in the
-- order the counts were changed: board order). A server keeps each board's
-- counts and ranks from them for as long as the version it read them at is
-- the version it reads with a page of entries.
CREATE TABLE board_versions (
    board text PRIMARY KEY,
    version bigint NOT NULL
);
INSERT INTO board_versions (board, version) SELECT DISTINCT board, 1 FROM board_score_counts;

CREATE FUNCTION raise_board_version() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO board_versions AS v (board, version) VALUES (coalesce(NEW.board, OLD.board), 1)
    ON CONFLICT (board) DO UPDATE SET version = v.version + 1;
    RETURN NULL;
END
$$;

CREATE CONSTRAINT TRIGGER board_score_counts_version
    AFTER INSERT OR UPDATE OR DELETE ON board_score_counts
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW EXECUTE FUNCTION raise_board_version();

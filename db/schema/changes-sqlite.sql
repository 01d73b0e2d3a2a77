-- The change table on SQLite: one row per change of a watched table, written
-- by the tables' triggers; ids rise and are never reused.
CREATE TABLE PlexorChange (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    tablename   VARCHAR(64) NOT NULL,
    action      CHAR(1) NOT NULL,
    changetime  BIGINT NOT NULL,
    oldimage    TEXT,
    newimage    TEXT
);

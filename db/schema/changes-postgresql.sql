-- The change table on PostgreSQL: one row per change of a watched table,
-- written by the tables' triggers; ids rise and are never reused.
CREATE TABLE PlexorChange (
    id          BIGSERIAL PRIMARY KEY,
    tablename   VARCHAR(64) NOT NULL,
    action      CHAR(1) NOT NULL,
    changetime  BIGINT NOT NULL,
    oldimage    TEXT,
    newimage    TEXT
);

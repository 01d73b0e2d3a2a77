-- Columns the change handlers read that the tables above lack.
ALTER TABLE DevicePool ADD COLUMN tkUserLocale INTEGER DEFAULT 1 NOT NULL;
ALTER TABLE NumPlan ADD COLUMN IsCallable BOOLEAN DEFAULT TRUE NOT NULL;
ALTER TABLE PhoneButton ADD COLUMN Paramn1 VARCHAR(255) DEFAULT '' NOT NULL;

-- Change notification: the clients and the tables they are told of, the
-- changes each client has still to take, and the tables that have triggers.
-- A client is named by its own name, its host and its installation root.
CREATE TABLE PlexorChangeClient (
    client      VARCHAR(512) NOT NULL,
    tablename   VARCHAR(64) NOT NULL,
    PRIMARY KEY (client, tablename)
);

CREATE TABLE PlexorChangePending (
    changeid    BIGINT NOT NULL,
    client      VARCHAR(512) NOT NULL,
    PRIMARY KEY (client, changeid)
);

CREATE TABLE PlexorChangeTable (
    tablename   VARCHAR(64) NOT NULL PRIMARY KEY
);

CREATE INDEX PlexorChangePendingChange ON PlexorChangePending (changeid);

-- ---------------------------------------------------------------------------
-- Device pools: each names a call-control group, an ordered list of
-- call-control servers on which its devices may register.
-- ---------------------------------------------------------------------------
CREATE TABLE DorvaneGroup (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL UNIQUE
);

CREATE TABLE DorvaneGroupMember (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkDorvaneGroup      VARCHAR(36) NOT NULL REFERENCES DorvaneGroup (pkid),
    fkDorvane           VARCHAR(36) NOT NULL REFERENCES Dorvane (pkid),
    Priority            INTEGER NOT NULL,
    UNIQUE (fkDorvaneGroup, fkDorvane)
);

CREATE TABLE DevicePool (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL UNIQUE,
    fkDorvaneGroup      VARCHAR(36) REFERENCES DorvaneGroup (pkid)
);


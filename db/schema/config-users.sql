
CREATE TABLE DirGroup (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(128) NOT NULL UNIQUE
);

CREATE TABLE FunctionRole (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(128) NOT NULL UNIQUE
);

CREATE TABLE TypeResource (
    enum                INTEGER NOT NULL PRIMARY KEY,
    Moniker             VARCHAR(64) NOT NULL UNIQUE
);

CREATE TABLE EndUserDirGroupMap (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkEndUser           VARCHAR(36) NOT NULL REFERENCES EndUser (pkid),
    fkDirGroup          VARCHAR(36) NOT NULL REFERENCES DirGroup (pkid),
    UNIQUE (fkEndUser, fkDirGroup)
);

CREATE TABLE ApplicationUserDirGroupMap (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkApplicationUser   VARCHAR(36) NOT NULL REFERENCES ApplicationUser (pkid),
    fkDirGroup          VARCHAR(36) NOT NULL REFERENCES DirGroup (pkid),
    UNIQUE (fkApplicationUser, fkDirGroup)
);

CREATE TABLE FunctionRoleDirGroupMap (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkFunctionRole      VARCHAR(36) NOT NULL REFERENCES FunctionRole (pkid),
    fkDirGroup          VARCHAR(36) NOT NULL REFERENCES DirGroup (pkid),
    UNIQUE (fkFunctionRole, fkDirGroup)
);

CREATE TABLE FunctionRoleResourceMap (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkFunctionRole      VARCHAR(36) NOT NULL REFERENCES FunctionRole (pkid),
    tkResource          INTEGER NOT NULL REFERENCES TypeResource (enum),
    Permission          INTEGER DEFAULT 0 NOT NULL
);

-- ---------------------------------------------------------------------------
-- Client certificates: a map row registers a certificate instance for a
-- user; its dynamic row tracks the node holding it and its state
-- (0 free, 1 logged in, 2 a further login, 3 compromised).
-- ---------------------------------------------------------------------------
CREATE TABLE TypeKeySize (
    enum                INTEGER NOT NULL PRIMARY KEY,
    Bits                INTEGER NOT NULL UNIQUE
);

CREATE TABLE EndUserQLMXMap (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    InstanceID          VARCHAR(256) NOT NULL,
    fkEndUser           VARCHAR(36) NOT NULL REFERENCES EndUser (pkid),
    UpgradeFinishTime   VARCHAR(16) DEFAULT '' NOT NULL,
    tkKeySize           INTEGER NOT NULL REFERENCES TypeKeySize (enum)
);

CREATE TABLE ApplicationUserQLMXMap (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    InstanceID          VARCHAR(256) NOT NULL,
    fkApplicationUser   VARCHAR(36) NOT NULL REFERENCES ApplicationUser (pkid),
    UpgradeFinishTime   VARCHAR(16) DEFAULT '' NOT NULL,
    tkKeySize           INTEGER NOT NULL REFERENCES TypeKeySize (enum)
);

CREATE TABLE EndUserQLMXMapDynamic (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkEndUserQLMXMap    VARCHAR(36) NOT NULL UNIQUE REFERENCES EndUserQLMXMap (pkid),
    fkProcessNode       VARCHAR(36) REFERENCES ProcessNode (pkid),
    UserState           INTEGER DEFAULT 0 NOT NULL CHECK (UserState BETWEEN 0 AND 3)
);

CREATE TABLE ApplicationUserQLMXMapDynamic (
    pkid                        VARCHAR(36) NOT NULL PRIMARY KEY,
    fkApplicationUserQLMXMap    VARCHAR(36) NOT NULL UNIQUE REFERENCES ApplicationUserQLMXMap (pkid),
    fkProcessNode               VARCHAR(36) REFERENCES ProcessNode (pkid),
    UserState                   INTEGER DEFAULT 0 NOT NULL CHECK (UserState BETWEEN 0 AND 3)
);

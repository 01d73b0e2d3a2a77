-- Authentication: end users, credentials and their policies, and the
-- corporate-directory (LDAP) configuration.
--
-- Times are seconds since 1970 (0: never). Credential types (tkCredential):
-- 3 password, 4 PIN. ImsInfo bits: 1 the end-user hash is salted with the
-- user's key, 2 compare with the alternate hashes, 4 always verify locally.
--
-- The credential procedures (ImsReadCredential, ImsIncrementHackCount,
-- ImsUpdateCredential, ...) run these tables the same way on every driver.
-- ImsUpdateCredential answers one row with errorCode:
--    0  the change was made (or, in a trial run, would be)
--   30  no credential row with that key
--   31  shorter than the policy's MinLength (bytes)
--   32  equal to one of the last PrevCredCount credentials of the row
-- ImsIncrementHackCount counts a failure and sets TimeHackedLockout once
-- HackCount reaches the policy's MaxHacks (0: never); a hack lock lasts
-- LockoutDuration minutes (0: until cleared). A credential expires MaxDays
-- days after TimeLastChanged (0: never) and goes inactive MaxInactiveDays
-- days after the last successful login (0: never).

CREATE TABLE CredentialPolicy (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    DisplayName         VARCHAR(64) NOT NULL,
    LockoutDuration     INTEGER DEFAULT 0 NOT NULL,
    MaxDays             INTEGER DEFAULT 0 NOT NULL,
    MaxHacks            INTEGER DEFAULT 0 NOT NULL,
    MinDuration         INTEGER DEFAULT 0 NOT NULL,
    MinLength           INTEGER DEFAULT 0 NOT NULL,
    PrevCredCount       INTEGER DEFAULT 0 NOT NULL,
    TrivialCredChecking INTEGER DEFAULT 0 NOT NULL,
    ExpiryWarningDays   INTEGER DEFAULT 0 NOT NULL,
    IsStandard          INTEGER DEFAULT 0 NOT NULL,
    MaxInactiveDays     INTEGER DEFAULT 0 NOT NULL,
    MinCharsToChange    INTEGER DEFAULT 0 NOT NULL
);

-- Directory server kinds and the filter each uses unless a user's own says otherwise.
CREATE TABLE TypeLDAPServer (
    enum                        INTEGER NOT NULL PRIMARY KEY,
    Name                        VARCHAR(64) NOT NULL,
    StandardIssueFilterString   VARCHAR(1024) DEFAULT '' NOT NULL
);

CREATE TABLE LDAPFilter (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Filter              VARCHAR(1024) NOT NULL
);

-- A directory synchronisation agreement; end users that point at one are directory users.
CREATE TABLE DirectoryPluginConfig (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(64) DEFAULT '' NOT NULL,
    fkLDAPFilter        VARCHAR(36) REFERENCES LDAPFilter (pkid)
);

-- Status: 1 active, 2 inactive.
CREATE TABLE EndUser (
    pkid                        VARCHAR(36) NOT NULL PRIMARY KEY,
    UserID                      VARCHAR(128) NOT NULL UNIQUE,
    Status                      INTEGER DEFAULT 1 NOT NULL,
    fkDirectoryPluginConfig     VARCHAR(36) REFERENCES DirectoryPluginConfig (pkid)
);

-- One credential of a user: of an end user or of an application user.
-- Credentials: an end user's hex SHA-1; an application user's encrypted form.
CREATE TABLE Credential (
    pkid                    VARCHAR(36) NOT NULL PRIMARY KEY,
    fkEndUser               VARCHAR(36) REFERENCES EndUser (pkid),
    fkApplicationUser       VARCHAR(36) REFERENCES ApplicationUser (pkid),
    tkCredential            INTEGER NOT NULL,
    Credentials             VARCHAR(1024) DEFAULT '' NOT NULL,
    fkCredentialPolicy      VARCHAR(36) REFERENCES CredentialPolicy (pkid),
    UserCantChange          BOOLEAN DEFAULT FALSE NOT NULL,
    UserMustChange          BOOLEAN DEFAULT FALSE NOT NULL,
    DoesNotExpire           BOOLEAN DEFAULT FALSE NOT NULL,
    IsInactive              BOOLEAN DEFAULT FALSE NOT NULL,
    HackCount               INTEGER DEFAULT 0 NOT NULL,
    TimeOfLockout           INTEGER DEFAULT 0 NOT NULL,
    TimeHackedLockout       INTEGER DEFAULT 0 NOT NULL,
    TimeLastHacked          INTEGER DEFAULT 0 NOT NULL,
    TimeLastChanged         INTEGER DEFAULT 0 NOT NULL,
    TimeLastAccessed        INTEGER DEFAULT 0 NOT NULL,
    LastSuccessfulLoginTime INTEGER DEFAULT 0 NOT NULL,
    ImsInfo                 INTEGER DEFAULT 0 NOT NULL,
    UNIQUE (fkEndUser, tkCredential),
    UNIQUE (fkApplicationUser, tkCredential)
);

-- Earlier credentials of a row, as salted hex SHA-1, for the history rule.
CREATE TABLE CredentialHistory (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkCredential        VARCHAR(36) NOT NULL REFERENCES Credential (pkid),
    HashText            VARCHAR(128) NOT NULL,
    TimeChanged         INTEGER NOT NULL,
    Seq                 INTEGER NOT NULL,
    ChangedBy           VARCHAR(128) DEFAULT '' NOT NULL
);

-- The application administrator whose credential the token validation uses.
CREATE TABLE ImsAdministrator (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkApplicationUser   VARCHAR(36) NOT NULL REFERENCES ApplicationUser (pkid)
);

-- Directory settings: the user-id attribute and the server kind (one row).
CREATE TABLE LDAPSystemConfig (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    UserIDAttributeName VARCHAR(64) DEFAULT '' NOT NULL,
    tkLDAPServer        INTEGER DEFAULT 1 NOT NULL REFERENCES TypeLDAPServer (enum)
);

-- Corporate-directory authentication: the manager account (its password in
-- the encrypted form), the user search base and whether it is on (one row).
CREATE TABLE LDAPAuthentication (
    pkid                    VARCHAR(36) NOT NULL PRIMARY KEY,
    LDAPDN                  VARCHAR(1024) DEFAULT '' NOT NULL,
    LDAPPassword            VARCHAR(1024) DEFAULT '' NOT NULL,
    UserBase                VARCHAR(1024) DEFAULT '' NOT NULL,
    AuthenticateWithCorpDir BOOLEAN DEFAULT FALSE NOT NULL
);

-- Directory servers, tried in priority order.
CREATE TABLE LDAPAuthenticationHost (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    HostName            VARCHAR(255) NOT NULL,
    PortNumber          INTEGER DEFAULT 389 NOT NULL,
    SSLEnabled          BOOLEAN DEFAULT FALSE NOT NULL,
    Priority            INTEGER DEFAULT 0 NOT NULL
);

-- ---------------------------------------------------------------------------
-- Call forwarding and voice mail of lines, pickup groups, call-park numbers
-- and application dial rules.
-- ---------------------------------------------------------------------------
CREATE TABLE CallingSearchSpace (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL UNIQUE
);

CREATE TABLE VoiceMessagingPilot (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    DirectoryNumber     VARCHAR(50) DEFAULT '' NOT NULL
);

CREATE TABLE VoiceMessagingProfile (
    pkid                    VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                    VARCHAR(50) NOT NULL UNIQUE,
    fkVoiceMessagingPilot   VARCHAR(36) REFERENCES VoiceMessagingPilot (pkid)
);

-- The forwarding state of a line.
CREATE TABLE CallForwardDynamic (
    pkid                        VARCHAR(36) NOT NULL PRIMARY KEY,
    fkNumPlan                   VARCHAR(36) NOT NULL UNIQUE REFERENCES NumPlan (pkid),
    CFADestination              VARCHAR(50) DEFAULT '' NOT NULL,
    fkCallingSearchSpace_CFA    VARCHAR(36) REFERENCES CallingSearchSpace (pkid),
    fkCallingSearchSpace_SCFA   VARCHAR(36) REFERENCES CallingSearchSpace (pkid),
    CFAVoiceMailEnabled         BOOLEAN DEFAULT FALSE NOT NULL
);

-- A call-pickup group answers at its own directory number.
CREATE TABLE PickupGroup (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(100) NOT NULL UNIQUE,
    fkNumPlan_Pickup    VARCHAR(36) REFERENCES NumPlan (pkid)
);

CREATE TABLE CallPark (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkNumPlan           VARCHAR(36) NOT NULL REFERENCES NumPlan (pkid),
    CtiID               INTEGER NOT NULL UNIQUE
);

-- tkApplicationDialRule 1: the rules the server applies to dialled numbers.
CREATE TABLE ApplicationDialRule (
    pkid                    VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                    VARCHAR(50) NOT NULL,
    NumBeginWith            VARCHAR(50) DEFAULT '' NOT NULL,
    NumOfDigits             INTEGER DEFAULT 0 NOT NULL,
    DigitsRemoved           INTEGER DEFAULT 0 NOT NULL,
    Prefix                  VARCHAR(50) DEFAULT '' NOT NULL,
    Priority                INTEGER DEFAULT 0 NOT NULL,
    tkApplicationDialRule   INTEGER DEFAULT 1 NOT NULL
);

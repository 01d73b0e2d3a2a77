-- Devices beyond their base rows: end users, extension mobility, phone
-- templates, do-not-disturb, pickup groups and remote destinations.
-- Flags that the procedures read as numbers are INTEGER, the others BOOLEAN.


-- Devices in an end user's control list.
CREATE TABLE EndUserDeviceMap (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkEndUser           VARCHAR(36) NOT NULL REFERENCES EndUser (pkid),
    fkDevice            VARCHAR(36) NOT NULL REFERENCES Device (pkid)
);

CREATE TABLE TypeModel (
    enum                INTEGER NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL
);

-- Feature 15: the model takes extension mobility; feature 30: param holds
-- the calls a line shows at most.
CREATE TABLE ProductSupportsFeature (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    tkModel             INTEGER NOT NULL,
    tkDeviceProtocol    INTEGER DEFAULT 0 NOT NULL,
    tkProduct           INTEGER DEFAULT 0 NOT NULL,
    tkSupportsFeature   INTEGER NOT NULL,
    Param               VARCHAR(50) DEFAULT '' NOT NULL
);

CREATE TABLE CommonDeviceConfig (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL,
    tkUserLocale        INTEGER DEFAULT 0 NOT NULL,
    tkIPAddressingMode  INTEGER DEFAULT 0 NOT NULL
);

CREATE TABLE CommonPhoneConfig (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL,
    tkDNDOption         INTEGER DEFAULT 0 NOT NULL
);

CREATE TABLE MediaMixer (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkDevice            VARCHAR(36) NOT NULL REFERENCES Device (pkid),
    MaxStreams          INTEGER DEFAULT 0 NOT NULL
);

-- Phone templates: buttons in number order; feature 9 a line, 23 an intercom line.
CREATE TABLE PhoneTemplate (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(100) NOT NULL
);

CREATE TABLE PhoneButton (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkPhoneTemplate     VARCHAR(36) NOT NULL REFERENCES PhoneTemplate (pkid),
    ButtonNum           INTEGER NOT NULL,
    tkFeature           INTEGER NOT NULL,
    Label               VARCHAR(50) DEFAULT '' NOT NULL,
    UNIQUE (fkPhoneTemplate, ButtonNum)
);

-- The profile logged in on a phone (extension mobility), one row per phone.
CREATE TABLE ExtensionMobilityDynamic (
    pkid                            VARCHAR(36) NOT NULL PRIMARY KEY,
    fkDevice                        VARCHAR(36) NOT NULL UNIQUE REFERENCES Device (pkid),
    fkDevice_CurrentLoginProfile    VARCHAR(36),
    fkEndUser                       VARCHAR(36),
    tkUserLocale                    INTEGER DEFAULT 0 NOT NULL,
    AllowCTIControlFlag             INTEGER DEFAULT 1 NOT NULL,
    CtiIDBase                       INTEGER DEFAULT 0 NOT NULL,
    MismatchedLogin                 BOOLEAN DEFAULT FALSE NOT NULL,
    fkPhoneTemplate                 VARCHAR(36),
    tkDNDOption                     INTEGER DEFAULT 0 NOT NULL
);

-- A visiting phone of another cluster (device class 249).
CREATE TABLE EMCCDynamic (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkDevice            VARCHAR(36) NOT NULL UNIQUE REFERENCES Device (pkid),
    DeviceName          VARCHAR(129) DEFAULT '' NOT NULL,
    tkModel             INTEGER DEFAULT 0 NOT NULL,
    tkDeviceProtocol    INTEGER DEFAULT 0 NOT NULL,
    tkProduct           INTEGER DEFAULT 0 NOT NULL,
    tkIPAddressingMode  INTEGER DEFAULT 0 NOT NULL
);

-- Do-not-disturb status per device or profile.
CREATE TABLE DNDDynamic (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkDevice            VARCHAR(36) NOT NULL UNIQUE REFERENCES Device (pkid),
    DNDStatus           BOOLEAN DEFAULT FALSE NOT NULL
);

CREATE TABLE RecordingDynamic (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkDeviceNumPlanMap  VARCHAR(36) NOT NULL UNIQUE REFERENCES DeviceNumPlanMap (pkid) ON DELETE CASCADE,
    tkRecordingFlag     INTEGER DEFAULT 0 NOT NULL
);



CREATE TABLE PickupGroupLineMap (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkPickupGroup       VARCHAR(36) NOT NULL REFERENCES PickupGroup (pkid),
    fkNumPlan_Line      VARCHAR(36) NOT NULL REFERENCES NumPlan (pkid)
);

CREATE TABLE PickupGroupProcessNodeMapDynamic (
    pkid                        VARCHAR(36) NOT NULL PRIMARY KEY,
    fkProcessNode               VARCHAR(36) NOT NULL REFERENCES ProcessNode (pkid),
    fkPickupGroup               VARCHAR(36) NOT NULL REFERENCES PickupGroup (pkid),
    AlertNotificationEnabled    BOOLEAN DEFAULT FALSE NOT NULL,
    UNIQUE (fkProcessNode, fkPickupGroup)
);

-- Remote destinations of CTI remote devices (fkDevice_CtiRD) or of remote
-- destination profiles; the dynamic row holds the number, the active mark
-- and the transaction id of the request that last wrote it.
CREATE TABLE RemoteDestination (
    pkid                                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                                VARCHAR(200) DEFAULT '' NOT NULL,
    tkTimeZone                          INTEGER DEFAULT 0 NOT NULL,
    fkDevice_CtiRD                      VARCHAR(36) REFERENCES Device (pkid),
    fkDevice_RemoteDestinationTemplate  VARCHAR(36) REFERENCES Device (pkid)
);

CREATE TABLE RemoteDestinationDynamic (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkRemoteDestination VARCHAR(36) NOT NULL UNIQUE REFERENCES RemoteDestination (pkid) ON DELETE CASCADE,
    Destination         VARCHAR(128) NOT NULL UNIQUE,
    IsPreferredRD       BOOLEAN DEFAULT FALSE NOT NULL,
    TransactionId       INTEGER DEFAULT 0 NOT NULL
);

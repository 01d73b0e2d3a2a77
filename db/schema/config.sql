-- Configuration schema. Portable SQL: runs unchanged on SQLite and PostgreSQL.
-- Keys are texts (uuid form); flags are BOOLEAN written TRUE/FALSE.

CREATE TABLE ProcessNode (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(255) NOT NULL,
    Description         VARCHAR(128) DEFAULT '' NOT NULL,
    IsActive            BOOLEAN DEFAULT TRUE NOT NULL
);

CREATE TABLE TypeService (
    enum                INTEGER NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL,
    traceName           VARCHAR(20) DEFAULT '' NOT NULL,
    FileName            VARCHAR(255) DEFAULT '' NOT NULL
);

CREATE TABLE ProcessNodeService (
    pkid                    VARCHAR(36) NOT NULL PRIMARY KEY,
    fkProcessNode           VARCHAR(36) NOT NULL REFERENCES ProcessNode (pkid),
    tkService               INTEGER NOT NULL REFERENCES TypeService (enum),
    ServiceName             VARCHAR(50) DEFAULT '' NOT NULL,
    Enable                  BOOLEAN DEFAULT TRUE NOT NULL,
    TraceLevel              INTEGER DEFAULT 0 NOT NULL,
    UserCategories          INTEGER DEFAULT 0 NOT NULL,
    NumFiles                INTEGER DEFAULT 10 NOT NULL,
    NumLines                INTEGER DEFAULT 10000 NOT NULL,
    NumMinutes              INTEGER DEFAULT 1440 NOT NULL,
    MaxFileSize             INTEGER DEFAULT 1 NOT NULL,
    FileTraceFlag           BOOLEAN DEFAULT TRUE NOT NULL,
    IncludeNonDeviceTraces  BOOLEAN DEFAULT FALSE NOT NULL,
    DeviceTypeMonitorFlag   BOOLEAN DEFAULT FALSE NOT NULL,
    DeviceNameMonitorFlag   BOOLEAN DEFAULT FALSE NOT NULL,
    UNIQUE (fkProcessNode, tkService)
);

-- Service parameters as set; the node key 00000000-1111-0000-0000-000000000000
-- (the EnterpriseWideData node) holds values for every node.
CREATE TABLE ProcessConfig (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkProcessNode       VARCHAR(36) NOT NULL REFERENCES ProcessNode (pkid),
    tkService           INTEGER NOT NULL,
    ParamName           VARCHAR(50) NOT NULL,
    ParamValue          VARCHAR(1024) DEFAULT '' NOT NULL,
    tkParam             INTEGER DEFAULT 3 NOT NULL,
    UNIQUE (fkProcessNode, tkService, ParamName)
);

-- Parameter defaults; tkParam: 0 boolean ("T"/"F"), 2 integer, 3 text.
CREATE TABLE ProcessConfigDefaults (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    tkService           INTEGER NOT NULL,
    ParamName           VARCHAR(50) NOT NULL,
    ParamValue          VARCHAR(1024) DEFAULT '' NOT NULL,
    tkParam             INTEGER DEFAULT 3 NOT NULL,
    UNIQUE (tkService, ParamName)
);

-- Call-control servers, one per node; CtiID is the node id on links.
CREATE TABLE Dorvane (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL,
    Description         VARCHAR(128) DEFAULT '' NOT NULL,
    fkProcessNode       VARCHAR(36) NOT NULL REFERENCES ProcessNode (pkid),
    CtiID               INTEGER NOT NULL UNIQUE,
    EthernetPhonePort   INTEGER DEFAULT 2000 NOT NULL
);

CREATE TABLE RoutePartition (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL UNIQUE
);

CREATE TABLE Device (
    pkid                    VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                    VARCHAR(129) NOT NULL UNIQUE,
    Description             VARCHAR(128) DEFAULT '' NOT NULL,
    tkModel                 INTEGER NOT NULL,
    tkDeviceProtocol        INTEGER DEFAULT 0 NOT NULL,
    tkClass                 INTEGER DEFAULT 1 NOT NULL,
    DeviceLevelTraceFlag    BOOLEAN DEFAULT FALSE NOT NULL,
    -- Device and line reads: keys of rows in config-devices.sql, flags as integers.
    CtiID                   INTEGER DEFAULT 0 NOT NULL,
    tkProduct               INTEGER DEFAULT 0 NOT NULL,
    tkDeviceProfile         INTEGER DEFAULT 0 NOT NULL,
    AllowHotelingFlag       INTEGER DEFAULT 0 NOT NULL,
    AllowCTIControlFlag     INTEGER DEFAULT 1 NOT NULL,
    tkUserLocale            INTEGER DEFAULT 0 NOT NULL,
    tkDNDOption             INTEGER DEFAULT 0 NOT NULL,
    tkOutboundCallRollover  INTEGER DEFAULT 0 NOT NULL,
    tkStatus_BuiltInBridge  INTEGER DEFAULT 0 NOT NULL,
    fkDevicePool            VARCHAR(36),
    fkPhoneTemplate         VARCHAR(36),
    fkEndUser               VARCHAR(36),
    fkCommonDeviceConfig    VARCHAR(36),
    fkCommonPhoneConfig     VARCHAR(36),
    fkCallingSearchSpace_Reroute VARCHAR(36)
);

-- Directory numbers.
CREATE TABLE NumPlan (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    DNOrPattern         VARCHAR(50) NOT NULL,
    fkRoutePartition    VARCHAR(36) REFERENCES RoutePartition (pkid),
    Description         VARCHAR(128) DEFAULT '' NOT NULL,
    AlertingName        VARCHAR(50) DEFAULT '' NOT NULL,
    -- Line reads: 2 a plain line, 13 an intercom line, 1 a conference number.
    tkPatternUsage      INTEGER DEFAULT 2 NOT NULL,
    AllowCTIControlFlag INTEGER DEFAULT 1 NOT NULL,
    tkAutoAnswer        INTEGER DEFAULT 0 NOT NULL,
    tkCFACSSActivationPolicy INTEGER DEFAULT 0 NOT NULL,
    fkDevice_IntercomDefault VARCHAR(36),
    fkVoiceMessagingProfile  VARCHAR(36),
    tkLampBlinkRate_MessageWaiting  INTEGER DEFAULT 0 NOT NULL,
    fkDorvane                       VARCHAR(36)
);

-- Lines of devices: the number at a button index.
CREATE TABLE DeviceNumPlanMap (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkDevice            VARCHAR(36) NOT NULL REFERENCES Device (pkid),
    fkNumPlan           VARCHAR(36) NOT NULL REFERENCES NumPlan (pkid),
    NumPlanIndex        INTEGER NOT NULL,
    Display             VARCHAR(50) DEFAULT '' NOT NULL,
    Label               VARCHAR(50) DEFAULT '' NOT NULL,
    -- Line reads.
    CtiID               INTEGER DEFAULT 0 NOT NULL,
    MaxNumCalls         INTEGER DEFAULT 4 NOT NULL,
    BusyTrigger         INTEGER DEFAULT 2 NOT NULL,
    DisplayAscii        VARCHAR(50) DEFAULT '' NOT NULL,
    LabelAscii          VARCHAR(50) DEFAULT '' NOT NULL,
    SpeedDial           VARCHAR(255) DEFAULT '' NOT NULL,
    UNIQUE (fkDevice, NumPlanIndex)
);

-- CTI application users; their credentials live in the credential store.
CREATE TABLE ApplicationUser (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(128) NOT NULL UNIQUE,
    IsStandard          BOOLEAN DEFAULT FALSE NOT NULL
);

-- Devices an application user may control.
CREATE TABLE ApplicationUserDeviceMap (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    fkApplicationUser   VARCHAR(36) NOT NULL REFERENCES ApplicationUser (pkid),
    fkDevice            VARCHAR(36) NOT NULL REFERENCES Device (pkid),
    UNIQUE (fkApplicationUser, fkDevice)
);

-- ---------------------------------------------------------------------------
-- Alarm monitors: the kinds of alarm sink and each node service's settings
-- for them (enabled, least severe severity taken, '%'-separated servers).
-- ---------------------------------------------------------------------------
CREATE TABLE TypeMonitor (
    enum                INTEGER NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL
);

CREATE TABLE AlarmConfig (
    pkid                    VARCHAR(36) NOT NULL PRIMARY KEY,
    fkProcessNodeService    VARCHAR(36) NOT NULL REFERENCES ProcessNodeService (pkid),
    tkMonitor               INTEGER NOT NULL REFERENCES TypeMonitor (enum),
    tkAlarmSeverity         INTEGER DEFAULT 6 NOT NULL,
    MonitorStatus           BOOLEAN DEFAULT TRUE NOT NULL,
    Server                  VARCHAR(1024) DEFAULT '' NOT NULL,
    enableAlternativeLog    BOOLEAN DEFAULT FALSE NOT NULL,
    UNIQUE (fkProcessNodeService, tkMonitor)
);

-- Demo cluster: one node with its call-control server, a CTI application
-- user, two phones with one line each. The node's name 'plexor-node' is
-- replaced by the local host's name when the database is created.

INSERT INTO ProcessNode (pkid, Name, Description) VALUES
    ('00000000-1111-0000-0000-000000000000', 'EnterpriseWideData', 'Values for every node'),
    ('5a1b6f00-0001-4000-8000-000000000001', 'plexor-node', 'Demo node');

INSERT INTO TypeService (enum, Name, traceName, FileName) VALUES
    (0, 'Dorvane', 'dorvane', '/var/log/plexor/trace/dorvane/sdi/dorvane'),
    (4, 'Orvex Plexor', 'plexor', '/var/log/plexor/trace/plexor/sdi/plexor'),
    (11, 'Enterprise Wide', '', '');

INSERT INTO ProcessNodeService (pkid, fkProcessNode, tkService, ServiceName, Enable, TraceLevel, UserCategories,
                                NumFiles, NumLines, NumMinutes, MaxFileSize, FileTraceFlag) VALUES
    ('5a1b6f00-0003-4000-8000-000000000001', '5a1b6f00-0001-4000-8000-000000000001', 4, 'Orvex Plexor',
     TRUE, 15, 4095, 10, 10000, 1440, 2, TRUE);

INSERT INTO ProcessConfig (pkid, fkProcessNode, tkService, ParamName, ParamValue, tkParam) VALUES
    ('5a1b6f00-0004-4000-8000-000000000001', '00000000-1111-0000-0000-000000000000', 11, 'EnableTraceCompression', '0', 2),
    ('5a1b6f00-0004-4000-8000-000000000002', '00000000-1111-0000-0000-000000000000', 11, 'ClusterID', 'PlexorCluster', 3),
    ('5a1b6f00-0004-4000-8000-000000000003', '5a1b6f00-0001-4000-8000-000000000001', 4, 'SdlListeningPort', '8003', 2),
    ('5a1b6f00-0004-4000-8000-000000000004', '5a1b6f00-0001-4000-8000-000000000001', 0, 'SdlListeningPort', '8002', 2);

INSERT INTO ProcessConfigDefaults (pkid, tkService, ParamName, ParamValue, tkParam) VALUES
    ('5a1b6f00-0005-4000-8000-000000000001', 4, 'SdlListeningPort', '8003', 2),
    ('5a1b6f00-0005-4000-8000-000000000002', 0, 'SdlListeningPort', '8002', 2),
    ('5a1b6f00-0005-4000-8000-000000000003', 4, 'DefaultUserLocale', '1', 2);

INSERT INTO Dorvane (pkid, Name, Description, fkProcessNode, CtiID, EthernetPhonePort) VALUES
    ('5a1b6f00-0002-4000-8000-000000000001', 'Dorvane_1', 'Demo call-control server',
     '5a1b6f00-0001-4000-8000-000000000001', 1, 2000);

INSERT INTO RoutePartition (pkid, Name) VALUES
    ('5a1b6f00-0006-4000-8000-000000000001', 'Demo_PT');

INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, DeviceLevelTraceFlag) VALUES
    ('5a1b6f00-0007-4000-8000-000000000001', 'SEP000000001001', 'Demo phone 1001', 7, 0, 1, FALSE),
    ('5a1b6f00-0007-4000-8000-000000000002', 'SEP000000001002', 'Demo phone 1002', 7, 0, 1, FALSE);

INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName) VALUES
    ('5a1b6f00-0008-4000-8000-000000000001', '1001', '5a1b6f00-0006-4000-8000-000000000001', 'Line 1001', 'Phone 1001'),
    ('5a1b6f00-0008-4000-8000-000000000002', '1002', '5a1b6f00-0006-4000-8000-000000000001', 'Line 1002', 'Phone 1002');

INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label) VALUES
    ('5a1b6f00-0009-4000-8000-000000000001', '5a1b6f00-0007-4000-8000-000000000001',
     '5a1b6f00-0008-4000-8000-000000000001', 1, 'Phone 1001', '1001'),
    ('5a1b6f00-0009-4000-8000-000000000002', '5a1b6f00-0007-4000-8000-000000000002',
     '5a1b6f00-0008-4000-8000-000000000002', 1, 'Phone 1002', '1002');

INSERT INTO ApplicationUser (pkid, Name, IsStandard) VALUES
    ('5a1b6f00-000a-4000-8000-000000000001', 'ctiapp', FALSE);

INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES
    ('5a1b6f00-000b-4000-8000-000000000001', '5a1b6f00-000a-4000-8000-000000000001', '5a1b6f00-0007-4000-8000-000000000001'),
    ('5a1b6f00-000b-4000-8000-000000000002', '5a1b6f00-000a-4000-8000-000000000001', '5a1b6f00-0007-4000-8000-000000000002');

-- ---------------------------------------------------------------------------
-- Alarm monitors of the demo node's CTI service.
-- ---------------------------------------------------------------------------
INSERT INTO TypeMonitor (enum, Name) VALUES
    (0, 'Event Log'), (1, 'Sys Log'), (2, 'AST'), (3, 'SDI'), (4, 'SDL'), (5, 'Data Collector'),
    (6, 'SNMP Traps');

INSERT INTO AlarmConfig (pkid, fkProcessNodeService, tkMonitor, tkAlarmSeverity, MonitorStatus, Server,
                         enableAlternativeLog) VALUES
    ('5a1b6f00-000c-4000-8000-000000000001', '5a1b6f00-0003-4000-8000-000000000001', 0, 6, TRUE, '', FALSE),
    ('5a1b6f00-000c-4000-8000-000000000002', '5a1b6f00-0003-4000-8000-000000000001', 1, 3, TRUE, '', FALSE),
    ('5a1b6f00-000c-4000-8000-000000000003', '5a1b6f00-0003-4000-8000-000000000001', 3, 7, TRUE, '', FALSE),
    ('5a1b6f00-000c-4000-8000-000000000004', '5a1b6f00-0003-4000-8000-000000000001', 4, 7, TRUE, '', FALSE),
    ('5a1b6f00-000c-4000-8000-000000000005', '5a1b6f00-0003-4000-8000-000000000001', 5, 7, TRUE, '', FALSE),
    ('5a1b6f00-000c-4000-8000-000000000006', '5a1b6f00-0003-4000-8000-000000000001', 6, 3, TRUE, '', FALSE);

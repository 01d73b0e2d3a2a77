-- Demo forwarding and voice mail of the two lines, a pickup group, two
-- park numbers on the demo call-control server and two dial rules.

INSERT INTO CallingSearchSpace (pkid, Name) VALUES
    ('5a1b6f22-0001-4000-8000-000000000001', 'Demo_CSS');

INSERT INTO VoiceMessagingPilot (pkid, DirectoryNumber) VALUES
    ('5a1b6f22-0002-4000-8000-000000000001', '5000');

INSERT INTO VoiceMessagingProfile (pkid, Name, fkVoiceMessagingPilot) VALUES
    ('5a1b6f22-0003-4000-8000-000000000001', 'Demo_VM', '5a1b6f22-0002-4000-8000-000000000001');

UPDATE NumPlan SET fkVoiceMessagingProfile = '5a1b6f22-0003-4000-8000-000000000001'
    WHERE pkid IN ('5a1b6f00-0008-4000-8000-000000000001', '5a1b6f00-0008-4000-8000-000000000002');

INSERT INTO CallForwardDynamic (pkid, fkNumPlan, CFADestination, CFAVoiceMailEnabled) VALUES
    ('5a1b6f22-0004-4000-8000-000000000001', '5a1b6f00-0008-4000-8000-000000000001', '', FALSE),
    ('5a1b6f22-0004-4000-8000-000000000002', '5a1b6f00-0008-4000-8000-000000000002', '', FALSE);

INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName, fkDorvane) VALUES
    ('5a1b6f22-0005-4000-8000-000000000001', '1100', '5a1b6f00-0006-4000-8000-000000000001', 'Pickup group', '', NULL),
    ('5a1b6f22-0005-4000-8000-000000000002', '1201', '5a1b6f00-0006-4000-8000-000000000001', 'Park 1201', '',
     '5a1b6f00-0002-4000-8000-000000000001'),
    ('5a1b6f22-0005-4000-8000-000000000003', '1202', NULL, 'Park 1202', '', '5a1b6f00-0002-4000-8000-000000000001');

INSERT INTO PickupGroup (pkid, Name, fkNumPlan_Pickup) VALUES
    ('5a1b6f22-0006-4000-8000-000000000001', 'Demo_Pickup', '5a1b6f22-0005-4000-8000-000000000001');

INSERT INTO CallPark (pkid, fkNumPlan, CtiID) VALUES
    ('5a1b6f22-0007-4000-8000-000000000001', '5a1b6f22-0005-4000-8000-000000000002', 1),
    ('5a1b6f22-0007-4000-8000-000000000002', '5a1b6f22-0005-4000-8000-000000000003', 2);

INSERT INTO ApplicationDialRule (pkid, Name, NumBeginWith, NumOfDigits, DigitsRemoved, Prefix, Priority,
                                 tkApplicationDialRule) VALUES
    ('5a1b6f22-0008-4000-8000-000000000001', 'Local', '555', 7, 3, '9', 1, 1),
    ('5a1b6f22-0008-4000-8000-000000000002', 'Long distance', '1', 11, 0, '91', 2, 1);

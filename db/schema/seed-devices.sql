-- Demo cluster, devices: both phones share a two-line template and allow
-- extension mobility; alice's profile (line 2001) is logged in on phone 1002;
-- alice's CTI remote device has one remote destination; lines 1001 and 1002
-- form the pickup group 3000; do-not-disturb is on for the profile.

INSERT INTO TypeModel (enum, Name) VALUES (7, 'Demo Phone'), (73, 'CTI Remote Device');

INSERT INTO ProductSupportsFeature (pkid, tkModel, tkDeviceProtocol, tkProduct, tkSupportsFeature, Param) VALUES
    ('5a1b6f00-0d01-4000-8000-000000000001', 7, 0, 7, 15, ''),
    ('5a1b6f00-0d01-4000-8000-000000000002', 7, 0, 7, 30, '4');

INSERT INTO PhoneTemplate (pkid, Name) VALUES ('5a1b6f00-0d02-4000-8000-000000000001', 'Demo Phone 2 Lines');

INSERT INTO PhoneButton (pkid, fkPhoneTemplate, ButtonNum, tkFeature, Label) VALUES
    ('5a1b6f00-0d03-4000-8000-000000000001', '5a1b6f00-0d02-4000-8000-000000000001', 1, 9, 'Line 1'),
    ('5a1b6f00-0d03-4000-8000-000000000002', '5a1b6f00-0d02-4000-8000-000000000001', 2, 9, 'Line 2');

INSERT INTO EndUser (pkid, userid) VALUES ('5a1b6f00-0d04-4000-8000-000000000001', 'emuser');

UPDATE Device SET CtiID = 1, tkProduct = 7, AllowHotelingFlag = 1,
    fkPhoneTemplate = '5a1b6f00-0d02-4000-8000-000000000001' WHERE pkid = '5a1b6f00-0007-4000-8000-000000000001';
UPDATE Device SET CtiID = 2, tkProduct = 7, AllowHotelingFlag = 1,
    fkPhoneTemplate = '5a1b6f00-0d02-4000-8000-000000000001' WHERE pkid = '5a1b6f00-0007-4000-8000-000000000002';
UPDATE DeviceNumPlanMap SET CtiID = 1025, DisplayAscii = 'Phone 1001', LabelAscii = '1001'
    WHERE pkid = '5a1b6f00-0009-4000-8000-000000000001';
UPDATE DeviceNumPlanMap SET CtiID = 2049, DisplayAscii = 'Phone 1002', LabelAscii = '1002'
    WHERE pkid = '5a1b6f00-0009-4000-8000-000000000002';

-- alice's extension-mobility profile (a device profile) and her CTI remote device.
INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, tkDeviceProfile, CtiID,
                    fkPhoneTemplate, fkEndUser) VALUES
    ('5a1b6f00-0007-4000-8000-000000000101', 'EMProfile_alice', 'Profile of alice', 7, 0, 254, 1, 101,
     '5a1b6f00-0d02-4000-8000-000000000001', '5a1b6f00-0d04-4000-8000-000000000001'),
    ('5a1b6f00-0007-4000-8000-000000000102', 'CTIRD_alice', 'Remote device of alice', 73, 20, 20, 0, 102,
     NULL, '5a1b6f00-0d04-4000-8000-000000000001');

INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName, tkPatternUsage) VALUES
    ('5a1b6f00-0008-4000-8000-000000000101', '2001', '5a1b6f00-0006-4000-8000-000000000001', 'Line 2001', 'emuser', 2),
    ('5a1b6f00-0008-4000-8000-000000000102', '3000', '5a1b6f00-0006-4000-8000-000000000001', 'Pickup 3000', '', 4);

INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label, DisplayAscii, LabelAscii) VALUES
    ('5a1b6f00-0009-4000-8000-000000000101', '5a1b6f00-0007-4000-8000-000000000101',
     '5a1b6f00-0008-4000-8000-000000000101', 1, 'emuser', '2001', 'alice', '2001');

INSERT INTO ExtensionMobilityDynamic (pkid, fkDevice, fkDevice_CurrentLoginProfile, fkEndUser, tkUserLocale,
                                      AllowCTIControlFlag, CtiIDBase, MismatchedLogin, fkPhoneTemplate, tkDNDOption) VALUES
    ('5a1b6f00-0d05-4000-8000-000000000001', '5a1b6f00-0007-4000-8000-000000000002',
     '5a1b6f00-0007-4000-8000-000000000101', '5a1b6f00-0d04-4000-8000-000000000001', 1, 1, 1, FALSE,
     '5a1b6f00-0d02-4000-8000-000000000001', 1);

INSERT INTO DNDDynamic (pkid, fkDevice, DNDStatus) VALUES
    ('5a1b6f00-0d06-4000-8000-000000000001', '5a1b6f00-0007-4000-8000-000000000001', FALSE),
    ('5a1b6f00-0d06-4000-8000-000000000002', '5a1b6f00-0007-4000-8000-000000000002', FALSE),
    ('5a1b6f00-0d06-4000-8000-000000000101', '5a1b6f00-0007-4000-8000-000000000101', TRUE);

INSERT INTO PickupGroup (pkid, Name, fkNumPlan_Pickup) VALUES
    ('5a1b6f00-0d07-4000-8000-000000000001', 'Demo_PG', '5a1b6f00-0008-4000-8000-000000000102');

INSERT INTO PickupGroupLineMap (pkid, fkPickupGroup, fkNumPlan_Line) VALUES
    ('5a1b6f00-0d08-4000-8000-000000000001', '5a1b6f00-0d07-4000-8000-000000000001', '5a1b6f00-0008-4000-8000-000000000001'),
    ('5a1b6f00-0d08-4000-8000-000000000002', '5a1b6f00-0d07-4000-8000-000000000001', '5a1b6f00-0008-4000-8000-000000000002');

INSERT INTO PickupGroupProcessNodeMapDynamic (pkid, fkProcessNode, fkPickupGroup, AlertNotificationEnabled) VALUES
    ('5a1b6f00-0d09-4000-8000-000000000001', '5a1b6f00-0001-4000-8000-000000000001',
     '5a1b6f00-0d07-4000-8000-000000000001', FALSE);

INSERT INTO RemoteDestination (pkid, Name, tkTimeZone, fkDevice_CtiRD) VALUES
    ('5a1b6f00-0d0a-4000-8000-000000000001', 'alice mobile', 22, '5a1b6f00-0007-4000-8000-000000000102');

INSERT INTO RemoteDestinationDynamic (pkid, fkRemoteDestination, Destination, IsPreferredRD, TransactionId) VALUES
    ('5a1b6f00-0d0b-4000-8000-000000000001', '5a1b6f00-0d0a-4000-8000-000000000001', '5551234', FALSE, 0);

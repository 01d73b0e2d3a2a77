-- A third demo phone, SEP000000001003 with line 1003 in the demo partition,
-- controlled by the demo user like the other two, so that a transfer or a
-- conference can be tried by hand. `make run` adds it to its database; the
-- seed itself (seed*.sql), which the tests' databases start from, keeps its
-- two phones. Each row is added only when missing, so the file may run again.
INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, DeviceLevelTraceFlag, CtiID, tkProduct,
                    AllowHotelingFlag)
  SELECT '5a1b6f00-0007-4000-8000-0000000e2e03', 'SEP000000001003', 'Demo phone 1003', 7, 0, 1, FALSE, 3, 7, 1
  WHERE NOT EXISTS (SELECT 1 FROM Device WHERE Name = 'SEP000000001003');
INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName)
  SELECT '5a1b6f00-0008-4000-8000-0000000e2e03', '1003', '5a1b6f00-0006-4000-8000-000000000001', 'Line 1003',
         'Phone 1003'
  WHERE NOT EXISTS (SELECT 1 FROM NumPlan WHERE pkid = '5a1b6f00-0008-4000-8000-0000000e2e03');
INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label, CtiID, DisplayAscii, LabelAscii)
  SELECT '5a1b6f00-0009-4000-8000-0000000e2e03', '5a1b6f00-0007-4000-8000-0000000e2e03',
         '5a1b6f00-0008-4000-8000-0000000e2e03', 1, 'Phone 1003', '1003', 3073, 'Phone 1003', '1003'
  WHERE NOT EXISTS (SELECT 1 FROM DeviceNumPlanMap WHERE pkid = '5a1b6f00-0009-4000-8000-0000000e2e03');
UPDATE Device SET fkDevicePool = (SELECT fkDevicePool FROM Device WHERE Name = 'SEP000000001001'),
                  fkPhoneTemplate = (SELECT fkPhoneTemplate FROM Device WHERE Name = 'SEP000000001001')
  WHERE Name = 'SEP000000001003';
INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice)
  SELECT '5a1b6f00-000b-4000-8000-0000000e2e03', '5a1b6f00-000a-4000-8000-000000000001',
         '5a1b6f00-0007-4000-8000-0000000e2e03'
  WHERE NOT EXISTS (SELECT 1 FROM ApplicationUserDeviceMap WHERE pkid = '5a1b6f00-000b-4000-8000-0000000e2e03');
INSERT INTO DNDDynamic (pkid, fkDevice, DNDStatus)
  SELECT '5a1b6f00-0d06-4000-8000-0000000e2e03', '5a1b6f00-0007-4000-8000-0000000e2e03', FALSE
  WHERE NOT EXISTS (SELECT 1 FROM DNDDynamic WHERE pkid = '5a1b6f00-0d06-4000-8000-0000000e2e03');
-- Its forward-all row, as the other lines have: without one a forward of
-- 1003 finds nothing to write and is refused.
INSERT INTO CallForwardDynamic (pkid, fkNumPlan, CFADestination, CFAVoiceMailEnabled)
  SELECT '5a1b6f22-0004-4000-8000-0000000e2e03', '5a1b6f00-0008-4000-8000-0000000e2e03', '', FALSE
  WHERE NOT EXISTS (SELECT 1 FROM CallForwardDynamic WHERE fkNumPlan = '5a1b6f00-0008-4000-8000-0000000e2e03');

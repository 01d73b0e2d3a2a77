-- The demo device pool and its call-control group of the demo server.

INSERT INTO DorvaneGroup (pkid, Name) VALUES
    ('5a1b6f22-0011-4000-8000-000000000001', 'Default');

INSERT INTO DorvaneGroupMember (pkid, fkDorvaneGroup, fkDorvane, Priority) VALUES
    ('5a1b6f22-0012-4000-8000-000000000001', '5a1b6f22-0011-4000-8000-000000000001',
     '5a1b6f00-0002-4000-8000-000000000001', 1);

INSERT INTO DevicePool (pkid, Name, fkDorvaneGroup) VALUES
    ('5a1b6f22-0013-4000-8000-000000000001', 'Default', '5a1b6f22-0011-4000-8000-000000000001');

UPDATE Device SET fkDevicePool = '5a1b6f22-0013-4000-8000-000000000001'
    WHERE pkid IN ('5a1b6f00-0007-4000-8000-000000000001', '5a1b6f00-0007-4000-8000-000000000002');

INSERT INTO ProductSupportsFeature (pkid, tkModel, tkSupportsFeature) VALUES
    ('5a1b6f22-0014-4000-8000-000000000001', 7, 15);

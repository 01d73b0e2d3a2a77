-- The demo pool's region; the demo group is the default one.

INSERT INTO Region (pkid, Name) VALUES ('5a1b6f22-0015-4000-8000-000000000001', 'Default');

UPDATE DevicePool SET fkRegion = '5a1b6f22-0015-4000-8000-000000000001'
    WHERE pkid = '5a1b6f22-0013-4000-8000-000000000001';
UPDATE DorvaneGroup SET TFTPDefault = TRUE WHERE pkid = '5a1b6f22-0011-4000-8000-000000000001';

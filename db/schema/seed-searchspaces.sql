-- The demo search space reaches the demo partition; the demo phones call
-- through it.
INSERT INTO CallingSearchSpaceMember (pkid, fkCallingSearchSpace, fkRoutePartition, SortOrder) VALUES
    ('5a1b6f22-0020-4000-8000-000000000001', '5a1b6f22-0001-4000-8000-000000000001',
     '5a1b6f00-0006-4000-8000-000000000001', 1);

UPDATE Device SET fkCallingSearchSpace = '5a1b6f22-0001-4000-8000-000000000001'
    WHERE Name IN ('SEP000000001001', 'SEP000000001002');

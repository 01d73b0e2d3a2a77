-- ---------------------------------------------------------------------------
-- Calling search spaces: the partitions each one reaches, in the order call
-- control tries them, and the search space of a device and of a line. The
-- call-control node routes a call by its caller's line's partitions, then
-- its device's.
-- ---------------------------------------------------------------------------
CREATE TABLE CallingSearchSpaceMember (
    pkid                    VARCHAR(36) NOT NULL PRIMARY KEY,
    fkCallingSearchSpace    VARCHAR(36) NOT NULL REFERENCES CallingSearchSpace (pkid),
    fkRoutePartition        VARCHAR(36) NOT NULL REFERENCES RoutePartition (pkid),
    SortOrder               INTEGER DEFAULT 0 NOT NULL,
    UNIQUE (fkCallingSearchSpace, fkRoutePartition)
);

ALTER TABLE Device ADD COLUMN fkCallingSearchSpace VARCHAR(36) REFERENCES CallingSearchSpace (pkid);
ALTER TABLE NumPlan ADD COLUMN fkCallingSearchSpace_SharedLineAppear VARCHAR(36) REFERENCES CallingSearchSpace (pkid);

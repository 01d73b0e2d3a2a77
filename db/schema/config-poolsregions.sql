-- ---------------------------------------------------------------------------
-- A device pool's region and further settings; the call-control group the
-- phones fall back to for their configuration files.
-- ---------------------------------------------------------------------------
CREATE TABLE Region (
    pkid                VARCHAR(36) NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL UNIQUE
);

ALTER TABLE DevicePool ADD COLUMN fkRegion VARCHAR(36) REFERENCES Region (pkid);
ALTER TABLE DevicePool ADD COLUMN fkDateTimeSetting VARCHAR(36);
ALTER TABLE DevicePool ADD COLUMN fkCallingSearchSpace_Autoregistration VARCHAR(36);
ALTER TABLE DorvaneGroup ADD COLUMN TFTPDefault BOOLEAN DEFAULT FALSE NOT NULL;

-- ---------------------------------------------------------------------------
-- What a user's association with a device or device profile is for: the
-- CTI control associations fill the users' controlled lists. Existing
-- associations count as CTI control of a device.
-- ---------------------------------------------------------------------------
CREATE TABLE TypeUserAssociation (
    enum                INTEGER NOT NULL PRIMARY KEY,
    Moniker             VARCHAR(64) NOT NULL UNIQUE
);

ALTER TABLE EndUserDeviceMap ADD COLUMN tkUserAssociation INTEGER DEFAULT 1 NOT NULL;
ALTER TABLE ApplicationUserDeviceMap ADD COLUMN tkUserAssociation INTEGER DEFAULT 1 NOT NULL;

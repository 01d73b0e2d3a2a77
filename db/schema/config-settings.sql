-- Device defaults of a call-control server: one row per device model,
-- keyed by the server's pkid (the Dorvane row) and the model.
CREATE TABLE Defaults (
    pkid                VARCHAR(36) NOT NULL,
    tkModel             INTEGER NOT NULL,
    LoadInformation     VARCHAR(100) DEFAULT '' NOT NULL,
    fkDevicePool        VARCHAR(36) DEFAULT '' NOT NULL,
    fkPhoneTemplate     VARCHAR(36) DEFAULT '' NOT NULL,
    UNIQUE (pkid, tkModel)
);

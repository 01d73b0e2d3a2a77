-- What the device/line cache and the locale defaults read beyond the device
-- tables: the alternate script of each user locale, the monitoring class of
-- each model, a template's button count and the default voice-mail profile.

CREATE TABLE TypeUserLocale (
    enum                INTEGER NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL,
    AlternateScript     VARCHAR(50) DEFAULT '' NOT NULL
);

ALTER TABLE TypeModel ADD COLUMN tkVtxClass INTEGER DEFAULT 0 NOT NULL;
ALTER TABLE PhoneTemplate ADD COLUMN NumOfButtons INTEGER DEFAULT 0 NOT NULL;
ALTER TABLE VoiceMessagingProfile ADD COLUMN IsDefault BOOLEAN DEFAULT FALSE NOT NULL;

-- Demo cluster, cache tables: two locales, one with an alternate script; the
-- demo phone is a phone to the monitoring service; its template counts two
-- buttons; the demo voice-mail profile is the default one; one common device
-- and one common phone configuration, used by no device.

INSERT INTO TypeUserLocale (enum, Name, AlternateScript) VALUES
    (1, 'English United States', ''),
    (14, 'Japanese Japan', 'Kanji');

UPDATE TypeModel SET tkVtxClass = 1 WHERE enum = 7;
UPDATE PhoneTemplate SET NumOfButtons = 2 WHERE pkid = '5a1b6f00-0d02-4000-8000-000000000001';
UPDATE VoiceMessagingProfile SET IsDefault = TRUE WHERE pkid = '5a1b6f22-0003-4000-8000-000000000001';

INSERT INTO CommonDeviceConfig (pkid, Name, tkUserLocale, tkIPAddressingMode) VALUES
    ('5a1b6f24-0001-4000-8000-000000000001', 'Demo_CDC', 14, 2);

INSERT INTO CommonPhoneConfig (pkid, Name, tkDNDOption) VALUES
    ('5a1b6f24-0002-4000-8000-000000000001', 'Demo_CPC', 1);

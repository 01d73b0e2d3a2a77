-- Authentication defaults: one credential policy, the directory server
-- kinds, directory settings (directory authentication off) and the demo
-- application user's password credential. That credential holds no password
-- (an empty text never verifies); the installation writes a generated one.

INSERT INTO CredentialPolicy (pkid, DisplayName, LockoutDuration, MaxDays, MaxHacks, MinDuration, MinLength,
                              PrevCredCount, TrivialCredChecking, ExpiryWarningDays, IsStandard, MaxInactiveDays,
                              MinCharsToChange) VALUES
    ('5a1b6f00-0021-4000-8000-000000000001', 'Default Credential Policy', 30, 0, 5, 0, 8, 3, 1, 0, 1, 0, 0);

INSERT INTO TypeLDAPServer (enum, Name, StandardIssueFilterString) VALUES
    (1, 'Microsoft Active Directory',
     '(&(objectclass=user)(!(objectclass=Computer))(!(UserAccountControl:1.2.840.113556.1.4.803:=2)))'),
    (2, 'OpenLDAP', '(objectclass=inetOrgPerson)'),
    (3, 'Active Directory Application Mode',
     '(&(objectclass=user)(!(objectclass=Computer))(!(msDS-UserAccountDisabled=TRUE)))');

INSERT INTO TypeService (enum, Name, traceName, FileName) VALUES
    (20, 'Orvex DirSync', 'dirsync', '');

INSERT INTO LDAPSystemConfig (pkid, UserIDAttributeName, tkLDAPServer) VALUES
    ('5a1b6f00-0022-4000-8000-000000000001', 'sAMAccountName', 1);

INSERT INTO Credential (pkid, fkApplicationUser, tkCredential, Credentials, fkCredentialPolicy, DoesNotExpire) VALUES
    ('5a1b6f00-0023-4000-8000-000000000001', '5a1b6f00-000a-4000-8000-000000000001', 3, '',
     '5a1b6f00-0021-4000-8000-000000000001', TRUE);

-- Defaults of the CTI service's parameters (service 4): the built-in
-- values, written down so that an administrator sees and may change them.
-- CTIInstanceIdRetryCount is the exception: built in it is 0, which marks a
-- client certificate compromised on its first login.
-- The SDL trace keeps 64 files of 10 MB (640 MB): the last 10 minutes at
-- 1 MB/s, the most a login burst writes with repeated lines folded.
-- tkParam: 0 boolean, 2 integer, 3 text.
INSERT INTO ProcessConfigDefaults (pkid, tkService, ParamName, ParamValue, tkParam) VALUES
    ('5a1b6f00-0105-4000-8000-000000000001', 4, 'PluginLocationURL', '', 3),
    ('5a1b6f00-0105-4000-8000-000000000002', 4, 'RouterLatencyLimit', '20', 2),
    ('5a1b6f00-0105-4000-8000-000000000003', 4, 'DSCPForICCP', '0', 2),
    ('5a1b6f00-0105-4000-8000-000000000004', 4, 'DSCPForCTI2Apps', '0', 2),
    ('5a1b6f00-0105-4000-8000-000000000005', 4, 'AllowNonSecureCTIConnections', 'T', 0),
    ('5a1b6f00-0105-4000-8000-000000000006', 4, 'ClusterSecurityMode', '1', 2),
    ('5a1b6f00-0105-4000-8000-000000000007', 4, 'CfaCssActivationPolicy', '1', 2),
    ('5a1b6f00-0105-4000-8000-000000000008', 4, 'HuntCallClearDelayTimer', '200', 2),
    ('5a1b6f00-0105-4000-8000-000000000009', 4, 'MaxSSOTokenSize', '16384', 2),
    ('5a1b6f00-0105-4000-8000-00000000000a', 4, 'TLSHandshakeTimer', '60', 2),
    ('5a1b6f00-0105-4000-8000-00000000000b', 4, 'TLSCipherPreference', '1', 2),
    ('5a1b6f00-0105-4000-8000-00000000000c', 4, 'CertificateValidityCheckFrequency', '24', 2),
    ('5a1b6f00-0105-4000-8000-00000000000d', 4, 'CTIRegUnRegEventsPerIteration', '300', 2),
    ('5a1b6f00-0105-4000-8000-00000000000e', 4, 'CTISendRegUnRegInterval', '800', 2),
    ('5a1b6f00-0105-4000-8000-00000000000f', 4, 'SdlTraceTotalNumFiles', '64', 2),
    ('5a1b6f00-0105-4000-8000-00000000001a', 4, 'SdlTraceMaxFileSize', '10', 2),
    ('5a1b6f00-0105-4000-8000-000000000010', 4, 'RequirePublicKeyEncryption', 'F', 0),
    ('5a1b6f00-0105-4000-8000-000000000011', 4, 'MaxCTIConnections', '400', 2),
    ('5a1b6f00-0105-4000-8000-000000000012', 4, 'CTILoginRequestTimeout', '30', 2),
    ('5a1b6f00-0105-4000-8000-000000000013', 4, 'MaxSimultaneousCTILogins', '20', 2),
    ('5a1b6f00-0105-4000-8000-000000000014', 4, 'ApplicationHeartbeatMinInterval', '30', 2),
    ('5a1b6f00-0105-4000-8000-000000000015', 4, 'ApplicationHeartbeatMaxInterval', '300', 2),
    ('5a1b6f00-0105-4000-8000-000000000016', 4, 'CTIRequestTimeout', '5', 2),
    ('5a1b6f00-0105-4000-8000-000000000017', 4, 'CTIInstanceIdRetryCount', '3', 2),
    ('5a1b6f00-0105-4000-8000-000000000018', 4, 'CTIConnectionUnsentLimitKB', '8192', 2),
    ('5a1b6f00-0105-4000-8000-000000000019', 4, 'CTIListenBacklog', '0', 2);

-- Device defaults of the demo call-control server.
INSERT INTO Defaults (pkid, tkModel, LoadInformation, fkDevicePool, fkPhoneTemplate) VALUES
    ('5a1b6f00-0002-4000-8000-000000000001', 7, 'SCCP41.9-4-2SR3-1S', '', '');

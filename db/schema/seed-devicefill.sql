-- Demo cluster, device classes.

INSERT INTO TypeClass (enum, Name, Moniker) VALUES
    (1, 'Phone', 'CLASS_PHONE'),
    (20, 'CTI Remote Device', 'CLASS_CTI_REMOTE_DEVICE'),
    (249, 'Visiting Device', 'CLASS_EMCC'),
    (254, 'Device Profile', 'CLASS_DEVICE_PROFILE');

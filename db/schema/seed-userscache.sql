-- Association kinds; 'emuser' gets the CTI role through its group, so the
-- phone it is logged in on is in its logged-in list.

INSERT INTO TypeUserAssociation (enum, Moniker) VALUES
    (1, 'USER_ASSOC_CTICTL_IN'), (2, 'USER_ASSOC_CTICTL_PROFILE_IN'), (3, 'USER_ASSOC_IN');

INSERT INTO EndUserDirGroupMap (pkid, fkEndUser, fkDirGroup) VALUES
    ('5a1b6f22-0028-4000-8000-000000000001', '5a1b6f00-0d04-4000-8000-000000000001', '5a1b6f22-0023-4000-8000-000000000001');

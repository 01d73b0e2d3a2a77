-- Device classes by moniker: the device fill tells a visiting phone of
-- another cluster (CLASS_EMCC) from the rest.

CREATE TABLE TypeClass (
    enum                INTEGER NOT NULL PRIMARY KEY,
    Name                VARCHAR(50) NOT NULL,
    Moniker             VARCHAR(50) NOT NULL UNIQUE
);

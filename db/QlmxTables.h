#pragma once
// The certificate-map tables of the two user kinds. Table and column names
// are fixed texts of this file, never outside input.

#include <string>

struct QlmxTables {
    const char* map;        // registers a certificate instance for a user
    const char* dynamic;    // which node holds the instance, in which state
    const char* mapKey;     // the dynamic row's key to its map row
    const char* userKey;    // the map row's key to its user
    const char* userTable;
    const char* userIdColumn;   // the login id of the user

    static const QlmxTables& of(bool endUser);

    // "UPDATE <dynamic> SET fkprocessnode = NULL, userstate = 0 WHERE " + condition
    // + " AND userstate <> 3": a release that never touches a compromised row.
    std::string release(const std::string& condition) const;
    // The dynamic row of the map row whose instanceid is bound.
    std::string ofInstance() const;
};

#pragma once
// The demo application user's password: generated when the database is
// created, stored in the credential store's form, and written once to a
// root-only file under the installation root.

#include <string>

namespace initdb {

constexpr const char* kDemoUser = "ctiapp";
constexpr const char* kDemoPasswordFile = "/usr/local/zq/.security/demo-user.password";

// Gives the seeded demo user a fresh password when it has none yet; the
// built-in credential key is made first when the installation has none.
// Returns false with a reason when a step fails.
bool setDemoPassword(const std::string& connection, std::string& reason);

// The password in the credential store's form (hex of the text sealed with
// the installation's built-in key, made when missing), as the login check
// opens it.
bool sealPassword(const std::string& password, std::string& hex, std::string& reason);

}  // namespace initdb

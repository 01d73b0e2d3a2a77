#pragma once
// A directory server of its own for a test program: slapd on loopback in a
// temporary folder, with a small test directory, a plain listener and an
// ldaps listener whose certificate comes from the test CA. Started on first
// use, stopped when the program exits (and when the program dies, since the
// server is told to end with its parent).

#include <string>

namespace plexor::test {

struct SlapdServer {
    std::string folder;
    std::string caPem;          // the CA the ldaps certificate chains to
    unsigned ldapPort = 0;
    unsigned ldapsPort = 0;
    std::string baseDN = "dc=plexor,dc=test";
    std::string peopleDN = "ou=people,dc=plexor,dc=test";
    std::string managerDN = "cn=manager,dc=plexor,dc=test";
    std::string managerPassword = "Mgr-Test-Pass-9";

    // The users of the test directory, by uid (alice, bob) or, for the
    // tricky one, a uid holding ( ) * and a backslash.
    struct User {
        const char* uid;
        const char* password;
        const char* upn;
    };
    static constexpr User kAlice{"alice", "alice-Pass-1", "alice@plexor.test"};
    static constexpr User kBob{"bob", "bob-Pass-2", "bob@plexor.test"};
    static constexpr User kTricky{"a(b)*c\\d", "tricky-Pass-3", "tricky@plexor.test"};
};

// The program's server; throws std::runtime_error with the reason when it cannot start.
const SlapdServer& slapd();

}  // namespace plexor::test

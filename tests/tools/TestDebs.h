#pragma once
// The packages of this build, as tests/tools/make-test-debs makes them: by
// the ctest fixture that makes them once for every shard of the suites that
// read them (its folder below PLEXOR_TEST_FIXTURES), or, for a test program
// run without it, into a folder of the caller's.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/BuildDir.h"

namespace plexor::test {

struct TestDebs {
    int status = -1;   // make-test-debs' exit status
    std::string made;  // what it printed: the packages' paths last
};

// which: "server" or "client"; fixture: the fixture's name; folder: where
// to make them when no fixture made them.
inline TestDebs testDebs(const std::string& which, const std::string& fixture, const std::string& folder)
{
    std::string dir;
    if (const char* fixtures = std::getenv("PLEXOR_TEST_FIXTURES")) {
        dir = std::string(fixtures) + "/" + fixture;
    } else {
        dir = folder;
        const std::string command = "'" + sourceDir() + "/tests/tools/make-test-debs' " + which + " '" + buildDir() +
                                    "' '" + dir + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1) return {};
    }
    TestDebs debs;
    std::ifstream(dir + "/status") >> debs.status;
    std::ostringstream made;
    made << std::ifstream(dir + "/made.txt").rdbuf();
    debs.made = made.str();
    return debs;
}

}  // namespace plexor::test

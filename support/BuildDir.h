#pragma once
// The build folder of the programs under test: from the environment when a
// runner sets it, else the folder this test was built in.

#include <cstdlib>
#include <string>

namespace plexor::test {

inline std::string buildDir()
{
    if (const char* dir = std::getenv("PLEXOR_TEST_BUILD_DIR")) return dir;
#ifdef PLEXOR_BUILD_DIR
    return PLEXOR_BUILD_DIR;
#else
    return ".";
#endif
}

} // namespace plexor::test

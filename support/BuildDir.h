#pragma once
// The build folder of the programs under test and the source tree they were
// built from: from the environment when a runner sets them, else the folders
// of the tree this test was built in.

#include <cstdlib>
#include <string>

namespace plexor::test {

// Defined in the one generated unit of the support library.
const char* builtBuildDir();
const char* builtSourceDir();

inline std::string buildDir()
{
    if (const char* dir = std::getenv("PLEXOR_TEST_BUILD_DIR")) return dir;
    return builtBuildDir();
}

inline std::string sourceDir()
{
    if (const char* dir = std::getenv("PLEXOR_TEST_SOURCE_DIR")) return dir;
    return builtSourceDir();
}

} // namespace plexor::test

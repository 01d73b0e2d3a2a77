#pragma once
// A private folder for one test, removed with everything in it afterwards.

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/ScopedEnv.h"

namespace plexor::test {

class TempFolder {
public:
    TempFolder()
    {
        char name[] = "/tmp/plexor-test-XXXXXX";
        if (!mkdtemp(name))
            throw std::runtime_error("mkdtemp failed");
        mPath = name;
    }
    ~TempFolder()
    {
        nftw(mPath.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};


} // namespace plexor::test

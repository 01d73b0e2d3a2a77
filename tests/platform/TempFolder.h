/*
 * Makes a new, uniquely named directory under /tmp and deletes its whole tree when the object
 * goes. A second class sets or unsets an environment variable and puts back what was there before,
 * including its absence.
 */
#pragma once
// A private folder for one test, removed with everything in it afterwards.

#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>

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
        // FTW_DEPTH visits the contents before their folder, as remove fails on a folder that is
        // not empty; FTW_PHYS does not follow symbolic links, so nothing outside is deleted.
        nftw(mPath.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        // Copied before the change, since setenv may invalidate the text getenv points to.
        if (const char* old = getenv(name)) {
            mHad = true;
            mOld = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (mHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    bool mHad = false;
    std::string mOld;
};

} // namespace plexor::test

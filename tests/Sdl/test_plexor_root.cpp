/*
 * Checks that PLEXOR_ROOT moves file paths and shared memory names together, and that leaving it
 * unset or giving it only slashes changes neither. A scoped guard sets the variable before the
 * calls under test, so one program can compare the names of several roots.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Sdl/runtime/PlexorRoot.h"

namespace {

// Sets PLEXOR_ROOT for one test and puts the old value back.
class RootGuard {
public:
    explicit RootGuard(const char* root)
    {
        // The value is copied into a string because the pointer from getenv may not survive the
        // setenv that follows.
        if (const char* old = std::getenv("PLEXOR_ROOT")) mOld = old, mHad = true;
        if (root != nullptr) setenv("PLEXOR_ROOT", root, 1);
        else unsetenv("PLEXOR_ROOT");
    }
    ~RootGuard()
    {
        if (mHad) setenv("PLEXOR_ROOT", mOld.c_str(), 1);
        else unsetenv("PLEXOR_ROOT");
    }

private:
    std::string mOld;
    bool mHad = false;
};

}  // namespace

TEST(PlexorRoot, PathsAndShmNamesUnderTheDefaultRootAreUnchanged)
{
    for (const char* root : {static_cast<const char*>(nullptr), "/", "//"}) {
        RootGuard guard(root);
        EXPECT_EQ(plexorPath("/dev/shm/x"), "/dev/shm/x");
        EXPECT_EQ(plexorShmName("/Category_A_PIClass_B_MDB"), "/Category_A_PIClass_B_MDB");
        EXPECT_EQ(plexorShmName("Global\\DVNPLEXORLINETABLEMAPFILE1"), "Global\\DVNPLEXORLINETABLEMAPFILE1");
    }
}

TEST(PlexorRoot, ShmNamesOfTwoRootsDifferAndHoldNoSecondSlash)
{
    std::string a, b;
    {
        RootGuard guard("/tmp/rootA/");
        EXPECT_EQ(plexorPath("/dev/shm/x"), "/tmp/rootA/dev/shm/x");
        a = plexorShmName("/Category_A_MDB");
        EXPECT_EQ(a, plexorShmName("Category_A_MDB"));
    }
    {
        RootGuard guard("/tmp/rootB");
        b = plexorShmName("/Category_A_MDB");
    }
    EXPECT_NE(a, b);
    for (const std::string& n : {a, b}) {
        ASSERT_EQ(n.rfind("/plx", 0), 0u) << n;
        // Starting at index 1 skips the one slash a name begins with.
        EXPECT_EQ(n.find('/', 1), std::string::npos) << n;
        // The tail is 15 characters, the length of _Category_A_MDB.
        EXPECT_EQ(n.substr(n.size() - 15), "_Category_A_MDB") << n;
    }
}

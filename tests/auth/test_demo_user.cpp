// The demo application user's generated password: the login takes it, the
// file holding it is the owner's alone, and it is written once.

#include <sys/stat.h>

#include <fstream>

#include "auth/AuthenticationImpl.h"
#include "tests/auth/AuthTestSupport.h"
#include "tools/initdb/DemoUser.h"

namespace {

using namespace authtest;

// Runs login() and stored() around setDemoPassword(): that call writes the password file, stored()
// reads the password back, and login() wraps it as credentials for AuthenticationImpl.
class DemoUser : public DatabaseTest {
protected:
    static Credentials login(const std::string& password)
    {
        Credentials s;
        s.add("userid", initdb::kDemoUser, static_cast<int32_t>(std::strlen(initdb::kDemoUser)));
        s.add("password", password.c_str(), static_cast<int32_t>(password.size()));
        return s;
    }
    static std::string stored(const std::string& file)
    {
        // A missing file leaves the line empty, so the length check of 20 in the test fails on it.
        std::string line;
        std::ifstream in(file);
        std::getline(in, line);
        return line;
    }
};

TEST_P(DemoUser, GeneratedPasswordLogsInAndIsWrittenOnceForTheOwnerOnly)
{
    const std::string file = plexorPath(initdb::kDemoPasswordFile);
    // Clears a file left by an earlier run, so that the password read below comes from this one.
    std::filesystem::remove(file);
    EXPECT_NE(AuthenticationImpl().login("", false, false, login(""), true).code_, 0) << "no password before";

    std::string reason;
    ASSERT_TRUE(initdb::setDemoPassword(connection, reason)) << reason;
    const std::string password = stored(file);
    ASSERT_EQ(password.size(), 20u);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode; 0600 is read and write for the owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(AuthenticationImpl().login("", false, false, login(password), true).code_, 0);
    // One character too many, 21 instead of 20, must already be refused.
    EXPECT_EQ(AuthenticationImpl().login("", false, false, login(password + "x"), true).code_, 1);

    // A second run leaves the first password in force.
    EXPECT_FALSE(initdb::setDemoPassword(connection, reason));
    EXPECT_EQ(stored(file), password);
    EXPECT_EQ(AuthenticationImpl().login("", false, false, login(password), true).code_, 0);
    // Covers the trace of the whole test, both the setup calls and the logins.
    for (const std::string& line : program().trace->take()) EXPECT_EQ(line.find(password), std::string::npos) << line;
    std::filesystem::remove(file);
}

PLEXOR_INSTANTIATE_BACKENDS(DemoUser);

}  // namespace

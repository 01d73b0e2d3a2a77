// The firewall client against a Unix-socket stand-in of the service.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "Sdl/net/SdlFirewallClient.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "support/Eventually.h"
#include "support/net/FirewallService.h"

using ipprefs_mod::IpPrefsMod;
using ipprefs_mod::IpPrefsModException;

namespace {
class Firewall : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/plexor-fw-XXXXXX";
        root = mkdtemp(tmpl);
        mkdir((root + "/tmp").c_str(), 0700);
        setenv("PLEXOR_ROOT", root.c_str(), 1);
        path = IpPrefsMod::serverPath();
    }
    void TearDown() override
    {
        unsetenv("PLEXOR_ROOT");
        std::system(("rm -rf " + root).c_str());
    }
    std::string root, path;
};

std::string framed(const std::string& body)
{
    int32_t n = static_cast<int32_t>(body.size());
    return std::string(reinterpret_cast<char*>(&n), 4) + body;
}
}  // namespace

TEST_F(Firewall, OpenPortSendsChangeThenEnableAndWaitsForEachReply)
{
    ASSERT_EQ(path, root + "/tmp/ipprefs.socket");
    FirewallService service(path);
    std::string error;
    EXPECT_EQ(SdlFirewall::openPort("CTI-QBE-TCP", 2748, error), 0) << error;
    auto r = service.requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], framed("change,CTI-QBE-TCP,2748\n"));
    EXPECT_EQ(r[0].substr(0, 4), std::string("\x18\0\0\0", 4));
    EXPECT_EQ(r[1], framed("enable,CTI-QBE-TCP\n"));
    EXPECT_EQ(r[1].substr(0, 4), std::string("\x13\0\0\0", 4));
}

TEST_F(Firewall, RefusalsAndAbsentServiceFailTheOpen)
{
    std::string error;
    EXPECT_EQ(SdlFirewall::openPort("T", 1, error), -1);
    EXPECT_EQ(error.rfind("connect() failed for fd ", 0), 0u) << error;

    struct Case {
        const char* reply;
        bool closeAtOnce;
        bool ok;
        const char* message;
    } cases[] = {
        {"SUCCESS", false, true, ""},
        {"success", false, true, ""},
        {"", true, false, nullptr},   // reset or end of stream: either way no reply
        {"port in use", false, false, "port in use"},
        {"refused: port in use: really", false, false, " port in use: really"},
        {"success\n", false, false, "success\n"},
        {"succ", false, false, "succ"},
    };
    for (const Case& c : cases) {
        FirewallService service(path, c.reply, c.closeAtOnce);
        error.clear();
        EXPECT_EQ(SdlFirewall::openPort("T", 7, error), c.ok ? 0 : -1) << c.reply;
        if (c.message) {
            EXPECT_EQ(error, c.message) << c.reply;
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST_F(Firewall, FieldsWithCommasOrLineFeedsAreRefusedUnsent)
{
    FirewallService service(path);
    IpPrefsMod client;
    for (const char* tag : {"A,B", "A\nB"}) {
        try {
            client.enablePort(tag, false);
            ADD_FAILURE() << "accepted " << tag;
        } catch (const IpPrefsModException& e) {
            EXPECT_EQ(e.getMessage(), "field holds a comma or a line feed: refused");
        }
    }
    EXPECT_TRUE(client.addPort("T", 5, "x", true, false, nullptr, "b", nullptr, nullptr));
    EXPECT_TRUE(client.disablePort("T", true));
    ASSERT_TRUE(eventually([&] { return service.requests().size() >= 2; }));
    ASSERT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(service.requests()[0], framed("add,T,5,x,true,false,,b,,\n"));
    EXPECT_EQ(service.requests()[1], framed("disable,T\n"));
}

TEST_F(Firewall, ServicePathThatIsNotASocketIsRefused)
{
    std::ofstream(path) << "x";
    std::string error;
    EXPECT_EQ(SdlFirewall::openPort("T", 1, error), -1);
    EXPECT_NE(error.find("unexpected owner of the service socket"), std::string::npos) << error;
}

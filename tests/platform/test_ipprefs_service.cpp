// The firewall service stand-in answers every client for as long as it keeps
// its connection: a client that is slow between its requests (a server's
// listener on a busy machine) still gets each reply, and other clients are
// served meanwhile.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/IpPrefsService.h"
#include "support/TempFolder.h"

namespace {

class Client {
public:
    explicit Client(const std::string& path)
    {
        mFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        if (connect(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(mFd);
            mFd = -1;
        }
        // Bounds every wait on a reply.
        timeval tv{20, 0};
        if (mFd >= 0) setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~Client()
    {
        if (mFd >= 0) close(mFd);
    }
    bool connected() const { return mFd >= 0; }
    // The reply to one request, empty when none came.
    std::string ask(const std::string& body)
    {
        const int32_t len = static_cast<int32_t>(body.size());
        if (send(mFd, &len, sizeof len, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof len) ||
            send(mFd, body.data(), body.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(body.size()))
            return "";
        char reply[64] = {};
        const ssize_t n = read(mFd, reply, sizeof reply - 1);
        return n > 0 ? std::string(reply, static_cast<size_t>(n)) : "";
    }

private:
    int mFd = -1;
};

}  // namespace

TEST(FirewallStandIn, AClientBetweenItsRequestsKeepsItsConnectionWhileOthersAreServed)
{
    plexor::test::TempFolder folder;
    const std::string path = folder.path() + "/ipprefs.socket";
    IpPrefsService service(path);
    ASSERT_TRUE(service.listening());

    Client slow(path);
    ASSERT_TRUE(slow.connected());
    EXPECT_EQ(slow.ask("change,tag,2748"), "success");
    // Another client comes and goes while the first one has not finished.
    {
        Client other(path);
        ASSERT_TRUE(other.connected());
        EXPECT_EQ(other.ask("change,tag2,2749"), "success");
        EXPECT_EQ(other.ask("enable,tag2"), "success");
    }
    EXPECT_EQ(slow.ask("enable,tag"), "success");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests.back().substr(4), "enable,tag");
}

TEST(FirewallStandIn, ARefusingServiceClosesEveryClientUnanswered)
{
    plexor::test::TempFolder folder;
    const std::string path = folder.path() + "/ipprefs.socket";
    IpPrefsService service(path, "success", true);
    ASSERT_TRUE(service.listening());
    Client c(path);
    ASSERT_TRUE(c.connected());
    EXPECT_EQ(c.ask("change,tag,2748"), "");
}

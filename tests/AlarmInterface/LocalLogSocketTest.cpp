// The local syslog writer against a log socket whose reader falls behind.

#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AlarmInterface/SysLogLogging.h"
#include "support/Eventually.h"

namespace {

// A datagram log socket in a folder of its own, read only when asked.
class LogSocket {
public:
    // Creates the folder and binds the socket in it. A failure is kept in bound, not thrown, so
    // the test has to check that first.
    LogSocket()
    {
        char folder[] = "/tmp/plexor-logsocket-XXXXXX";
        if (mkdtemp(folder)) mFolder = folder;
        path = mFolder + "/log";
        mFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        bound = !mFolder.empty() && bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~LogSocket()
    {
        close(mFd);
        if (!mFolder.empty()) std::filesystem::remove_all(mFolder);
    }
    // The records waiting, or coming within ms.
    std::vector<std::string> read(int ms = 0)
    {
        std::vector<std::string> got;
        // Waits up to ms for the first record and not at all for further ones, so a call drains
        // the queue and returns. A timeout or a poll error ends the loop as well.
        pollfd p{mFd, POLLIN, 0};
        while (poll(&p, 1, got.empty() ? ms : 0) == 1) {
            char buf[4096];
            // One receive returns one datagram, which is one log record.
            const ssize_t n = recv(mFd, buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0) break;
            got.emplace_back(buf, static_cast<size_t>(n));
        }
        return got;
    }

    std::string path;
    bool bound = false;

private:
    std::string mFolder;
    int mFd = -1;
};

// The text behind the record's tag.
std::string textOf(const std::string& record)
{
    // Cuts after the first ": "; a record without one is returned whole.
    const size_t colon = record.find(": ");
    return colon == std::string::npos ? record : record.substr(colon + 2);
}

// Fills the socket while nobody reads, then drains it and checks what arrived and what the next
// writes say about the loss.
TEST(LocalLogSocket, AFullSocketLosesRecordsWithoutHoldingTheWriterAndTheNextRecordSaysHowMany)
{
    constexpr int kRecords = 200;
    LogSocket log;
    ASSERT_TRUE(log.bound) << log.path;
    SysLogLogging logging(log.path);
    std::atomic<int> written{0};
    // Runs on its own thread, so a write that blocks shows up as a timeout and does not hang the
    // test.
    std::thread writer([&] {
        for (int n = 0; n < kRecords; ++n) {
            logging.write(6, ("record " + std::to_string(n)).c_str());
            ++written;
        }
    });
    // Nobody reads meanwhile: the writer ends by itself.
    const bool ended = eventually([&] { return written == kRecords; });
    const int reached = written;
    std::vector<std::string> taken = log.read();
    // A held writer is let go, so the test ends either way.
    for (int n = 0; n < 100000 && written < kRecords; ++n)
        for (std::string& r : log.read(10)) taken.push_back(std::move(r));
    // Joined before the assertion below, because returning with a thread still joinable would end
    // the process.
    writer.join();
    ASSERT_TRUE(ended) << "the writer was held at record " << reached;
    for (std::string& r : log.read()) taken.push_back(std::move(r));
    ASSERT_FALSE(taken.empty());
    // Without a loss the rest would prove nothing.
    ASSERT_LT(taken.size(), static_cast<size_t>(kRecords)) << "the socket took every record";
    // The records kept are the first ones without a gap; the lost ones are all at the end.
    for (size_t n = 0; n < taken.size(); ++n) EXPECT_EQ(textOf(taken[n]), "record " + std::to_string(n));

    logging.write(6, "after");
    const std::vector<std::string> next = log.read(testwait::kWaitMs);
    ASSERT_EQ(next.size(), 2u);
    // The number is facility times 8 plus severity: 23 * 8 + 6 = 190 for the record itself, and 23
    // * 8 + 4 = 188 for the loss notice, a warning. With 11 of 200 records taken, the notice would
    // say 189 were lost.
    EXPECT_EQ(next[0].substr(0, 5), "<190>");
    EXPECT_EQ(textOf(next[0]), "after");
    EXPECT_EQ(next[1].substr(0, 5), "<188>");
    EXPECT_EQ(textOf(next[1]),
              std::to_string(kRecords - taken.size()) + " records lost: the log socket was full");

    // The count starts again once it has been told, so this write brings a single record.
    logging.write(6, "once more");
    const std::vector<std::string> last = log.read(testwait::kWaitMs);
    ASSERT_EQ(last.size(), 1u) << "the loss was said twice";
    EXPECT_EQ(textOf(last[0]), "once more");
}

}  // namespace

// An ending session releases every device it held: the table's devices
// with their local handles, then the acquires still in flight, in requests
// of at most 100 devices, kept a while by the manager when the client may
// come back.

#include <set>

#include "tests/server/session/DiscoveryFixture.h"

using namespace session_test;

namespace {

class Release : public Discovery {
protected:
    struct Sent {
        std::vector<std::string> names;
        std::vector<CCtiApiDeviceHandle> handles;
        bool delayed;
    };
    std::vector<Sent> releases()
    {
        std::vector<Sent> out;
        for (const SdlSignal* s : probe("CTIDeviceLineMgr").named("DeAcquireDeviceReq")) {
            const auto& r = as<DeAcquireDeviceReq>(*s);
            Sent sent{{}, {}, r.mDelayRelease};
            for (int32_t k = 0; k < r.mDeviceList.deviceCount; ++k) {
                sent.names.push_back(r.mDeviceList.mDeviceName[k].c_str());
                sent.handles.push_back(r.mDeviceList.mLocalDeviceHandles[k]);
            }
            EXPECT_EQ(r.mCtiHandlerPid, sessionPid);
            out.push_back(sent);
        }
        return out;
    }
    static std::vector<size_t> sizes(const std::vector<Sent>& sent)
    {
        std::vector<size_t> out;
        for (const Sent& s : sent) out.push_back(s.names.size());
        return out;
    }
};

}  // namespace

TEST_F(Release, ALostClientsDevicesAreReleasedInHundredsAndKeptAWhile)
{
    loginToDiscovery();
    answerSubscription();
    controlPacket(0, 100, true);
    controlPacket(100, 100, true);
    controlPacket(200, 50, false);
    noMoreLoggedIn();
    for (size_t k = 0; k < 250; ++k) answerAcquire(k);
    ASSERT_EQ(state(), CTIHandler::ready());
    EXPECT_TRUE(releases().empty());
    ASSERT_TRUE(runUntilStopped(3 * 30 * 1000 + 5000, 1000));   // two client heartbeats missed
    const auto sent = releases();
    EXPECT_EQ(sizes(sent), (std::vector<size_t>{100, 100, 50}));
    std::set<std::string> names;
    for (const Sent& s : sent) {
        EXPECT_TRUE(s.delayed);
        names.insert(s.names.begin(), s.names.end());
        for (const CCtiApiDeviceHandle& h : s.handles) EXPECT_EQ(h.mCtiHandlerId, 3u);
    }
    EXPECT_EQ(names.size(), 250u);
    EXPECT_TRUE(probe("CTIDeviceRegManager").named("CtiUnSubscribeRegUnRegNotificationReq").empty());
}

TEST_F(Release, AFailedLoginReleasesItsDevicesAndItsAcquiresInFlightAtOnce)
{
    loginToDiscovery();
    answerSubscription();
    controlPacket(0, 5, false);
    noMoreLoggedIn();
    for (size_t k = 0; k < 2; ++k) answerAcquire(k);
    advanceThrough(100000);   // the discovery gives up on the other three
    ASSERT_FALSE(outcomes().empty());
    ASSERT_TRUE(runUntilStopped(5000));
    const auto sent = releases();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].names.size(), 2u);
    EXPECT_EQ(sent[1].names, (std::vector<std::string>{deviceName(2), deviceName(3), deviceName(4)}));
    for (const CCtiApiDeviceHandle& h : sent[1].handles) EXPECT_EQ(h, CCtiApiDeviceHandle());
    EXPECT_FALSE(sent[0].delayed || sent[1].delayed);
}

// A device that leaves a session's device table (deleted or renamed in the
// database) is released by the table under the name it holds, and the
// manager, with the server's own routers, lets the session go from the
// device's router: the router goes with its last acquirer and stays for
// another.

#include "server/session/ProviderDeviceTable.h"
#include "server/session/SessionDeviceRelease.h"
#include "signals/SignalsDbCache.h"
#include "tests/server/devicelinemgr/DlmFixture.h"

namespace dlmtest {
namespace {

constexpr uint32_t kPhoneType = 7;
constexpr const char* kDevice = "SEPRENAMED00001";

class TableRelease : public Dlm {
public:
    void SetUp() override
    {
        dbAccess = Probe::startAs("CTIDbAccess");
        regManager = Probe::startAs("CTIDeviceRegManager");
        Dlm::SetUp();
    }
    void TearDown() override
    {
        Dlm::TearDown();
        dbAccess->stopProcess();
        regManager->stopProcess();
        rt.drain();
    }
    DeviceLineObjectFactory* objectFactory() override { return nullptr; }

    void answerConfig(const char* device)
    {
        DbSimpleDeviceServerRes a;
        a.mDeviceName = device;
        a.mRC = true;
        a.mDeviceType = kPhoneType;
        a.mDeviceId = 42;
        a.mNodeId[0] = 2;
        from(dbAccess->processId(), a);
    }
    size_t configReads() const { return dbAccess->named("DbSimpleDeviceServerReq").size(); }
    // Session k's table holds the device and lets it go, named as a
    // database notice may name it.
    void leaveTable(int k, const char* device, const char* noticeName)
    {
        session::SessionDeviceRelease release(
            [this, k] { return app(k); }, IpAddr(),
            [this, k](const SdlSignal& s, const char* to) {
                if (std::string(to) == "CTIDeviceLineMgr") from(app(k), s);
            },
            [](bool, const char*, const std::string&) {});
        session::ProviderDeviceTable table(release);
        AppDeviceInfo info;
        info.mLocalDeviceHandle = localHandle(device);
        table.add(CCtiApiDeviceName(device), CtiDeviceGroup_Controllable, info, false);
        AppDeviceInfo left;
        ASSERT_TRUE(table.remove(CCtiApiDeviceName(noticeName), left));
    }
    DeviceEventRouter* router() { return mgr().findDeviceEventRouter(CCtiApiDeviceName(kDevice)); }
    bool acquiredBy(int k) { return router() && router()->mAcquiredAppsInfo.count(app(k)) != 0; }

    Probe* dbAccess = nullptr;
    Probe* regManager = nullptr;
};

TEST_F(TableRelease, TheRouterGoesWithItsLastAcquirerAndStaysForAnother)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "acquired by two sessions" : "acquired by this session only");
        link(2, true);
        acquire(0, kDevice);
        if (shared) acquire(1, kDevice);
        answerConfig(kDevice);
        ASSERT_TRUE(acquiredBy(0));
        const size_t reads = configReads();

        leaveTable(0, kDevice, "seprenamed00001");
        EXPECT_FALSE(acquiredBy(0));
        EXPECT_EQ(router() != nullptr, shared);
        EXPECT_EQ(acquiredBy(1), shared);
        if (shared) {
            leaveTable(1, kDevice, kDevice);
            EXPECT_EQ(router(), nullptr);
        }
        // A later acquire of the name reads its configuration again.
        acquire(0, kDevice);
        EXPECT_EQ(configReads(), reads + 1);
        answerConfig(kDevice);
        leaveTable(0, kDevice, kDevice);
        ASSERT_EQ(router(), nullptr);
    }
}

}  // namespace
}  // namespace dlmtest

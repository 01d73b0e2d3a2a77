// A device that leaves a session's device table (deleted or renamed in the
// database) is released by the table under the name it holds, and the
// manager, with the server's own routers, lets the session go from the
// device's router: the router goes with its last acquirer and stays for
// another.

#include "server/session/ProviderDeviceTable.h"
#include "server/session/SessionDeviceRelease.h"
#include "tests/server/devicelinemgr/DlmRealObjects.h"

namespace dlmtest {
namespace {

constexpr uint32_t kPhoneType = 7;
constexpr const char* kDevice = "SEPRENAMED00001";

class TableRelease : public DlmRealObjects {
public:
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
    bool acquiredBy(int k) { return router() && router()->mAcquiredAppsInfo.contains(app(k)); }
};

TEST_F(TableRelease, TheRouterGoesWithItsLastAcquirerAndStaysForAnother)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "acquired by two sessions" : "acquired by this session only");
        link(2, true);
        acquire(0, kDevice);
        if (shared) acquire(1, kDevice);
        answerConfig(kDevice, true, kPhoneType, {2});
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
        answerConfig(kDevice, true, kPhoneType, {2});
        leaveTable(0, kDevice, kDevice);
        ASSERT_EQ(router(), nullptr);
    }
}

// A session's logout releases every device it acquired, opened or not, and
// those another session holds too: normal work. With only warnings and
// errors traced it writes nothing, however many devices; with every level
// on, no line of it is an error.
class LogoutRelease : public DlmRealObjects {
public:
    static constexpr uint32_t kWarningsAndErrors = ProcessCTIDeviceLineMgr::kLevelWarning |
                                                   ProcessCTIDeviceLineMgr::kLevelError;
};

TEST_F(LogoutRelease, ReleasingHeldDevicesAtLogoutIsNoError)
{
    const struct {
        const char* what;
        bool shared;
        bool everyLevel;
    } cases[] = {
        {"this session's devices, warnings and errors traced", false, false},
        {"devices another session holds too, warnings and errors traced", true, false},
        {"this session's devices, every level traced", false, true},
        {"devices another session holds too, every level traced", true, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link(2, true);
        std::vector<std::string> devices;
        for (int d = 0; d < 3; ++d) devices.push_back("SEPLOGOUT" + std::to_string(round) + std::to_string(d));
        ++round;
        for (const std::string& d : devices) {
            acquire(0, d.c_str());
            if (c.shared) acquire(1, d.c_str());
            answerConfig(d.c_str(), true, kPhoneType, {2});
        }
        const int lines = managerLines();
        const int errors = traced("[CTI-ERROR]");
        if (!c.everyLevel) sdlRuntime().trace().typeFlags = kWarningsAndErrors;
        deAcquire(0, devices);
        traceEverySignal();
        if (!c.everyLevel) { EXPECT_EQ(managerLines(), lines); }
        EXPECT_EQ(traced("[CTI-ERROR]"), errors);
        for (const std::string& d : devices) {
            DeviceEventRouter* r = mgr().findDeviceEventRouter(CCtiApiDeviceName(d.c_str()));
            EXPECT_EQ(r != nullptr, c.shared) << d;
            if (c.shared && r) {
                EXPECT_FALSE(r->mAcquiredAppsInfo.contains(app(0))) << d;
                deAcquire(1, {d});
            }
        }
    }
}

}  // namespace
}  // namespace dlmtest

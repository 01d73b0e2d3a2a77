// The manager's bursts of one signal per line, larger than the router's
// queue holds at one priority, with the server's own line objects: a
// session's release of a device with that many lines open closes every one
// at the registrar, the router refuses none, and an answer to another
// session meanwhile is delivered.

#include <string>

#include "signals/SignalsRegManager.h"
#include "tests/server/devicelinemgr/DlmRealObjects.h"

namespace dlmtest {
namespace {

constexpr uint32_t kLines = SdlMsgQueueCirc::kSlots + 500;
constexpr uint32_t kNode = 2;
constexpr const char* kDevice = "SEP1";

SdlProcessId station() { return SdlProcessId(kNode, kCc, 4242, 7); }
SdlProcessId registrar() { return SdlProcessId(kNode, kCc, "CTIRegistrar", 0, 1); }

class DlmBursts : public DlmRealObjects {
public:
    void SetUp() override
    {
        DlmRealObjects::SetUp();
        // A trace line per signal would keep the whole burst in the log.
        sdlRuntime().trace().on = false;
        link(kNode, true);
        acquire(0, kDevice);
        answerConfig(kDevice, true, 7, {kNode});
        for (uint32_t k = 1; k <= kLines; ++k) openLine(k);
        // One answer of the device's registration lets every line open at
        // the registrar: a burst of its own.
        CtiDeviceRegistrationStatusRes status;
        status.mRegistrationStatus = DeviceRegistration_Registered;
        status.mStationPid = station();
        status.mDeviceName = kDevice;
        post(regManager->processId(), status);
        drainAll();
        ASSERT_EQ(rt.router.queue().refused(), 0u);
        const auto opens = links.to<CtiLineOpenLineReq>(kNode);
        ASSERT_EQ(opens.size(), kLines);
        for (const CtiLineOpenLineReq* open : opens) {
            CtiLineOpenLineRes res;
            res.mAsyncResp = open->mAsyncResp;
            res.mLineHandle = open->mLineHandle;
            res.mStationPid = station();
            from(registrar(), res);
        }
        ASSERT_EQ(mgr().appLineCount(), kLines);
        links.sent.clear();
    }
    // Application 0's line k on the device.
    void openLine(uint32_t k)
    {
        CtiLineOpenLineReq r;
        r.mAsyncResp = k;
        r.mCtiInterface = app(0);
        r.mDeviceName = kDevice;
        r.mLinePatt = std::to_string(10000 + k).c_str();
        r.mAppLineHandle = appLine(0, k);
        from(app(0), r);
    }
    void drainAll()
    {
        for (uint32_t i = 0; i < 4 * kLines && rt.queued() > 0; ++i) rt.router.deliverOne();
    }
};

TEST_F(DlmBursts, ASessionsReleaseClosesEveryLineAtTheRegistrarWithNothingRefused)
{
    DeAcquireDeviceReq release;
    release.mCtiHandlerPid = app(0);
    release.mDeviceList.deviceCount = 1;
    release.mDeviceList.mDeviceName[0] = kDevice;
    post(app(0), release);
    // Another session's close of a line it never opened, answered by the
    // manager itself while the closes go out.
    CtiLineCloseLineReq stray;
    stray.mAsyncResp = 99;
    stray.mLineHandle = appLine(1, 5);
    post(app(1), stray);
    drainAll();
    EXPECT_EQ(rt.router.queue().refused(), 0u);
    EXPECT_EQ(links.to<CtiLineCloseLineReq>(kNode).size(), kLines);
    EXPECT_EQ(mgr().appLineCount(), 0u);
    EXPECT_EQ(answers<CtiLineCloseLineRes>(1).size(), 1u);
    EXPECT_EQ(mgr().pacedOutput().waiting(), 0u);
}

}  // namespace
}  // namespace dlmtest

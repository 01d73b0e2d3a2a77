// The manager with the server's own router and party objects: when it
// destroys a router while a party object of its device lives on (a
// de-acquire notice, a rejected configuration, the last de-acquire while
// the first party waits for its station's close answer), the objects'
// later calls find no router instead of freed memory. Run under the
// sanitizers, a use of the destroyed router fails the test.

#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceThirdPartyImpl.h"
#include "signals/SignalsRegManager.h"
#include "tests/server/devicelinemgr/DlmRealObjects.h"

namespace dlmtest {
namespace {

constexpr uint32_t kPhoneType = 7, kPortType = 72;
constexpr uint32_t kStationNumber = 4242;
// The feature bits the devices are configured with.
constexpr uint32_t kFeatures = 8;

SdlProcessId station(uint32_t node) { return SdlProcessId(node, kCc, kStationNumber, 7); }
SdlProcessId registrar(uint32_t node) { return SdlProcessId(node, kCc, "CTIRegistrar", 0, 1); }

class RealObjects : public DlmRealObjects {
public:
    void answerRegStatus(const char* device, DeviceRegistrationStatus status, const SdlProcessId& at)
    {
        CtiDeviceRegistrationStatusRes a;
        a.mRegistrationStatus = status;
        a.mStationPid = at;
        a.mDeviceName = std::string(device).substr(0, 15);
        from(regManager->processId(), a);
    }
    // The registrar's or station's open answer for the device.
    void answerOpen(const char* device, uint32_t node, CtiDeviceOpenRequestType type)
    {
        CtiDeviceOpenDeviceRes a;
        a.mStationPid = station(node);
        a.mDeviceHandle = localHandle(device);
        a.mDeviceName = device;
        a.mRequestType = type;
        a.mOpenResult = 0;
        from(registrar(node), a);
    }
    void registerPort(int k, const char* device)
    {
        CtiDeviceOpenDeviceReq r;
        r.mAsyncResp = 9;
        r.mCtiInterface = app(k);
        r.mDeviceHandle = CCtiApiDeviceHandle(app(k).instance(), 78);
        r.mDeviceName = device;
        r.mDeviceType = kPortType;
        r.mRequestType = DEVICE_REGISTER_REQUEST;
        r.mTerminateMedia = 2;
        r.mApplnIpAddrMode = 0;
        r.mAppIPAddress.ipv4 = 0x0A000001;
        r.mAppIPAddress.addrType = IpAddrType_V4;
        from(app(k), r);
    }
    // What a party object hears after its router went: requests of the
    // session, the station's state notices, its node's link going and
    // coming back.
    void eventsAfterTheRouter(int k, const char* device, uint32_t node)
    {
        DeviceGetDeviceStateReq state;
        state.mAsyncResp = 31;
        state.mDeviceHandle = openedBy(k, device);
        from(app(k), state);
        CtiDeviceStateChangedNotify changed;
        changed.deviceHandle = localHandle(device);
        changed.deviceState = CtiDeviceState_Active;
        from(station(node), changed);
        changed.deviceState = CtiDeviceState_Idle;
        from(station(node), changed);
        link(node, false);
        link(node, true);
    }
    void close(int k, const char* device)
    {
        CtiDeviceCloseDeviceReq c;
        c.mAsyncResp = 41;
        c.mDeviceHandle = openedBy(k, device);
        from(app(k), c);
    }
    // The handle the party object gave session k, or (0, 0).
    CCtiApiDeviceHandle openedBy(int k, const char* device)
    {
        DevicePartyObject* p = party(device);
        return p ? p->getOpenedDevice(app(k)) : CCtiApiDeviceHandle();
    }
    DevicePartyObject* party(const char* device)
    {
        const DeviceObjectRef* e = entry(device);
        if (!e) return nullptr;
        if (e->mpFirstPartyDev) return e->mpFirstPartyDev.get();
        return e->mpThirdPartyDev.get();
    }
};

// Both kinds, opened and in service for two sessions; a de-acquire
// notice from one destroys the router whatever the other holds, and
// both go on using the device until they close it.
TEST_F(RealObjects, ADeAcquireNoticeLeavesBothKindsOfPartyWithoutTheirRouter)
{
    struct Row {
        const char* device;
        uint32_t type;
        bool registers;
    };
    for (const Row& row : {Row{"SEPLIFE00000001", kPhoneType, false}, Row{"CTIPORTLIFE1", kPortType, true}}) {
        SCOPED_TRACE(row.device);
        link(2, true);
        acquire(0, row.device);
        acquire(1, row.device);
        answerConfig(row.device, true, row.type, {2}, kFeatures);
        if (row.registers) {
            registerPort(0, row.device);
            answerRegStatus(row.device, DeviceRegistration_Unregistered, SdlProcessId());
            ASSERT_FALSE(links.toProcess<CtiDeviceOpenDeviceReq>(registrar(2)).empty());
            answerOpen(row.device, 2, DEVICE_REGISTER_REQUEST);
            ASSERT_NE(entry(row.device)->mpFirstPartyDev, nullptr);
        } else {
            openDevice(0, row.device);
            answerRegStatus(row.device, DeviceRegistration_Registered, station(2));
            answerOpen(row.device, 2, DEVICE_OPEN_REQUEST);
            ASSERT_NE(entry(row.device)->mpThirdPartyDev, nullptr);
        }
        openDevice(1, row.device);
        ASSERT_NE(openedBy(1, row.device), CCtiApiDeviceHandle()) << "the second open was refused";
        ASSERT_TRUE(party(row.device)->isDeviceStateReady());

        DeAcquireDeviceNotify n;
        n.mDeviceName = row.device;
        from(app(0), n);
        EXPECT_EQ(mgr().findDeviceEventRouter(CCtiApiDeviceName(row.device)), nullptr);
        ASSERT_NE(party(row.device), nullptr);
        EXPECT_EQ(party(row.device)->mpDeviceEventRouter, nullptr);

        eventsAfterTheRouter(1, row.device, 2);
        close(1, row.device);
        close(0, row.device);
        EXPECT_EQ(entry(row.device), nullptr);
        EXPECT_EQ(answers<CtiDeviceCloseDeviceRes>(1).back()->mCloseResult, 0u);
    }
}

// An open made while the router still waits for its configuration; the
// read fails, the router goes, and the open device lives on without it.
TEST_F(RealObjects, AnOpenDeviceOutlivesItsRouterRejectingItsConfiguration)
{
    const char* device = "SEPLIFE00000002";
    link(2, true);
    acquire(0, device);
    openDevice(0, device);
    ASSERT_NE(party(device), nullptr) << "no party object for the open";
    answerConfig(device, false, kPhoneType, {2}, kFeatures);
    EXPECT_EQ(mgr().findDeviceEventRouter(CCtiApiDeviceName(device)), nullptr);
    EXPECT_EQ(traced("Deleted DER for dev=SEPLIFE00000002, dbSimple failed"), 1);
    ASSERT_NE(party(device), nullptr);
    EXPECT_EQ(party(device)->mpDeviceEventRouter, nullptr);
    answerRegStatus(device, DeviceRegistration_Registered, station(2));
    answerOpen(device, 2, DEVICE_OPEN_REQUEST);
    eventsAfterTheRouter(0, device, 2);
    close(0, device);
    EXPECT_EQ(entry(device), nullptr);
}

// A port registered at its second node fails back when its first node
// returns and the port is idle: it closes at the station and waits for
// the answer. Meanwhile the last acquirer de-acquires, so the router
// goes while the first party (held by a session that opened without
// acquiring, in register mode too) waits; the close answer then re-homes
// it without a router.
TEST_F(RealObjects, TheLastDeAcquireWhileTheFirstPartyWaitsForItsStationsCloseAnswer)
{
    const char* device = "CTIPORTLIFE2";
    link(3, true);
    acquire(0, device);
    answerConfig(device, true, kPortType, {2, 3}, kFeatures);
    registerPort(0, device);
    answerRegStatus(device, DeviceRegistration_Unregistered, SdlProcessId());
    ASSERT_FALSE(links.toProcess<CtiDeviceOpenDeviceReq>(registrar(3)).empty());
    answerOpen(device, 3, DEVICE_REGISTER_REQUEST);
    registerPort(1, device);
    ASSERT_NE(openedBy(1, device), CCtiApiDeviceHandle());
    auto* fp = dynamic_cast<DeviceFirstPartyImpl*>(entry(device)->mpFirstPartyDev.get());
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(fp->state(), deviceFPState_ready);

    link(2, true);
    CtiDeviceStateChangedNotify idle;
    idle.deviceHandle = localHandle(device);
    idle.deviceState = CtiDeviceState_Idle;
    from(station(3), idle);
    ASSERT_EQ(fp->state(), deviceFPState_unregistering);
    ASSERT_FALSE(links.toProcess<CtiDeviceCloseDeviceReq>(registrar(3)).empty());

    deAcquire(0, {device});
    EXPECT_EQ(mgr().findDeviceEventRouter(CCtiApiDeviceName(device)), nullptr);
    ASSERT_EQ(entry(device) ? entry(device)->mpFirstPartyDev.get() : nullptr, fp) << "the first party went";
    EXPECT_EQ(fp->mpDeviceEventRouter, nullptr);

    CtiDeviceCloseDeviceRes closed;
    closed.mDeviceHandle = localHandle(device);
    from(registrar(3), closed);
    eventsAfterTheRouter(1, device, 2);
    close(1, device);
    EXPECT_EQ(entry(device), nullptr);
}

}  // namespace
}  // namespace dlmtest

// Notices about devices: registration from call control, registration
// status from the registration manager, in and out of service from the
// device objects, and the database's device changes.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationLineDevice.h"

using namespace dlmtest;

namespace {

const SdlProcessId kStation(5, 100, 4242, 1);

class DlmRegistration : public Dlm {
protected:
    void SetUp() override
    {
        Dlm::SetUp();
        acquire(0, "SEPFP");
        openDevice(0, "SEPFP", DEVICE_REGISTER_REQUEST);
        openLine(0, "SEPFP", "1000", "", 1);
        openLine(0, "SEPFP", "1001", "", 2);
        acquire(0, "SEPTP");
        openDevice(0, "SEPTP");
        openLine(0, "SEPTP", "2000", "", 3);
        script.journal.clear();
    }
    void unregister(const char* device, CtiApiDeviceUnRegisterReason reason = CtiDeviceUnRegisterReason_Unknown)
    {
        CtiDeviceUnRegisterNotify n;
        n.deviceName = device;
        n.unRegisterReason = reason;
        from(kStation, n);
    }
    void registerWithLines(const char* device, uint32_t content, const SdlProcessId& handler = SdlProcessId())
    {
        CtiDeviceRegisterNotifyWithLineInfo n;
        n.mCtiHandlerPid = handler;
        n.mDeviceAndLineInfoMsg.mDeviceName = device;
        n.mDeviceAndLineInfoMsg.mEventContent = content;
        from(kStation, n);
    }
    std::vector<std::string> calls(const std::string& part) { return script.with(part); }
};

}  // namespace

TEST_F(DlmRegistration, PlainRegisterNoticeChangesNothing)
{
    CtiDeviceRegisterNotify n;
    n.deviceName = "SEPFP";
    from(kStation, n);
    EXPECT_TRUE(script.journal.empty());
    EXPECT_TRUE(apps[0]->received.empty());
}

TEST_F(DlmRegistration, UnregistrationReachesRouterThirdPartyAndLines)
{
    unregister("SEPFP");
    unregister("SEPTP");
    EXPECT_EQ(calls("deviceUnRegisterNotify"),
              (std::vector<std::string>{"router SEPFP deviceUnRegisterNotify",
                                        "line " + text(mgr().localLineOf(appLine(0, 1)).value()) +
                                            " deviceUnRegisterNotify",
                                        "line " + text(mgr().localLineOf(appLine(0, 2)).value()) +
                                            " deviceUnRegisterNotify",
                                        "router SEPTP deviceUnRegisterNotify", "tp SEPTP deviceUnRegisterNotify",
                                        "line " + text(mgr().localLineOf(appLine(0, 3)).value()) +
                                            " deviceUnRegisterNotify"}));
    unregister("SEPNONE");
    EXPECT_EQ(traced("DLM::ready_CtiDeviceUnRegisterNotify: could not find DER for: DevName = SEPNONE "), 1);
}

TEST_F(DlmRegistration, RegistrationWithLinesByContentAndRequester)
{
    registerWithLines("SEPTP", 4, app(0));   // for one application only
    EXPECT_EQ(calls("deviceRegisterNotify"), std::vector<std::string>{"router SEPTP deviceRegisterNotifyWithLineInfo"});
    EXPECT_EQ(traced("Special register notify for App: DevName = SEPTP "), 1);
    script.journal.clear();
    registerWithLines("SEPTP", 8);   // no registration content
    EXPECT_EQ(calls("deviceRegisterNotify"), std::vector<std::string>{"router SEPTP deviceRegisterNotifyWithLineInfo"});
    script.journal.clear();
    registerWithLines("SEPTP", 4 | 8);
    EXPECT_EQ(calls("deviceRegisterNotify").size(), 3u);   // router, third party, the line
    EXPECT_EQ(calls("tp SEPTP deviceRegisterNotify").size(), 1u);

    // A line the registration closes is removed with its handles.
    script.registerClosesLine = true;
    registerWithLines("SEPFP", 4);
    EXPECT_FALSE(mgr().localLineOf(appLine(0, 1)).has_value());
    EXPECT_FALSE(mgr().localLineOf(appLine(0, 2)).has_value());
    EXPECT_FALSE(mgr().linesOfDevice(CCtiApiDeviceName("SEPFP")) != nullptr);
    EXPECT_EQ(mgr().lineCount(), 1u);
}

TEST_F(DlmRegistration, RegistrationWithLinesUpdatesRestrictionWhateverItsContent)
{
    CtiDeviceRegisterNotifyWithLineInfo n;
    n.mDeviceAndLineInfoMsg.mDeviceName = "SEPFP";
    n.mDeviceAndLineInfoMsg.mEventContent = 8;
    n.mDeviceAndLineInfoMsg.mLineCount = 1;
    CtiLineData l;
    l.lineDir = "1001";
    l.dnRestrict = true;
    n.mDeviceAndLineInfoMsg.mLineInfo.push_back(l);
    from(kStation, n);
    EXPECT_TRUE(mgr().lineAt(mgr().localLineOf(appLine(0, 2)).value())->mDNRestricted);
    EXPECT_FALSE(mgr().lineAt(mgr().localLineOf(appLine(0, 1)).value())->mDNRestricted);
}

// One reset flag per device: a reset of one device is passed only to the
// lines of that device's next registration, and to all of them.
TEST_F(DlmRegistration, AResetReachesOnlyTheResetDevicesNextRegistration)
{
    acquire(1, "SEPB");
    openLine(1, "SEPB", "3000", "", 4);
    unregister("SEPFP", CtiDeviceUnRegisterReason_Reset);
    script.journal.clear();
    registerWithLines("SEPB", 4);
    EXPECT_EQ(calls("deviceRegisterNotify reset").size(), 0u);
    EXPECT_EQ(calls("line").size(), 1u);
    registerWithLines("SEPFP", 4);
    EXPECT_EQ(calls("deviceRegisterNotify reset").size(), 2u);
    registerWithLines("SEPFP", 4);
    EXPECT_EQ(calls("deviceRegisterNotify reset").size(), 2u);
}

TEST_F(DlmRegistration, RegistrationStatusNoticesReachThePartyObjectByReason)
{
    struct Case {
        const char* device;
        DeviceRegStatusNotifyReason reason;
        const char* party;   // the call expected of a party object, or none
    };
    const Case cases[] = {
        {"SEPFP", DeviceRegReason_PausedOneTime, "fp SEPFP deviceRegStatusNotify"},
        {"SEPFP", DeviceRegReason_Subscription, nullptr},
        {"SEPTP", DeviceRegReason_Subscription, "tp SEPTP deviceRegStatusNotify"},
        {"SEPTP", DeviceRegReason_LinkOutOfService, "tp SEPTP deviceRegStatusNotify"},
        {"SEPTP", DeviceRegReason_PausedOneTime, nullptr},
        {"SEPTP", DeviceRegReason_Unknown, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.reason));
        script.journal.clear();
        CtiDeviceRegistrationStatusNotify n;
        n.mDeviceName = c.device;
        n.mRegStatusReason = c.reason;
        from(SdlProcessId("CTIDeviceRegManager"), n);
        EXPECT_EQ(calls("deviceRegStatusNotify"),
                  c.party ? std::vector<std::string>{c.party} : std::vector<std::string>{});
        EXPECT_EQ(calls("router " + std::string(c.device) + " deviceRegistrationStatusNotify").size(), 1u);
        EXPECT_EQ(calls("line").size(), std::string(c.device) == "SEPFP" ? 2u : 1u);
    }
}

TEST_F(DlmRegistration, RegistrationStatusAnswerGoesOnToTheLinesWithTheRouter)
{
    CtiDeviceRegistrationStatusRes a;
    a.mDeviceName = "SEPFP";
    from(SdlProcessId("CTIDeviceRegManager"), a);
    EXPECT_EQ(calls("router SEPFP deviceRegistrationStatusRes").size(), 1u);
    EXPECT_EQ(calls("fp SEPFP deviceRegStatusRes").size(), 1u);
    EXPECT_EQ(calls("deviceRegistrationStatusRes router SEPFP").size(), 2u);
    // An entry without party object: the lines are not told.
    mgr().emptyDeviceEntry(CCtiApiDeviceName("SEPFP"));
    ASSERT_NE(entry("SEPFP"), nullptr);
    script.journal.clear();
    from(SdlProcessId("CTIDeviceRegManager"), a);
    EXPECT_EQ(calls("line").size(), 0u);
    EXPECT_EQ(traced("[ProcessCTIDeviceLineMgr::ready_CtiDeviceRegistrationStatusRes]     Party object does not exist "
                     "return"),
              1);
}

TEST_F(DlmRegistration, ServiceNoticesGoToTheRoutersApplicationsWithTheirOwnHandles)
{
    DeviceEventRouter* r = mgr().findDeviceEventRouter(CCtiApiDeviceName("SEPTP"));
    const CCtiApiDeviceHandle h0(app(0).instance(), 501), h1(app(1).instance(), 502);
    r->mOpenedDeviceInfo[h0].mClientPid = app(0);
    r->mOpenedDeviceInfo[h1].mClientPid = app(1);
    CtiDeviceOutOfServiceNotify oos;
    oos.deviceHandle = localHandle("SEPTP");
    from(SdlProcessId(manager), oos);
    EXPECT_EQ(r->mCurrentDeviceInServiceState, deviceISVState_OutOfService);
    ASSERT_EQ(apps[0]->named("CtiDeviceOutOfServiceNotify").size(), 1u);
    ASSERT_EQ(apps[1]->named("CtiDeviceOutOfServiceNotify").size(), 1u);
    EXPECT_EQ(static_cast<const CtiDeviceOutOfServiceNotify*>(apps[1]->received.back().get())->deviceHandle, h1);

    CtiDeviceInServiceNotify isv;
    isv.deviceHandle = localHandle("SEPTP");
    isv.appDeviceHandle = h1;   // to that application alone
    from(SdlProcessId(manager), isv);
    EXPECT_EQ(r->mCurrentDeviceInServiceState, deviceISVState_InService);
    EXPECT_EQ(apps[0]->named("CtiDeviceInServiceNotify").size(), 0u);
    EXPECT_EQ(apps[1]->named("CtiDeviceInServiceNotify").size(), 1u);
    isv.appDeviceHandle = CCtiApiDeviceHandle(9, 9);   // held by nobody: still marks the router
    oos.appDeviceHandle = CCtiApiDeviceHandle(9, 9);
    from(SdlProcessId(manager), oos);
    EXPECT_EQ(r->mCurrentDeviceInServiceState, deviceISVState_OutOfService);
    EXPECT_EQ(apps[0]->named("CtiDeviceOutOfServiceNotify").size(), 1u);

    // Nobody hears while the router is starting or reading its configuration.
    for (DERState state : {DERState_start, DERState_gettingConfig}) {
        r->mState = state;
        oos.appDeviceHandle = CCtiApiDeviceHandle();
        from(SdlProcessId(manager), oos);
    }
    EXPECT_EQ(apps[0]->named("CtiDeviceOutOfServiceNotify").size(), 1u);
}

TEST_F(DlmRegistration, DatabaseDeviceNotices)
{
    // Fanned out to the acquirers while the router is ready.
    CtiDeviceDeletedFromDbNotify deleted;
    deleted.mDeviceName = "SEPTP";
    from(SdlProcessId("CTIDbAccess"), deleted);
    EXPECT_EQ(apps[0]->named("CtiDeviceDeletedFromDbNotify").size(), 1u);
    deleted.mDeviceName = "SEPNONE";
    from(SdlProcessId("CTIDbAccess"), deleted);
    EXPECT_EQ(traced("could not find device=SEPNONE in mDeviceNameToDER (DER already deleted)"), 1);

    // Do-not-disturb status over the records listed, a missing router traced.
    CtiDbDeviceDNDStatusChangeNotify dnd;
    dnd.mbDNDStatus = true;
    dnd.mCount = 3;
    dnd.mDNDInfo[0].mDeviceName = "SEPFP";
    dnd.mDNDInfo[1].mDeviceName = "SEPNONE";
    dnd.mDNDInfo[2].mDeviceName = "SEPTP";
    from(SdlProcessId("CTIDbAccess"), dnd);
    EXPECT_EQ(calls("deviceDNDStatusChanged").size(), 2u);
    EXPECT_EQ(traced("Could not find device event router for devicename = SEPNONE"), 1);
    dnd.mCount = 1000;   // never past the hundred records it holds
    from(SdlProcessId("CTIDbAccess"), dnd);

    // The pool notice never reads past the names it holds.
    CtiDbDevicePoolChangeNotify pool;
    pool.mDeviceCount = 50;
    pool.mDeviceNames = {CCtiApiDeviceName("SEPFP"), CCtiApiDeviceName("SEPTP")};
    from(SdlProcessId("CTIDbAccess"), pool);
    EXPECT_EQ(calls("devicePoolChanged").size(), 3u);   // two routers and the first party

    // A renamed device is found under its old name, the first party told the
    // addressing mode from before.
    mgr().findDeviceEventRouter(CCtiApiDeviceName("SEPFP"))->mDbDevInfoStatic.mDeviceConfigIpAddrMode =
        static_cast<CtiIpAddrMode>(1);
    CtiDbDeviceConfigurationChangeNotify config;
    config.mDeviceName = "SEPNEWNAME";
    config.mOldDeviceName = "sepfp";
    from(SdlProcessId("CTIDbAccess"), config);
    EXPECT_EQ(calls("router SEPFP deviceConfigurationChanged").size(), 1u);
    EXPECT_EQ(calls("fp SEPFP deviceConfigurationChanged").size(), 1u);
}

TEST_F(DlmRegistration, LinesClosedForGoodAfterTheRegistrationAnswerAreRemoved)
{
    CtiDeviceRegistrationStatusRes a;
    a.mDeviceName = "SEPFP";
    from(SdlProcessId("CTIDeviceRegManager"), a);
    EXPECT_EQ(mgr().lineCount(), 3u);
    script.closedForGood = true;
    from(SdlProcessId("CTIDeviceRegManager"), a);
    // Both lines of the device go, with their handles; the other device's stays.
    EXPECT_EQ(mgr().lineCount(), 1u);
    EXPECT_FALSE(mgr().localLineOf(appLine(0, 1)).has_value());
    EXPECT_FALSE(mgr().localLineOf(appLine(0, 2)).has_value());
    EXPECT_TRUE(mgr().localLineOf(appLine(0, 3)).has_value());
    EXPECT_EQ(traced("Line closed for good. Removing Line."), 2);
}

TEST_F(DlmRegistration, CallControlsLineCloseNoticeRemovesTheLineWhenItSaysSo)
{
    const CCtiApiLineHandle local = mgr().localLineOf(appLine(0, 3)).value();
    CtiLineCloseNotify n;
    n.lineHandle = local;
    from(SdlProcessId(5, kCc, 4242, 1), n);
    EXPECT_EQ(calls("line " + text(local) + " closeNotify").size(), 1u);
    EXPECT_TRUE(mgr().lineAt(local) != nullptr);
    script.closeNotifyRemoves = true;
    from(SdlProcessId(5, kCc, 4242, 1), n);
    EXPECT_FALSE(mgr().lineAt(local) != nullptr);
    EXPECT_FALSE(mgr().localLineOf(appLine(0, 3)).has_value());
    from(SdlProcessId(5, kCc, 4242, 1), n);
    EXPECT_EQ(traced("[ProcessCTIDeviceLineMgr::ready_CtiLineCloseNotify]     Could not find Line " + text(local) +
                     " in mLines"),
              1);
}

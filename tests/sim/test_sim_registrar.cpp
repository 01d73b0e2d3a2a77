// The node model read from the demo database, and "CTIRegistrar" answering
// hand-built requests: bulk subscriptions entry by entry, device opens of
// both kinds, closes, line opens with the line's data, and failures for
// what the node does not know.

#include "signals/SignalsSupplementaryBulk.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "sim/SimResults.h"
#include "tests/sim/SimNodeFixture.h"

using namespace simtest;

namespace {
CtiBulkDeviceRegistrationSubUnsubReq bulk(const SdlProcessId& from,
                                          std::vector<std::pair<const char*, SubscriptionToDVNType>> entries)
{
    CtiBulkDeviceRegistrationSubUnsubReq req;
    req.mSubUnsubReqMsg.mCtiPid = from;
    for (const auto& [name, type] : entries) {
        SubUnsubToDVNReqInfo e;
        e.mSubscriptionType = type;
        e.mDeviceName = name;
        req.mSubUnsubReqMsg.mSubUnsubDeviceList.push_back(e);
    }
    req.mSubUnsubReqMsg.mnNumDevices = static_cast<uint32_t>(entries.size());
    return req;
}

CtiDeviceOpenDeviceReq openReq(const char* device, CtiAsyncResp async, CtiDeviceOpenRequestType type,
                               uint32_t handle = 77)
{
    CtiDeviceOpenDeviceReq req;
    req.mAsyncResp = async;
    req.mDeviceName = device;
    req.mRequestType = type;
    req.mDeviceHandle = CCtiApiDeviceHandle(1, handle);
    return req;
}

CtiLineOpenLineReq lineReq(const char* device, const char* dn, const char* partition, CtiAsyncResp async,
                           uint32_t handle = 5)
{
    CtiLineOpenLineReq req;
    req.mAsyncResp = async;
    req.mDeviceName = device;
    req.mLinePatt = dn;
    req.mLinePartition = partition;
    req.mLineHandle = CCtiApiLineHandle(1, handle);
    req.mAutoAcceptCallStatus = static_cast<CtiAutoAcceptCallStatus>(1);
    return req;
}

class Registrar : public SimNode {};
class RegistrarNothingAtStart : public SimNode {
    std::vector<std::string> atStart() override { return {}; }
};
}  // namespace

TEST_F(Registrar, TheModelHoldsTheDatabasesDevicesLinesParkNumbersAndPickupGroups)
{
    SimDevice* phone = model.device("sep000000001001");
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->name, kPhone1);
    EXPECT_EQ(phone->model, 7u);
    EXPECT_EQ(phone->ctiId, 1u);
    ASSERT_EQ(phone->lines.size(), 1u);
    const SimLine& line = *phone->lines[0];
    EXPECT_EQ(line.dn, "1001");
    EXPECT_EQ(line.partition, "Demo_PT");
    EXPECT_EQ(line.ctiId, 1025u);
    EXPECT_EQ(line.voiceMailPilot, "5000");
    EXPECT_EQ(line.pickupGroupDn, "3000");
    EXPECT_EQ(line.alertingName, "Phone 1001");
    ASSERT_EQ(model.parkNumbers().size(), 2u);
    EXPECT_EQ(model.parkNumbers()[0].dn, "1201");
    EXPECT_EQ(model.parkNumbers()[1].partition, "");
    // Only the phones register when the stand-in starts by default.
    std::vector<std::string> phones;
    for (SimDevice* d : model.phones()) phones.push_back(d->name);
    EXPECT_EQ(phones, (std::vector<std::string>{kPhone1, kPhone2}));
    EXPECT_NE(model.device("EMProfile_alice"), nullptr);
    EXPECT_TRUE(phone->registered);
    EXPECT_FALSE(phone->station.isNull());
    EXPECT_NE(phone->station, model.device(kPhone2)->station);
}

TEST_F(Registrar, ABulkSubscriptionIsAnsweredEntryByEntryWithTheStationOfRegisteredDevices)
{
    send(bulk(managerId, {{kPhone1, SubscriptionToDVNType_Subscribe},
                          {"SEPNOTHERE", SubscriptionToDVNType_Subscribe},
                          {kPhone2, SubscriptionToDVNType_Unsubscribe}}),
         local("CTIRegistrar"));
    const auto* res = last<CtiBulkDeviceRegistrationSubUnsubRes>();
    ASSERT_NE(res, nullptr);
    ASSERT_EQ(res->mSubUnsubResMsg.mnNumDevices, 3u);
    std::vector<SubUnsubToDVNResInfo> e(res->mSubUnsubResMsg.mSubUnsubDeviceList.begin(),
                                        res->mSubUnsubResMsg.mSubUnsubDeviceList.end());
    EXPECT_EQ(e[0].mDeviceName.mString, kPhone1);
    EXPECT_EQ(e[0].mSubscriptionType, SubscriptionToDVNType_Subscribe);
    EXPECT_EQ(e[0].mStationPid, station(kPhone1));
    EXPECT_EQ(e[1].mDeviceName.mString, "SEPNOTHERE");
    EXPECT_TRUE(e[1].mStationPid.isNull());
    EXPECT_EQ(e[2].mSubscriptionType, SubscriptionToDVNType_Unsubscribe);
    EXPECT_TRUE(e[2].mStationPid.isNull());
    EXPECT_EQ(model.device(kPhone1)->subscribers.count(managerId), 1u);
}

TEST_F(Registrar, DeviceOpensAreAnsweredByKindAndRegistration)
{
    const struct {
        const char* device;
        CtiDeviceOpenRequestType type;
        uint32_t result;
        bool station;
    } cases[] = {
        {kPhone1, DEVICE_OPEN_REQUEST, simresult::kOk, true},
        {"SEPNOTHERE", DEVICE_OPEN_REQUEST, simresult::kDeviceNotOpen, false},
        // Not registered here: alice's remote device, until its first-party open.
        {"CTIRD_alice", DEVICE_OPEN_REQUEST, simresult::kDeviceNotOpen, false},
        {"CTIRD_alice", DEVICE_REGISTER_REQUEST, simresult::kOk, true},
        {"CTIRD_alice", DEVICE_OPEN_REQUEST, simresult::kOk, true},
    };
    CtiAsyncResp async = 100;
    for (const auto& c : cases) {
        ++async;
        send(openReq(c.device, async, c.type, async), local("CTIRegistrar"));
        const auto* res = last<CtiDeviceOpenDeviceRes>();
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(res->mAsyncResp, async) << c.device;
        EXPECT_EQ(res->mRequestType, c.type) << c.device;
        EXPECT_EQ(res->mOpenResult, c.result) << c.device;
        EXPECT_EQ(res->mDeviceHandle, CCtiApiDeviceHandle(1, async)) << c.device;
        EXPECT_EQ(res->mStationPid.isNull(), !c.station) << c.device;
        if (c.station) {
            EXPECT_EQ(res->mStationPid, station(c.device));
        }
    }
    // A scripted result replaces the answer's.
    send(SimScriptReq("CtiDeviceOpenDeviceReq", 1).withResult(0x8CCC00DA), local("CTIRegistrar"));
    send(openReq(kPhone2, 200, DEVICE_OPEN_REQUEST, 9), local("CTIRegistrar"));
    EXPECT_EQ(last<CtiDeviceOpenDeviceRes>()->mOpenResult, 0x8CCC00DAu);
    EXPECT_TRUE(model.device(kPhone2)->opens.empty());
}

TEST_F(Registrar, ClosesAnswerKnownHandlesAndRefuseOthers)
{
    send(openReq(kPhone1, 1, DEVICE_OPEN_REQUEST, 40), local("CTIRegistrar"));
    ASSERT_EQ(model.device(kPhone1)->opens.size(), 1u);
    CtiDeviceCloseDeviceReq close;
    close.mAsyncResp = 2;
    close.mDeviceHandle = CCtiApiDeviceHandle(1, 40);
    send(close, local("CTIRegistrar"));
    EXPECT_EQ(last<CtiDeviceCloseDeviceRes>()->mCloseResult, simresult::kOk);
    EXPECT_EQ(last<CtiDeviceCloseDeviceRes>()->mAsyncResp, 2u);
    EXPECT_TRUE(model.device(kPhone1)->opens.empty());
    close.mAsyncResp = 3;
    send(close, local("CTIRegistrar"));
    EXPECT_EQ(last<CtiDeviceCloseDeviceRes>()->mCloseResult, simresult::kUnknownDeviceHandle);

    // Clean-up takes a handle without an answer.
    send(openReq(kPhone1, 4, DEVICE_OPEN_REQUEST, 41), local("CTIRegistrar"));
    CtiCleanupHandlesReq cleanup;
    cleanup.mDeviceHandle = CCtiApiDeviceHandle(1, 41);
    const size_t before = manager->count();
    send(cleanup, local("CTIRegistrar"));
    EXPECT_EQ(manager->count(), before);
    EXPECT_TRUE(model.device(kPhone1)->opens.empty());
}

TEST_F(Registrar, AHandleOpenedAgainOnAnotherDeviceIsThatDevicesAlone)
{
    send(openReq(kPhone1, 1, DEVICE_OPEN_REQUEST, 50), local("CTIRegistrar"));
    send(openReq(kPhone2, 2, DEVICE_OPEN_REQUEST, 50), local("CTIRegistrar"));
    EXPECT_TRUE(model.device(kPhone1)->opens.empty());
    ASSERT_EQ(model.device(kPhone2)->opens.size(), 1u);
    EXPECT_EQ(model.openedDevice(SimHandleKey::of(managerId, 1, 50)), model.device(kPhone2));
    CtiDeviceCloseDeviceReq close;
    close.mAsyncResp = 3;
    close.mDeviceHandle = CCtiApiDeviceHandle(1, 50);
    send(close, local("CTIRegistrar"));
    EXPECT_EQ(last<CtiDeviceCloseDeviceRes>()->mCloseResult, simresult::kOk);
    EXPECT_TRUE(model.device(kPhone2)->opens.empty());
    // Closed once, the handle names nothing.
    EXPECT_EQ(model.openedDevice(SimHandleKey::of(managerId, 1, 50)), nullptr);
    close.mAsyncResp = 4;
    send(close, local("CTIRegistrar"));
    EXPECT_EQ(last<CtiDeviceCloseDeviceRes>()->mCloseResult, simresult::kUnknownDeviceHandle);
}

TEST_F(Registrar, LineOpensCarryTheLinesDataOrTheFailureForWhatIsNotThere)
{
    const struct {
        const char* device;
        const char* dn;
        const char* partition;
        uint32_t result;
    } cases[] = {
        {kPhone1, "1001", "Demo_PT", simresult::kOk},
        {kPhone1, "1001", "", simresult::kOk},
        {kPhone1, "1002", "Demo_PT", simresult::kLineNotOnDevice},
        {kPhone1, "1001", "Other_PT", simresult::kLineNotOnDevice},
        {"SEPNOTHERE", "1001", "Demo_PT", simresult::kAskRegistrationAgain},
        {"CTIRD_alice", "1001", "Demo_PT", simresult::kAskRegistrationAgain},
    };
    uint32_t async = 10;
    for (const auto& c : cases) {
        ++async;
        send(lineReq(c.device, c.dn, c.partition, async, async), local("CTIRegistrar"));
        const auto* res = last<CtiLineOpenLineRes>();
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(res->mAsyncResp, async);
        EXPECT_EQ(res->mResult, c.result) << c.device << " " << c.dn << " " << c.partition;
        EXPECT_EQ(res->mLineHandle, CCtiApiLineHandle(1, async));
        EXPECT_EQ(res->mStationPid.isNull(), c.result != 0);
        if (c.result != 0) continue;
        EXPECT_EQ(res->mStationPid, station(kPhone1));
        EXPECT_TRUE(res->mIsPrimaryLine);
        EXPECT_FALSE(res->mIsCFwdAllActive);
        EXPECT_EQ(std::string(res->mFullyQualifiedDirNum.c_str()), "1001");
        EXPECT_EQ(std::string(res->mPartition.c_str()), "Demo_PT");
        EXPECT_EQ(res->mFeatureID, 2u);
        EXPECT_EQ(res->mDeviceType, 7u);
        EXPECT_EQ(res->mAutoAcceptCallStatus, static_cast<CtiAutoAcceptCallStatus>(1));
    }
    EXPECT_EQ(model.line("1001")->opens.size(), 2u);

    CtiLineCloseLineReq close;
    close.mAsyncResp = 50;
    close.mLineHandle = CCtiApiLineHandle(1, 11);
    send(close, local("CTIRegistrar"));
    EXPECT_EQ(last<CtiLineCloseLineRes>()->mResult, simresult::kOk);
    send(close, local("CTIRegistrar"));
    EXPECT_EQ(last<CtiLineCloseLineRes>()->mResult, simresult::kUnknownLineHandle);
    EXPECT_EQ(model.line("1001")->opens.size(), 1u);
}

TEST_F(Registrar, AForwardAllSetInTheDatabaseReachesTheLineOpen)
{
    model.line("1002")->forwardAll = "5000";
    send(lineReq(kPhone2, "1002", "Demo_PT", 1), local("CTIRegistrar"));
    const auto* res = last<CtiLineOpenLineRes>();
    ASSERT_NE(res, nullptr);
    EXPECT_TRUE(res->mIsCFwdAllActive);
    EXPECT_EQ(std::string(res->mCFwdAllDestn.c_str()), "5000");
}

// What the registrar received of a line open is read back with its ring
// override, each open with its own.
TEST_F(Registrar, ALineOpensRingOverrideIsReadBack)
{
    const CtiRingOverride overrides[] = {CtiRingOverride_DoNotReset, CtiRingOverride_Disable, CtiRingOverride_Enable};
    CtiAsyncResp async = 60;
    for (const CtiRingOverride o : overrides) {
        ++async;
        CtiLineOpenLineReq req = lineReq(kPhone1, "1001", "Demo_PT", async, async);
        req.mRingOverride = o;
        send(req, local("CTIRegistrar"));
    }
    send(SimReceivedReq(), local("CTIRegistrar"));
    std::vector<SimReceived> lines;
    for (const SimReceived& r : SimReceived::parse(last<SimReceivedRes>()->lines))
        if (r.signal == "CtiLineOpenLineReq") lines.push_back(r);
    ASSERT_EQ(lines.size(), 3u) << last<SimReceivedRes>()->lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string field = " RingOverride=" + std::to_string(static_cast<uint32_t>(overrides[i]));
        ASSERT_GE(lines[i].fields.size(), field.size());
        EXPECT_EQ(lines[i].fields.substr(lines[i].fields.size() - field.size()), field) << lines[i].fields;
        EXPECT_NE(lines[i].fields.find("Auto Accept Status=1"), std::string::npos) << lines[i].fields;
    }
}

TEST_F(RegistrarNothingAtStart, ADeviceRegisteredLaterSendsItsLinesInPartsToItsSubscribers)
{
    SimDevice& many = model.addDevice("SEPMANYLINES");
    for (int k = 0; k < 5; ++k) model.addLine(many, std::to_string(7000 + k), "Demo_PT");
    send(bulk(managerId, {{"SEPMANYLINES", SubscriptionToDVNType_Subscribe}}), local("CTIRegistrar"));
    EXPECT_TRUE(last<CtiBulkDeviceRegistrationSubUnsubRes>()->mSubUnsubResMsg.mSubUnsubDeviceList.front().mStationPid.isNull());

    SimDeviceReq reg("SEPMANYLINES", SimDeviceReq::Register, DeviceLoginStatus_Login);
    reg.linesPerPart() = 2;
    send(reg, local("CTIRegistrar"));
    const auto parts = manager->all<CtiDeviceRegisterNotifyWithLineInfo>();
    ASSERT_EQ(parts.size(), 3u);
    const struct {
        uint32_t count;
        bool more;
        const char* firstDn;
    } expected[] = {{2, true, "7000"}, {2, true, "7002"}, {1, false, "7004"}};
    for (size_t k = 0; k < parts.size(); ++k) {
        const CtiDeviceLineRecord& r = parts[k]->mDeviceAndLineInfoMsg;
        EXPECT_EQ(r.mLineCount, expected[k].count) << k;
        EXPECT_EQ(r.mbMoreLines, expected[k].more) << k;
        EXPECT_EQ(r.mTotalLines, 5u) << k;
        EXPECT_EQ(std::string(r.mLineInfo.front().lineDir.c_str()), expected[k].firstDn) << k;
        EXPECT_EQ(r.mRegistrationStatus, CtiDeviceRegistrationStatus_Registered);
        EXPECT_EQ(parts[k]->mStationPid, station("SEPMANYLINES"));
        EXPECT_EQ(parts[k]->mLoginStatus, static_cast<uint32_t>(DeviceLoginStatus_Login));
        EXPECT_EQ(parts[k]->mSenderPid.processNumber(), station("SEPMANYLINES").processNumber());
    }
}

TEST_F(Registrar, UnregisterShutdownAndResetTellEveryProcessThatHoldsTheDevice)
{
    send(bulk(managerId, {{kPhone1, SubscriptionToDVNType_Subscribe}}), local("CTIRegistrar"));
    other->output(openReq(kPhone1, 1, DEVICE_OPEN_REQUEST, 3), registrar);
    other->output(lineReq(kPhone1, "1001", "Demo_PT", 2), registrar);
    rt.drain();
    ASSERT_EQ(last<CtiLineOpenLineRes>(other)->mResult, 0u);
    const SdlProcessId first = station(kPhone1);

    send(SimDeviceReq(kPhone1, SimDeviceReq::Reset), local("CTIRegistrar"));
    for (auto* p : {manager, other}) {
        const auto* gone = last<CtiDeviceUnRegisterNotify>(p);
        ASSERT_NE(gone, nullptr);
        EXPECT_EQ(gone->unRegisterReason, CtiDeviceUnRegisterReason_Reset);
        EXPECT_EQ(gone->mStationPid, first);
        EXPECT_EQ(std::string(gone->deviceName.c_str()), kPhone1);
    }
    // Back at a new station; only the subscriber hears of it.
    ASSERT_TRUE(model.device(kPhone1)->registered);
    EXPECT_NE(station(kPhone1), first);
    EXPECT_EQ(last<CtiDeviceRegisterNotifyWithLineInfo>()->mStationPid, station(kPhone1));
    EXPECT_EQ(last<CtiDeviceRegisterNotifyWithLineInfo>(other), nullptr);
    // The reset dropped what was opened.
    EXPECT_TRUE(model.device(kPhone1)->opens.empty());
    EXPECT_TRUE(model.line("1001")->opens.empty());

    other->output(openReq(kPhone1, 3, DEVICE_OPEN_REQUEST, 4), registrar);
    rt.drain();
    send(SimDeviceReq(kPhone1, SimDeviceReq::Shutdown), local("CTIRegistrar"));
    EXPECT_EQ(other->all<CtiStationShutdownNotify>().size(), 1u);
    EXPECT_EQ(other->all<CtiDeviceUnRegisterNotify>().size(), 2u);
    EXPECT_FALSE(model.device(kPhone1)->registered);
    EXPECT_EQ(SdlProcessControl::getProcessInstance(first), nullptr);

    send(SimDeviceReq(kPhone2, SimDeviceReq::Unregister, CtiDeviceUnRegisterReason_PowerSave), local("CTIRegistrar"));
    EXPECT_FALSE(model.device(kPhone2)->registered);
    // Nobody held phone 2: nobody is told.
    EXPECT_EQ(manager->all<CtiDeviceUnRegisterNotify>().size(), 2u);
}

TEST_F(Registrar, ARegisterReportSendsTheNoticeToTheNamedDestinationAndSession)
{
    CtiReportDeviceRegisterInd report;
    report.mReportDeviceRegisterIndMsg.mDestinationPid = otherId;
    report.mReportDeviceRegisterIndMsg.mCtiHandlerPid = managerId;
    report.mReportDeviceRegisterIndMsg.mDeviceName = kPhone2;
    send(report, station(kPhone2));
    const auto* n = last<CtiDeviceRegisterNotifyWithLineInfo>(other);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->mCtiHandlerPid, managerId);
    EXPECT_EQ(n->mStationPid, station(kPhone2));
    EXPECT_EQ(std::string(n->mDeviceAndLineInfoMsg.mDeviceName.c_str()), kPhone2);
    // Through the registrar alike.
    send(report, local("CTIRegistrar"));
    EXPECT_EQ(other->all<CtiDeviceRegisterNotifyWithLineInfo>().size(), 2u);
}

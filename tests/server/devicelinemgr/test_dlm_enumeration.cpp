// Signals routed to a device's router by name or enumeration handle: line
// enumeration, line restriction from line lists, device information and
// remote destinations.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationLineDevice.h"

using namespace dlmtest;

namespace {

// Adds to the fixture the enumeration requests, a builder for line-list entries and a check of a
// line's restriction. The requests carry no return value: what they caused is read from the
// script's journal or the session's answers.
class DlmRouted : public Dlm {
protected:
    void getLines(int k, const char* device)
    {
        DeviceGetLinesReq r;
        r.mDeviceName = device;
        from(app(k), r);
    }
    void fetch(int k, uint32_t handle, uint32_t asyncId = 21)
    {
        DeviceGetLinesFetchReq r;
        r.mAsyncResp = asyncId;
        r.mEnumerationHandle = handle;
        from(app(k), r);
    }
    void closeEnumeration(int k, uint32_t handle, uint32_t asyncId = 22)
    {
        DeviceGetLinesCloseReq r;
        r.mAsyncResp = asyncId;
        r.mEnumerationHandle = handle;
        from(app(k), r);
    }
    static CtiLineData lineData(const char* number, const char* partition, bool restricted)
    {
        CtiLineData l;
        l.lineDir = number;
        l.linePartition = partition;
        l.dnRestrict = restricted;
        return l;
    }
    // Goes from the session's line id to the local line and reads its flag. It expects a line that
    // is open, since the line found is dereferenced directly.
    bool restricted(int k, uint32_t lineId)
    {
        return mgr().lineAt(mgr().localLineOf(appLine(k, lineId)).value_or(CCtiApiLineHandle()))->mDNRestricted;
    }
};

}  // namespace

// A handle is issued when a router takes the request. The unknown device uses up no number, so
// SEPB gets 2, and asking again for SEPA gives a new handle, 3. After handle 1 is closed the next
// is 4, not 1, so a late packet for a closed enumeration cannot land in a newer one.
TEST_F(DlmRouted, EnumerationHandlesCountUpAndAreNeverReused)
{
    acquire(0, "SEPA");
    acquire(0, "SEPB");
    getLines(0, "SEPA");
    getLines(0, "SEPNONE");   // no router: no answer, no handle
    getLines(0, "SEPB");
    getLines(0, "sepa");
    EXPECT_EQ(script.with("getLinesReq"),
              (std::vector<std::string>{"router SEPA getLinesReq 1", "router SEPB getLinesReq 2",
                                        "router SEPA getLinesReq 3"}));
    EXPECT_TRUE(apps[0]->received.empty());
    closeEnumeration(0, 1);
    getLines(0, "SEPA");
    EXPECT_EQ(script.with("getLinesReq").back(), "router SEPA getLinesReq 4");
}

// Two failures are told apart for a fetch: a handle that is not open gives 0x8CCC0022, and an open
// handle whose router has gone gives 0x8CCC0004. A close gives 0x8CCC0004 in both situations.
TEST_F(DlmRouted, FetchAndCloseOfUnknownOrOrphanedHandles)
{
    acquire(0, "SEPA");
    getLines(0, "SEPA");
    fetch(0, 1);
    EXPECT_EQ(script.with("getLinesFetchReq").size(), 1u);

    fetch(0, 7, 23);   // never issued
    ASSERT_EQ(answers<DeviceGetLinesFetchRes>(0).size(), 1u);
    const DeviceGetLinesFetchRes& a = *answers<DeviceGetLinesFetchRes>(0)[0];
    EXPECT_EQ(a.mAsyncResp, 23u);
    EXPECT_EQ(a.mResult, 0x8CCC0022u);
    EXPECT_EQ(a.mLineCountInThisPacket, 0u);
    EXPECT_FALSE(a.bMore);
    EXPECT_TRUE(a.LineInfolist.empty());

    closeEnumeration(0, 1);
    EXPECT_EQ(script.with("getLinesCloseReq").size(), 1u);
    closeEnumeration(0, 1, 24);   // a second close
    ASSERT_EQ(answers<DeviceGetLinesCloseRes>(0).size(), 1u);
    EXPECT_EQ(answers<DeviceGetLinesCloseRes>(0)[0]->mResult, 0x8CCC0004u);
    EXPECT_EQ(answers<DeviceGetLinesCloseRes>(0)[0]->mAsyncResp, 24u);
    // Once closed, a handle is treated like one that was not issued.
    fetch(0, 1);
    EXPECT_EQ(answers<DeviceGetLinesFetchRes>(0).back()->mResult, 0x8CCC0022u);

    // A handle whose router has gone.
    getLines(0, "SEPA");
    deAcquire(0, {"SEPA"});
    // Handle 2 belongs to the second getLines above; it outlives the router it was issued for.
    fetch(0, 2, 25);
    EXPECT_EQ(answers<DeviceGetLinesFetchRes>(0).back()->mResult, 0x8CCC0004u);
    closeEnumeration(0, 2);
    EXPECT_EQ(answers<DeviceGetLinesCloseRes>(0).back()->mResult, 0x8CCC0004u);
    // The refused close did not remove the handle; with no router to pass the close to, its record
    // stays.
    EXPECT_TRUE(mgr().enumerationOpen(2));
}

// The sequence number in the database packets is the enumeration handle, which leads to the device
// name and from there to the router. Handle 1 finds SEPA for both packets; 9 was not issued and is
// traced.
TEST_F(DlmRouted, DatabaseLinePacketsReachTheRouterOfTheirHandle)
{
    acquire(0, "SEPA");
    getLines(0, "SEPA");
    CtiDbDnRes dn;
    dn.mSeqNumb = 1;
    from(SdlProcessId("CTIDbAccess"), dn);
    DbNoMoreDns none;
    none.mSeqNumb = 1;
    from(SdlProcessId("CTIDbAccess"), none);
    none.mSeqNumb = 9;
    from(SdlProcessId("CTIDbAccess"), none);
    EXPECT_EQ(script.with("router SEPA db").size(), 2u);
    EXPECT_EQ(traced("Could not find sequence number 9 in mEnumHandleToDeviceName"), 1);
}

// A line list updates the open lines of its own device and is then passed to the router. Lines
// match by number and partition within that device, so the same number on SEPB is left alone.
TEST_F(DlmRouted, LineListsSetTheRestrictionOfTheDevicesOpenLines)
{
    acquire(0, "SEPA");
    acquire(0, "SEPB");
    for (uint32_t i = 0; i < 40; ++i) openLine(0, "SEPA", std::to_string(1000 + i).c_str(), "P", i + 1);
    openLine(0, "SEPB", "1000", "P", 100);
    getLines(0, "SEPA");

    CtiDeviceLineAssignmentsRes res;
    // The answer carries no device name; this enumeration handle is what ties it to SEPA.
    res.mAsyncResp = 1;
    res.lineCountInThisPacket = 40;
    for (uint32_t i = 0; i < 40; ++i) res.mLineInfo.push_back(lineData(std::to_string(1000 + i).c_str(), "P", true));
    from(SdlProcessId(5, kCc, 4242, 1), res);
    EXPECT_TRUE(restricted(0, 1));
    // At most 36 entries of a packet are read although it holds 40. Line id 36 has number 1035,
    // the last one read; id 37 has number 1036 and keeps its old value.
    EXPECT_TRUE(restricted(0, 36));
    EXPECT_FALSE(restricted(0, 37));
    EXPECT_FALSE(restricted(0, 100));   // the same number on another device
    EXPECT_EQ(script.with("router SEPA deviceLineAssignmentsRes").size(), 1u);

    // A count beyond the lines the packet holds reads only those.
    res.lineCountInThisPacket = 30;
    res.mLineInfo.resize(2);
    res.mLineInfo[0].dnRestrict = false;
    from(SdlProcessId(5, kCc, 4242, 1), res);
    EXPECT_FALSE(restricted(0, 1));

    CtiGetDeviceAndLineInfoRes info;
    // This answer names its device, in another case, so no enumeration handle is needed to find
    // the router.
    info.mResMsg.mDeviceName = "sepb";
    info.mResMsg.mLineCount = 1;
    info.mResMsg.mLineInfo.push_back(lineData("1000", "P", true));
    from(SdlProcessId("CTIDbAccess"), info);
    EXPECT_TRUE(restricted(0, 100));
    EXPECT_FALSE(restricted(0, 1));
    EXPECT_EQ(script.with("router SEPB getDeviceAndLineInfoRes").size(), 1u);
}

// Without a router, the request and the remote destination answer leave a trace, while the
// multimedia notice is dropped without one. In no case does the session get an answer. The second
// half sends the signals again with a router present.
TEST_F(DlmRouted, NamedSignalsWithoutRouterAreTracedOrDropped)
{
    CtiProviderGetSingleDeviceAndLinesRequest single;
    single.mDeviceName = "SEPNONE";
    from(app(0), single);
    EXPECT_EQ(traced("Could not find DER for: DevName = SEPNONE"), 1);
    CtiUpdateDeviceMultiMediaCapabilityInfoNotify mm;
    mm.mInfo.deviceName = "SEPNONE";
    // Counted after the first trace, so that it measures the multimedia notice alone.
    const int before = managerLines();
    from(SdlProcessId(5, kCc, 4242, 1), mm);
    EXPECT_EQ(managerLines(), before);
    CtiDbUpdateRemoteDestinationRes upd;
    upd.mCtiRemoteDeviceName = "SEPNONE";
    from(db->processId(), upd);
    EXPECT_EQ(traced("DLM::ready_CtiDbUpdateRemoteDestinationRes: could not find DER for: DevName = SEPNONE "), 1);
    EXPECT_TRUE(apps[0]->received.empty());

    acquire(0, "SEPA");
    single.mDeviceName = "SEPA";
    from(app(0), single);
    mm.mInfo.deviceName = "SEPA";
    from(SdlProcessId(5, kCc, 4242, 1), mm);
    EXPECT_EQ(traced("DLM::ready_CtiUpdateDeviceMultiMediaCapabilityInfoNotify sent to DER:DevName = SEPA "), 1);
    for (const char* kind : {"Add", "Update", "Remove"}) {
        if (std::string(kind) == "Add") {
            CtiDbAddRemoteDestinationRes r;
            r.mCtiRemoteDeviceName = "SEPA";
            from(db->processId(), r);
        } else if (std::string(kind) == "Update") {
            CtiDbUpdateRemoteDestinationRes r;
            r.mCtiRemoteDeviceName = "SEPA";
            from(db->processId(), r);
        } else {
            CtiDbRemoveRemoteDestinationRes r;
            r.mCtiRemoteDeviceName = "SEPA";
            from(db->processId(), r);
        }
        EXPECT_EQ(traced(std::string("DLM::ready_CtiDb") + kind + "RemoteDestinationRes sent to DER: DevName = SEPA "), 1);
    }
    EXPECT_EQ(script.with("router SEPA providerGetSingleDeviceAndLinesRequest").size(), 1u);
    EXPECT_EQ(script.with("router SEPA updateDeviceMultiMediaCapabilityNotify").size(), 1u);
    EXPECT_EQ(script.with("RemoteDestinationRes").size(), 3u);
}

// The manager checks in order: is there a router, is it a remote device, is no other change
// pending. The first check that fails is answered to the session; a request that passes all three
// goes to the router, whose own answer comes later.
TEST_F(DlmRouted, RemoteDestinationChangesAreCheckedThenHandedToTheRouter)
{
    // Each router keeps the type scripted at its acquire: RDA stays 635 after the script changes
    // to 503 for SOFT.
    script.deviceType = 635;
    acquire(0, "RDA");
    script.deviceType = 503;
    acquire(0, "SOFT");
    struct Case {
        const char* device;
        int kind;   // 0 add, 1 update, 2 remove
        uint32_t pendingBefore;
        uint32_t expected;   // 0: to the router
    };
    const Case cases[] = {
        {"NONE", 0, 0, 0x8CCC0022}, {"SOFT", 1, 0, 0x8CCC009D}, {"RDA", 2, 5, 0x8CCC0109},
        {"RDA", 0, 0, 0},           {"RDA", 1, 0, 0},           {"RDA", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.kind));
        // Also clears what an earlier case left: the pending value 5 would otherwise refuse the
        // fourth case too.
        if (DeviceEventRouter* r = mgr().findDeviceEventRouter(CCtiApiDeviceName(c.device)))
            static_cast<RouterDouble*>(r)->mPendingRdTransaction = c.pendingBefore;
        const size_t journal = script.journal.size();
        const int lines = managerLines();
        // A value no case expects, so a refusal that was not answered fails the comparison below.
        uint32_t result = 0xFFFFFFFF;
        // Generic because the three answers are separate types that share these field names. A
        // null pointer means that nothing was answered.
        auto check = [&](auto* answer) {
            if (!answer) return;
            result = answer->mResult;
            EXPECT_EQ(answer->mAsyncResp, 71u);
            EXPECT_EQ(answer->mTransactionId, 72u);
            EXPECT_EQ(std::string(answer->mCtiRemoteDeviceName.c_str()), c.device);
        };
        if (c.kind == 0) {
            CtiDbAddRemoteDestinationReq r;
            r.mAsyncResp = 71;
            r.mTransactionId = 72;
            r.mCtiRemoteDeviceName = c.device;
            from(app(0), r);
            auto a = answers<CtiDbAddRemoteDestinationRes>(0);
            check(a.empty() ? nullptr : a.back());
        } else if (c.kind == 1) {
            CtiDbUpdateRemoteDestinationReq r;
            r.mAsyncResp = 71;
            r.mTransactionId = 72;
            r.mCtiRemoteDeviceName = c.device;
            // The old and new numbers differ in case alone, which matters for the pending count
            // after the loop.
            r.mRemoteDestinationNumber = "abc";
            r.mNewRemoteDestinationNumber = "ABC";
            from(app(0), r);
            auto a = answers<CtiDbUpdateRemoteDestinationRes>(0);
            check(a.empty() ? nullptr : a.back());
        } else {
            CtiDbRemoveRemoteDestinationReq r;
            r.mAsyncResp = 71;
            r.mTransactionId = 72;
            r.mCtiRemoteDeviceName = c.device;
            from(app(0), r);
            auto a = answers<CtiDbRemoveRemoteDestinationRes>(0);
            check(a.empty() ? nullptr : a.back());
        }
        if (c.expected != 0) {
            EXPECT_EQ(result, c.expected);
            // A refused change must not reach the router, and it leaves no trace either.
            EXPECT_EQ(script.journal.size(), journal);
            EXPECT_EQ(managerLines(), lines);
            // Keeps this refusal from being taken for the answer to a later case, and lets the
            // check after the loop show that accepted changes were not answered.
            apps[0]->received.clear();
        } else {
            EXPECT_EQ(script.journal.size(), journal + 1);
        }
    }
    EXPECT_TRUE(apps[0]->received.empty());
    // Only the add went through digit analysis: the update changed only the case.
    EXPECT_EQ(mgr().devicesPendingVerify().size(), 1u);
    CtiDbUpdateRemoteDestinationReq changed;
    changed.mCtiRemoteDeviceName = "RDA";
    changed.mRemoteDestinationNumber = "100";
    changed.mNewRemoteDestinationNumber = "200";
    from(app(0), changed);
    // A number that really changes is analysed like an added one. The count rises to 2 although
    // both changes are for RDA, so it goes by change and not by device.
    EXPECT_EQ(mgr().devicesPendingVerify().size(), 2u);
}

// A failed query reaches the router too, which ends the pending change at
// once; the owner of the active destination is no pending change.
TEST_F(DlmRouted, ReroutingAnswerReachesTheRouterOnlyWhileATransactionIsPending)
{
    script.deviceType = 635;
    acquire(0, "RDA");
    auto* r = static_cast<RouterDouble*>(mgr().findDeviceEventRouter(CCtiApiDeviceName("RDA")));
    struct Case {
        uint32_t pending;
        uint32_t owner;
        bool result;
        bool reaches;
    };
    // Pending 0 with owner 9 stops at the manager just as 0 with 0 does, while pending 4 passes
    // with either query result.
    const Case cases[] = {{0, 0, true, false}, {0, 9, true, false}, {4, 0, false, true}, {4, 0, true, true}};
    for (const Case& c : cases) {
        r->mPendingRdTransaction = c.pending;
        r->mActiveTransactionId = c.owner;
        CtiDbApplyADRAndQueryRerouteCSSRes res;
        res.varDbApplyADRAndQueryRerouteCSSRes.ctiRemoteDeviceName = "RDA";
        res.varDbApplyADRAndQueryRerouteCSSRes.ctiRemoteDestinationNumber = "5551234";
        res.varDbApplyADRAndQueryRerouteCSSRes.bResult = c.result;
        res.varDbApplyADRAndQueryRerouteCSSRes.mAsyncResp = 66;
        const size_t before = script.with("verifyRemoteDestinationReachable").size();
        from(SdlProcessId("CTIDbAccess"), res);
        EXPECT_EQ(script.with("verifyRemoteDestinationReachable").size(), before + (c.reaches ? 1 : 0));
    }
    EXPECT_EQ(script.with("verifyRemoteDestinationReachable").back(),
              "router RDA verifyRemoteDestinationReachable 5551234");
    EXPECT_EQ(traced("no pending RD requests or db query fail for req id = 66"), 2);
    // The search text is also the tail of the longer message above, so the two traces without a
    // pending change are counted here again, and the failed query with pending 4 adds the third.
    EXPECT_EQ(traced("db query fail for req id = 66"), 3);
}

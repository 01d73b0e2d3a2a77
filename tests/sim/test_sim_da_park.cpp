// "Da" answering numbers from the demo numbering plan, and
// "CallParkManager" handing park notices to the processes that monitor.

#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsZQStationLinePark.h"
#include "tests/sim/SimNodeFixture.h"

using namespace simtest;

namespace {
class DigitAnalysis : public SimNode {
protected:
    // Returns the latest answer, or null if none has come at all. After the first request an older
    // answer could be returned, which is why the caller compares the request id.
    const DaRes* dial(const char* digits, const char* searchSpace, uint32_t requestId)
    {
        DaReqMsg m;
        m.requestID = requestId;
        // The second id differs from the first, so an answer that mixes them up is noticed.
        m.ci = requestId + 1000;
        convertDialStringToPtyNumNoUnescape(digits, m.dialedDigits);
        m.partitionSearchSpace = searchSpace;
        send(DaReq(m), local("Da"));
        return last<DaRes>();
    }
};
// It adds nothing to the fixture and gives the park tests a suite name of their own.
class ParkProcess : public SimNode {};
}  // namespace

TEST_F(DigitAnalysis, ANumberIsDialedWhereThePlanLeadsOrBlocked)
{
    // A search space is a list of partitions divided by colons: 1001 is found through the second
    // entry of "Other_PT:Demo_PT" and blocked in "Other_PT" alone. An empty one still reaches the
    // numbers in Demo_PT.
    const struct {
        const char* digits;
        const char* searchSpace;
        DaAction action;
        uint32_t path;
        const char* endpoint;
        const char* partition;
    } cases[] = {
        {"1002", "", DA_DIAL, PATTERN_DEVICE, kPhone2, "Demo_PT"},
        {"1001", "Demo_PT", DA_DIAL, PATTERN_DEVICE, kPhone1, "Demo_PT"},
        {"1001", "Other_PT:Demo_PT", DA_DIAL, PATTERN_DEVICE, kPhone1, "Demo_PT"},
        {"1001", "Other_PT", DA_BLOCK, 0, "", ""},
        {"1201", "", DA_DIAL, PATTERN_CALL_PARK, "", "Demo_PT"},
        // A park number without partition is reached from any search space.
        {"1202", "Other_PT", DA_DIAL, PATTERN_CALL_PARK, "", ""},
        {"9999", "", DA_BLOCK, 0, "", ""},
        {"", "", DA_BLOCK, 0, "", ""},
    };
    uint32_t id = 0;
    for (const auto& c : cases) {
        const DaRes* res = dial(c.digits, c.searchSpace, ++id);
        ASSERT_NE(res, nullptr);
        const DaResMsg& m = res->varDaResMsg;
        EXPECT_EQ(m.requestID, id);
        EXPECT_EQ(m.ci, id + 1000);
        EXPECT_EQ(m.result, c.action) << c.digits << " in " << c.searchSpace;
        // A blocked number leads nowhere, so the remaining columns of its row are not compared.
        if (c.action != DA_DIAL) continue;
        EXPECT_EQ(static_cast<uint32_t>(m.path), c.path) << c.digits;
        // The text may be a null pointer, from which a std::string must not be built.
        EXPECT_EQ(std::string(m.callableEPName.c_str() ? m.callableEPName.c_str() : ""), c.endpoint) << c.digits;
        EXPECT_EQ(std::string(m.dialingPartition.c_str() ? m.dialingPartition.c_str() : ""), c.partition) << c.digits;
        // Park numbers have no device. For a phone, the answer must name the process of its
        // registered station.
        if (*c.endpoint) {
            EXPECT_EQ(m.dialingSdlProcessId, station(c.endpoint));
        }
    }
    // A script blocks what the plan would dial.
    send(SimScriptReq("DaReq", 1).withResult(DA_BLOCK), local("Da"));
    // The same number and search space were dialled in the first row of the table.
    EXPECT_EQ(dial("1002", "", 50)->varDaResMsg.result, DA_BLOCK);
}

TEST_F(ParkProcess, ParkNoticesOfTheNodesStationsReachEverySubscriberUntilItLeaves)
{
    CtiSubscribeForParkDNMonitoringInd sub;
    sub.mCtiCallParkMgrPID = managerId;
    send(sub, local("CallParkManager"));
    CtiCallParkNotify n;
    n.mCalledPartyInfo.dn = "1201";
    n.mParkEventType = ParkedCall_New;
    // As a station of the node reports a parked call.
    other->output(n, local("CallParkManager"));
    rt.drain();
    ASSERT_EQ(manager->all<CtiCallParkNotify>().size(), 1u);
    EXPECT_EQ(std::string(manager->all<CtiCallParkNotify>()[0]->mCalledPartyInfo.dn.c_str()), "1201");

    // The signal names no process, so it has to come from the subscriber itself.
    send(CtiUnSubscribeForParkDNMonitoringInd(), local("CallParkManager"));
    other->output(n, local("CallParkManager"));
    rt.drain();
    // The probe was not emptied, so the count stays at 1 if the second notice is not passed on.
    EXPECT_EQ(manager->all<CtiCallParkNotify>().size(), 1u);
}

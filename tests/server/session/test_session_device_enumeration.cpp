// The paged device enumeration of a client of the old fetch: the open, the
// list asked of "CTIDbAccess" at the first fetch, pages of at most 100
// devices read from the frames at their offsets, the acquires of listed
// devices missing from the table, the time-outs and the close.

#include <string>
#include <vector>

#include "db/MmmanService.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsRegManager.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kPduOpenResponse = 14;
constexpr uint32_t kPduPage = 95;
constexpr uint32_t kPduCloseResponse = 97;
constexpr uint32_t kRemoteDeviceType = 36235;
constexpr int64_t kListPacketMs = 3000;

// One page as the client reads it.
struct Page {
    uint32_t requestId = 0;
    bool more = false;
    std::vector<std::string> names;
    std::vector<uint32_t> types;
    std::vector<uint32_t> ipModes;   // the second array, one word per device
};

std::string deviceName(int k)
{
    char b[32];
    snprintf(b, sizeof b, "SEP%012d", k);
    return b;
}

class SessionDeviceEnumeration : public CallSession {
public:
    using CallSession::clearAll;
    using SessionTest::sendSignal;

    void SetUp() override
    {
        CallSession::SetUp();
        session()->appUsingOldDeviceLineFetch() = true;
        session()->userSettings().mPkid = "USERPKID";
        session()->userSettings().mbEndUser = true;
    }
    void addDevice(const std::string& name, uint32_t type = 7, CtiIpAddrMode mode = DeviceIpAddrMode_ipv4)
    {
        AppDeviceInfo info;
        info.mDeviceType = type;
        info.mDeviceIpAddrMode = mode;
        session()->providerDevices().add(CCtiApiDeviceName(name.c_str()), CtiDeviceGroup_Controllable, info, false);
    }
    uint32_t open(CtiDeviceGroup group = CtiDeviceGroup_Controllable, uint32_t requestId = 60)
    {
        clearAll();
        CtiProviderGetDeviceInfoReq r;
        r.mAsyncResp = requestId;
        r.mDeviceGroup = group;
        sendSignal(r);
        const Written w = onlyFrame(kPduOpenResponse);
        EXPECT_EQ(w.requestId(), requestId);
        EXPECT_EQ(w.result(), 0u);
        return w.word(40);
    }
    void fetch(uint32_t handle, uint32_t count, uint32_t requestId)
    {
        CtiGetDeviceInfoFetchReq r;
        r.mAsyncResp = requestId;
        r.mCount = count;
        r.mEnumerationHandle = handle;
        sendSignal(r);
    }
    void close(uint32_t handle, uint32_t requestId)
    {
        CtiGetDeviceInfoCloseReq r;
        r.mAsyncResp = requestId;
        r.mEnumerationHandle = handle;
        sendSignal(r);
    }
    void listPacket(uint32_t handle, const std::vector<std::string>& names, bool more, uint32_t announced = ~0u)
    {
        CtiDbDeviceListFetchRes p;
        p.mEnumerationHandle = handle;
        for (size_t k = 0; k < names.size(); ++k) {
            p.mDeviceList[k].mDeviceName = names[k].c_str();
            p.mDeviceList[k].mDevicePkId = ("PK" + names[k]).c_str();
        }
        p.mNumDevices = announced == ~0u ? static_cast<uint32_t>(names.size()) : announced;
        p.mbMore = more;
        probe("CTIDbAccess").output(p, sessionPid, kNormalPriority);
        rt.drain();
    }
    std::vector<Page> pages()
    {
        std::vector<Page> out;
        for (const Written& w : writtenWithPdu(kPduPage)) {
            Page p;
            p.requestId = w.requestId();
            EXPECT_EQ(w.result(), 0u);
            p.more = w.word(56) != 0;
            const uint32_t at = w.word(40), n = w.word(48), size = w.word(52);
            for (uint32_t k = 0; k < n; ++k) {
                p.names.push_back(textAt(w, at + k * size));
                p.types.push_back(w.word(at + k * size + 8));
            }
            EXPECT_EQ(w.word(68), n);
            EXPECT_EQ(w.word(72), 4u);
            const uint32_t config = w.word(60);
            for (uint32_t k = 0; k < w.word(68); ++k) p.ipModes.push_back(w.word(config + 4 * k));
            out.push_back(p);
        }
        return out;
    }
    Page onlyPage()
    {
        const std::vector<Page> p = pages();
        EXPECT_EQ(p.size(), 1u);
        return p.empty() ? Page{} : p[0];
    }
    void expectFailure(uint32_t requestId, uint32_t result, const char* text)
    {
        const Written w = onlyFrame(kPduFailure);
        EXPECT_EQ(w.requestId(), requestId);
        EXPECT_EQ(w.result(), result);
        EXPECT_EQ(failureText(w), text);
    }
    std::vector<const SdlSignal*> atDb(const char* name) { return probe("CTIDbAccess").named(name); }
    int64_t fetchTimerMs() { return static_cast<int64_t>(kRequestTimeout) * 1000; }
};

TEST_F(SessionDeviceEnumeration, ANewFetchClientIsRefusedWithHandleZero)
{
    session()->appUsingOldDeviceLineFetch() = false;
    CtiProviderGetDeviceInfoReq r;
    r.mAsyncResp = 61;
    r.mDeviceGroup = CtiDeviceGroup_Controllable;
    sendSignal(r);
    const Written w = onlyFrame(kPduOpenResponse);
    EXPECT_EQ(w.requestId(), 61u);
    EXPECT_EQ(w.result(), 0x8CCC009Du);
    EXPECT_EQ(w.word(40), 0u);
}

TEST_F(SessionDeviceEnumeration, TheListIsAskedOnceAtTheFirstFetchByGroup)
{
    struct Case {
        CtiDeviceGroup group;
        const char* query;
    };
    for (const Case& c : {Case{CtiDeviceGroup_LoggedIn, "DbLoggedInDeviceListReq"},
                          Case{CtiDeviceGroup_Controllable, "CtiDbDeviceListFetchReq"},
                          Case{CtiDeviceGroup_Registrable, "CtiDbDeviceListFetchReq"}}) {
        SCOPED_TRACE(c.group);
        probe("CTIDbAccess").received.clear();
        const uint32_t handle = open(c.group);
        ASSERT_NE(handle, 0u);
        EXPECT_TRUE(probe("CTIDbAccess").received.empty());
        fetch(handle, 250, 62);
        fetch(handle, 250, 63);
        const auto sent = atDb(c.query);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(probe("CTIDbAccess").received.size(), 1u);
        if (c.group == CtiDeviceGroup_LoggedIn) {
            const auto& q = static_cast<const DbLoggedInDeviceListReq&>(*sent[0]);
            EXPECT_EQ(q.mEnumHandle, handle);
            EXPECT_EQ(std::string(q.mUserPkid.c_str()), "USERPKID");
        } else {
            const auto& q = static_cast<const CtiDbDeviceListFetchReq&>(*sent[0]);
            EXPECT_EQ(q.mEnumerationHandle, handle);
            EXPECT_EQ(std::string(q.mPkid.c_str()), "USERPKID");
            EXPECT_TRUE(q.mbEndUser);
            EXPECT_EQ(q.mNumDevices, 250u);   // as the client gave it
        }
        close(handle, 64);
    }
}

TEST_F(SessionDeviceEnumeration, PagesHoldAtMostAHundredDevicesAndTheLastEndsTheEnumeration)
{
    std::vector<std::string> first, second;
    for (int k = 0; k < 150; ++k) {
        addDevice(deviceName(k), 7, k % 2 ? DeviceIpAddrMode_ipv4 : DeviceIpAddrMode_ipv6);
        (k < 100 ? first : second).push_back(deviceName(k));
    }
    MmmanService::setEnableIpv6(true);
    const uint32_t handle = open();
    fetch(handle, 500, 70);
    EXPECT_TRUE(pages().empty());   // waits for the list
    listPacket(handle, first, true);
    Page p = onlyPage();
    EXPECT_EQ(p.requestId, 70u);
    EXPECT_TRUE(p.more);
    ASSERT_EQ(p.names.size(), 100u);
    EXPECT_EQ(p.names[0], deviceName(0));
    EXPECT_EQ(p.names[99], deviceName(99));
    EXPECT_EQ(p.types[5], 7u);
    ASSERT_EQ(p.ipModes.size(), 100u);
    EXPECT_EQ(p.ipModes[0], static_cast<uint32_t>(DeviceIpAddrMode_ipv6));
    EXPECT_EQ(p.ipModes[1], static_cast<uint32_t>(DeviceIpAddrMode_ipv4));

    clearAll();
    fetch(handle, 500, 71);   // every listed device already reported: waits for the next packet
    EXPECT_TRUE(pages().empty());
    listPacket(handle, second, false);
    p = onlyPage();
    EXPECT_EQ(p.requestId, 71u);
    EXPECT_FALSE(p.more);
    ASSERT_EQ(p.names.size(), 50u);
    EXPECT_EQ(p.names[0], deviceName(100));

    clearAll();
    fetch(handle, 10, 72);
    expectFailure(72, 0x8CCC0004, "Error invalid EnumHandle");
}

TEST_F(SessionDeviceEnumeration, APacketAnnouncingMoreDevicesThanItHoldsIsReadUpToTheRecordsOfTheSignal)
{
    std::vector<std::string> names;
    for (int k = 0; k < 100; ++k) {
        addDevice(deviceName(k));
        names.push_back(deviceName(k));
    }
    const uint32_t handle = open();
    fetch(handle, 100, 73);
    listPacket(handle, names, false, 5000);
    const Page p = onlyPage();
    ASSERT_EQ(p.names.size(), 100u);
    EXPECT_EQ(p.names[99], deviceName(99));
    EXPECT_FALSE(p.more);
    EXPECT_TRUE(atManager("AcquireDeviceReq").empty());
}

TEST_F(SessionDeviceEnumeration, AnEmptyGroupEndsWithAnEmptyLastPage)
{
    const uint32_t handle = open(CtiDeviceGroup_LoggedIn);
    fetch(handle, 100, 74);
    EXPECT_TRUE(pages().empty());
    DbNoMoreLoggedInDeviceList end;
    end.mEnumHandle = handle;
    probe("CTIDbAccess").output(end, sessionPid, kNormalPriority);
    rt.drain();
    const Page p = onlyPage();
    EXPECT_EQ(p.requestId, 74u);
    EXPECT_TRUE(p.names.empty());
    EXPECT_FALSE(p.more);
    clearAll();
    fetch(handle, 100, 75);
    expectFailure(75, 0x8CCC0004, "Error invalid EnumHandle");
}

TEST_F(SessionDeviceEnumeration, LoggedInDevicesAreListedByNameWithoutAnAcquire)
{
    addDevice("SEPLOGGED1");
    const uint32_t handle = open(CtiDeviceGroup_LoggedIn);
    fetch(handle, 100, 76);
    DbLoggedInDeviceListRes p;
    p.mEnumHandle = handle;
    p.mDeviceList[0].deviceName = "SEPLOGGED1";
    p.mDeviceList[1].deviceName = "SEPNOTINTABLE";
    p.mNumDevices = 2;
    p.mbMore = false;
    probe("CTIDbAccess").output(p, sessionPid, kNormalPriority);
    rt.drain();
    const Page page = onlyPage();
    ASSERT_EQ(page.names.size(), 2u);
    EXPECT_EQ(page.names[1], "SEPNOTINTABLE");
    EXPECT_EQ(page.types[1], static_cast<uint32_t>(kCtiDeviceTypeUnknown));   // an empty entry's values
    EXPECT_FALSE(page.more);
    EXPECT_TRUE(atManager("AcquireDeviceReq").empty());
}

TEST_F(SessionDeviceEnumeration, ACountOfZeroGivesEmptyPagesWhileDevicesRemain)
{
    addDevice(deviceName(1));
    const uint32_t handle = open();
    fetch(handle, 0, 77);
    listPacket(handle, {deviceName(1)}, false);
    Page p = onlyPage();
    EXPECT_TRUE(p.names.empty());
    EXPECT_TRUE(p.more);
    clearAll();
    fetch(handle, 0, 78);
    p = onlyPage();
    EXPECT_TRUE(p.names.empty());
    EXPECT_TRUE(p.more);
    clearAll();
    fetch(handle, 5, 79);
    p = onlyPage();
    EXPECT_EQ(p.names.size(), 1u);
    EXPECT_FALSE(p.more);
}

TEST_F(SessionDeviceEnumeration, RemoteDevicesAreLeftOutForOlderClientsWhileTheIndexAdvances)
{
    addDevice("SEPA", 7);
    addDevice("CTIRD1", kRemoteDeviceType);
    addDevice("SEPB", 7);
    addDevice("SEPC", 7);
    struct Case {
        uint32_t version;
        std::vector<std::string> firstPage;
    };
    for (const Case& c : {Case{0xF0001, {"SEPA", "SEPB"}}, Case{0xF0002, {"SEPA", "CTIRD1", "SEPB"}}}) {
        SCOPED_TRACE(c.version);
        setClientVersion(c.version);
        const uint32_t handle = open();
        fetch(handle, 3, 80);
        listPacket(handle, {"SEPA", "CTIRD1", "SEPB", "SEPC"}, false);
        Page p = onlyPage();
        EXPECT_EQ(p.names, c.firstPage);
        EXPECT_TRUE(p.more);
        clearAll();
        fetch(handle, 3, 81);
        p = onlyPage();
        EXPECT_EQ(p.names, std::vector<std::string>{"SEPC"});
        EXPECT_FALSE(p.more);
    }
}

TEST_F(SessionDeviceEnumeration, AListedDeviceMissingFromTheTableJoinsOnlyWhenItsAcquireSucceeds)
{
    addDevice("SEPKNOWN");
    struct Case {
        const char* name;
        uint32_t result;
        bool joins;
    };
    for (const Case& c : {Case{"SEPNEW1", 0, true}, Case{"SEPNEW2", 0x8CCC0018, false}}) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const uint32_t handle = open();
        fetch(handle, 100, 82);
        listPacket(handle, {"SEPKNOWN", name}, false);
        const auto acquires = atManager("AcquireDeviceReq");
        ASSERT_EQ(acquires.size(), 1u);
        const auto& q = static_cast<const AcquireDeviceReq&>(*acquires[0]);
        EXPECT_EQ(std::string(q.mDeviceName.c_str()), name);
        EXPECT_EQ(std::string(q.mDevicePkid.c_str()), "PK" + name);
        EXPECT_EQ(q.mDeviceGroup, static_cast<uint32_t>(CtiDeviceGroup_Controllable));
        EXPECT_FALSE(q.mbSubscribeForDeviceRegist);
        EXPECT_EQ(q.mCtiHandlerPid, sessionPid);
        EXPECT_GT(q.mRequestId, handle);
        const uint32_t acquireId = q.mRequestId;
        Page p = onlyPage();
        EXPECT_EQ(p.names, std::vector<std::string>{"SEPKNOWN"});
        EXPECT_TRUE(p.more);   // the acquire is still open

        clearAll();
        fetch(handle, 100, 83);
        EXPECT_TRUE(pages().empty());   // waits for the acquire
        AcquireDeviceRes a;
        a.mRequestId = acquireId;
        a.mDeviceName = c.name;
        a.mDevicePkId = ("PK" + name).c_str();
        a.mDeviceType = 7;
        a.mDeviceGroup = CtiDeviceGroup_Controllable;
        a.mLocalHandle = CCtiApiDeviceHandle(1, 8);
        a.mAcquireResult = c.result;
        probe("CTIDeviceLineMgr").output(a, sessionPid, kNormalPriority);
        rt.drain();
        if (c.result == 0) {
            EXPECT_TRUE(pages().empty());   // held until the subscription is confirmed
            probe("CTIDeviceRegManager").output(CtiSubscribeRegUnRegNotificationRes(CTIDeviceName(name), 0),
                                                sessionPid, kNormalPriority);
            rt.drain();
        }
        p = onlyPage();
        EXPECT_EQ(p.requestId, 83u);
        EXPECT_EQ(p.names, c.joins ? std::vector<std::string>{name} : std::vector<std::string>{});
        EXPECT_FALSE(p.more);
        EXPECT_EQ(session()->deviceTable().contains(CCtiApiDeviceName(c.name)), c.joins);
    }
}

TEST_F(SessionDeviceEnumeration, AMissingListPacketEndsTheEnumerationWithAFailure)
{
    addDevice(deviceName(1));
    const uint32_t handle = open();
    fetch(handle, 1, 84);
    listPacket(handle, {deviceName(1)}, true);
    EXPECT_EQ(onlyPage().names.size(), 1u);
    clearAll();
    fetch(handle, 1, 85);
    advanceThrough(kListPacketMs);
    expectFailure(85, 0x8CCC0000, "ready_CtiDeviceListFetchTimeout");
    clearAll();
    fetch(handle, 1, 86);
    expectFailure(86, 0x8CCC0004, "Error invalid EnumHandle");
}

TEST_F(SessionDeviceEnumeration, FetchTimeOutsAnswerWithWhatTheListHoldsUntilTheCountdownEnds)
{
    // Login time-out 30 s and request time-out 5 s give a countdown of 2.
    ASSERT_EQ(session::maxFetchTimeouts(kLoginTimeout, kRequestTimeout), 2u);
    const uint32_t handle = open();
    fetch(handle, 10, 87);
    advanceThrough(fetchTimerMs());
    Page p = onlyPage();
    EXPECT_EQ(p.requestId, 87u);
    EXPECT_TRUE(p.names.empty());
    EXPECT_TRUE(p.more);
    clearAll();
    fetch(handle, 10, 88);
    advanceThrough(fetchTimerMs());
    EXPECT_TRUE(pages().empty());
    expectFailure(88, 0x8CCC0000, "Device list fetch timeout");
    clearAll();
    fetch(handle, 10, 89);
    expectFailure(89, 0x8CCC0004, "Error invalid EnumHandle");
}

TEST_F(SessionDeviceEnumeration, AFetchReplacedByTheNextGetsAnEmptyPageAndKeepsThePosition)
{
    addDevice(deviceName(1));
    addDevice(deviceName(2));
    const uint32_t handle = open();
    fetch(handle, 1, 90);
    fetch(handle, 1, 91);
    std::vector<Page> p = pages();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].requestId, 90u);
    EXPECT_TRUE(p[0].names.empty());
    EXPECT_TRUE(p[0].more);
    clearAll();
    listPacket(handle, {deviceName(1), deviceName(2)}, false);
    const Page answered = onlyPage();
    EXPECT_EQ(answered.requestId, 91u);
    EXPECT_EQ(answered.names, std::vector<std::string>{deviceName(1)});
}

TEST_F(SessionDeviceEnumeration, AFailedLoggedInListAnswersTheWaitingFetch)
{
    const uint32_t handle = open(CtiDeviceGroup_LoggedIn);
    fetch(handle, 10, 92);
    DbLoggedInDeviceListErr e;
    e.mEnumHandle = handle;
    probe("CTIDbAccess").output(e, sessionPid, kNormalPriority);
    rt.drain();
    expectFailure(92, 0x8CCC0000, "Logged-in device list query failed");
    clearAll();
    fetch(handle, 10, 93);
    expectFailure(93, 0x8CCC0004, "Error invalid EnumHandle");
}

TEST_F(SessionDeviceEnumeration, AClientThatFetchesSlowlyKeepsItsEnumeration)
{
    // A login time-out below four request time-outs: a countdown of 1, so a
    // single expiry would end the enumeration.
    MmmanService::setCTILoginRequestTimeout(16);
    ASSERT_EQ(session::maxFetchTimeouts(16, kRequestTimeout), 1u);
    for (int k = 0; k < 3; ++k) addDevice(deviceName(k));
    const uint32_t handle = open();
    fetch(handle, 1, 94);   // waits, so its timer runs
    listPacket(handle, {deviceName(0), deviceName(1), deviceName(2)}, false);
    EXPECT_EQ(onlyPage().requestId, 94u);
    clearAll();
    // Past the timer the waiting fetch started.
    advanceThrough(fetchTimerMs());
    ASSERT_TRUE(sessionAlive());
    EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());
    fetch(handle, 1, 95);
    Page p = onlyPage();
    EXPECT_EQ(p.names, std::vector<std::string>{deviceName(1)});
    EXPECT_TRUE(p.more);
}

TEST_F(SessionDeviceEnumeration, ACloseIsAnsweredWithZeroWhetherOrNotTheHandleIsKnown)
{
    const uint32_t handle = open();
    for (uint32_t h : {handle, 4242u}) {
        clearAll();
        close(h, 96);
        const Written w = onlyFrame(kPduCloseResponse);
        EXPECT_EQ(w.requestId(), 96u);
        EXPECT_EQ(w.result(), 0u);
    }
    clearAll();
    fetch(handle, 1, 97);
    expectFailure(97, 0x8CCC0004, "Error invalid EnumHandle");
}

}  // namespace

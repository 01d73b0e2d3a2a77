// The device information queries of a ready session: all devices and lines
// in batches, one device and its lines, one device's information and a
// device's configuration, each read from the frames the client gets and
// the signals the manager and "Db" receive.

#include <string>
#include <vector>

#include "signals/SignalsDbWorker.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrTimers.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

// A fetch is answered in two steps: the response accepts or refuses it at once, and the completed
// frame ends it later. A refused fetch gets the response alone.
constexpr uint32_t kPduAllResponse = 283;
constexpr uint32_t kPduAllCompleted = 284;
constexpr uint32_t kPduSingleResponse = 286;
constexpr uint32_t kPduSingleCompleted = 287;
constexpr uint32_t kPduDeviceInfo = 131;
constexpr uint32_t kPduConfig = 195;

std::string deviceName(int k)
{
    char b[32];
    // The number is padded to twelve digits, so 7 gives SEP000000000007 and names of equal length
    // stay distinct.
    snprintf(b, sizeof b, "SEP%012d", k);
    return b;
}

// The tests play both sides of the session: sendSignal and askAll act for the client, answer for
// the device manager. A fetch runs askAll, batch, answerAll, and ends in completions. The probes
// keep what they received until cleared, so a test clears them between steps.
class SessionDeviceQueries : public CallSession {
public:
    using CallSession::clearAll;
    using SessionTest::sendSignal;

    void addDevice(const std::string& name, uint32_t type = 7)
    {
        AppDeviceInfo info;
        info.mDeviceType = type;
        session()->providerDevices().add(CCtiApiDeviceName(name.c_str()), CtiDeviceGroup_Controllable, info, false);
    }
    void removeDevice(const std::string& name)
    {
        AppDeviceInfo info;
        session()->providerDevices().removeFromGroup(CCtiApiDeviceName(name.c_str()), CtiDeviceGroup_Controllable,
                                                     info);
    }
    void askAll(uint32_t requestId)
    {
        CtiProviderGetAllDevicesAndLinesRequest r;
        r.mRequestId = requestId;
        sendSignal(r);
    }
    // The single-device requests of a batch the manager got, by name.
    std::vector<std::string> batch()
    {
        // Reading does not empty the probe. A caller that wants the next batch must clear the
        // manager's signals first, or it gets the old names again.
        std::vector<std::string> names;
        for (const SdlSignal* s : atManager("CtiProviderGetSingleDeviceAndLinesRequest")) {
            const auto& q = static_cast<const CtiProviderGetSingleDeviceAndLinesRequest&>(*s);
            // Requests made for a whole fetch carry this type. The query for one device is checked
            // for CtiDeviceAndLines_Single instead.
            EXPECT_EQ(q.mReqType, CtiDeviceAndLines_PartOfAll);
            names.push_back(q.mDeviceName.c_str());
        }
        return names;
    }
    void answer(uint32_t requestId, const std::string& name, CtiDeviceAndLinesReqType type, uint32_t result = 0)
    {
        CtiProviderGetSingleDeviceAndLinesResponse a;
        a.mResMsg.mRequestId = requestId;
        a.mResMsg.mResult = result;
        a.mResMsg.mReqType = type;
        a.mResMsg.mDeviceName = name.c_str();
        // The answer comes from the manager's own probe and the queue is drained before returning,
        // so a test can look at the session's reaction straight away.
        probe("CTIDeviceLineMgr").output(a, sessionPid, kNormalPriority);
        rt.drain();
    }
    void answerAll(uint32_t requestId, const std::vector<std::string>& names)
    {
        // The last answer may set off the next batch before this returns. The manager's probe must
        // therefore be cleared before this call, as clearing it afterwards would lose that batch.
        for (const std::string& n : names) answer(requestId, n, CtiDeviceAndLines_PartOfAll);
    }
    // Returns a list and does not insist on one frame, so that tests can also check that no
    // completion came.
    std::vector<Written> completions() { return writtenWithPdu(kPduAllCompleted); }
    void expectFailure(uint32_t requestId, uint32_t result, const char* text)
    {
        const Written w = onlyFrame(kPduFailure);
        EXPECT_EQ(w.requestId(), requestId);
        EXPECT_EQ(w.result(), result);
        EXPECT_EQ(failureText(w), text);
    }
};

TEST_F(SessionDeviceQueries, AllDevicesIsRefusedToAnOldFetchClientAndAnsweredAtOnceForAnEmptyTable)
{
    session()->appUsingOldDeviceLineFetch() = true;
    askAll(10);
    // The refusal comes in the fetch's own response and not in a failure frame, and no completion
    // follows it.
    EXPECT_EQ(onlyFrame(kPduAllResponse).result(), 0x8CCC009Du);
    EXPECT_TRUE(completions().empty());

    clearAll();
    session()->appUsingOldDeviceLineFetch() = false;
    askAll(11);
    const Written response = onlyFrame(kPduAllResponse);
    EXPECT_EQ(response.requestId(), 11u);
    EXPECT_EQ(response.result(), 0u);
    // With no device to ask about there is no answer to wait for, so the completion must come
    // along with the response.
    const Written done = onlyFrame(kPduAllCompleted);
    EXPECT_EQ(done.requestId(), 11u);
    EXPECT_EQ(done.result(), 0u);
    EXPECT_TRUE(batch().empty());
}

TEST_F(SessionDeviceQueries, AllDevicesGoInBatchesOfAHundredEachAfterEveryAnswerOfTheOneBefore)
{
    for (int k = 0; k < 250; ++k) addDevice(deviceName(k));
    askAll(20);
    EXPECT_EQ(onlyFrame(kPduAllResponse).result(), 0u);
    std::vector<std::string> seen;
    // At the top of each pass the manager's probe holds exactly one batch. The pass answers it in
    // full, and its last answer brings the next batch or, after the third, the completion.
    for (size_t expected : {100u, 100u, 50u}) {
        SCOPED_TRACE(expected);
        const std::vector<std::string> names = batch();
        ASSERT_EQ(names.size(), expected);
        seen.insert(seen.end(), names.begin(), names.end());
        probe("CTIDeviceLineMgr").received.clear();
        // A second fetch while the batch waits is refused.
        socket().received.clear();
        // The refused request 21 must not disturb the running one: the answers below still go to
        // request 20 and still count.
        askAll(21);
        EXPECT_EQ(onlyFrame(kPduAllResponse).result(), 0x8CCC0109u);
        // Answers of another request and all but one of this batch send nothing.
        answer(99, names[0], CtiDeviceAndLines_PartOfAll);
        // If the answer for request 99 counted, it would make up the full hundred with these 99
        // and release the next batch too early. The two checks below would then fail.
        answerAll(20, std::vector<std::string>(names.begin(), names.end() - 1));
        EXPECT_TRUE(batch().empty());
        EXPECT_TRUE(completions().empty());
        answer(20, names.back(), CtiDeviceAndLines_PartOfAll, 0x8CCC0001);   // its own result is not passed on
    }
    EXPECT_TRUE(batch().empty());
    const std::vector<Written> done = completions();
    // One completion is expected for the whole fetch, not one for each batch.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].requestId(), 20u);
    EXPECT_EQ(done[0].result(), 0u);
    std::sort(seen.begin(), seen.end());
    // Once sorted, a name asked for twice would stand next to itself and unique would find it.
    // Together with the size this shows that each of the 250 devices was asked for once.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.size(), 250u);
}

TEST_F(SessionDeviceQueries, ABatchWhoseDevicesLeftTheTableIsPassedOver)
{
    struct Case {
        const char* name;
        // The range is half open: 100 to 200 takes out positions 100 through 199, the whole second
        // batch.
        size_t removedFrom, removedTo;   // positions in the fetch order, removed after the first batch went out
        size_t nextBatch;
    };
    for (int k = 0; k < 250; ++k) addDevice(deviceName(k));
    for (const Case& c : {Case{"the middle batch left", 100, 200, 50}, Case{"every later device left", 100, 250, 0}}) {
        SCOPED_TRACE(c.name);
        // The order the table gives its devices, from a whole fetch.
        clearAll();
        askAll(29);
        std::vector<std::string> order;
        for (std::vector<std::string> names = batch(); !names.empty(); names = batch()) {
            order.insert(order.end(), names.begin(), names.end());
            // The probe is emptied before the answers go out, so the next batch() sees the new
            // requests alone, and after the last answer sees none, which ends the loop.
            probe("CTIDeviceLineMgr").received.clear();
            answerAll(29, names);
        }
        ASSERT_EQ(order.size(), 250u);

        clearAll();
        askAll(30);
        const std::vector<std::string> first = batch();
        // The positions in the table of cases mean something only if this fetch follows the
        // recorded order, so the test stops here if it does not.
        ASSERT_EQ(first, std::vector<std::string>(order.begin(), order.begin() + 100));
        // The devices leave while the first batch is still unanswered, so the session has to find
        // them gone when it builds the next batch. None of them belongs to the batch in flight.
        for (size_t k = c.removedFrom; k < c.removedTo; ++k) removeDevice(order[k]);
        probe("CTIDeviceLineMgr").received.clear();
        answerAll(30, first);
        const std::vector<std::string> next = batch();
        // Positions 100 to 199 are skipped without an empty batch in between. With nextBatch 0
        // both ends of the range are equal and the expected list is empty.
        EXPECT_EQ(next, std::vector<std::string>(order.begin() + 200, order.begin() + 200 + c.nextBatch));
        // If nothing is left to ask, the last answer of the first batch must already have brought
        // the completion, so there is nothing more to send.
        if (!next.empty()) {
            EXPECT_TRUE(completions().empty());
            answerAll(30, next);
        }
        const std::vector<Written> done = completions();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].requestId(), 30u);
        EXPECT_EQ(done[0].result(), 0u);
        // The devices go back so that the next case starts with 250 again. Their order may differ
        // then, which is why each case records it anew.
        for (size_t k = c.removedFrom; k < c.removedTo; ++k) addDevice(order[k]);
    }
}

TEST_F(SessionDeviceQueries, TheGuardTimerEndsTheFetchAndLaterAnswersAreIgnored)
{
    for (int k = 0; k < 3; ++k) addDevice(deviceName(k));
    askAll(40);
    const std::vector<std::string> names = batch();
    ASSERT_EQ(names.size(), 3u);
    CtiGetAllDevicesAndLinesTimer guard;
    guard.mRequestId = 40;
    // The test sends the timer's signal itself, with the id of the running fetch, and does not
    // wait for time to pass.
    sendSignal(guard);
    Written done = onlyFrame(kPduAllCompleted);
    EXPECT_EQ(done.requestId(), 40u);
    // A fetch cut short ends with an error, while one that ran to its end reports 0.
    EXPECT_EQ(done.result(), 0x8CCC0001u);
    clearAll();
    answerAll(40, names);
    // Three late answers would complete the batch if the session still counted them, and the
    // client would get a second completion for request 40.
    EXPECT_TRUE(completions().empty());
    // A new fetch is accepted.
    askAll(41);
    // A result of 0 and not 0x8CCC0109 shows that the timer really closed the old fetch.
    EXPECT_EQ(onlyFrame(kPduAllResponse).result(), 0u);
    EXPECT_EQ(batch().size(), 3u);
}

TEST_F(SessionDeviceQueries, OneDeviceAndItsLinesIsCheckedThenAnsweredWithTheRoutersResult)
{
    addDevice("SEPMINE");
    struct Case {
        const char* name;
        bool oldFetch, superProvider;
        const char* device;
        uint32_t result;
    };
    // The first row names a device that is in the table, so its refusal can come from the old
    // fetch alone. The next two differ only in the super provider flag, which selects the result.
    // The last finds SEPMINE under a lower-case name.
    for (const Case& c : {Case{"old fetch", true, false, "SEPMINE", 0x8CCC009D},
                          Case{"not in the table, super provider", false, true, "SEPOTHER", 0x8CCC00D5},
                          Case{"not in the table", false, false, "SEPOTHER", 0x8CCC0018},
                          Case{"in the table", false, false, "sepmine", 0}}) {
        SCOPED_TRACE(c.name);
        clearAll();
        session()->appUsingOldDeviceLineFetch() = c.oldFetch;
        session()->userSettings().mbSuperProvider = c.superProvider;
        CtiProviderGetSingleDeviceAndLinesRequest r;
        r.mRequestId = 50;
        r.mDeviceName = c.device;
        r.mReqType = CtiDeviceAndLines_PartOfAll;   // the client's own request goes as a single one
        sendSignal(r);
        const Written w = onlyFrame(kPduSingleResponse);
        EXPECT_EQ(w.requestId(), 50u);
        EXPECT_EQ(w.result(), c.result);
        const auto sent = atManager("CtiProviderGetSingleDeviceAndLinesRequest");
        // A refused request must not reach the manager. The assertion also guards the read of
        // sent[0] below.
        ASSERT_EQ(sent.size(), c.result == 0 ? 1u : 0u);
        if (c.result) continue;
        const auto& q = static_cast<const CtiProviderGetSingleDeviceAndLinesRequest&>(*sent[0]);
        EXPECT_EQ(q.mReqType, CtiDeviceAndLines_Single);
        // The name goes on as the client wrote it, not as the table spells it.
        EXPECT_EQ(std::string(q.mDeviceName.c_str()), "sepmine");
        // Unlike in the fetch of all devices, the result of the manager's answer is passed on to
        // the client unchanged, both for success and for an error.
        for (uint32_t result : {0u, 0x8CCC0045u}) {
            socket().received.clear();
            answer(50, "SEPMINE", CtiDeviceAndLines_Single, result);
            const Written done = onlyFrame(kPduSingleCompleted);
            EXPECT_EQ(done.requestId(), 50u);
            EXPECT_EQ(done.result(), result);
        }
    }
}

TEST_F(SessionDeviceQueries, OneDevicesInformationComesFromTheTableForBothFetchKinds)
{
    addDevice("SEPINFO", 7);
    setClientVersion(0xB0000);
    // Old-fetch clients are refused the two queries for devices with their lines, but this one
    // must answer them just the same.
    for (bool oldFetch : {false, true}) {
        SCOPED_TRACE(oldFetch);
        clearAll();
        session()->appUsingOldDeviceLineFetch() = oldFetch;
        CtiProviderGetSingleDeviceInfoReq r;
        r.mAsyncResp = 60;
        r.mDeviceName = "sepinfo";
        sendSignal(r);
        const Written w = onlyFrame(kPduDeviceInfo);
        EXPECT_EQ(w.requestId(), 60u);
        EXPECT_EQ(w.result(), 0u);
        // Word 40 holds the offset of the device information, and the name and the type are read
        // relative to it.
        const uint32_t at = w.word(40);
        EXPECT_EQ(textAt(w, at), "sepinfo");   // the requested name
        EXPECT_EQ(w.word(at + 8), 7u);
        // The expected mask is taken from the table itself, so the test does not depend on which
        // bits the group gives.
        EXPECT_EQ(w.word(52), session()->providerDevices().controlBitMask(CCtiApiDeviceName("SEPINFO")));
    }
    struct Case {
        bool superProvider;
        uint32_t result;
        const char* text;
    };
    // A device outside the table gives the same two result codes as the query with lines, but here
    // they come in a failure frame with a text.
    for (const Case& c : {Case{true, 0x8CCC00D5, "Device is not Acquired"},
                          Case{false, 0x8CCC0018, "Access to device denied"}}) {
        clearAll();
        session()->userSettings().mbSuperProvider = c.superProvider;
        CtiProviderGetSingleDeviceInfoReq r;
        r.mAsyncResp = 61;
        r.mDeviceName = "SEPNONE";
        sendSignal(r);
        expectFailure(61, c.result, c.text);
    }
}

TEST_F(SessionDeviceQueries, AConfigurationRequestGoesToTheRouterOrToDbOrIsRefused)
{
    addDevice("SEPCONF");
    struct Case {
        const char* name;
        const char* device;
        bool superProvider;
        // The checks use this pointer and the next as a yes or no. The names in them are for the
        // reader.
        const char* manager;   // what the manager gets, or null
        const char* db;        // what "Db" gets, or null
    };
    for (const Case& c : {Case{"in the table", "sepconf", false, "DeviceGetConfigReq", nullptr},
                          Case{"outside, super provider", "SEPBRIDGE", true, nullptr, "DbBridgeInfoReq"},
                          Case{"outside", "SEPBRIDGE", false, nullptr, nullptr}}) {
        SCOPED_TRACE(c.name);
        clearAll();
        // This probe is emptied in each pass so that the count below covers the current row alone.
        probe("Db").received.clear();
        session()->userSettings().mbSuperProvider = c.superProvider;
        DeviceGetConfigReq r;
        r.mAsyncResp = 70;
        r.mDeviceName = c.device;
        sendSignal(r);
        EXPECT_EQ(atManager("DeviceGetConfigReq").size(), c.manager ? 1u : 0u);
        const auto atDb = probe("Db").named("DbBridgeInfoReq");
        ASSERT_EQ(atDb.size(), c.db ? 1u : 0u);
        if (c.db) {
            const auto& q = static_cast<const DbBridgeInfoReq&>(*atDb[0]);
            // The client's request number travels to "Db" in mSeqNumb.
            EXPECT_EQ(q.mSeqNumb, 70u);
            EXPECT_EQ(std::string(q.mDeviceName.c_str()), "SEPBRIDGE");
        }
        // The client hears at once only when the request went nowhere. In the other two rows the
        // outcome depends on an answer this test does not send, so no failure may appear yet.
        if (!c.manager && !c.db)
            expectFailure(70, 0x8CCC0018, "device not in user's controlled device list");
        else
            EXPECT_TRUE(writtenWithPdu(kPduFailure).empty());
    }
}

TEST_F(SessionDeviceQueries, ConfigurationAnswersFromTheRouterAndFromDb)
{
    struct Case {
        const char* name;
        // Each row builds and sends its own answer, because the router and "Db" use different
        // signal types for the same client response.
        std::function<void(SessionDeviceQueries&)> send;
        uint32_t failure;   // 0: the response
    };
    for (const Case& c :
         {Case{"router",
               [](SessionDeviceQueries& t) {
                   DeviceGetConfigRes a;
                   a.mAsyncResp = 71;
                   a.mDeviceType = 30027;
                   a.mNumberOfPorts = 24;
                   t.sendSignal(a);
               },
               0},
          Case{"router error",
               [](SessionDeviceQueries& t) {
                   DeviceGetConfigRes a;
                   a.mAsyncResp = 71;
                   // An error from the router reaches the client with its own code.
                   a.mResult = 0x8CCC0022;
                   t.sendSignal(a);
               },
               0x8CCC0022},
          // "Db" sets its result when it found the device.
          Case{"Db found it",
               [](SessionDeviceQueries& t) {
                   DbBridgeInfoRes a;
                   a.mAsyncResp = 71;
                   a.mDeviceType = 30027;
                   a.mNumPorts = 24;
                   a.mResult = 1;
                   t.sendSignal(a);
               },
               0},
          Case{"Db does not know it",
               [](SessionDeviceQueries& t) {
                   DbBridgeInfoRes a;
                   a.mAsyncResp = 71;
                   // The meaning of 0 is reversed between the two sources: for the router it is
                   // success, for "Db" it means not found. As 0 could not tell the client of a
                   // failure, 0x8CCC0000 is expected in its place.
                   a.mResult = 0;
                   t.sendSignal(a);
               },
               0x8CCC0000}}) {
        SCOPED_TRACE(c.name);
        clearAll();
        c.send(*this);
        if (c.failure) {
            expectFailure(71, c.failure, "get config info failure");
            EXPECT_TRUE(writtenWithPdu(kPduConfig).empty());
            continue;
        }
        const Written w = onlyFrame(kPduConfig);
        EXPECT_EQ(w.requestId(), 71u);
        EXPECT_EQ(w.result(), 0u);
        // Type and port count stand at the same offsets whichever source answered, though the port
        // count comes from mNumberOfPorts in one signal and mNumPorts in the other.
        EXPECT_EQ(w.word(40), 30027u);
        EXPECT_EQ(w.word(44), 24u);
    }
}

}  // namespace

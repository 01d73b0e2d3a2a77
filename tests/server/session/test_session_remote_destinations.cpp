// A ready session's remote-destination requests: the checks it makes
// itself, the database request the manager gets and the client response
// each answer becomes.

#include <string>

#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsPlxrDevices.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

// The client responses on the wire.
constexpr uint32_t kPduAddResponse = 291, kPduUpdateResponse = 289, kPduRemoveResponse = 293;
constexpr const char* kRemote = "CTIRDSESSION1";

enum Kind { Add, Update, Remove };

class SessionRemoteDestinations : public CallSession {
public:
    using CallSession::clearAll;
    using SessionTest::sendSignal;

    void SetUp() override
    {
        CallSession::SetUp();
        AppDeviceInfo info;
        info.mDeviceType = 635;
        session()->providerDevices().add(CCtiApiDeviceName(kRemote), CtiDeviceGroup_Controllable, info, false);
    }
    void ask(Kind kind, uint32_t requestId, const char* device, const char* number, const char* newNumber = "")
    {
        if (kind == Add) {
            CtiProviderDeviceAddRemoteDestinationReq r;
            r.mAsyncResp = requestId;
            r.mCtiRemoteDeviceName = device;
            r.mRemoteDestinationNumber = number;
            r.mRemoteDestinationName = L"cell";
            r.mIsActiveRd = true;
            sendSignal(r);
        } else if (kind == Update) {
            CtiProviderDeviceUpdateRemoteDestinationReq r;
            r.mAsyncResp = requestId;
            r.mCtiRemoteDeviceName = device;
            r.mRemoteDestinationNumber = number;
            r.mNewRemoteDestinationNumber = newNumber;
            r.mRemoteDestinationName = L"cell";
            r.mIsActiveRd = true;
            sendSignal(r);
        } else {
            CtiProviderDeviceRemoveRemoteDestinationReq r;
            r.mAsyncResp = requestId;
            r.mCtiRemoteDeviceName = device;
            r.mRemoteDestinationNumber = number;
            sendSignal(r);
        }
    }
    static uint32_t responsePdu(Kind kind)
    {
        return kind == Add ? kPduAddResponse : kind == Update ? kPduUpdateResponse : kPduRemoveResponse;
    }
    static const char* dbRequest(Kind kind)
    {
        return kind == Add      ? "CtiDbAddRemoteDestinationReq"
               : kind == Update ? "CtiDbUpdateRemoteDestinationReq"
                                : "CtiDbRemoveRemoteDestinationReq";
    }
    void answer(Kind kind, uint32_t requestId, uint32_t result)
    {
        auto fill = [&](auto a) {
            a.mAsyncResp = requestId;
            a.mTransactionId = 0x02000005;
            a.mCtiRemoteDeviceName = kRemote;
            a.mResult = result;
            probe("CTIDeviceLineMgr").output(a, sessionPid, kNormalPriority);
        };
        if (kind == Add) fill(CtiDbAddRemoteDestinationRes());
        else if (kind == Update) fill(CtiDbUpdateRemoteDestinationRes());
        else fill(CtiDbRemoveRemoteDestinationRes());
        rt.drain();
    }
};

// The checks in their order: an empty number, the device missing from the
// table (by the kind of user); nothing goes to the manager then.
TEST_F(SessionRemoteDestinations, RequestsThatFailTheChecksAreAnsweredAtOnce)
{
    struct Case {
        const char* name;
        Kind kind;
        const char* device;
        const char* number;
        const char* newNumber;
        bool superProvider;
        uint32_t result;
    };
    const Case cases[] = {
        {"add without a number", Add, kRemote, "", "", false, 0x8CCC0121},
        {"update without the old number", Update, kRemote, "", "5551", false, 0x8CCC0121},
        {"update without the new number", Update, kRemote, "5551", "", false, 0x8CCC0121},
        {"remove without a number", Remove, kRemote, "", "", true, 0x8CCC0121},
        {"empty number of a device not in the table", Add, "CTIRDOTHER", "", "", true, 0x8CCC0121},
        {"not in the table, super provider", Add, "CTIRDOTHER", "5551", "", true, 0x8CCC00D5},
        {"not in the table, other user", Update, "CTIRDOTHER", "5551", "5552", false, 0x8CCC0018},
        {"not in the table, remove", Remove, "CTIRDOTHER", "5551", "", false, 0x8CCC0018},
    };
    uint32_t id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        session()->userSettings().mbSuperProvider = c.superProvider;
        ask(c.kind, ++id, c.device, c.number, c.newNumber);
        const Written w = onlyFrame(responsePdu(c.kind));
        EXPECT_EQ(w.requestId(), id);
        EXPECT_EQ(w.result(), c.result);
        EXPECT_TRUE(atManager(dbRequest(c.kind)).empty());
    }
}

// A request that passes goes to the manager with transaction 0 and the
// client's fields; the device is found whatever the letter case. The
// answer's result reaches the client unchanged.
TEST_F(SessionRemoteDestinations, RequestsGoToTheManagerAndTheirAnswersReachTheClient)
{
    struct Case {
        Kind kind;
        const char* device;
        uint32_t result;
    };
    const Case cases[] = {
        {Add, kRemote, 0}, {Add, "ctirdsession1", 0x8CCC0131}, {Update, kRemote, 0x8CCC0109},
        {Update, kRemote, 0},  {Remove, kRemote, 0x8CCC0022}, {Remove, kRemote, 0},
        {Add, kRemote, 0x8CCC0001},
    };
    uint32_t id = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.result));
        clearAll();
        ask(c.kind, ++id, c.device, "5551234", "5559876");
        EXPECT_TRUE(writtenWithPdu(responsePdu(c.kind)).empty()) << "answered before the manager";
        const auto sent = atManager(dbRequest(c.kind));
        ASSERT_EQ(sent.size(), 1u);
        if (c.kind == Add) {
            const auto& r = static_cast<const CtiDbAddRemoteDestinationReq&>(*sent[0]);
            EXPECT_EQ(r.mAsyncResp, id);
            EXPECT_EQ(r.mTransactionId, 0u);
            EXPECT_STREQ(r.mCtiRemoteDeviceName.c_str(), c.device);
            EXPECT_STREQ(r.mRemoteDestinationNumber.c_str(), "5551234");
            EXPECT_TRUE(r.mRemoteDestinationName == CCtiApiRemoteDestinationName(L"cell"));
            EXPECT_TRUE(r.mIsActiveRd);
        } else if (c.kind == Update) {
            const auto& r = static_cast<const CtiDbUpdateRemoteDestinationReq&>(*sent[0]);
            EXPECT_EQ(r.mAsyncResp, id);
            EXPECT_EQ(r.mTransactionId, 0u);
            EXPECT_STREQ(r.mRemoteDestinationNumber.c_str(), "5551234");
            EXPECT_STREQ(r.mNewRemoteDestinationNumber.c_str(), "5559876");
            EXPECT_TRUE(r.mIsActiveRd);
        } else {
            const auto& r = static_cast<const CtiDbRemoveRemoteDestinationReq&>(*sent[0]);
            EXPECT_EQ(r.mAsyncResp, id);
            EXPECT_EQ(r.mTransactionId, 0u);
            EXPECT_STREQ(r.mRemoteDestinationNumber.c_str(), "5551234");
        }
        answer(c.kind, id, c.result);
        const Written w = onlyFrame(responsePdu(c.kind));
        EXPECT_EQ(w.requestId(), id);
        EXPECT_EQ(w.result(), c.result);
    }
}

}  // namespace

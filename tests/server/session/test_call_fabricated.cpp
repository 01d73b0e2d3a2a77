// Calls the session makes up itself reach the client through the same event
// transitions as the station's: queued to the session, fixed values filled in.

#include "server/session/CTIHandlerCallFabricated.h"
#include "support/qbe/QbeMessages.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

constexpr uint32_t kPduNewCall = 48;
constexpr uint32_t kPduExistingCall = 49;
constexpr uint32_t kPduCallState = 85;
constexpr uint32_t kTrue = 0xFFFFFFFF;

session::FabricatedCall parkedCall()
{
    session::FabricatedCall c;
    c.dorvaneId = 3;
    c.globalCallHandle = CCtiApiGlobalCallHandle(3, 0xABC);
    c.lineHandle = CCtiApiLineHandle(0x01000000, 10);
    c.callHandle = CCtiApiCallHandle(3, 0x03000077);
    c.callingParty = "1000";
    c.calledParty = std::string(60, '9').c_str();
    c.uCgPn = "+1000";
    c.callingPartyName.displayName = "Alice";
    c.callingdeviceName = "SEPA";
    c.callState = static_cast<CtiCallState>(2);
    c.callReason = 4;
    c.cgpnPi = session::kPresentationRestricted;
    c.cdpnPi = 1;
    c.cgPartition = "P1";
    return c;
}

std::optional<qbetest::Message> decoded(const Written& w)
{
    std::string why;
    auto m = qbetest::decode(std::string(w.bytes.begin(), w.bytes.end()), &why);
    EXPECT_TRUE(m.has_value()) << why;
    return m;
}

using FabricatedCalls = CallSession;

TEST_F(FabricatedCalls, ANewCallCarriesTheParkDeviceAndItsReference)
{
    session()->sendNewCallEvent(parkedCall());
    rt.drain();
    const auto d = decoded(onlyFrame(kPduNewCall));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->text("mDeviceName"), "CtiParkDevice");
    EXPECT_EQ(d->text("mUniqueProtocolCallRef"), "0000000000000ABC0300007700000000");
    EXPECT_EQ(d->word("mOrigin"), 1u);
    EXPECT_EQ(d->word("bCallPresentable"), kTrue);
    EXPECT_EQ(d->word("mFeaturePriority"), 1u);
    EXPECT_EQ(d->word("mState"), 2u);
    EXPECT_EQ(d->word("mReason"), 4u);
    EXPECT_EQ(d->text("mCallingPartyInfo.dn"), "1000");
    EXPECT_EQ(d->text("mCalledPartyInfo.dn"), std::string(49, '9'));
    EXPECT_EQ(d->text("mCallingPartyInfo.unmodifiedDn"), "+1000");
    EXPECT_EQ(d->word("mCallingPartyInfo.pi"), 0u);   // restricted
    EXPECT_EQ(d->word("mCalledPartyInfo.pi"), kTrue);
    EXPECT_EQ(d->text("mCallingPartyName.displayName"), "Alice");
    EXPECT_EQ(d->text("mCallingPartyDeviceName"), "SEPA");
}

TEST_F(FabricatedCalls, CallStateAndExistingCallGoTheSameRoad)
{
    setClientVersion(0xCFFFF);
    session()->sendCallStateChangedEvent(parkedCall());
    session()->sendExistingCallEvent(parkedCall());
    EXPECT_TRUE(written().empty());   // queued, not sent from inside the caller
    rt.drain();
    const Written state = onlyFrame(kPduCallState);
    EXPECT_EQ(state.word(40), 3u);
    EXPECT_EQ(state.word(44), 0x03000077u);
    EXPECT_EQ(state.word(48), 2u);
    EXPECT_EQ(state.word(52), 0u);
    const auto existing = decoded(onlyFrame(kPduExistingCall));
    ASSERT_TRUE(existing);
    EXPECT_EQ(existing->text("mDeviceName"), "CtiParkDevice");
    EXPECT_EQ(existing->count("mConferenceParticipants"), 0u);
    EXPECT_EQ(existing->word("mCallingPartyInfo.pi"), 0u);
    EXPECT_EQ(existing->text("mUniqueProtocolCallRef"), "0000000000000ABC0300007700000000");
}

}  // namespace

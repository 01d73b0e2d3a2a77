// Link messages against bytes packed by hand, the marshalled signal body and
// its limits, the crossing families, the completor, the wait/connect rule,
// the write order of the link protocol and the administration codes.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "Sdl/link/SdlLink.h"
#include "Sdl/link/SdlLinkCompletor.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkFamilies.h"
#include "Sdl/link/SdlLinkHandler.h"
#include "Sdl/link/SdlLinkMessages.h"
#include "Sdl/link/SdlLinkProtocol.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/link/SdlLinkTypeMemo.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlNetworkBase.h"
#include "Sdl/runtime/SdlHeldWakes.h"
#include "sim/SimSignals.h"
#include "tests/Sdl/FakeLinkSocket.h"
#include "support/runtime/SdlTestRuntime.h"
#include "support/link/LinkTestPeer.h"

using namespace linktest;

namespace {
std::string body(const std::string& name, const std::string& dest, const std::string& sender,
                 const std::string& rest)
{
    return le32(name.size()) + name + le32(dest.size()) + dest + le32(sender.size()) + sender + rest;
}

std::string insertOf(const SdlSignal& s)
{
    SdlByteWriter w;
    s.insert(w);
    return w.bytes();
}

const SdlProcessType& testerType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("LinkTester", 64);
    return t;
}

// A signal of a family no table lets cross until a test adds it.
class LateFamilyProbe : public SdlSignal {
    SDL_SIGNAL_CLASS(LateFamilyProbe, SdlSignal)
};
SdlSignalTypeT<LateFamilyProbe> LateFamilyProbe::myType("LateFamilyProbe");
}  // namespace

TEST(LinkMessages, ControlMessagesAreSixteenBytesOfLengthCodeNodeAndApp)
{
    const struct {
        SdlLinkMsg::MsgType type;
        uint32_t code;
    } cases[] = {{SdlLinkMsg::PollReq, 1}, {SdlLinkMsg::PollRsp, 2}, {SdlLinkMsg::ConnectionAttempt, 4}};
    for (const auto& c : cases) {
        const std::string hand = std::string("\x10\0\0\0", 4) + le32(c.code) + std::string("\x07\0\0\0", 4) +
                                 std::string("\xc8\0\0\0", 4);
        EXPECT_EQ(SdlLinkMsg::buildControl(c.type, 7, 200), hand) << c.code;
        SdlLinkMsg::LinkIds ids;
        ASSERT_TRUE(SdlLinkMsg::readIds(hand.data() + 8, 8, ids));
        EXPECT_EQ(ids.sdlNodeId, 7u);
        EXPECT_EQ(ids.sdlAppId, 200u);
    }
}

TEST(LinkMessages, VersionInfoIs528BytesWithTextsCutTo255AndZeroFilled)
{
    const std::string longText(300, 'v');
    const std::string m = SdlLinkMsg::buildVersionInfo(2, 100, "9.1", longText.c_str());
    ASSERT_EQ(m.size(), 528u);
    EXPECT_EQ(m, versionInfo(2, 100, "9.1", longText));
    EXPECT_EQ(m[16 + 255], '\0');
    EXPECT_EQ(m.substr(272, 255), std::string(255, 'v'));
    EXPECT_EQ(m[527], '\0');
    SdlLinkMsg::LinkVersionInfo info;
    ASSERT_TRUE(SdlLinkMsg::readVersionInfo(m.data() + 8, 520, info));
    EXPECT_EQ(info.appVersion, "9.1");
    EXPECT_EQ(info.appProtocolVersion, std::string(255, 'v'));
    EXPECT_FALSE(SdlLinkMsg::readVersionInfo(m.data() + 8, 519, info));
}

TEST(LinkMarshalling, BodyCarriesNamesByTheApplicationRule)
{
    TestRuntime rt;   // node 1, application 200
    SimEchoData s;
    s.seq = 9;
    s.data = "abc";
    s.mSenderPid = SdlProcessId(1, 200, testerType()->sdlProcessNumber, 1);
    char buffer[1000];

    // Another application: destination and sender travel by name.
    s.mDestinationPid = SdlProcessId(2, 100, "SimEcho", 0, 1);
    int n = SdlLinkHandler::toByteStream(&s, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n), body("SimEchoData", "SimEcho", "LinkTester", insertOf(s)));

    // The same application on another node (a name not known here): no sender name.
    s.mDestinationPid = SdlProcessId(2, 200, "RemoteOnly", 0, 1);
    n = SdlLinkHandler::toByteStream(&s, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n), body("SimEchoData", "RemoteOnly", "", insertOf(s)));

    // A destination by number only: no destination name.
    s.mDestinationPid = SdlProcessId(2, 200, 77, 1);
    n = SdlLinkHandler::toByteStream(&s, buffer, sizeof buffer);
    const std::string b = std::string(buffer, n);
    EXPECT_EQ(b, body("SimEchoData", "", "", insertOf(s)));

    SdlSignal* back = SdlLinkHandler::fromByteStream(b.data(), static_cast<int>(b.size()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mDestinationPid.mSdlProcessNumber, 77u);
    EXPECT_EQ(static_cast<SimEchoData*>(back)->seq, 9u);
    EXPECT_EQ(static_cast<SimEchoData*>(back)->data, "abc");
    delete back;
}

// Names are read where they lie in the body, not copied out: each ends at
// its length, or at its first zero byte as a text would.
TEST(LinkMarshalling, NamesAreReadInPlaceUpToTheirLengthOrFirstZero)
{
    TestRuntime rt;   // node 1, application 200
    simAllowTestFamily();
    SimEchoData s;
    s.seq = 5;
    s.data = "xy";
    s.mSenderPid = SdlProcessId(2, 100, 9, 1);
    s.mDestinationPid = SdlProcessId(1, 200, 0, 1);
    const std::string rest = insertOf(s);
    const SdlProcessType& tester = testerType();
    const struct {
        std::string bytes;
        uint32_t destinationNumber;
        const char* sender;
    } cases[] = {
        {body("SimEchoData", "LinkTester", "SimEcho", rest), tester->sdlProcessNumber, "SimEcho"},
        {body(std::string("SimEchoData\0junk", 16), std::string("LinkTester\0x", 12), std::string("SimEcho\0\0", 9), rest),
         tester->sdlProcessNumber, "SimEcho"},
        {body("SimEchoData", "", "SimEchoTail", rest), 0, "SimEchoTail"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SdlSignal> back(SdlLinkHandler::fromByteStream(c.bytes.data(), static_cast<int>(c.bytes.size())));
        ASSERT_NE(back, nullptr) << c.sender;
        EXPECT_EQ(back->mSignalId, SimEchoData::myType.id);
        EXPECT_EQ(static_cast<SimEchoData*>(back.get())->seq, 5u);
        EXPECT_EQ(static_cast<SimEchoData*>(back.get())->data, "xy");
        EXPECT_EQ(back->mDestinationPid.mSdlProcessNumber, c.destinationNumber) << c.sender;
        EXPECT_STREQ(back->mSenderPid.processName(), c.sender);
    }
    // A name's bytes followed by more bytes find no longer type.
    const std::string prefixOnly = body("SimEcho", "", "", rest);
    EXPECT_EQ(SdlLinkHandler::fromByteStream(prefixOnly.data(), static_cast<int>(prefixOnly.size())), nullptr);
    EXPECT_GE(rt.log.count("Signal not supported by this node. SignalName: SimEcho "), 1);
    const std::string_view inPlace("SimEchoDataFollowing", 11);
    EXPECT_EQ(SdlSignalType::find(inPlace), &SimEchoData::myType);
    EXPECT_EQ(SdlSignalType::find(std::string_view("SimEchoDat")), nullptr);
}

TEST(LinkMarshalling, SignalMustBeShorterThanTheMarshalBuffer)
{
    TestRuntime rt;
    SimEchoData s;
    s.mDestinationPid = SdlProcessId(1, 200, 77, 1);
    const int fixed = 12 + static_cast<int>(std::strlen("SimEchoData")) + 140 + 8;
    std::vector<char> buffer(SdlLinkMsg::kMarshalBufferSize);
    s.data.assign(static_cast<size_t>(49991 - fixed), 'x');
    EXPECT_EQ(SdlLinkHandler::toByteStream(&s, buffer.data(), SdlLinkMsg::kMarshalBufferSize), 49991);
    s.data.push_back('x');
    EXPECT_EQ(SdlLinkHandler::toByteStream(&s, buffer.data(), SdlLinkMsg::kMarshalBufferSize), 0);
    EXPECT_EQ(rt.log.count("!!!! Marshalled data size >= Marshal buffer size. MsgName: SimEchoData, MsgSize: 49992, "
                           "MarshallDataBuffer: 49992"),
              2);   // the error line and the alarm line
}

TEST(LinkMarshalling, BadNameLengthsAndUnknownNamesAreRefusedWithTheirTrace)
{
    TestRuntime rt;
    const std::string rest(140, '\0');
    const struct {
        std::string bytes;
        const char* trace;
    } cases[] = {
        {le32(255) + std::string(255, 'a'), "signal name len error"},
        {le32(0xffffffffu), "signal name len error"},
        {le32(3) + "abc" + le32(255), "Destination Process Name len error"},
        {le32(3) + "abc" + le32(0) + le32(0xffffffffu), "Source Process Name len error"},
        {body("NoSuchSignalName", "", "", rest), "Signal not supported by this node. SignalName: NoSuchSignalName"},
        {body("SimEchoData", "", "", std::string(100, '\0')), "byte form of SimEchoData does not read"},
        {le32(40) + "short", "signal name len error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SdlLinkHandler::fromByteStream(c.bytes.data(), static_cast<int>(c.bytes.size())), nullptr)
            << c.trace;
        EXPECT_GE(rt.log.count(c.trace), 1) << c.trace;
    }
}

TEST(LinkFamilies, OnlyCrossingFamiliesAndNoRuntimeSignals)
{
    simAllowTestFamily();
    const struct {
        const char* name;
        bool crosses;
    } cases[] = {
        {"StationRegisterCTIDeviceReq", true}, {"SsRedirectCallReq", true}, {"SimEchoData", true},
        {"SdlProcessNE", true},                {"SdlCloseReq", false},      {"SdlWriteReq", false},
        {"SdlLinkISV", false},                 {"SdlPollReqTimer", false},  {"CtiDbDeviceReq", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SdlLinkFamilies::crosses(c.name), c.crosses) << c.name;
    EXPECT_FALSE(SdlLinkFamilies::allowPrefix("Sdl", "runtime"));
    EXPECT_FALSE(SdlLinkFamilies::allowPrefix("S", "too wide"));
    EXPECT_FALSE(SdlLinkFamilies::crosses("SdlCloseReq"));
}

// Whether a type crosses is remembered per type; a family added later is
// still seen for a type asked before.
TEST(LinkFamilies, ATypeAskedBeforeItsFamilyWasAddedCrossesOnceItIs)
{
    EXPECT_FALSE(SdlLinkFamilies::crosses(LateFamilyProbe::myType));
    EXPECT_FALSE(SdlLinkFamilies::crosses(LateFamilyProbe::myType));
    EXPECT_FALSE(SdlLinkFamilies::crosses(SdlWriteReq::myType));
    ASSERT_TRUE(SdlLinkFamilies::allowName("LateFamilyProbe", "test probe"));
    EXPECT_TRUE(SdlLinkFamilies::crosses(LateFamilyProbe::myType));
    EXPECT_TRUE(SdlLinkFamilies::crosses("LateFamilyProbe"));
    EXPECT_FALSE(SdlLinkFamilies::crosses(SdlWriteReq::myType));
    EXPECT_TRUE(SdlLinkFamilies::crosses(SdlProcessNE::myType));
}

// A link's memo of the names it was sent answers as the registry and the
// families do: for every registered type, asked in turn more often than it
// keeps names (names of one length and the same first bytes among them),
// for a name no type has until one is registered, and for a type whose
// family is added after the memo answered for it.
TEST(LinkTypeMemo, AnswersAsTheRegistryAndTheFamiliesDoThroughEveryChange)
{
    static const SdlSignalTypeNoCreate twinA("MemoTwinProbeA");
    static const SdlSignalTypeNoCreate twinB("MemoTwinProbeB");
    static const SdlSignalTypeNoCreate shortName("Memo7");
    std::vector<const SdlSignalType*> types;
    SdlSignalType::getSdlSignalTypes(types);
    ASSERT_GT(types.size(), 2 * SdlLinkTypeMemo::kKept);
    SdlLinkTypeMemo memo;
    for (int pass = 0; pass < 3; ++pass) {
        for (const SdlSignalType* t : types) {
            const std::string_view name = t->name();
            const SdlLinkTypeMemo::Found f = memo.find(name);
            EXPECT_EQ(f.type, SdlSignalType::find(name)) << name;
            EXPECT_EQ(f.crosses, SdlLinkFamilies::crosses(*t)) << name;
        }
        for (const char* name : {"MemoTwinProbeB", "MemoTwinProbeA", "Memo7", "MemoTwinProbeB"})
            EXPECT_EQ(memo.find(name).type, SdlSignalType::find(name)) << name;
    }

    EXPECT_EQ(memo.find("MemoLateTypeProbe").type, nullptr);
    static const SdlSignalTypeNoCreate late("MemoLateTypeProbe");
    EXPECT_EQ(memo.find("MemoLateTypeProbe").type, &late);

    EXPECT_FALSE(memo.find("MemoTwinProbeA").crosses);
    ASSERT_TRUE(SdlLinkFamilies::allowName("MemoTwinProbeA", "test probe"));
    EXPECT_TRUE(memo.find("MemoTwinProbeA").crosses);
    EXPECT_FALSE(memo.find("MemoTwinProbeB").crosses);
}

TEST(LinkCompletor, ProtocolVersionMustMatchExactly)
{
    TestRuntime rt;
    SdlLinkCompletorImpl completor("plexor-link-1");
    EXPECT_TRUE(completor.allowLinkConnection(2, 100, "any version", "plexor-link-1"));
    EXPECT_FALSE(completor.allowLinkConnection(2, 100, "any version", "plexor-link-2"));
    EXPECT_EQ(rt.log.count(" [Sdl Link Connection Refused] - AppProtocol version mismatch. RemoteAppProtocolVersion: "
                           "plexor-link-2, LocalAppProtocolVersion plexor-link-1, RemoteNodeId: [2], RemoteAppId: "
                           "[100], RemoteAppVersion: any version"),
              1);
    SdlLinkCompletorImpl none("");
    EXPECT_FALSE(none.allowLinkConnection(2, 100, "v", ""));
    EXPECT_EQ(rt.log.count("no AppProtocol version defined"), 1);
    SdlLinkCompletor base;
    EXPECT_FALSE(base.allowLinkConnection(2, 100, "v", "plexor-link-1"));
}

TEST(LinkRule, SmallerPairWaitsAndGreaterConnects)
{
    const struct {
        unsigned ln, la, rn, ra;
        bool waits;
    } cases[] = {{1, 200, 1, 100, false}, {1, 200, 2, 100, true}, {1, 100, 1, 200, true},
                 {2, 100, 1, 200, false}, {1, 5, 1, 6, true}};
    for (const auto& c : cases) EXPECT_EQ(SdlLink::waitsFor(c.ln, c.la, c.rn, c.ra), c.waits);
}

namespace {
using FakeSocket = FakeLinkSocket;

void writeReq(SdlLinkProtocol& p, const std::string& bytes)
{
    SdlWriteReq r(bytes.data(), static_cast<int32_t>(bytes.size()));
    p.handleWriteReq(r);
}
}  // namespace

TEST(LinkProtocol, ControlMessagesOvertakeQueuedSignalsButNotTheCurrentWrite)
{
    TestRuntime rt;
    FakeSocket socket;
    SdlLinkProtocol p(&socket, &SdlLinkProtocolFactory::instance());
    const std::string sig1 = le32(12) + le32(3) + "one!", sig2 = le32(12) + le32(3) + "two!";
    const std::string rsp = control(2, 1, 200);
    writeReq(p, sig1);
    writeReq(p, sig2);
    writeReq(p, rsp);
    ASSERT_EQ(socket.writes.size(), 1u);
    p.handleWriteComplete();
    p.handleWriteComplete();
    p.handleWriteComplete();
    ASSERT_EQ(socket.writes.size(), 3u);
    EXPECT_EQ(socket.writes[0], sig1);
    EXPECT_EQ(socket.writes[1], rsp);
    EXPECT_EQ(socket.writes[2], sig2);
}

namespace {
// What a non-blocking read finds waiting on the descriptor.
std::string drain(int fd)
{
    std::string got;
    char buf[65536];
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;) got.append(buf, static_cast<size_t>(n));
    return got;
}
}  // namespace

TEST(LinkProtocol, TheHandlerWritesToAnIdleSocketItselfAndHandsOverBehindAnyWrite)
{
    TestRuntime rt;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    FakeSocket socket;
    socket.fd = pair[0];
    SdlLinkProtocol p(&socket, &SdlLinkProtocolFactory::instance());
    SdlLinkWriteLane& lane = *p.lane();
    const std::string sig1 = le32(12) + le32(3) + "one!", sig2 = le32(12) + le32(3) + "two!";
    const std::string rsp = control(2, 1, 200);
    using O = SdlLinkWriteLane;
    // Not started: no descriptor yet, so the message goes to the connection.
    EXPECT_EQ(lane.write(sig1.data(), sig1.size()), O::HandOver);
    writeReq(p, sig1);
    p.handleWriteComplete();
    p.start();
    EXPECT_EQ(lane.write(sig1.data(), sig1.size()), O::Written);
    EXPECT_EQ(drain(pair[1]), sig1);
    // The connection writing, or a request on its way to it: the handler's
    // message goes behind them, in order.
    writeReq(p, sig2);
    EXPECT_EQ(lane.write(rsp.data(), rsp.size()), O::HandOver);
    p.handleWriteComplete();
    EXPECT_EQ(lane.write(sig1.data(), sig1.size()), O::HandOver);
    writeReq(p, rsp);
    writeReq(p, sig1);
    p.handleWriteComplete();
    p.handleWriteComplete();
    const std::vector<std::string> byConnection = {sig1, sig2, rsp, sig1};
    EXPECT_EQ(socket.writes, byConnection);
    EXPECT_EQ(lane.write(sig2.data(), sig2.size()), O::Written);
    EXPECT_EQ(drain(pair[1]), sig2);

    // A message the socket takes in part: its tail is the connection's to
    // write first, ahead of a control message handed over after it.
    const int small = 4096;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    const std::string big = le32(8 + 200000) + le32(3) + std::string(200000, 'x');
    ASSERT_EQ(lane.write(big.data(), big.size()), O::WrittenInPart);
    const std::string head = drain(pair[1]);
    ASSERT_LT(head.size(), big.size());
    EXPECT_EQ(lane.write(rsp.data(), rsp.size()), O::HandOver);
    writeReq(p, rsp);   // overtakes the empty request that asks for the tail
    writeReq(p, "");
    p.handleWriteComplete();
    p.handleWriteComplete();
    ASSERT_EQ(socket.writes.size(), byConnection.size() + 2);
    EXPECT_EQ(head + socket.writes[byConnection.size()], big);
    EXPECT_EQ(socket.writes.back(), rsp);
    EXPECT_EQ(lane.write(sig1.data(), sig1.size()), O::Written);
    EXPECT_EQ(drain(pair[1]), sig1);

    // Closed: the descriptor is no longer the handler's to write.
    p.stop();
    EXPECT_EQ(lane.write(sig1.data(), sig1.size()), O::HandOver);
    EXPECT_EQ(drain(pair[1]), "");
    close(pair[0]);
    close(pair[1]);
    rt.drain();
}

// Messages the handler writes while its thread delivers signals go out
// together when the delivery ends, whole and in order; past the bound they go
// at once; a connection that stops or goes first sends them as it stops and
// is not touched after.
TEST(LinkProtocol, WritesDuringADeliveryGoOutTogetherAtItsEnd)
{
    enum Before { Nothing, Stop, Delete };
    enum Seen { None, Part, All };
    const struct {
        const char* name;
        bool delivering;
        int messages;
        size_t body;
        Before before;
        Seen seenBeforeEnd;
    } cases[] = {
        {"outside a delivery: each at once", false, 3, 4, Nothing, All},
        {"inside a delivery: all at its end", true, 3, 4, Nothing, None},
        {"beyond the bound: the first part at once", true, 20, 5000, Nothing, Part},
        {"connection stopped before the end", true, 3, 4, Stop, All},
        {"connection deleted before the end", true, 3, 4, Delete, All},
    };
    for (const auto& c : cases) {
        TestRuntime rt;
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        const int large = 1 << 20;
        setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &large, sizeof large);
        setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &large, sizeof large);
        FakeSocket socket;
        socket.fd = pair[0];
        auto p = std::make_unique<SdlLinkProtocol>(&socket, &SdlLinkProtocolFactory::instance());
        p->start();
        std::shared_ptr<SdlLinkWriteLane> lane = p->lane();
        std::string sent, got;
        {
            std::optional<SdlHeldWakes::Delivery> delivery;
            if (c.delivering) delivery.emplace();
            for (int i = 0; i < c.messages; ++i) {
                const std::string m = le32(static_cast<uint32_t>(8 + c.body)) + le32(3) +
                                      std::string(c.body, static_cast<char>('a' + i % 26));
                EXPECT_EQ(lane->write(m.data(), m.size()), SdlLinkWriteLane::Written) << c.name;
                sent += m;
            }
            if (c.before == Stop) p->stop();
            if (c.before == Delete) p.reset();
            got = drain(pair[1]);
            const Seen seen = got.empty() ? None : got.size() == sent.size() ? All : Part;
            EXPECT_EQ(seen, c.seenBeforeEnd) << c.name;
            if (c.before != Nothing) {
                EXPECT_EQ(lane->write(sent.data(), 12), SdlLinkWriteLane::HandOver) << c.name;
            }
        }
        got += drain(pair[1]);
        EXPECT_EQ(got, sent) << c.name;
        EXPECT_EQ(rt.queued(), 0) << c.name;
        EXPECT_TRUE(socket.writes.empty()) << c.name;
        p.reset();
        close(pair[0]);
        close(pair[1]);
    }
}

// Held bytes the socket takes only in part at the delivery's end: the rest is
// the connection's, asked for as the handler asks, before what follows.
TEST(LinkProtocol, HeldBytesTheSocketTakesInPartAreTheConnectionsToFinish)
{
    TestRuntime rt;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const int small = 4096;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    FakeSocket socket;
    socket.fd = pair[0];
    socket.setPid(SdlProcessId(1, 200, 4000, 1));
    socket.mOwnerPid = SdlProcessId(1, 200, 99, 1);
    SdlLinkProtocol p(&socket, &SdlLinkProtocolFactory::instance());
    p.opened();
    p.start();
    SdlLinkWriteLane& lane = *p.lane();
    const std::string a = le32(8 + 30000) + le32(3) + std::string(30000, 'a');
    const std::string b = le32(8 + 20000) + le32(3) + std::string(20000, 'b');
    const std::string after = le32(12) + le32(3) + "next";
    {
        SdlHeldWakes::Delivery delivery;
        EXPECT_EQ(lane.write(a.data(), a.size()), SdlLinkWriteLane::Written);
        EXPECT_EQ(lane.write(b.data(), b.size()), SdlLinkWriteLane::Written);
    }
    const std::string head = drain(pair[1]);
    ASSERT_LT(head.size(), a.size() + b.size());
    // Behind the tail: handed over.
    EXPECT_EQ(lane.write(after.data(), after.size()), SdlLinkWriteLane::HandOver);
    SdlQueueSizes sizes;
    std::unique_ptr<SdlSignal> ask(rt.router.queue().getSignalFromAQueue(sizes));
    ASSERT_TRUE(ask);
    ASSERT_EQ(ask->mSignalId, SdlWriteReq::myType.id);
    EXPECT_EQ(ask->mSenderPid, socket.mOwnerPid);
    EXPECT_EQ(ask->mDestinationPid, socket.processId());
    EXPECT_EQ(static_cast<SdlWriteReq&>(*ask).sdlDataBuffer.length(), 0);
    p.handleWriteReq(static_cast<SdlWriteReq&>(*ask));
    writeReq(p, after);
    p.handleWriteComplete();
    p.handleWriteComplete();
    ASSERT_EQ(socket.writes.size(), 2u);
    EXPECT_EQ(head + socket.writes[0], a + b);
    EXPECT_EQ(socket.writes[1], after);
    p.stop();
    close(pair[0]);
    close(pair[1]);
    rt.drain();
}

namespace {
// The link messages the owner was handed, one text per SdlDataInd, in order.
std::vector<std::string> handedOn(TestRuntime& rt)
{
    std::vector<std::string> out;
    SdlQueueSizes sizes;
    while (rt.queued() > 0) {
        std::unique_ptr<SdlSignal> s(rt.router.queue().getSignalFromAQueue(sizes));
        if (s && s->mSignalId == SdlDataInd::myType.id) {
            const SdlDataBuffer& b = static_cast<SdlDataInd&>(*s).sdlDataBuffer;
            out.emplace_back(b.data(), static_cast<size_t>(b.length()));
        }
    }
    return out;
}

std::string repeated(const std::string& m, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += m;
    return out;
}
}  // namespace

// The stream in reads of whatever size the socket gives: each read asks for
// up to 64 KB; whole messages go on at once, a run of signal messages in one
// indication (64 at most), each control message in one of its own, in the
// order they came; a message cut by a read waits for its rest.
TEST(LinkProtocol, ReadsLargeChunksAndHandsOnRunsOfWholeMessages)
{
    const std::string a = le32(12) + le32(3) + "aaaa", e = le32(8) + le32(3), poll = control(1, 2, 100);
    const std::string largest = le32(50008) + le32(3) + std::string(50000, 'b');
    const std::string version = versionInfo(2, 100, "peer", "p");
    const struct {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> handed;
    } cases[] = {
        {"signals, a poll, a signal in one read", {a + e + poll + a}, {a + e, poll, a}},
        {"control messages each alone", {control(4, 2, 100) + version + poll}, {control(4, 2, 100), version, poll}},
        {"a header cut in two", {a.substr(0, 3), a.substr(3) + poll}, {a, poll}},
        {"a body cut in three", {a + e.substr(0, 8) + a.substr(0, 10), a.substr(10, 1), a.substr(11)},
         {a + e, a}},
        {"the largest body over three reads", {largest.substr(0, 8), largest.substr(8, 30000), largest.substr(30008)},
         {largest}},
        {"65 signals: a run of 64 and one", {repeated(a, 65)}, {repeated(a, 64), a}},
        {"a poll cut inside, between two runs", {a + a + poll.substr(0, 9), poll.substr(9) + e}, {a + a, poll, e}},
    };
    for (const auto& c : cases) {
        TestRuntime rt;
        FakeSocket socket;
        socket.mOwnerPid = SdlProcessId(1, 200, 99, 1);
        SdlLinkProtocol p(&socket, &SdlLinkProtocolFactory::instance());
        p.start();
        for (const std::string& r : c.reads) p.handleReadComplete(r.data(), static_cast<int>(r.size()));
        // One read at the start and one after each: the next asked only once the last is answered.
        const std::vector<std::pair<int, int>> reads(c.reads.size() + 1, {65536, 65536});
        EXPECT_EQ(socket.reads, reads) << c.name;
        EXPECT_FALSE(socket.closed) << c.name;
        EXPECT_EQ(handedOn(rt), c.handed) << c.name;
    }
}

TEST(LinkProtocol, HeaderSizesOutsideTheLimitsCloseBeforeAnyRead)
{
    TestRuntime rt;
    // Sizes below the header's own 8 bytes, above 8 + 50,000, and those that
    // overflow a signed size once the header is taken off.
    const uint32_t totals[] = {0, 4, 7, 50009, 0x7FFFFFFFu, 0x80000000u, 0x80000007u, 0xFFFFFFFFu};
    for (uint32_t total : totals) {
        FakeSocket socket;
        SdlLinkProtocol p(&socket, &SdlLinkProtocolFactory::instance());
        p.start();
        const std::string head = le32(total) + le32(3);
        p.handleReadComplete(head.data(), 8);
        EXPECT_TRUE(socket.closed) << total;
        EXPECT_EQ(socket.reads.size(), 1u) << total;   // the first read only
        EXPECT_GE(rt.log.count("SdlLinkProtocol - link message size " + std::to_string(total) + " (type 3) outside 8..50008"),
                  1)
            << total;
    }
    EXPECT_EQ(rt.queued(), 0);
}

// The messages read before a bad header go on; nothing after it does.
TEST(LinkProtocol, MessagesBeforeABadHeaderGoOnAndNothingAfterIt)
{
    TestRuntime rt;
    FakeSocket socket;
    socket.mOwnerPid = SdlProcessId(1, 200, 99, 1);
    SdlLinkProtocol p(&socket, &SdlLinkProtocolFactory::instance());
    p.start();
    const std::string a = le32(12) + le32(3) + "aaaa";
    const std::string stream = a + control(1, 2, 100) + le32(4) + le32(3) + a;
    p.handleReadComplete(stream.data(), static_cast<int>(stream.size()));
    EXPECT_TRUE(socket.closed);
    EXPECT_EQ(socket.reads.size(), 1u);
    const std::vector<std::string> handed = {a, control(1, 2, 100)};
    EXPECT_EQ(handedOn(rt), handed);
}

// Conference bridge signals: every class by its registered name, the main
// records against bytes packed by hand, the bounded traces, and the checks a
// session makes of answers, events and the client's data.

#include <gtest/gtest.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryBridgeChecks.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

const CCtiApiDeviceHandle kDevice(7, 3);

std::vector<SsCase> bridgeCases()
{
    const uint32_t f = 0x8000;
    return {
        row<AllocateMediaResourceReq>("AllocateMediaResourceReq", f, 2244, 2244,
            [](auto& s) {
                auto& m = s.varAllocateMediaResourceReqMsg;
                m.requestID = 9, m.deviceHandle = kDevice, m.appConfID = "conf", m.resourceType = RT_IVR;
                setPassThrough(m, reinterpret_cast<const unsigned char*>("pt"), 2);
            },
            " requestID =9 deviceHandle =3 providerID =0 appId =0 appConfID=conf appData= numStreams=0"
            " pass through data length =2 passThruData=pt resourceType =1"),
        row<AllocateMediaResourceRes>("AllocateMediaResourceRes", f, 2168, 2168,
            [](auto& s) { s.varAllocateMediaResourceResMsg.mediaResourceID = 4; },
            " requestID =0 deviceHandle =0 resourceID=4 result=0 pass through data length =0 passThruData="),
        row<DeallocateMediaResourceReq>("DeallocateMediaResourceReq", f, 156, 156,
            [](auto& s) { s.varDeallocateMediaResourceReqMsg.requestID = 2; },
            " resource ID =0 requestID = 2 deviceHandle =0"),
        row<DeallocateMediaResourceRes>("DeallocateMediaResourceRes", f, 160, 160,
            [](auto& s) { s.varDeallocateMediaResourceResMsg.mResult = 6; },
            " requestID =0 deviceHandle =0 resourceID =0 result =6"),
        row<ModifyMediaResourceReq>("ModifyMediaResourceReq", f, 2244, 2244,
            [](auto& s) { s.varModifyMediaResourceReqMsg.mediaResourceID = 4; },
            " requestID =0 deviceHandle =0 appId =0 providerID =0 resourceID =4 appConfID= appData= numStreams=0"
            " pass through data length =0 passThruData="),
        row<ModifyMediaResourceRes>("ModifyMediaResourceRes", f, 2168, 2168, noFill<ModifyMediaResourceRes>,
            " requestID =0 deviceHandle =0 resourceID =0 result=0 datalength =0 passthrudata ="),
        row<DropParticipantReq>("DropParticipantReq", f, 160, 160, [](auto& s) { s.varDropParticipantReqMsg.ci = 8; },
            " request ID =0 resource ID =0 device handle =0 ci =8"),
        row<DropParticipantRes>("DropParticipantRes", f, 164, 164, [](auto& s) { s.varDropParticipantResMsg.mResult = 1; },
            " request ID =0 device Handle =0 resource ID=0 ci=0 mResult=1"),
        row<MediaResourceAllocatedEvent>("MediaResourceAllocatedEvent", f, 236, 236,
            [](auto& s) { s.varMediaResourceAllocatedEventMsg.appConfID = "hidden"; },
            " deviceHandle =0 resourceType=0 providerID=0 appID=0 mediaResourceID=0 numberOfReservedParticipants=0 appData="),
        row<MediaResourceDeallocatedEvent>("MediaResourceDeallocatedEvent", f, 240, 240,
            [](auto& s) { s.varMediaResourceDeallocatedEventMsg.reason = AcbMediaResourceDeallocationReason_DSP_Failure; },
            " deviceHandle=0 resourceType=0 providerID=0 appID=0 mediaResourceID=0 numberOfReservedParticipants=0"
            " reason=3 appData= appConfID="),
        row<MediaResourceModifiedEvent>("MediaResourceModifiedEvent", f, 240, 240,
            [](auto& s) { s.varMediaResourceModifiedEventMsg.appConfID = "c"; },
            " deviceHandle=0 resourceType=0 providerID=0 appID=0 mediaResourceID=0 numberOfReservedParticipants=0"
            " appConfID=c appData= reason =0"),
        row<MediaConnectionAddedEvent>("MediaConnectionAddedEvent", f, 228, 228,
            [](auto& s) { s.varMediaConnectionAddedEventMsg.ci = 5; },
            " deviceHandle=0 appID=0 mediaResourceID=0 ci=5 appData= appConfID="),
        row<MediaConnectionRemovedEvent>("MediaConnectionRemovedEvent", f, 232, 232,
            [](auto& s) { s.varMediaConnectionRemovedEventMsg.reason = AcbMediaConnectionRemovalReason_App_Drop; },
            " deviceHandle=0 appID=0 mediaResourceID=0 ci=0 appData= appConfID= reason=2"),
        row<ExistingMediaResourceEvent>("ExistingMediaResourceEvent", f, 1272, 1272,
            [](auto& s) { s.varExistingMediaResourceEventMsg.more = true; },
            "deviceHandle=0 routingHandle=0 resourceType=0 appID=0 mediaResourceID=0 numberOfReservedParticipants=0"
            " appConfID= numActiveParticipants=0 more=T"),
        row<ExistingMediaResourceReq>("ExistingMediaResourceReq", f, 168, 168,
            [](auto& s) { s.varExistingMediaResourceReqMsg.allResources = true; },
            " Request ID =0 deviceHandle =0 routingHandle=0"),
        row<ExistingMediaResourceRes>("ExistingMediaResourceRes", f, 164, 164,
            [](auto& s) { s.varExistingMediaResourceResMsg.mResult = 2; }, " requestID =0 deviceHandle=0 result=2"),
        row<ExistingMediaResourceCompletedEvent>("ExistingMediaResourceCompletedEvent", f, 148, 148,
            [](auto& s) { s.varExistingMediaResourceCompletedEventMsg.deviceHandle = kDevice; }, ""),
    };
}

}  // namespace

TEST(SupplementaryBridge, EveryClassCreatesByNameTravelsCopiesAndTraces)
{
    ASSERT_TRUE(bridgeFamilyCrossesLinks());
    for (const SsCase& c : bridgeCases()) {
        SCOPED_TRACE(c.name);
        checkFamilyRow(c);
        EXPECT_TRUE(SdlLinkFamilies::crosses(c.name));
    }
}

TEST(SupplementaryBridge, AllocationRequestBytesFromItsLayout)
{
    AllocateMediaResourceReq s;
    auto& m = s.varAllocateMediaResourceReqMsg;
    m.requestID = 0x11, m.appID = 0x22, m.providerID = 0x33, m.deviceHandle = kDevice, m.appConfID = "bridge";
    m.appData.set(reinterpret_cast<const unsigned char*>("ad"), 2);
    m.numberOfStreamsRequested = 4, m.resourceType = RT_IVR;
    setPassThrough(m, reinterpret_cast<const unsigned char*>("xyz"), 3);

    Packed p;
    p.header(2).u32(0x11).u32(0x22).u32(0x33).u32(7).u32(3);
    p.u32(6).bytes("bridge").zeros(33 - 6 + 3);      // name: 33 characters, 3 gap bytes
    p.u32(2).bytes("ad").zeros(22);
    p.u32(4).u32(1).u32(3);
    p.u32(3).bytes("xyz").zeros(1997);
    EXPECT_EQ(bytesOf(s), p.b);
}

TEST(SupplementaryBridge, RecordsPlaceTheirFieldsAtTheirOffsets)
{
    // The deallocation request alone begins with the device handle.
    DeallocateMediaResourceReq d;
    d.varDeallocateMediaResourceReqMsg = {kDevice, 0x21, 0x31};
    EXPECT_EQ(bytesOf(d), Packed().header(2).u32(7).u32(3).u32(0x21).u32(0x31).b);

    ModifyMediaResourceReq mod;
    mod.varModifyMediaResourceReqMsg.requestID = 1, mod.varModifyMediaResourceReqMsg.deviceHandle = kDevice;
    mod.varModifyMediaResourceReqMsg.mediaResourceID = 0x44;
    const std::string mb = bytesOf(mod);
    EXPECT_EQ(le32(mb, 140), 1u);
    EXPECT_EQ(le32(mb, 144), 7u);
    EXPECT_EQ(le32(mb, 160), 0x44u);

    ExistingMediaResourceReq ex;
    ex.varExistingMediaResourceReqMsg.allResources = true, ex.varExistingMediaResourceReqMsg.mediaResourceID = 9;
    EXPECT_EQ(bytesOf(ex), Packed().header(2).u32(0).zeros(16).u8(1).zeros(3).u32(9).b);

    ExistingMediaResourceEvent ev;
    auto& e = ev.varExistingMediaResourceEventMsg;
    e.mediaResourceID = 0x55, e.numberOfActiveParticipants = 2, e.participantEntry[0] = 0x66, e.participantEntry[255] = 0x77;
    e.more = true;
    const std::string eb = bytesOf(ev);
    EXPECT_EQ(le32(eb, 140 + 92), 0x55u);
    EXPECT_EQ(le32(eb, 140 + 100), 2u);
    EXPECT_EQ(le32(eb, 140 + 104), 0x66u);
    EXPECT_EQ(le32(eb, 140 + 1124), 0x77u);
    EXPECT_EQ(eb.substr(140 + 1128), std::string("\x01\0\0\0", 4));

    DropParticipantRes dr;
    dr.varDropParticipantResMsg.ci = 0x12, dr.varDropParticipantResMsg.mResult = 0x13;
    EXPECT_EQ(bytesOf(dr), Packed().header(2).zeros(16).u32(0x12).u32(0x13).b);
}

TEST(SupplementaryBridge, ReceivedCountsAboveTheirCapacityRejectTheSignal)
{
    AllocateMediaResourceRes res;
    std::string b = bytesOf(res);
    const struct {
        size_t at;
        uint32_t count;
        bool read;
    } cases[] = {{140 + 24, 2000, true}, {140 + 24, 2001, false}, {140 + 24, 0xFFFFFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::string w = b;
        w.replace(c.at, 4, Packed().u32(c.count).b);
        AllocateMediaResourceRes back;
        SdlByteReader in(w);
        EXPECT_EQ(back.extract(in), c.read);
    }
}

TEST(SupplementaryBridge, TracesStopAtTheArraysEnd)
{
    // No zero byte in the data: the trace shows the 2000 bytes and no more.
    AllocateMediaResourceRes res;
    const std::string full(2000, 'p');
    res.varAllocateMediaResourceResMsg.passThruData.set(reinterpret_cast<const unsigned char*>(full.data()), 2000);
    const std::string t = signalTrace(res);
    EXPECT_EQ(t.size() - t.find("passThruData=") - 13, 2000u);

    MediaConnectionAddedEvent ev;
    const std::string data(24, 'a');
    ev.varMediaConnectionAddedEventMsg.appData.set(reinterpret_cast<const unsigned char*>(data.data()), 24);
    EXPECT_NE(signalTrace(ev).find(" appData=" + data + " appConfID="), std::string::npos);
}

TEST(SupplementaryBridge, PassThroughDataIsCutToItsCapacityKeepingTheClientsCount)
{
    const std::string big(2500, 'd');
    const struct {
        uint32_t count;
        uint32_t kept;
    } cases[] = {{0, 0}, {1, 1}, {2000, 2000}, {2001, 2000}, {2500, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        AllocateMediaResourceReqMsg m;
        setPassThrough(m, reinterpret_cast<const unsigned char*>(big.data()), c.count);
        EXPECT_EQ(m.dataLength, c.count);
        EXPECT_EQ(m.passThruData.length(), c.kept);
        AllocateMediaResourceReq s;
        s.varAllocateMediaResourceReqMsg = m;
        EXPECT_EQ(le32(bytesOf(s), 140 + 100), c.kept);
    }
}

TEST(SupplementaryBridge, ExistingResourceConnectionsAreBoundedByTheClientsSlots)
{
    const struct {
        uint32_t active;
        uint32_t kept;
    } cases[] = {{0, 0}, {3, 3}, {32, 32}, {40, 32}, {256, 32}, {0xFFFFFFFF, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        ExistingMediaResourceEventMsg m;
        for (uint32_t i = 0; i < kBridgeParticipantSlots; ++i) m.participantEntry[i] = i + 1;
        m.numberOfActiveParticipants = c.active;
        uint32_t slots[kClientConnectionSlots];
        std::fill(std::begin(slots), std::end(slots), 0xEEu);
        EXPECT_EQ(clientConnections(m, slots), c.kept);
        for (uint32_t i = 0; i < kClientConnectionSlots; ++i) EXPECT_EQ(slots[i], i < c.kept ? i + 1 : 0u) << i;
    }
}

TEST(SupplementaryBridge, AnswersAreTakenOnlyForPendingIdsOwnDevicesAndTheRoute)
{
    const std::set<CTI_ULONG> opened = {3};
    const SdlProcessId bridge(2, 100, 40, 1);
    const BridgeSessionView session{7, &opened, bridge};
    const struct {
        const char* what;
        uint32_t requestId;
        CCtiApiDeviceHandle device;
        SdlProcessId sender;
        BridgeVerdict verdict;
        bool stillPending;
    } cases[] = {
        {"its own answer", 5, kDevice, bridge, BridgeVerdict::kAccept, false},
        {"an id never sent", 6, kDevice, bridge, BridgeVerdict::kUnknownRequest, true},
        {"another session's handler", 5, CCtiApiDeviceHandle(8, 3), bridge, BridgeVerdict::kForeignDevice, true},
        {"a device not opened", 5, CCtiApiDeviceHandle(7, 4), bridge, BridgeVerdict::kForeignDevice, true},
        {"another process", 5, kDevice, SdlProcessId(2, 100, 41, 1), BridgeVerdict::kWrongSender, true},
        {"another node", 5, kDevice, SdlProcessId(3, 100, 40, 1), BridgeVerdict::kWrongSender, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BridgeRequestBook book;
        ASSERT_TRUE(book.sent(5));
        EXPECT_EQ(checkBridgeAnswer(book, session, c.requestId, c.device, c.sender), c.verdict);
        EXPECT_EQ(book.pending(5), c.stillPending);
        EXPECT_EQ(checkBridgeEvent(session, c.device, c.sender),
                  c.verdict == BridgeVerdict::kUnknownRequest ? BridgeVerdict::kAccept : c.verdict);
    }

    // A second answer to the same id finds nothing pending; an id is pending once.
    BridgeRequestBook book;
    EXPECT_TRUE(book.sent(5));
    EXPECT_FALSE(book.sent(5));
    EXPECT_EQ(checkBridgeAnswer(book, session, 5, kDevice, bridge), BridgeVerdict::kAccept);
    EXPECT_EQ(checkBridgeAnswer(book, session, 5, kDevice, bridge), BridgeVerdict::kUnknownRequest);

    // Without a route nothing is taken.
    const BridgeSessionView noRoute{7, &opened, std::nullopt};
    EXPECT_TRUE(book.sent(5));
    EXPECT_EQ(checkBridgeAnswer(book, noRoute, 5, kDevice, bridge), BridgeVerdict::kWrongSender);
    EXPECT_TRUE(book.pending(5));
}

TEST(SupplementaryBridge, RequestsAreRoutedOrAnsweredAndAnswersAlwaysReachTheClient)
{
    const SdlProcessId bridge(2, 100, 40, 1);
    const struct {
        BridgeOperation op;
        const char* text;
    } cases[] = {
        {BridgeOperation::kAllocate, "allocate media resource failure"},
        {BridgeOperation::kDeallocate, "deallocate media resource failure"},
        {BridgeOperation::kModify, "update media resource failure"},
        {BridgeOperation::kDropParticipant, "remove media resource connection failure"},
        {BridgeOperation::kExisting, "existing media resource request failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const BridgeRouting to = routeBridgeRequest(c.op, bridge);
        ASSERT_TRUE(to.to);
        EXPECT_EQ(*to.to, bridge);
        const BridgeRouting none = routeBridgeRequest(c.op, std::nullopt);
        EXPECT_FALSE(none.to);
        EXPECT_EQ(none.result, kBridgeNoCallControlNode);
        EXPECT_STREQ(none.failureText, c.text);

        const BridgeClientAnswer failed = clientAnswerOf(c.op, 12, 5);
        EXPECT_EQ(failed.requestId, 12u);
        EXPECT_EQ(failed.result, 5u);
        EXPECT_STREQ(failed.failureText, c.text);
        const BridgeClientAnswer done = clientAnswerOf(c.op, 12, 0);
        EXPECT_EQ(done.result, 0u);
        EXPECT_EQ(done.failureText, nullptr);
    }
}

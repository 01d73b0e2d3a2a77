// Device events the session builds beside the state and service events:
// soft keys, snapshots, multimedia streams with their key material, the
// video capability and line-association notices, and the conference
// bridge's resources, each read from the client's frame at the offsets of
// its layout.

#include <algorithm>
#include <functional>

#include "signals/SignalsDbLines.h"
#include "signals/SignalsSupplementaryBridge.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"
#include "tests/server/session/CallSessionFixture.h"

using namespace session_test;

namespace {

// SetUp puts this name into the provider's device table, and the capability and line-association
// tests send it and read it back. All three uses must name the same device, or the session would
// treat the phone as unknown.
constexpr const char* kPhone = "SEP000000001001";
constexpr uint32_t kPduSoftkey = 132;
constexpr uint32_t kPduSnapshot = 219;
constexpr uint32_t kPduStreams = 302;
constexpr uint32_t kPduVideoCapability = 301;
constexpr uint32_t kPduLineAssociated = 256;
constexpr uint32_t kPduAllocated = 182;
constexpr uint32_t kPduExisting = 193;
constexpr uint32_t kPduAllocateResponse = 181;
constexpr uint32_t kPduReceptionKey = 221;
constexpr uint32_t kPduTransmissionKey = 222;
// A key byte no other field of these frames holds.
constexpr unsigned char kKeyByte = 0xA5;

// Each test sends one notice through sendSignal and reads the frame the session wrote for it. The
// user settings belong to the session and stay as set between sends, so a test that loops over
// cases sets them again in each pass and calls clearAll before it sends.
class SessionDeviceEvents : public CallSession {
public:
    using SessionTest::sendSignal;

protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already use the session. clearAll
        // comes last, so that a test counts its own frames and none from the preparation.
        CallSession::SetUp();
        session()->providerDevices().add(CCtiApiDeviceName(kPhone), CtiDeviceGroup_Controllable, AppDeviceInfo(), false);
        // The checks compare frame words with this handle's members and not with literals, so the
        // provider id may be whatever the session was given.
        handle = CCtiApiDeviceHandle(session()->providerId(), 44);
        clearAll();
    }
    // Rights to key material: both flags, or security without key material.
    void keyRights(bool keyMaterial)
    {
        // Security is on in both variants. Cases that need it off set the two flags directly.
        session()->userSettings().mbSecurityEnabled = true;
        session()->userSettings().mbKeyMaterialEnabled = keyMaterial;
    }
    // A stream without a key has just its id set, so its key record goes out with the defaults of
    // CTIVideoInfo. That lets a test tell a record that lost a key from one that had none.
    static CTIVideoInfo stream(uint32_t id, bool keyed)
    {
        CTIVideoInfo v;
        v.mStreamId = id;
        if (keyed) {
            const std::vector<unsigned char> key(30, kKeyByte), salt(14, kKeyByte);
            v.mbKeyInfoPresent = true;
            v.mMultiMediaEncryptionKeyInfo.mAlgorithmID = static_cast<MediaEncryptionAlgorithmType>(1);
            // One key (30 bytes, transmit) and one salt (14 bytes, receive) are filled. The tests
            // read these two sizes at offsets 8 and 32 of the key record.
            v.mMultiMediaEncryptionKeyInfo.mKeyDataTx.set(key.data(), 30);
            v.mMultiMediaEncryptionKeyInfo.mSaltDataRx.set(salt.data(), 14);
            v.mMultiMediaEncryptionKeyInfo.mSecurityIndicator = MEDIA_ENCRYPT_KEYS_AVAILABLE;
        }
        return v;
    }
    // The count is passed apart from the list so that a notice can claim more records than it
    // holds.
    void sendStreams(const std::vector<CTIVideoInfo>& list, uint32_t count)
    {
        CtiMultiMediaStreamsInfoNotify n;
        n.mmultiMediaStreamsInfoEvent.deviceHandle = handle;
        n.mmultiMediaStreamsInfoEvent.videoStreamInfo = list;
        n.mmultiMediaStreamsInfoEvent.mVideoStreamCount = count;
        sendSignal(n);
    }
    static bool holdsKeyBytes(const Written& w)
    {
        // Eight key bytes in a row are required, so a single 0xA5 in a length or an offset does
        // not count as a key. The run is shorter than both the 30-byte key and the 14-byte salt,
        // so either one left in the frame is found.
        return std::search_n(w.bytes.begin(), w.bytes.end(), 8, kKeyByte) != w.bytes.end();
    }
public:
    // Public because the lambda that bridgeAnswer returns lies outside the class and reads it.
    CCtiApiDeviceHandle handle;
};

// A stream record of the streams event, 84 bytes each behind the array
// item at 48; its key record is the structure item at 72.
struct StreamAt {
    // The frame is held by reference and must outlive this view. The tests keep it in a named
    // local for that reason.
    const Written& w;
    size_t at;
    uint32_t word(size_t off) const { return w.word(at + off); }
    // This takes two steps: word 72 of the stream holds the key record's offset, counted from the
    // start of the frame and not of the stream, so off is added to it directly.
    uint32_t key(size_t off) const { return w.word(word(72) + off); }
};
// Word 48 gives the array's offset in the frame. With an array at 100, stream 2 starts at 100 + 84
// * 2 = 268.
StreamAt streamOf(const Written& w, size_t k) { return {w, w.word(48) + 84 * k}; }

// The keyed stream stands between two unkeyed ones, so the test also shows that blanking one
// record leaves its neighbours and their order alone.
TEST_F(SessionDeviceEvents, AStreamsNoticeLosesOnlyItsKeyedStreamsKeysForAUserWithoutTheRight)
{
    keyRights(false);
    sendStreams({stream(1, false), stream(2, true), stream(3, false)}, 3);
    const Written f = onlyFrame(kPduStreams);
    // This is an assertion that ends the test, because the loop below reads three records and
    // would run past a shorter array.
    ASSERT_EQ(f.word(56), 3u);   // the array's count
    EXPECT_FALSE(holdsKeyBytes(f));
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const StreamAt s = streamOf(f, k);
        EXPECT_EQ(s.word(0), k + 1);
        EXPECT_EQ(s.word(20), 0u);   // no key information present
        EXPECT_EQ(s.key(0), 0u);     // algorithm
        EXPECT_EQ(s.key(8), 0u);     // transmit key size
        EXPECT_EQ(s.key(32), 0u);    // receive salt size
        // The flag marks a key that was taken away, not the user's rights as such: stream 2 (k ==
        // 1) had a key and is flagged, while streams 1 and 3 had nothing to lose and stay 0.
        EXPECT_EQ(s.key(44), k == 1 ? 1u : 0u);   // user not authorised
    }
}

// The counterpart of the test above. It also shows that holdsKeyBytes does find a key in this kind
// of frame, without which its negative result there would prove little.
TEST_F(SessionDeviceEvents, AStreamsNoticeKeepsItsKeysForAUserWithBothRights)
{
    keyRights(true);
    sendStreams({stream(2, true)}, 1);
    const Written f = onlyFrame(kPduStreams);
    const StreamAt s = streamOf(f, 0);
    EXPECT_NE(s.word(20), 0u);
    EXPECT_EQ(s.key(0), 1u);
    EXPECT_EQ(s.key(8), 30u);
    EXPECT_EQ(s.key(32), 14u);
    EXPECT_TRUE(holdsKeyBytes(f));
}

// A count above the records held takes only the records there are.
TEST_F(SessionDeviceEvents, AStreamsCountAboveItsRecordsIsCut)
{
    // The notice claims nine streams and holds one, so the array's count must come out as 1.
    sendStreams({stream(1, false)}, 9);
    EXPECT_EQ(onlyFrame(kPduStreams).word(56), 1u);
    clearAll();
    // An empty notice still becomes an event, with a count of 0.
    sendStreams({}, 0);
    EXPECT_EQ(onlyFrame(kPduStreams).word(56), 0u);
}

// A key notice becomes its event in every case; its key goes only to a user
// with both rights, and a record without a key passes unchanged.
TEST_F(SessionDeviceEvents, AKeyNoticeKeepsItsKeyOnlyForAUserWithBothRights)
{
    struct Case {
        const char* name;
        bool reception, security, keyMaterial;
        uint16_t keylen;
        bool blanked;
    };
    // The first three rows each lack at least one right and lose the key. The last row lacks both
    // rights but has keylen 0: nothing is blanked, so its algorithm, its 14-byte salt and the
    // other fields must arrive, and the not-authorised flag stays 0.
    const Case cases[] = {
        {"reception, security without key material", true, true, false, 30, true},
        {"transmission, no rights", false, false, false, 16, true},
        {"transmission, key material without security", false, false, true, 16, true},
        {"reception, both rights", true, true, true, 30, false},
        {"transmission, both rights", false, true, true, 16, false},
        {"reception without a key, no rights", true, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        // Both flags are set here and not through keyRights, since some rows need security off.
        session()->userSettings().mbSecurityEnabled = c.security;
        session()->userSettings().mbKeyMaterialEnabled = c.keyMaterial;
        CtiMediaKeyEventSigs n;
        n.deviceHandle = handle;
        n.callHandle = CCtiApiCallHandle(7, 8);
        MediaEncryptionKeyInfo& k = n.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo;
        k.algorithmID = DVN_AES_CM_128_HMAC_SHA1_80;
        k.keylen = c.keylen;
        k.saltlen = 14;
        // Both buffers are filled to their full size whatever keylen says, so the sizes in the
        // frame must come from the lengths and not from the contents.
        std::fill_n(k.keyData.key.bytes, SrtpKeyBytes::kSize, kKeyByte);
        std::fill_n(k.keyData.salt.bytes, SrtpKeyBytes::kSize, kKeyByte);
        k.isMKIPresent = 1;
        k.keyDerivationRate = 24;
        n.ctiMediaEncryptionKeyInfo.securityIndicator = MEDIA_ENCRYPT_KEYS_AVAILABLE;
        // The same key record goes into either signal. The signal's type alone decides whether
        // event 221 or 222 is expected.
        if (c.reception) {
            CtiReceptionKeyNotify s;
            s.mReceptionKeyEvent = n;
            sendSignal(s);
        } else {
            CtiTransmissionKeyNotify s;
            s.mTransmissionKeyEvent = n;
            sendSignal(s);
        }
        const Written f = onlyFrame(c.reception ? kPduReceptionKey : kPduTransmissionKey);
        EXPECT_EQ(f.word(32), handle.mCtiHandlerId);
        EXPECT_EQ(f.word(36), handle.mApiDeviceId);
        EXPECT_EQ(f.word(40), 7u);
        EXPECT_EQ(f.word(44), 8u);
        // Word 48 is the structure's offset in the frame, and the offsets below count from it.
        const size_t at = f.word(48);   // the key structure
        // Each length appears twice in the frame, as a field and as the size of its byte item.
        // Both must be 0 after blanking, since an item size left at 30 would still announce a key.
        const uint32_t keylen = c.blanked ? 0 : c.keylen, saltlen = c.blanked ? 0 : 14;
        EXPECT_EQ(f.word(at), c.blanked ? 0u : 2u);
        EXPECT_EQ(f.word(at + 4), keylen);
        EXPECT_EQ(f.word(at + 8), saltlen);
        EXPECT_EQ(f.word(at + 16), keylen);    // the key item's size
        EXPECT_EQ(f.word(at + 24), saltlen);   // the salt item's size
        EXPECT_EQ(f.word(at + 28), c.blanked ? 0u : 1u);
        EXPECT_EQ(f.word(at + 32), c.blanked ? 0u : 24u);
        EXPECT_EQ(f.word(at + 36), c.blanked ? 1u : 0u);   // user not authorised
        // The search covers the whole frame, so key bytes left outside the key structure would be
        // found too. In the row with keylen 0 it is the salt that makes it true.
        EXPECT_EQ(holdsKeyBytes(f), !c.blanked);
    }
}

// The rights and lengths are traced before the event goes and the record's
// words after it, never a key byte.
TEST_F(SessionDeviceEvents, AKeyNoticeTracesItsLengthsAroundItsEvent)
{
    keyRights(false);
    CtiReceptionKeyNotify s;
    s.mReceptionKeyEvent.deviceHandle = handle;
    s.mReceptionKeyEvent.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.keylen = 30;
    s.mReceptionKeyEvent.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.saltlen = 14;
    std::fill_n(s.mReceptionKeyEvent.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.keyData.key.bytes, 30, kKeyByte);
    sendSignal(s);
    onlyFrame(kPduReceptionKey);
    // The first line shows the lengths as they arrived, 30 and 14, and the second shows the record
    // after blanking, 0 and 0. A count of 1 also rules out a line traced twice.
    EXPECT_EQ(rt.log.count("SecurityEnabled=1 KeyMaterialEnabled=0 keylen=30 saltlen=14"), 1);
    EXPECT_EQ(rt.log.count("keylen=0 saltlen=0 algorithmID=0 securityIndicator=1"), 1);
}

TEST_F(SessionDeviceEvents, ASnapshotCarriesAtMostTwoHundredCalls)
{
    // The three counts stand for no calls, a few calls and more than the limit of 200.
    for (uint32_t calls : {0u, 3u, 250u}) {
        SCOPED_TRACE(calls);
        clearAll();
        CtiDeviceSnapshotNotify n;
        n.mSnapshotEvent.deviceHandle = handle;
        n.mSnapshotEvent.callCount = calls;
        // At most 200 entries are filled, while callCount still claims 250 in the last pass.
        for (uint32_t k = 0; k < std::min(calls, 200u); ++k) {
            n.mSnapshotEvent.deviceSecurityInfo[k].callHandle = CCtiApiCallHandle(7, k + 1);
            n.mSnapshotEvent.deviceSecurityInfo[k].securityIndicator = MEDIA_NOT_ENCRYPTED;
        }
        sendSignal(n);
        const Written f = onlyFrame(kPduSnapshot);
        const uint32_t kept = std::min(calls, 200u);
        EXPECT_EQ(f.word(32), handle.mCtiHandlerId);
        EXPECT_EQ(f.word(36), handle.mApiDeviceId);
        EXPECT_EQ(f.word(40), 56u);
        // Each call takes 12 bytes, which gives sizes of 0, 36 and 2400 for the three passes. The
        // offset in word 40 is 56 even when no call follows.
        EXPECT_EQ(f.word(44), 12 * kept);
        EXPECT_EQ(f.word(48), kept);
        // With no calls, kept - 1 would wrap around, as kept is unsigned.
        if (kept > 0) {
            // For 3 calls the last record is at 56 + 24 = 80 and its id, 3, at 84. For 250 calls
            // it is at 56 + 12 * 199 = 2444 and holds id 200.
            const size_t last = 56 + 12 * (kept - 1);
            EXPECT_EQ(f.word(last + 4), kept);   // the last call's id
            EXPECT_EQ(f.word(last + 8), 3u);
        }
    }
}

TEST_F(SessionDeviceEvents, ASoftKeyPressCarriesItsKeyAndCall)
{
    CtiDeviceSoftkeyPressedNotify n;
    n.mSoftkeyPressedEvent.deviceHandle = handle;
    n.mSoftkeyPressedEvent.softkeyID = 17;
    n.mSoftkeyPressedEvent.callHandle = CCtiApiCallHandle(2, 9);
    sendSignal(n);
    const Written f = onlyFrame(kPduSoftkey);
    EXPECT_EQ(f.word(36), handle.mApiDeviceId);
    EXPECT_EQ(f.word(40), 17u);
    // This is the second number of the call handle given above.
    EXPECT_EQ(f.word(56), 9u);
}

// One row holds the filter flag, the client version and the capability word that go in, and the
// value that must come out.
struct CapabilityCase {
    bool filter;
    uint32_t version;
    uint32_t word;
    int expected;   // video capability, or -1 for no event
};

TEST_F(SessionDeviceEvents, AVideoCapabilityChangeNeedsItsFilterAndAClientAboveEFFFF)
{
    // The event carries a yes or no and not the word itself: 0x20 arrives as 1. A word of 0 is
    // still reported, as 0. The last two rows each break one condition, and 0xEFFFF is the highest
    // version that gets no event.
    const CapabilityCase rows[] = {
        {true, 0xF0000, 0x20, 1}, {true, 0xF0000, 0, 0}, {false, 0xF0000, 0x20, -1}, {true, 0xEFFFF, 0x20, -1}};
    for (const CapabilityCase& c : rows) {
        SCOPED_TRACE(c.version);
        clearAll();
        CCtiApiProviderEventFilter filter;
        filter.bDeviceMultiMediaCapabilityChangedNotify = c.filter;
        session()->setProviderFilter(filter);
        setClientVersion(c.version);
        CtiUpdateDeviceMultiMediaCapabilityInfoNotify n;
        n.mInfo.deviceName = kPhone;
        n.mInfo.mVideoCapability = c.word;
        sendSignal(n);
        const std::vector<Written> f = writtenWithPdu(kPduVideoCapability);
        // The test must stop here on a wrong count, because f[0] is read next.
        ASSERT_EQ(f.size(), c.expected < 0 ? 0u : 1u);
        if (c.expected >= 0) {
            EXPECT_EQ(textAt(f[0], 32), kPhone);
            EXPECT_EQ(f[0].word(40), static_cast<uint32_t>(c.expected));
        }
    }
}

TEST_F(SessionDeviceEvents, LineAssociationReachesOnlyADeviceOfTheTable)
{
    for (const char* device : {kPhone, "SEPNOTMINE"}) {
        clearAll();
        CtiDeviceLineAssociatedInfoChangedNotify n;
        n.mDeviceName = device;
        n.mLineDir = "1001";
        n.mLinePartition = "P1";
        n.mVMPilotDir = "8000";
        sendSignal(n);
        const std::vector<Written> f = writtenWithPdu(kPduLineAssociated);
        // The comparison goes through std::string so that it compares the text and not two
        // pointers.
        if (std::string(device) != kPhone) {
            EXPECT_TRUE(f.empty());
            continue;
        }
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(textAt(f[0], 32), kPhone);
        EXPECT_EQ(textAt(f[0], 40), "1001");
        EXPECT_EQ(textAt(f[0], 48), "P1");
        EXPECT_EQ(textAt(f[0], 56), "8000");
    }
}

TEST_F(SessionDeviceEvents, ABridgeResourceEventCarriesItsResource)
{
    MediaResourceAllocatedEvent n;
    // The numbers all differ, so two fields swapped in the frame would show. The reference
    // matters: a copy would leave the signal itself empty.
    auto& m = n.varMediaResourceAllocatedEventMsg;
    m.deviceHandle = handle;
    m.mediaResourceID = 77;
    m.numberOfReservedParticipants = 6;
    m.appID = 3;
    m.providerID = 12;
    m.appConfID = "conf-1";
    sendSignal(n);
    const Written f = onlyFrame(kPduAllocated);
    EXPECT_EQ(f.word(40), 77u);
    EXPECT_EQ(textAt(f, 44), "conf-1");
    EXPECT_EQ(f.word(52), 6u);
    EXPECT_EQ(f.word(64), 3u);
    EXPECT_EQ(f.word(68), 12u);
}

// An existing resource carries at most 32 connections, the first ones, and
// the trace tells how many the bridge reported.
TEST_F(SessionDeviceEvents, AnExistingResourceCarriesItsFirstThirtyTwoConnections)
{
    for (uint32_t active : {3u, 33u, 256u}) {
        SCOPED_TRACE(active);
        clearAll();
        // The count so far is subtracted below, so lines traced in earlier passes are not taken
        // for this one's.
        const int tracedBefore = rt.log.count("active participants=");
        ExistingMediaResourceEvent n;
        auto& m = n.varExistingMediaResourceEventMsg;
        m.deviceHandle = handle;
        m.mediaResourceID = 5;
        m.numberOfActiveParticipants = active;
        // Each id tells its position, which lets the checks below see that the first connections
        // were kept and not the last.
        for (uint32_t k = 0; k < active; ++k) m.participantEntry[k] = 1000 + k;
        sendSignal(n);
        const Written f = onlyFrame(kPduExisting);
        const uint32_t kept = std::min(active, 32u);
        EXPECT_EQ(f.word(80), kept);
        EXPECT_EQ(f.word(76), 4 * kept);   // the connection ids' byte item
        EXPECT_EQ(f.word(f.word(72)), 1000u);
        // For 33 connections this is the word 124 bytes into the list, which must be 1031. Id 1032
        // is the one cut off.
        EXPECT_EQ(f.word(f.word(72) + 4 * (kept - 1)), 1000 + kept - 1);
        EXPECT_EQ(rt.log.count("active participants=") - tracedBefore, active > 32 ? 1 : 0);
    }
}

// A media-resource answer: how it is sent with a result, and the text of
// its failure.
struct BridgeAnswerCase {
    const char* text;
    // The std::function gives answers of five different types one signature, so they fit in one
    // table.
    std::function<void(SessionDeviceEvents&, uint32_t result)> send;
};

// Msg is a pointer to the member of Res that holds the message, so one body serves each answer
// type. It needs that message to have requestID, deviceHandle and mResult.
template <class Res, auto Msg>
std::function<void(SessionDeviceEvents&, uint32_t)> bridgeAnswer()
{
    return [](SessionDeviceEvents& t, uint32_t result) {
        Res a;
        (a.*Msg).requestID = 88;
        (a.*Msg).deviceHandle = t.handle;
        (a.*Msg).mResult = result;
        t.sendSignal(a);
    };
}

TEST_F(SessionDeviceEvents, AFailedMediaResourceAnswerIsAFailureWithItsRowsText)
{
    const BridgeAnswerCase rows[] = {
        {"allocate media resource failure",
         bridgeAnswer<AllocateMediaResourceRes, &AllocateMediaResourceRes::varAllocateMediaResourceResMsg>()},
        {"deallocate media resource failure",
         bridgeAnswer<DeallocateMediaResourceRes, &DeallocateMediaResourceRes::varDeallocateMediaResourceResMsg>()},
        {"update media resource failure",
         bridgeAnswer<ModifyMediaResourceRes, &ModifyMediaResourceRes::varModifyMediaResourceResMsg>()},
        {"remove media resource connection failure",
         bridgeAnswer<DropParticipantRes, &DropParticipantRes::varDropParticipantResMsg>()},
        {"existing media resource request failure",
         bridgeAnswer<ExistingMediaResourceRes, &ExistingMediaResourceRes::varExistingMediaResourceResMsg>()},
    };
    for (const BridgeAnswerCase& row : rows) {
        SCOPED_TRACE(row.text);
        clearAll();
        // Each row gets the same result code, so the text is what tells the failures apart.
        row.send(*this, 0x8CCC009D);
        const Written f = onlyFrame(kPduFailure);
        EXPECT_EQ(f.requestId(), 88u);
        EXPECT_EQ(f.result(), 0x8CCC009Du);
        EXPECT_EQ(failureText(f), row.text);
    }
}

TEST_F(SessionDeviceEvents, AnAllocatedResourceAnswersWithItsIdAndBoundedData)
{
    AllocateMediaResourceRes a;
    auto& m = a.varAllocateMediaResourceResMsg;
    m.requestID = 89;
    m.deviceHandle = handle;
    m.mediaResourceID = 61;
    const std::vector<unsigned char> data(10, 0x42);
    m.passThruData.set(data.data(), 10);
    // The claimed length exceeds the 10 bytes held, and the frame must follow the bytes held.
    // mResult is left at its default, which must count as success and give event 181, not a
    // failure.
    m.dataLength = 4000;   // more than it holds
    sendSignal(a);
    const Written f = onlyFrame(kPduAllocateResponse);
    EXPECT_EQ(f.requestId(), 89u);
    EXPECT_EQ(f.result(), 0u);
    EXPECT_EQ(f.word(44), handle.mApiDeviceId);
    EXPECT_EQ(f.word(48), 61u);
    EXPECT_EQ(f.word(56), 10u);   // the data item's size: what the answer holds
}

}  // namespace

// The answer side of the device group: responses and events reach their
// builders under their PDUs, built frames are the bytes packed by hand from
// the layouts, and lists held beyond their room or beyond one frame are cut.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/QbeBatch.h"
#include "support/qbe/QbeMessages.h"
#include "tests/qbe/QbeEventFrames.h"

namespace {

using MakeObject = std::function<std::unique_ptr<CCtiApiObject>()>;
template <class C>
MakeObject make()
{
    return [] { return std::make_unique<C>(); };
}
std::string asString(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

struct Route {
    const char* name;
    MakeObject object;
    uint32_t objectId, pdu, fixed;
};
const Route kRoutes[] = {
    {"DeviceOpenResponse", make<CCtiApiDeviceOpenResponse>(), 27, 17, 28},
    {"DeviceRegisterResponse", make<CCtiApiDeviceRegisterResponse>(), 19, 19, 28},
    {"DeviceChangeEventFilterResponse", make<CCtiApiDeviceChangeEventFilterResponse>(), 21, 21, 16},
    {"DeviceCloseResponse", make<CCtiApiDeviceCloseResponse>(), 23, 23, 16},
    {"DeviceGetLineInfoResponse", make<CCtiApiDeviceGetLineInfoResponse>(), 99, 25, 12},
    {"DeviceDisplayStringResponse", make<CCtiApiDeviceDisplayStringResponse>(), 25, 27, 16},
    {"DeviceSetLampModeResponse", make<CCtiApiDeviceSetLampModeResponse>(), 29, 29, 16},
    {"GetDeviceInfoFetchResponse", make<CCtiApiGetDeviceInfoFetchResponse>(), 95, 95, 44},
    {"GetDeviceInfoCloseResponse", make<CCtiApiGetDeviceInfoCloseResponse>(), 97, 97, 8},
    {"DeviceDataPassThroughResponse", make<CCtiApiDeviceDataPassThroughResponse>(), 135, 135, 24},
    {"DeviceGetConfigInfoResponse", make<CCtiApiDeviceGetConfigInfoResponse>(), 195, 195, 16},
    {"DeviceGetDeviceStateResponse", make<CCtiApiDeviceGetDeviceStateRes>(), 209, 211, 20},
    {"DeviceGetSnapshotResponse", make<CCtiApiDeviceGetSnapshotResponse>(), 219, 218, 16},
    {"DeviceDNDSetResponse", make<CCtiApiDeviceDNDSetResponse>(), 244, 243, 16},
    {"DeviceGetDNDOptionResponse", make<CCtiApiDeviceGetDNDOptionResponse>(), 249, 248, 20},
    {"DeviceSetGetPortSupportResponse", make<CCtiApiDeviceSetGetPortSupportResponse>(), 279, 278, 16},
    {"DeviceHuntLogStatusUpdateResponse", make<CCtiApiDeviceHuntLogStatusUpdateResponse>(), 316, 315, 16},
    {"DeviceSetRTPForCallResponse", make<CCtiApiDeviceSetRTPForCallResponse>(), 165, 165, 16},
    {"DeviceAllocateMediaResourceResponse", make<CCtiApiDeviceAllocateMediaResourceResponse>(), 181, 181, 28},
    {"DeviceDeallocateMediaResourceResponse", make<CCtiApiDeviceDeallocateMediaResourceResponse>(), 184, 184, 16},
    {"DeviceUpdateMediaResourceResponse", make<CCtiApiDeviceUpdateMediaResourceResponse>(), 187, 187, 24},
    {"DeviceRemoveMediaConnectionResponse", make<CCtiApiDeviceRemoveMediaConnectionResponse>(), 190, 190, 16},
    {"DeviceExistingMediaResourceResponse", make<CCtiApiDeviceExistingMediaResourceResponse>(), 197, 199, 16},
    {"DeviceRegisteredEvent", make<CCtiApiDeviceRegisteredEvent>(), 13, 15, 80},
    {"DeviceClosedEvent", make<CCtiApiDeviceClosedEvent>(), 30, 30, 12},
    {"DeviceModeChangedEvent", make<CCtiApiDeviceModeChangedEvent>(), 31, 31, 12},
    {"DeviceDisplayChangedEvent", make<CCtiApiDeviceDisplayChangedEvent>(), 32, 32, 32},
    {"DeviceFeatureButtonPressedEvent", make<CCtiApiDeviceFeatureButtonPressedEvent>(), 33, 33, 16},
    {"DeviceKeyPressedEvent", make<CCtiApiDeviceKeyPressedEvent>(), 34, 34, 12},
    {"DeviceLampModeChangedEvent", make<CCtiApiDeviceLampModeChangedEvent>(), 35, 35, 20},
    {"DeviceRingModeChangedEvent", make<CCtiApiDeviceRingModeChangedEvent>(), 36, 36, 12},
    {"DeviceOutOfServiceEvent", make<CCtiApiDeviceOutOfServiceEvent>(), 112, 111, 12},
    {"DeviceInServiceEvent", make<CCtiApiDeviceInServiceEvent>(), 113, 112, 32},
    {"DeviceUnRegisteredEvent", make<CCtiApiDeviceUnRegisteredEvent>(), 14, 129, 40},
    {"DeviceSoftkeyPressedEvent", make<CCtiApiDeviceSoftkeyPressedEvent>(), 133, 132, 296},
    {"DeviceDataPassThroughEvent", make<CCtiApiDeviceDataPassThroughEvent>(), 136, 136, 20},
    {"DeviceIdleStateChangedEvent", make<CCtiApiDeviceIdleStateChangedEvent>(), 204, 206, 8},
    {"DeviceHeldStateChangedEvent", make<CCtiApiDeviceHeldStateChangedEvent>(), 207, 207, 8},
    {"DeviceAlertingStateChangedEvent", make<CCtiApiDeviceAlertingStateChangedEvent>(), 206, 208, 8},
    {"DeviceActiveStateChangedEvent", make<CCtiApiDeviceActiveStateChangedEvent>(), 205, 209, 8},
    {"DeviceSnapshotEvent", make<CCtiApiDeviceSnapshotEvent>(), 220, 219, 24},
    {"DeviceSnapshotCompletedEvent", make<CCtiApiDeviceSnapshotCompletedEvent>(), 221, 220, 12},
    {"DeviceWhisperStateChangedEvent", make<CCtiApiDeviceWhisperStateChangedEvent>(), 231, 230, 8},
    {"DeviceDNDStatusChangedEvent", make<CCtiApiDeviceDNDStatusChangedEvent>(), 245, 244, 12},
    {"DeviceDNDOptionChangedEvent", make<CCtiApiDeviceDNDOptionChangedEvent>(), 247, 246, 12},
    {"DeviceLineAssociatedInfoEvent", make<CCtiApiDeviceLineAssociatedInfoEvent>(), 257, 256, 32},
    {"DeviceHuntLogStatusChangedEvent", make<CCtiApiDeviceHuntLogStatusChangedEvent>(), 314, 313, 12},
    {"DeviceCallStartReceptionEvent", make<CCtiApiDeviceCallStartReceptionEvent>(), 90, 90, 72},
    {"DeviceCallStartTransmissionEvent", make<CCtiApiDeviceCallStartTransmissionEvent>(), 91, 91, 80},
    {"DeviceCallStopReceptionEvent", make<CCtiApiDeviceCallStopReceptionEvent>(), 92, 92, 32},
    {"DeviceCallStopTransmissionEvent", make<CCtiApiDeviceCallStopTransmissionEvent>(), 93, 93, 32},
    {"DeviceOpenLogicalChannelEvent", make<CCtiApiDeviceOpenLogicalChannelEvent>(), 163, 163, 36},
    {"DeviceMediaResourceAllocatedEvent", make<CCtiApiDeviceMediaResourceAllocatedEvent>(), 182, 182, 44},
    {"DeviceMediaResourceDeallocatedEvent", make<CCtiApiDeviceMediaResourceDeallocatedEvent>(), 185, 185, 16},
    {"DeviceMediaResourceUpdatedEvent", make<CCtiApiDeviceMediaResourceUpdatedEvent>(), 188, 188, 36},
    {"DeviceMediaConnectionAddedEvent", make<CCtiApiDeviceMediaConnectionAddedEvent>(), 191, 191, 20},
    {"DeviceMediaConnectionRemovedEvent", make<CCtiApiDeviceMediaConnectionRemovedEvent>(), 192, 192, 20},
    {"DeviceExistingMediaResourceEvent", make<CCtiApiDeviceExistingMediaResourceEvent>(), 193, 193, 56},
    {"DeviceExistingMediaResourceCompletedEvent", make<CCtiApiDeviceExistingMediaResourceCompletedEvent>(), 203, 205,
     8},
    {"DeviceCallReceptionKeyEvent", make<CCtiApiDeviceCallReceptionKeyEvent>(), 223, 221, 28},
    {"DeviceCallTransmissionKeyEvent", make<CCtiApiDeviceCallTransmissionKeyEvent>(), 222, 222, 28},
    {"DeviceOpenMediaPortForCallEvent", make<CCtiApiDeviceOpenMediaPortForCallEvent>(), 277, 276, 20},
    {"DeviceCallMultiMediaStreamsInfoEvent", make<CCtiApiDeviceCallMultiMediaStreamsInfoEvent>(), 303, 302, 32},
};

TEST(QbeDeviceMessages, EachObjectIdReachesItsBuilderUnderItsPdu)
{
    for (const Route& r : kRoutes) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<CCtiApiObject> o = r.object();
        EXPECT_EQ(o->mApiObjectID, r.objectId);
        const std::vector<uint8_t> frame = built(*o);
        ASSERT_GE(frame.size(), 32u);
        EXPECT_EQ(Qbe::load32(frame.data() + 16), r.pdu);
        EXPECT_EQ(Qbe::load32(frame.data() + 24), r.fixed);
        std::string why;
        const auto m = qbetest::decode(asString(frame), &why);
        ASSERT_TRUE(m) << why;
        EXPECT_EQ(m->name, r.name);
    }
}

void handleAt(HandFrame& f, uint32_t at, uint32_t first, uint32_t second)
{
    f.word(at, first);
    f.word(at + 4, second);
}
HandFrame answerFrame(uint32_t pdu, uint32_t fixed, uint32_t result = 0)
{
    HandFrame f(pdu, fixed);
    f.word(32, 7);
    f.word(36, result);
    handleAt(f, 40, 1, 2);
    return f;
}
HandFrame eventFrame(uint32_t pdu, uint32_t fixed)
{
    HandFrame f(pdu, fixed);
    handleAt(f, 32, 1, 2);
    return f;
}
HandFrame withWords(HandFrame f, uint32_t from, const std::vector<uint32_t>& words)
{
    for (size_t i = 0; i < words.size(); ++i) f.word(from + 4 * static_cast<uint32_t>(i), words[i]);
    return f;
}
template <class C>
std::unique_ptr<C> answer()
{
    auto o = std::make_unique<C>();
    o->mApiRequestID = 7;
    if constexpr (requires { o->mApiDeviceHandle; }) o->mApiDeviceHandle = CCtiApiDeviceHandle(1, 2);
    return o;
}
template <class C>
std::unique_ptr<C> onDevice()
{
    auto o = std::make_unique<C>();
    if constexpr (requires { o->mApiDeviceHandle; }) o->mApiDeviceHandle = CCtiApiDeviceHandle(1, 2);
    return o;
}
template <class C>
MakeObject with(std::function<std::unique_ptr<C>()> make, std::function<void(C&)> change)
{
    return [make, change]() -> std::unique_ptr<CCtiApiObject> {
        auto o = make();
        change(*o);
        return o;
    };
}

CCtiApiDeviceInfo sampleDevice()
{
    CCtiApiDeviceInfo d;
    d.mDeviceName = "SEP1";
    d.mDeviceType = 7;
    d.mbRegistrationAllowed = true;
    d.mDeviceId = 9;
    d.mAltScript = "alt";
    d.mDeviceTypeName = "Phone";
    d.mDNDOption = 1;
    d.mbBIBEnabled = true;
    d.mDeviceIpAddrMode = static_cast<CtiIpAddrMode>(2);
    d.mbIsVisitingDevice = true;
    return d;
}
// A device element for the client version and its three texts.
void packDeviceInfo(HandFrame& f, uint32_t refOff, const CCtiApiDeviceInfo& d, uint32_t version)
{
    const uint32_t size = version < 0x90000 ? 48 : version < 0xA0000 ? 60 : version < 0xB0000 ? 68 : 72;
    const uint32_t at = reserveZeros(f, size);
    f.word(at + 8, d.mDeviceType);
    f.word(at + 12, boolWord(d.mbRegistrationAllowed));
    f.word(at + 16, d.mDeviceId);
    f.word(at + 20, d.mDeviceLocale);
    f.word(at + 24, d.mProtocol);
    f.word(at + 28, boolWord(d.mbDeviceRestricted));
    if (size > 48) {
        f.word(at + 48, d.mDNDOption + 1);
        f.word(at + 52, d.mOutboundCallRollOverMode);
        f.word(at + 56, boolWord(d.mbBIBEnabled));
    }
    if (size > 60) {
        f.word(at + 60, d.mDeviceIpAddrMode);
        f.word(at + 64, d.mDeviceSupportsFeature);
    }
    if (size > 68) f.word(at + 68, boolWord(d.mbIsVisitingDevice));
    f.text(at, d.mDeviceName.c_str());
    f.text(at + 32, d.mAltScript.c_str());
    f.text(at + 40, d.mDeviceTypeName.c_str());
    structRef(f, refOff, at, size);
}
// Key bytes that tell the two halves of the record apart: 0x10, 0x11, ...
// in the key half and 0x80, 0x81, ... in the salt half.
std::string run(unsigned char first, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) out += static_cast<char>(first + i);
    return out;
}
template <class C>
MakeObject keyed(uint16_t keylen, uint16_t saltlen)
{
    return [keylen, saltlen]() -> std::unique_ptr<CCtiApiObject> {
        auto o = onDevice<C>();
        o->mCallHandle = CCtiApiCallHandle(5, 6);
        MediaEncryptionKeyInfo& k = o->mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo;
        k.algorithmID = DVN_AES_CM_128_HMAC_SHA1_80;
        k.keylen = keylen;
        k.saltlen = saltlen;
        for (uint32_t i = 0; i < SrtpKeyBytes::kSize; ++i) {
            k.keyData.key.bytes[i] = static_cast<unsigned char>(0x10 + i);
            k.keyData.salt.bytes[i] = static_cast<unsigned char>(0x80 + i);
        }
        k.isMKIPresent = 1;
        k.keyDerivationRate = 48;
        o->mCtiMediaEncryptionKeyInfo.securityIndicator = MEDIA_ENCRYPT_KEYS_UNAVAILABLE;
        return o;
    };
}
// A key event: the call 5|6 and the 40-byte key structure at 60, its key
// and salt bytes behind it.
HandFrame keyFrame(uint32_t pdu, const std::string& key, const std::string& salt)
{
    HandFrame f = withWords(eventFrame(pdu, 28), 40, {5, 6});
    const uint32_t at = reserveZeros(f, 40);
    f.word(at, 2);
    f.word(at + 4, static_cast<uint32_t>(key.size()));
    f.word(at + 8, static_cast<uint32_t>(salt.size()));
    f.bytes(at + 12, key);
    f.bytes(at + 20, salt);
    f.word(at + 28, 1);
    f.word(at + 32, 48);
    f.word(at + 36, 2);
    structRef(f, 48, at, 40);
    return f;
}

HandFrame openFrame(uint32_t version)
{
    HandFrame f = answerFrame(17, 28);
    packDeviceInfo(f, 48, sampleDevice(), version);
    return f;
}

TEST(QbeDeviceMessages, BuiltFramesAreTheHandPackedBytes)
{
    using Open = CCtiApiDeviceOpenResponse;
    using Option = CCtiApiDeviceGetDNDOptionResponse;
    using PassThrough = CCtiApiDeviceDataPassThroughResponse;
    using Fetch = CCtiApiGetDeviceInfoFetchResponse;
    using Snapshot = CCtiApiDeviceSnapshotEvent;
    using Registered = CCtiApiDeviceRegisteredEvent;
    using Unregistered = CCtiApiDeviceUnRegisteredEvent;
    using Reception = CCtiApiDeviceCallStartReceptionEvent;
    using Transmission = CCtiApiDeviceCallStartTransmissionEvent;
    using Existing = CCtiApiDeviceExistingMediaResourceEvent;
    using ReceptionKey = CCtiApiDeviceCallReceptionKeyEvent;
    using TransmissionKey = CCtiApiDeviceCallTransmissionKeyEvent;
    auto open = [] { return with<Open>(&answer<Open>, [](Open& o) { o.mApiDeviceInfo = sampleDevice(); }); };
    struct Case {
        const char* name;
        MakeObject object;
        uint32_t version;
        std::function<HandFrame()> expected;
    };
    const unsigned char data[] = {1, 2, 3};
    const Case cases[] = {
        // Responses.
        {"open: a 72-byte device from 0xB0000", open(), 0xB0000, [] { return openFrame(0xB0000); }},
        {"open: 68 bytes from 0xA0000", open(), 0xA0000, [] { return openFrame(0xA0000); }},
        {"open: 60 bytes from 0x90000", open(), 0x90000, [] { return openFrame(0x90000); }},
        {"open: 48 bytes below", open(), 0x80000, [] { return openFrame(0x80000); }},
        {"register: the open layout under its own PDU",
         with<CCtiApiDeviceRegisterResponse>(&answer<CCtiApiDeviceRegisterResponse>,
                                             [](auto& o) { o.mApiDeviceInfo = sampleDevice(); }),
         0xB0000,
         [] {
             HandFrame f = answerFrame(19, 28);
             packDeviceInfo(f, 48, sampleDevice(), 0xB0000);
             return f;
         }},
        {"close: the handle alone", [] { return answer<CCtiApiDeviceCloseResponse>(); }, 0x100000,
         [] { return answerFrame(23, 16); }},
        {"device information close: request id and result", [] { return answer<CCtiApiGetDeviceInfoCloseResponse>(); },
         0x100000,
         [] {
             HandFrame f(97, 8);
             f.word(32, 7);
             return f;
         }},
        {"line information: the enumeration handle at 40",
         with<CCtiApiDeviceGetLineInfoResponse>(&answer<CCtiApiDeviceGetLineInfoResponse>,
                                                [](auto& o) { o.mEnumHandle = 5; }),
         0x100000,
         [] {
             HandFrame f(25, 12);
             f.word(32, 7);
             f.word(40, 5);
             return f;
         }},
        {"configuration: type and ports",
         with<CCtiApiDeviceGetConfigInfoResponse>(&answer<CCtiApiDeviceGetConfigInfoResponse>,
                                                  [](auto& o) {
                                                      o.mDeviceType = 30;
                                                      o.mNumberOfPorts = 4;
                                                  }),
         0x100000,
         [] {
             HandFrame f(195, 16);
             f.word(32, 7);
             f.word(40, 30);
             f.word(44, 4);
             return f;
         }},
        {"device state at 48",
         with<CCtiApiDeviceGetDeviceStateRes>(&answer<CCtiApiDeviceGetDeviceStateRes>,
                                              [](auto& o) { o.mDeviceState = 3; }),
         0x100000, [] { return withWords(answerFrame(211, 20), 48, {3}); }},
        {"do-not-disturb option: call reject goes out as 2",
         with<Option>(&answer<Option>, [](auto& o) { o.mDNDOption = 1; }), 0x100000,
         [] { return withWords(answerFrame(248, 20), 48, {2}); }},
        {"do-not-disturb option: a failure sends 0",
         with<Option>(&answer<Option>,
                      [](auto& o) {
                          o.mDNDOption = 1;
                          o.mApiResult = 0x8CCC0001;
                      }),
         0x100000, [] { return answerFrame(248, 20, 0x8CCC0001); }},
        {"pass-through: the data at 56",
         with<PassThrough>(&answer<PassThrough>, [&data](auto& o) { o.mDataPassThrough.set(data, 3); }), 0x100000,
         [] {
             HandFrame f = answerFrame(135, 24);
             f.bytes(48, std::string("\1\2\3", 3));
             return f;
         }},
        {"device batch: no devices, two empty arrays and more to come",
         with<Fetch>(&answer<Fetch>, [](auto& o) { o.mbMore = true; }), 0xB0000,
         [] {
             HandFrame f(95, 44);
             f.word(32, 7);
             f.word(56, 0xFFFFFFFF);
             arrayRef(f, 40, 76, 0, 0, 72);
             arrayRef(f, 60, 76, 0, 0, 4);
             return f;
         }},
        {"device batch: two devices and their configuration behind them",
         with<Fetch>(&answer<Fetch>,
                     [](auto& o) {
                         o.mDeviceCnt = 2;
                         o.m_apiDeviceInfo[0] = sampleDevice();
                         o.m_apiDeviceInfo[1].mDeviceName = "SEP2";
                         o.mDeviceConfigInfo[0].mDeviceIpAddrMode = static_cast<CtiIpAddrMode>(1);
                         o.mDeviceConfigInfo[1].mDeviceIpAddrMode = static_cast<CtiIpAddrMode>(2);
                     }),
         0xA0000,
         [] {
             HandFrame f(95, 44);
             f.word(32, 7);
             const uint32_t at = reserveZeros(f, 2 * 68);
             CCtiApiDeviceInfo second;
             second.mDeviceName = "SEP2";
             // Each element's words, then the texts of both in element order.
             for (uint32_t i = 0; i < 2; ++i) {
                 const CCtiApiDeviceInfo& d = i == 0 ? sampleDevice() : second;
                 const uint32_t e = at + 68 * i;
                 f.word(e + 8, d.mDeviceType);
                 f.word(e + 12, boolWord(d.mbRegistrationAllowed));
                 f.word(e + 16, d.mDeviceId);
                 f.word(e + 48, d.mDNDOption + 1);
                 f.word(e + 56, boolWord(d.mbBIBEnabled));
                 f.word(e + 60, d.mDeviceIpAddrMode);
                 f.text(e, d.mDeviceName.c_str());
                 f.text(e + 32, d.mAltScript.c_str());
                 f.text(e + 40, d.mDeviceTypeName.c_str());
             }
             arrayRef(f, 40, at, static_cast<uint32_t>(f.size()) - at, 2, 68);
             const uint32_t config = reserveZeros(f, 8);
             f.word(config, 1);
             f.word(config + 4, 2);
             arrayRef(f, 60, config, 8, 2, 4);
             return f;
         }},
        {"allocate: no device data is an empty item at 60",
         with<CCtiApiDeviceAllocateMediaResourceResponse>(&answer<CCtiApiDeviceAllocateMediaResourceResponse>,
                                                          [](auto& o) { o.mMediaResourceId.mResourceID = 12; }),
         0x100000,
         [] {
             HandFrame f = withWords(answerFrame(181, 28), 48, {12});
             f.ref(52, 60, 0);
             return f;
         }},
        {"update: the device data at 56",
         with<CCtiApiDeviceUpdateMediaResourceResponse>(&answer<CCtiApiDeviceUpdateMediaResourceResponse>,
                                                        [&data](auto& o) { o.mDeviceData.set(data, 2); }),
         0x100000,
         [] {
             HandFrame f = answerFrame(187, 24);
             f.bytes(48, std::string("\1\2", 2));
             return f;
         }},
        // Device events.
        {"idle state: the handle alone", [] { return onDevice<CCtiApiDeviceIdleStateChangedEvent>(); }, 0x100000,
         [] { return eventFrame(206, 8); }},
        {"closed: the reason at 40",
         with<CCtiApiDeviceClosedEvent>(&onDevice<CCtiApiDeviceClosedEvent>, [](auto& o) { o.mReason = 5; }),
         0x100000, [] { return withWords(eventFrame(30, 12), 40, {5}); }},
        {"lamp: the instance before the mode",
         with<CCtiApiDeviceLampModeChangedEvent>(&onDevice<CCtiApiDeviceLampModeChangedEvent>,
                                                 [](auto& o) {
                                                     o.mLamp = 1;
                                                     o.mMode = 2;
                                                     o.mInstance = 3;
                                                 }),
         0x100000, [] { return withWords(eventFrame(35, 20), 40, {1, 3, 2}); }},
        {"do-not-disturb option: common profile goes out as 3",
         with<CCtiApiDeviceDNDOptionChangedEvent>(&onDevice<CCtiApiDeviceDNDOptionChangedEvent>,
                                                  [](auto& o) { o.mDNDOption = 2; }),
         0x100000, [] { return withWords(eventFrame(246, 12), 40, {3}); }},
        {"in service: its option plus one",
         with<CCtiApiDeviceInServiceEvent>(&onDevice<CCtiApiDeviceInServiceEvent>,
                                           [](auto& o) {
                                               o.mDeviceLocale = 4;
                                               o.mEncodingType = 3;
                                               o.mAltScript = "ja";
                                               o.mDNDStatus = true;
                                               o.mDNDOption = 0;
                                           }),
         0x100000,
         [] {
             HandFrame f = withWords(eventFrame(112, 32), 40, {4, 3});
             f.word(56, 0xFFFFFFFF);
             f.word(60, 1);
             f.text(48, "ja");
             return f;
         }},
        {"snapshot: three calls",
         with<Snapshot>(&onDevice<Snapshot>,
                        [](auto& o) {
                            o.mDeviceHandle = CCtiApiDeviceHandle(1, 2);
                            o.mCallCount = 3;
                            for (uint32_t i = 0; i < 3; ++i)
                                o.mDeviceSecurityInfo[i] = {CCtiApiCallHandle(5, 10 + i), i};
                        }),
         0x100000,
         [] {
             HandFrame f = eventFrame(219, 24);
             const uint32_t at = reserveZeros(f, 36);
             for (uint32_t i = 0; i < 3; ++i) {
                 handleAt(f, at + 12 * i, 5, 10 + i);
                 f.word(at + 12 * i + 8, i);
             }
             arrayRef(f, 40, at, 36, 3, 12);
             return f;
         }},
        {"snapshot: no calls",
         with<Snapshot>(&onDevice<Snapshot>, [](auto& o) { o.mDeviceHandle = CCtiApiDeviceHandle(1, 2); }), 0x100000,
         [] {
             HandFrame f = eventFrame(219, 24);
             arrayRef(f, 40, 56, 0, 0, 12);
             return f;
         }},
        {"display: the text and its wide form",
         with<CCtiApiDeviceDisplayChangedEvent>(&onDevice<CCtiApiDeviceDisplayChangedEvent>,
                                                [](auto& o) {
                                                    o.mDisplayString = "abc";
                                                    o.mUnicodeDisplayString = L"abc";
                                                }),
         0x100000,
         [] {
             HandFrame f = eventFrame(32, 32);
             f.text(40, "abc");
             f.wide(48, u"abc", 4);
             return f;
         }},
        {"line associated: four strings in order",
         with<CCtiApiDeviceLineAssociatedInfoEvent>(&onDevice<CCtiApiDeviceLineAssociatedInfoEvent>,
                                                    [](auto& o) {
                                                        o.mDeviceName = "SEP1";
                                                        o.mLineDir = "1000";
                                                        o.mVMPilotDir = "8000";
                                                    }),
         0x100000,
         [] {
             HandFrame f(256, 32);
             f.text(32, "SEP1");
             f.text(40, "1000");
             f.text(48, "");
             f.text(56, "8000");
             return f;
         }},
        {"registered: a 68-byte device and no control flags for 0xA0000",
         with<Registered>(&onDevice<Registered>,
                          [](auto& o) {
                              o.mDeviceInfo = sampleDevice();
                              o.mLoginUserId = L"al";
                              o.mReason = 2;
                              o.mDeviceControlFlags = 9;
                              const unsigned char v6[] = {0xFE, 0x80};
                              o.mIPv6Addr.set(v6, 2);
                          }),
         0xA0000,
         [] {
             HandFrame f(15, 80);
             f.word(68, 2);
             packDeviceInfo(f, 32, sampleDevice(), 0xA0000);
             f.wide(48, u"al", 3);
             f.bytes(88, std::string("\xFE\x80", 2));
             return f;
         }},
        {"registered: 72 bytes and the control flags for 0xB0000",
         with<Registered>(&onDevice<Registered>,
                          [](auto& o) {
                              o.mDeviceInfo = sampleDevice();
                              o.mDeviceControlFlags = 9;
                              o.mbInCtrlList = true;
                          }),
         0xB0000,
         [] {
             HandFrame f(15, 80);
             f.word(64, 0xFFFFFFFF);
             f.word(108, 9);
             packDeviceInfo(f, 32, sampleDevice(), 0xB0000);
             f.wide(48, u"", 1);
             f.bytes(88, "");
             return f;
         }},
        {"unregistered: control flags from 0xB0000 only",
         with<Unregistered>(&onDevice<Unregistered>, [](auto& o) { o.mDeviceControlFlags = 9; }), 0xA0000,
         [] {
             HandFrame f(129, 40);
             packDeviceInfo(f, 32, CCtiApiDeviceInfo(), 0xA0000);
             f.wide(44, u"", 1);
             return f;
         }},
        {"unregistered for 0xB0000",
         with<Unregistered>(&onDevice<Unregistered>, [](auto& o) { o.mDeviceControlFlags = 9; }), 0xB0000,
         [] {
             HandFrame f(129, 40);
             f.word(68, 9);
             packDeviceInfo(f, 32, CCtiApiDeviceInfo(), 0xB0000);
             f.wide(44, u"", 1);
             return f;
         }},
        // Media events.
        {"start reception: an empty IPv6 address points behind its structure",
         with<Reception>(&onDevice<Reception>,
                         [](auto& o) {
                             o.mCallHandle = CCtiApiCallHandle(5, 6);
                             o.mRtpDestination = {0x0100007F, 4000};
                             o.mMillisecondPacketSize = 20;
                             o.mCompressionType = 4;
                             o.mbUseEchoCancellation = true;
                             o.mBitRate = 64;
                             o.mMediaDeviceName = "CTIP1";
                             o.mMediaResourceID.mResourceID = 3;
                             o.mMediaConnectionType = 1;
                             o.mRtpDestinationV6.mRtpPortNumber = 4002;
                             o.mMediaIPAddrMode = static_cast<CtiIpAddrMode>(1);
                         }),
         0x100000,
         [] {
             HandFrame f = withWords(eventFrame(90, 72), 40, {5, 6, 0x0100007F, 4000, 20, 4, 0xFFFFFFFF, 64});
             f.word(80, 3);
             f.word(84, 1);
             f.word(100, 1);
             f.text(72, "CTIP1");
             const uint32_t at = reserveZeros(f, 12);
             f.ref(at, at + 12, 0);
             f.word(at + 8, 4002);
             structRef(f, 88, at, 12);
             return f;
         }},
        {"start transmission: a 0x80000 client still gets the IPv6 destination and mode",
         with<Transmission>(&onDevice<Transmission>,
                            [](auto& o) {
                                const unsigned char v6[16] = {0x20, 0x01};
                                o.mRtpDestinationV6.mIpAddr.set(v6, 16);
                                o.mMediaIPAddrMode = static_cast<CtiIpAddrMode>(2);
                                o.mMaxFramesPerPacket = 2;
                            }),
         0x80000,
         [] {
             HandFrame f = eventFrame(91, 80);
             f.word(72, 2);
             f.word(108, 2);
             f.text(80, "");
             const uint32_t at = reserveZeros(f, 12);
             f.bytes(at, std::string("\x20\x01", 2) + std::string(14, '\0'));
             structRef(f, 96, at, 12);
             return f;
         }},
        {"existing resource: three call ids in order",
         with<Existing>(&onDevice<Existing>,
                        [](auto& o) {
                            o.mMediaResourceId.mResourceID = 8;
                            o.mMediaResourceName = "conf";
                            o.mNumberOfConnections = 3;
                            o.mConnectionCiList[0] = 11;
                            o.mConnectionCiList[1] = 12;
                            o.mConnectionCiList[2] = 13;
                            o.mConnectionCISize = 4;
                        }),
         0x100000,
         [] {
             HandFrame f = withWords(eventFrame(193, 56), 40, {8});
             f.word(80, 3);
             f.word(84, 4);
             f.text(48, "conf");
             f.bytes(60, "");
             f.bytes(72, std::string("\x0B\0\0\0\x0C\0\0\0\x0D\0\0\0", 12));
             return f;
         }},
        {"connection added: no reason at 44",
         with<CCtiApiDeviceMediaConnectionAddedEvent>(&onDevice<CCtiApiDeviceMediaConnectionAddedEvent>,
                                                      [](auto& o) {
                                                          o.mReason = 5;
                                                          o.mConnectionCi = 77;
                                                      }),
         0x100000, [] { return withWords(eventFrame(191, 20), 48, {77}); }},
        {"connection removed: its reason at 44",
         with<CCtiApiDeviceMediaConnectionRemovedEvent>(&onDevice<CCtiApiDeviceMediaConnectionRemovedEvent>,
                                                        [](auto& o) {
                                                            o.mReason = 5;
                                                            o.mConnectionCi = 77;
                                                        }),
         0x100000, [] { return withWords(eventFrame(192, 20), 44, {5, 77}); }},
        {"transmission key: a 16-byte key and a 14-byte salt", keyed<TransmissionKey>(16, 14), 0x100000,
         [] { return keyFrame(222, run(0x10, 16), run(0x80, 14)); }},
        {"reception key: the same layout under its own PDU, also for a 0x80000 client",
         keyed<ReceptionKey>(16, 14), 0x80000, [] { return keyFrame(221, run(0x10, 16), run(0x80, 14)); }},
        {"reception key: no key gives empty items behind the structure", keyed<ReceptionKey>(0, 0), 0x100000,
         [] { return keyFrame(221, "", ""); }},
        {"transmission key: a key length of 40 sends the key half's 32 bytes, the salt from its own half",
         keyed<TransmissionKey>(40, 14), 0xB0000, [] { return keyFrame(222, run(0x10, 32), run(0x80, 14)); }},
        {"reception key: both lengths of 40 send 32 bytes each", keyed<ReceptionKey>(40, 40), 0x100000,
         [] { return keyFrame(221, run(0x10, 32), run(0x80, 32)); }},
        {"streams: an empty list is an array of none",
         [] { return onDevice<CCtiApiDeviceCallMultiMediaStreamsInfoEvent>(); }, 0x100000,
         [] {
             HandFrame f = eventFrame(302, 32);
             arrayRef(f, 48, 64, 0, 0, 84);
             return f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(built(*c.object(), c.version), c.expected().b);
    }
}

// Sizes the layouts state, read off the built frames.
TEST(QbeDeviceMessages, TheStatedSizes)
{
    for (const Route& r : kRoutes) {
        const std::vector<uint8_t> b = built(*r.object());
        if (r.fixed == 8 && r.name != std::string("GetDeviceInfoCloseResponse")) {
            EXPECT_EQ(b.size(), 40u) << r.name;
        }
        if (r.fixed == 12 && r.name != std::string("DeviceGetLineInfoResponse")) {
            EXPECT_EQ(b.size(), 44u) << r.name;
        }
    }
    CCtiApiDeviceSnapshotEvent snapshot;
    snapshot.mCallCount = 3;
    const std::vector<uint8_t> s = built(snapshot);
    EXPECT_EQ(Qbe::load32(s.data() + 28), 36u);
    EXPECT_EQ(s.size(), 92u);
    CCtiApiDeviceDisplayChangedEvent display;
    display.mDisplayString = "abc";
    display.mUnicodeDisplayString = L"abc";
    EXPECT_EQ(built(display).size(), 76u);

    // A 16-byte key and a 14-byte salt: structure {60, 70, 40}, key {100, 16},
    // salt {116, 14}, 130 bytes in all.
    const std::vector<uint8_t> k = built(*keyed<CCtiApiDeviceCallTransmissionKeyEvent>(16, 14)());
    ASSERT_EQ(k.size(), 130u);
    const uint32_t keyItems[] = {60, 70, 40};
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Qbe::load32(k.data() + 48 + 4 * i), keyItems[i]) << i;
    EXPECT_EQ(Qbe::load32(k.data() + 72), 100u);
    EXPECT_EQ(Qbe::load32(k.data() + 76), 16u);
    EXPECT_EQ(Qbe::load32(k.data() + 80), 116u);
    EXPECT_EQ(Qbe::load32(k.data() + 84), 14u);

    // Every party of an empty soft-key event still carries its items.
    std::string why;
    const auto m = qbetest::decode(asString(built(CCtiApiDeviceSoftkeyPressedEvent())), &why);
    ASSERT_TRUE(m) << why;
    for (const char* p : {"mCallingPartyInfo", "mCalledPartyInfo", "mOriginalCalledPartyInfo",
                          "mLastRedirectingPartyInfo"}) {
        EXPECT_EQ(m->items.at(std::string(p) + ".dn").second, 1u) << p;
        EXPECT_EQ(m->items.at(std::string(p) + ".url.user").second, 1u) << p;
        EXPECT_EQ(m->items.at(std::string(p) + ".unmodifiedUrl.host").second, 1u) << p;
        EXPECT_EQ(m->elementSizes.at(p), 44u);
    }
    EXPECT_EQ(m->items.at("mLastRedirectingDisplayName.unicodeDisplayName").second, 2u);
}

// The completed snapshot ends with 0 at 40 whatever the buffer held.
TEST(QbeDeviceMessages, ASnapshotCompletedEventClearsItsReservedWord)
{
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    std::fill(out.mBuffer, out.mBuffer + 64, 0xAB);
    CCtiApiDeviceSnapshotCompletedEvent e;
    e.mDeviceHandle = CCtiApiDeviceHandle(1, 2);
    ASSERT_EQ(codec.Build(&out, &e), 0u);
    EXPECT_EQ(out.mMsgSize, 44u);
    EXPECT_EQ(wordAt(out, 40), 0u);
    EXPECT_EQ(wordAt(out, 32), 1u);
}

// Counts above their lists go out as the lists' sizes, with a trace line.
TEST(QbeDeviceMessages, CountsAboveTheirListsAreSentAsTheirSize)
{
    TraceRecorder trace;
    auto snapshot = std::make_unique<CCtiApiDeviceSnapshotEvent>();
    snapshot->mCallCount = 201;
    const std::vector<uint8_t> s = built(*snapshot);
    EXPECT_EQ(Qbe::load32(s.data() + 48), 200u);
    EXPECT_EQ(Qbe::load32(s.data() + 44), 2400u);
    EXPECT_TRUE(trace.has("QBE array count 201 above the 200 entries held; 200 sent"));

    CCtiApiDeviceExistingMediaResourceEvent existing;
    existing.mNumberOfConnections = 33;
    for (uint32_t i = 0; i < 32; ++i) existing.mConnectionCiList[i] = i;
    const std::vector<uint8_t> e = built(existing);
    EXPECT_EQ(Qbe::load32(e.data() + 76), 128u);
    EXPECT_EQ(Qbe::load32(e.data() + 80), 32u);
    EXPECT_TRUE(trace.has("QBE array count 33 above the 32 entries held; 32 sent"));
    EXPECT_TRUE(qbetest::decode(asString(e)));
}

// A key length above its half is sent as 32 with a trace line that names
// the lengths and holds no key byte; the test client refuses a key item
// above 32 bytes.
TEST(QbeDeviceMessages, AKeyLengthAboveItsHalfIsSentAsThirtyTwo)
{
    TraceRecorder trace;
    const std::vector<uint8_t> b = built(*keyed<CCtiApiDeviceCallReceptionKeyEvent>(40, 14)());
    EXPECT_TRUE(trace.has("QBE key length 40 and salt length 14 above the 32 bytes held; 32 and 14 sent"));
    std::string why;
    const auto m = qbetest::decode(asString(b), &why);
    ASSERT_TRUE(m) << why;
    EXPECT_EQ(m->word("mCtiMediaEncryptionKeyInfo.keylen"), 32u);
    EXPECT_EQ(m->text("mCtiMediaEncryptionKeyInfo.key"), run(0x10, 32));
    EXPECT_EQ(m->text("mCtiMediaEncryptionKeyInfo.salt"), run(0x80, 14));

    // The same frame packed by hand with a 40-byte key item.
    HandFrame f = keyFrame(221, run(0x10, 40), run(0x80, 14));
    f.seal();
    EXPECT_FALSE(qbetest::decode(asString(f.b), &why));
    EXPECT_NE(why.find("mCtiMediaEncryptionKeyInfo.key: bytes above the item's capacity"), std::string::npos) << why;
}

// A hundred devices with long names do not fit one frame: the codec says
// how many do, and a batch handed over too full is cut at its last whole
// device with the configuration array carrying the same count.
TEST(QbeDeviceMessages, ADeviceBatchFitsOneFrameAndTheCodecSaysHowMany)
{
    auto fetch = std::make_unique<CCtiApiGetDeviceInfoFetchResponse>();
    for (CCtiApiDeviceInfo& d : fetch->m_apiDeviceInfo) {
        d.mDeviceName = std::string(128, 'n').c_str();
        d.mAltScript = std::string(20, 'a').c_str();
        d.mDeviceTypeName = std::string(99, 't').c_str();
    }
    const uint32_t fit = QbeBatch::devicesThatFit(fetch->m_apiDeviceInfo, 100, 0xB0000);
    EXPECT_GT(fit, 10u);
    EXPECT_LT(fit, 100u);
    fetch->mDeviceCnt = fit;
    {
        TraceRecorder trace;
        const std::vector<uint8_t> b = built(*fetch, 0xB0000);
        EXPECT_EQ(Qbe::load32(b.data() + 48), fit);
        EXPECT_EQ(Qbe::load32(b.data() + 68), fit);
        EXPECT_FALSE(trace.has("left out"));
    }
    TraceRecorder trace;
    fetch->mDeviceCnt = 100;
    const std::vector<uint8_t> cut = built(*fetch, 0xB0000);
    EXPECT_LE(cut.size(), 16384u);
    EXPECT_EQ(Qbe::load32(cut.data() + 48), fit);
    EXPECT_EQ(Qbe::load32(cut.data() + 68), fit);
    EXPECT_EQ(Qbe::load32(cut.data() + 64), 4 * fit);
    EXPECT_TRUE(trace.has("QBE device batch of 100: the frame holds " + std::to_string(fit)));
    std::string why;
    EXPECT_TRUE(qbetest::decode(asString(cut), &why)) << why;
    EXPECT_EQ(QbeBatch::devicesThatFit(fetch->m_apiDeviceInfo, 3, 0xB0000), 3u);
}

// The test client's device requests, packed from its layouts, are frames
// the codec reads to the values given.
TEST(QbeDeviceMessages, TheTestClientsDeviceRequestsParse)
{
    const char* names[] = {"DeviceOpenRequest", "DeviceRegisterRequest", "DeviceChangeEventFilterRequest",
                           "DeviceCloseRequest", "DeviceGetLineInfoRequest", "DeviceDisplayStringRequest",
                           "DeviceSetLampModeRequest", "DeviceDataPassThroughRequest", "DeviceGetConfigInfoRequest",
                           "DeviceGetDeviceStateRequest", "DeviceGetSnapshotRequest", "DeviceDNDSetRequest",
                           "DeviceGetDNDOptionRequest", "DeviceSetGetPortSupportRequest",
                           "DeviceHuntLogStatusUpdateRequest", "DeviceSetRTPForCallRequest",
                           "DeviceAllocateMediaResourceRequest", "DeviceDeallocateMediaResourceRequest",
                           "DeviceUpdateMediaResourceRequest", "DeviceRemoveMediaConnectionRequest",
                           "DeviceExistingMediaResourceRequest"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        qbetest::Message v;
        v.with("mApiRequestID", 7u).with("mApiDeviceHandle", 1, 2).with("mDeviceName", "SEP1");
        const std::string frame = qbetest::encode(name, v);
        ASSERT_FALSE(frame.empty());
        CQBEInterface codec;
        QbeRequestArea area;
        EXPECT_EQ(codec.Parse(frame.data(), frame.size(), area), 0u);
        const auto* request = dynamic_cast<const CCtiApiObject_Request*>(area.object());
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->mApiRequestID, 7u);
    }

    qbetest::Message open;
    open.with("mApiRequestID", 3u).with("mDeviceName", "SEP0001").with("mSoftkeysApplicationID", 9u);
    for (uint32_t i = 0; i < 33; ++i) open.with("mDeviceEventFilter.w" + std::to_string(i), i % 2 ? 1u : 0xFFFFFFFFu);
    const std::string frame = qbetest::encode("DeviceOpenRequest", open);
    CQBEInterface codec;
    QbeRequestArea area;
    ASSERT_EQ(codec.Parse(frame.data(), frame.size(), area), 0u);
    const auto* o = area.as<CCtiApiDeviceOpenRequest>();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(std::string(o->mDeviceName.c_str()), "SEP0001");
    EXPECT_EQ(o->mSoftkeysApplicationID, 9u);
    EXPECT_TRUE(o->mDeviceEventFilter.bDeviceModeChanged);
    EXPECT_FALSE(o->mDeviceEventFilter.bKeyPressed);   // the word 1 is false

    qbetest::Message lamp;
    lamp.with("mApiRequestID", 4u).with("mApiDeviceHandle", 1, 2).with("mLamp", 1u).with("mInstance", 2u).with(
        "mLampMode", 3u);
    const std::string l = qbetest::encode("DeviceSetLampModeRequest", lamp);
    ASSERT_EQ(codec.Parse(l.data(), l.size(), area), 0u);
    const auto* lr = area.as<CCtiApiDeviceSetLampModeRequest>();
    ASSERT_NE(lr, nullptr);
    EXPECT_EQ(lr->mInstance, 2u);
    EXPECT_EQ(lr->mLampMode, 3u);
    EXPECT_EQ(lr->mApiDeviceHandle.mApiDeviceId, 2u);
}

}  // namespace

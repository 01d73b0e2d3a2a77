// The answer side of the device group: the responses to device, media
// resource and RTP requests, the device events, and the media events of
// devices whose media the client terminates.

#include <algorithm>

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/QbeBatch.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeParties.h"

namespace {

using namespace QbeWire;
using namespace QbeParties;
using QbeShape::ResultResponse;

// A do-not-disturb option goes out plus one (ringer off 1, call reject 2,
// common profile 3).
constexpr WordMap kOptionPlusOne = &QbeElem_DeviceInfo::dndOption;
constexpr WordMap kOptionRead = &QbeElem_DeviceInfo::dndOptionRead;

// ---- responses

// Request id, result and the device handle at 40; more fields after.
template <class C, uint32_t Pdu, uint32_t Fixed = 48, auto... More>
struct DeviceResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = Fixed;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), handle(40, &Class::mApiDeviceHandle), More...);
};

// Request id, result and fields of a response that names no device handle.
template <class C, uint32_t Pdu, uint32_t Fixed, auto... More>
struct PlainResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = Fixed;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), More...);
};

template <class C, uint32_t Pdu>
struct DeviceInfoResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 60;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), handle(40, &Class::mApiDeviceHandle),
                        element<QbeElem_DeviceInfo>(48, &Class::mApiDeviceInfo));
};

struct QbeMsg_DeviceGetSnapshotResponse {
    using Class = CCtiApiDeviceGetSnapshotResponse;
    static constexpr uint32_t kPdu = 218, kFixedPart = 48;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), handle(40, &Class::mDeviceHandle));
};

// The option is sent only with a result of 0.
struct QbeMsg_DeviceGetDNDOptionResponse {
    using Class = CCtiApiDeviceGetDNDOptionResponse;
    static constexpr uint32_t kPdu = 248, kFixedPart = 52;
    static bool succeeded(const Class& o) { return o.mApiResult == 0; }
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), handle(40, &Class::mApiDeviceHandle),
                        when(&succeeded, word(48, &Class::mDNDOption, kAll, kOptionPlusOne, kOptionRead)));
};

// The devices of a batch with their texts, then one configuration entry
// per device. A batch handed over too full is cut at its last whole device
// and both arrays carry the same count.
struct QbeMsg_GetDeviceInfoFetchResponse {
    using Class = CCtiApiGetDeviceInfoFetchResponse;
    static constexpr uint32_t kPdu = 95, kFixedPart = 76;
    static constexpr uint32_t kHeld = 100;

    static void devicesAndConfig(BuildContext& c, uint64_t base, const Class& o)
    {
        uint32_t n = o.mDeviceCnt;
        if (n > kHeld) {
            QbeTrace::tracef(Qbe::kTraceError, "QBE array count %u above the %u entries held; %u sent", n, kHeld,
                             kHeld);
            n = kHeld;
        }
        const uint32_t fit = c.w.isMeasuring() ? n : QbeBatch::devicesThatFit(o.m_apiDeviceInfo, n, c.version);
        if (fit < n)
            QbeTrace::tracef(Qbe::kTraceError, "QBE device batch of %u: the frame holds %u, the rest is left out", n,
                             fit);
        const uint32_t size = QbeElem_DeviceInfo::fixedSize(c.version);
        uint32_t at = c.w.position();
        if (fit && !c.w.reserve(fit * size, at)) return;
        for (uint32_t i = 0; i < fit; ++i)
            buildFields(c, uint64_t{at} + uint64_t{i} * size, size, QbeElem_DeviceInfo::fields, o.m_apiDeviceInfo[i]);
        c.w.put32(base + 40, at);
        c.w.put32(base + 44, c.w.position() - at);
        c.w.put32(base + 48, fit);
        c.w.put32(base + 52, size);
        uint32_t config = c.w.position();
        if (fit && !c.w.reserve(4 * fit, config)) return;
        for (uint32_t i = 0; i < fit; ++i)
            buildFields(c, uint64_t{config} + 4 * i, 4, QbeElem_DeviceConfigInfo::fields, o.mDeviceConfigInfo[i]);
        c.w.put32(base + 60, config);
        c.w.put32(base + 64, 4 * fit);
        c.w.put32(base + 68, fit);
        c.w.put32(base + 72, 4);
    }
    // The reverse, for a client: both arrays, at most the entries held.
    static uint32_t readDevicesAndConfig(const ReadContext& c, uint64_t base, Class& o)
    {
        const QbeFrameView& v = c.v;
        const uint32_t at = v.fixedWord(static_cast<uint32_t>(base) + 40), size = v.fixedWord(static_cast<uint32_t>(base) + 52);
        const uint32_t n = std::min<uint32_t>(v.fixedWord(static_cast<uint32_t>(base) + 48), kHeld);
        if (uint32_t e = v.validate(at, v.fixedWord(static_cast<uint32_t>(base) + 44))) return e;
        for (uint32_t i = 0; i < n; ++i) {
            const uint64_t p = uint64_t{at} + uint64_t{i} * size;
            if (p > 0xFFFFFFFFu) return QbeResult::kItemOutsideVariablePart;
            if (uint32_t e = v.validate(static_cast<uint32_t>(p), size)) return e;
            if (uint32_t e = readFields(c, p, QbeElem_DeviceInfo::fields, o.m_apiDeviceInfo[i], false)) return e;
        }
        const uint32_t config = v.fixedWord(static_cast<uint32_t>(base) + 60);
        const uint32_t configs = std::min<uint32_t>(v.fixedWord(static_cast<uint32_t>(base) + 68), n);
        if (uint32_t e = v.validate(config, v.fixedWord(static_cast<uint32_t>(base) + 64))) return e;
        if (uint32_t e = v.validate(config, 4 * configs)) return e;
        for (uint32_t i = 0; i < configs; ++i)
            readFields(c, uint64_t{config} + 4 * i, QbeElem_DeviceConfigInfo::fields, o.mDeviceConfigInfo[i], false);
        o.mDeviceCnt = n;
        return QbeResult::kOk;
    }
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), flag(56, &Class::mbMore),
                                                   custom<Class>(&devicesAndConfig, &readDevicesAndConfig));
};

using Allocate = CCtiApiDeviceAllocateMediaResourceResponse;
using Update = CCtiApiDeviceUpdateMediaResourceResponse;
using Config = CCtiApiDeviceGetConfigInfoResponse;
using State = CCtiApiDeviceGetDeviceStateRes;
using PassThrough = CCtiApiDeviceDataPassThroughResponse;
using LineInfo = CCtiApiDeviceGetLineInfoResponse;

// ---- device events

template <class C, uint32_t Pdu, uint32_t Fixed = 40, auto... More>
struct DeviceEvent {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = Fixed;
    static constexpr auto fields = QbeWire::list(handle(32, &Class::mApiDeviceHandle), More...);
};

struct QbeMsg_DeviceSnapshotEvent {
    using Class = CCtiApiDeviceSnapshotEvent;
    static constexpr uint32_t kPdu = 219, kFixedPart = 56;
    static constexpr auto fields = QbeWire::list(
        handle(32, &Class::mDeviceHandle),
        array<QbeElem_DeviceSecurityInfo>(40, &Class::mCallCount, &Class::mDeviceSecurityInfo));
};
struct QbeMsg_DeviceSnapshotCompletedEvent {
    using Class = CCtiApiDeviceSnapshotCompletedEvent;
    static constexpr uint32_t kPdu = 220, kFixedPart = 44;
    static constexpr auto fields = QbeWire::list(handle(32, &Class::mDeviceHandle));
};

// Four parties, each number element built from the record's one URL.
struct QbeMsg_DeviceSoftkeyPressedEvent {
    using Class = CCtiApiDeviceSoftkeyPressedEvent;
    static constexpr uint32_t kPdu = 132, kFixedPart = 328;
    static constexpr uint32_t F = kFixedPart;
    static constexpr auto fields = QbeWire::join(
        QbeWire::list(handle(32, &Class::mApiDeviceHandle), word(40, &Class::mSoftkeyID),
                        handle(44, &Class::mGlobalCallHandle), handle(52, &Class::mCallHandle),
                        word(60, &Class::mCallState)),
        spread<NumberPi, F, 160, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<NamePi, F, 164, 8>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingDisplayName),
        spread<Locale, F, 256, 4>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                  &Class::mOriginalCalledPartyName, &Class::mLastRedirectingDisplayName),
        numberAndName<F, 64>(&Class::mCallingPartyInfo, &Class::mCallingPartyName),
        numberAndName<F, 80>(&Class::mCalledPartyInfo, &Class::mCalledPartyName),
        numberAndName<F, 96>(&Class::mOriginalCalledPartyInfo, &Class::mOriginalCalledPartyName),
        numberAndName<F, 112>(&Class::mLastRedirectingPartyInfo, &Class::mLastRedirectingDisplayName),
        spread<Unmodified, F, 128, 8>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                      &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        spread<WideName, F, 192, 16>(&Class::mCallingPartyName, &Class::mCalledPartyName,
                                     &Class::mOriginalCalledPartyName, &Class::mLastRedirectingDisplayName),
        spread<PartyDn, F, 272, 12>(&Class::mCallingPartyInfo, &Class::mCalledPartyInfo,
                                    &Class::mOriginalCalledPartyInfo, &Class::mLastRedirectingPartyInfo),
        QbeWire::list(text(320, &Class::mGlobalizedCallingPartyNumber)));
};

struct QbeMsg_DeviceLineAssociatedInfoEvent {
    using Class = CCtiApiDeviceLineAssociatedInfoEvent;
    static constexpr uint32_t kPdu = 256, kFixedPart = 64;
    static constexpr auto fields = QbeWire::list(text(32, &Class::mDeviceName), text(40, &Class::mLineDir),
                                                   text(48, &Class::mLinePartition), text(56, &Class::mVMPilotDir));
};

// Control flags are known to clients from 11.0 on.
constexpr Versions kControlFlags = since(QbeVersion::kB_0);

struct QbeMsg_DeviceRegisteredEvent {
    using Class = CCtiApiDeviceRegisteredEvent;
    static constexpr uint32_t kPdu = 15, kFixedPart = 112;
    static constexpr auto fields = QbeWire::list(
        element<QbeElem_DeviceInfo>(32, &Class::mDeviceInfo), flag(44, &Class::mbHotelingAllowed),
        wide(48, &Class::mLoginUserId), flag(64, &Class::mbInCtrlList), word(68, &Class::mReason),
        word(72, &Class::mTerminateMedia), word(76, &Class::mEncodingType), word(80, &Class::mCtiControl),
        word(84, &Class::mIPv4Addr), bytes(88, &Class::mIPv6Addr), word(96, &Class::mActiveIpAddrMode),
        word(100, &Class::mUserDeviceCapabilityPolicy), word(104, &Class::mAppDeviceCapabilityPolicy),
        word(108, &Class::mDeviceControlFlags, kControlFlags));
};

struct QbeMsg_DeviceUnRegisteredEvent {
    using Class = CCtiApiDeviceUnRegisteredEvent;
    static constexpr uint32_t kPdu = 129, kFixedPart = 72;
    static constexpr auto fields =
        QbeWire::list(element<QbeElem_DeviceInfo>(32, &Class::mDeviceInfo), wide(44, &Class::mLoginUserId),
                        flag(60, &Class::mbInCtrlList), word(64, &Class::mReason),
                        word(68, &Class::mDeviceControlFlags, kControlFlags));
};

using Closed = CCtiApiDeviceClosedEvent;
using OutOfService = CCtiApiDeviceOutOfServiceEvent;
using Mode = CCtiApiDeviceModeChangedEvent;
using Key = CCtiApiDeviceKeyPressedEvent;
using Ring = CCtiApiDeviceRingModeChangedEvent;
using DndStatus = CCtiApiDeviceDNDStatusChangedEvent;
using DndOption = CCtiApiDeviceDNDOptionChangedEvent;
using HuntLog = CCtiApiDeviceHuntLogStatusChangedEvent;
using Button = CCtiApiDeviceFeatureButtonPressedEvent;
using Lamp = CCtiApiDeviceLampModeChangedEvent;
using Display = CCtiApiDeviceDisplayChangedEvent;
using InService = CCtiApiDeviceInServiceEvent;
using Data = CCtiApiDeviceDataPassThroughEvent;

struct QbeMsg_DeviceDNDOptionChangedEvent {
    using Class = DndOption;
    static constexpr uint32_t kPdu = 246, kFixedPart = 44;
    static constexpr auto fields =
        QbeWire::list(handle(32, &Class::mApiDeviceHandle), word(40, &Class::mDNDOption, kAll, kOptionPlusOne, kOptionRead));
};
struct QbeMsg_DeviceInServiceEvent {
    using Class = InService;
    static constexpr uint32_t kPdu = 112, kFixedPart = 64;
    static constexpr auto fields = QbeWire::list(
        handle(32, &Class::mApiDeviceHandle), word(40, &Class::mDeviceLocale), word(44, &Class::mEncodingType),
        text(48, &Class::mAltScript), flag(56, &Class::mDNDStatus), word(60, &Class::mDNDOption, kAll, kOptionPlusOne, kOptionRead));
};

// ---- media events

using StartReception = CCtiApiDeviceCallStartReceptionEvent;
using StartTransmission = CCtiApiDeviceCallStartTransmissionEvent;
using StopReception = CCtiApiDeviceCallStopReceptionEvent;
using StopTransmission = CCtiApiDeviceCallStopTransmissionEvent;
using LogicalChannel = CCtiApiDeviceOpenLogicalChannelEvent;
using MediaPort = CCtiApiDeviceOpenMediaPortForCallEvent;
using Streams = CCtiApiDeviceCallMultiMediaStreamsInfoEvent;
using Allocated = CCtiApiDeviceMediaResourceAllocatedEvent;
using Updated = CCtiApiDeviceMediaResourceUpdatedEvent;
using Deallocated = CCtiApiDeviceMediaResourceDeallocatedEvent;
using Added = CCtiApiDeviceMediaConnectionAddedEvent;
using Removed = CCtiApiDeviceMediaConnectionRemovedEvent;
using ReceptionKey = CCtiApiDeviceCallReceptionKeyEvent;
using TransmissionKey = CCtiApiDeviceCallTransmissionKeyEvent;

template <class C, uint32_t Pdu>
struct StopMediaEvent {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 64;
    static constexpr auto fields =
        QbeWire::list(handle(32, &Class::mApiDeviceHandle), handle(40, &Class::mCallHandle),
                        text(48, &Class::mMediaDeviceName), mediaResource<64, 56>(&Class::mMediaResourceID),
                        word(60, &Class::mMediaConnectionType));
};

// The call ids of the connected calls as one byte item of 4 bytes each; a
// count above the 32 held is sent as 32, with a trace line.
struct QbeMsg_DeviceExistingMediaResourceEvent {
    using Class = CCtiApiDeviceExistingMediaResourceEvent;
    static constexpr uint32_t kPdu = 193, kFixedPart = 88;
    static constexpr uint32_t kHeld = 32;
    static void connections(BuildContext& c, uint64_t base, const Class& o)
    {
        uint32_t n = o.mNumberOfConnections;
        if (n > kHeld) {
            QbeTrace::tracef(Qbe::kTraceError, "QBE array count %u above the %u entries held; %u sent", n, kHeld,
                             kHeld);
            n = kHeld;
        }
        uint32_t at = c.w.position();
        if (n && !c.w.reserve(4 * n, at)) return;
        for (uint32_t i = 0; i < n; ++i) c.w.put32(uint64_t{at} + 4 * i, o.mConnectionCiList[i]);
        c.w.put32(base + 72, at);
        c.w.put32(base + 76, 4 * n);
        c.w.put32(base + 80, n);
    }
    // The reverse, for a client: at most the 32 held, and no more than the
    // item's bytes hold.
    static uint32_t readConnections(const ReadContext& c, uint64_t base, Class& o)
    {
        const QbeFrameView& v = c.v;
        const uint32_t at = v.fixedWord(static_cast<uint32_t>(base) + 72);
        const uint32_t size = v.fixedWord(static_cast<uint32_t>(base) + 76);
        const uint32_t n = std::min({v.fixedWord(static_cast<uint32_t>(base) + 80), kHeld, size / 4});
        if (n == 0) {
            o.mNumberOfConnections = 0;
            return QbeResult::kOk;
        }
        if (uint32_t e = v.validate(at, size)) return e;
        for (uint32_t i = 0; i < n; ++i) o.mConnectionCiList[i] = v.word(uint64_t{at} + 4 * i);
        o.mNumberOfConnections = n;
        return QbeResult::kOk;
    }
    static constexpr auto fields = QbeWire::list(
        handle(32, &Class::mApiDeviceHandle), mediaResource<88, 40>(&Class::mMediaResourceId),
        word(44, &Class::mMediaResourceType), text(48, &Class::mMediaResourceName), word(56, &Class::mNumberOfPorts),
        bytes(60, &Class::mApplicationData), word(68, &Class::mApplicationId), custom<Class>(&connections, &readConnections),
        word(84, &Class::mConnectionCISize));
};

}  // namespace

namespace QbeBatch {

uint32_t devicesThatFit(const CCtiApiDeviceInfo* devices, uint32_t count, uint32_t version)
{
    const uint32_t size = QbeElem_DeviceInfo::fixedSize(version);
    const uint64_t room = Qbe::kOutputBufferSize - QbeMsg_GetDeviceInfoFetchResponse::kFixedPart;
    uint64_t need = 0;
    uint32_t n = 0;
    for (; n < count; ++n) {
        const uint64_t one = size + 4 + measure(QbeElem_DeviceInfo::fields, devices[n], version, size);
        if (need + one > room) break;
        need += one;
    }
    return n;
}

}  // namespace QbeBatch

namespace QbeDeviceMessages {

const std::vector<QbeBuildEntry>& builders()
{
    static const std::vector<QbeBuildEntry> all = {
        // Responses to device requests.
        QbeCodec::builder<DeviceInfoResponse<CCtiApiDeviceOpenResponse, 17>>(),
        QbeCodec::builder<DeviceInfoResponse<CCtiApiDeviceRegisterResponse, 19>>(),
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceChangeEventFilterResponse, 21>>(),
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceCloseResponse, 23>>(),
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceDisplayStringResponse, 27>>(),
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceSetLampModeResponse, 29>>(),
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceDNDSetResponse, 243>>(),
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceHuntLogStatusUpdateResponse, 315>>(),
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceSetGetPortSupportResponse, 278>>(),
        QbeCodec::builder<QbeMsg_DeviceGetSnapshotResponse>(),
        QbeCodec::builder<QbeMsg_DeviceGetDNDOptionResponse>(),
        QbeCodec::builder<DeviceResponse<State, 211, 52, word(48, &State::mDeviceState)>>(),
        QbeCodec::builder<DeviceResponse<PassThrough, 135, 56, bytes(48, &PassThrough::mDataPassThrough)>>(),
        QbeCodec::builder<PlainResponse<Config, 195, 48, word(40, &Config::mDeviceType),
                                         word(44, &Config::mNumberOfPorts)>>(),
        QbeCodec::builder<PlainResponse<LineInfo, 25, 44, word(40, &LineInfo::mEnumHandle)>>(),
        QbeCodec::builder<QbeMsg_GetDeviceInfoFetchResponse>(),
        QbeCodec::builder<ResultResponse<CCtiApiGetDeviceInfoCloseResponse, 97>>(),
        // Responses to media resource and RTP requests.
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceSetRTPForCallResponse, 165>>(),
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceDeallocateMediaResourceResponse, 184>>(),
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceRemoveMediaConnectionResponse, 190>>(),
        QbeCodec::builder<DeviceResponse<CCtiApiDeviceExistingMediaResourceResponse, 199>>(),
        QbeCodec::builder<DeviceResponse<Allocate, 181, 60, mediaResource<60, 48>(&Allocate::mMediaResourceId),
                                         bytes(52, &Allocate::mDeviceData)>>(),
        QbeCodec::builder<DeviceResponse<Update, 187, 56, bytes(48, &Update::mDeviceData)>>(),
        // Device events.
        QbeCodec::builder<DeviceEvent<CCtiApiDeviceIdleStateChangedEvent, 206>>(),
        QbeCodec::builder<DeviceEvent<CCtiApiDeviceHeldStateChangedEvent, 207>>(),
        QbeCodec::builder<DeviceEvent<CCtiApiDeviceAlertingStateChangedEvent, 208>>(),
        QbeCodec::builder<DeviceEvent<CCtiApiDeviceActiveStateChangedEvent, 209>>(),
        QbeCodec::builder<DeviceEvent<CCtiApiDeviceWhisperStateChangedEvent, 230>>(),
        QbeCodec::builder<DeviceEvent<Closed, 30, 44, word(40, &Closed::mReason)>>(),
        QbeCodec::builder<DeviceEvent<OutOfService, 111, 44, word(40, &OutOfService::mReason)>>(),
        QbeCodec::builder<DeviceEvent<Mode, 31, 44, word(40, &Mode::mStateModeChangeType)>>(),
        QbeCodec::builder<DeviceEvent<Key, 34, 44, word(40, &Key::mKeyPadButton)>>(),
        QbeCodec::builder<DeviceEvent<Ring, 36, 44, word(40, &Ring::mRingMode)>>(),
        QbeCodec::builder<DeviceEvent<DndStatus, 244, 44, flag(40, &DndStatus::mbDNDStatus)>>(),
        QbeCodec::builder<QbeMsg_DeviceDNDOptionChangedEvent>(),
        QbeCodec::builder<DeviceEvent<HuntLog, 313, 44, word(40, &HuntLog::mHuntLogStatusChangeType)>>(),
        QbeCodec::builder<DeviceEvent<Button, 33, 48, word(40, &Button::mButton), word(44, &Button::mInstance)>>(),
        QbeCodec::builder<DeviceEvent<Lamp, 35, 52, word(40, &Lamp::mLamp), word(44, &Lamp::mInstance),
                                      word(48, &Lamp::mMode)>>(),
        QbeCodec::builder<DeviceEvent<Display, 32, 64, text(40, &Display::mDisplayString),
                                      wide(48, &Display::mUnicodeDisplayString)>>(),
        QbeCodec::builder<QbeMsg_DeviceInServiceEvent>(),
        QbeCodec::builder<DeviceEvent<Data, 136, 52, bytes(40, &Data::mDataPassThrough),
                                      mediaResource<52, 48>(&Data::mMediaResourceID)>>(),
        QbeCodec::builder<QbeMsg_DeviceSnapshotEvent>(),
        QbeCodec::builder<QbeMsg_DeviceSnapshotCompletedEvent>(),
        QbeCodec::builder<QbeMsg_DeviceSoftkeyPressedEvent>(),
        QbeCodec::builder<QbeMsg_DeviceLineAssociatedInfoEvent>(),
        QbeCodec::builder<QbeMsg_DeviceRegisteredEvent>(),
        QbeCodec::builder<QbeMsg_DeviceUnRegisteredEvent>(),
        // Media events.
        QbeCodec::builder<DeviceEvent<
            StartReception, 90, 104, handle(40, &StartReception::mCallHandle),
            inlined<QbeElem_RTPDestination>(48, &StartReception::mRtpDestination),
            word(56, &StartReception::mMillisecondPacketSize), word(60, &StartReception::mCompressionType),
            flag(64, &StartReception::mbUseEchoCancellation), word(68, &StartReception::mBitRate),
            text(72, &StartReception::mMediaDeviceName), mediaResource<104, 80>(&StartReception::mMediaResourceID),
            word(84, &StartReception::mMediaConnectionType),
            element<QbeElem_RTPDestinationV6>(88, &StartReception::mRtpDestinationV6),
            word(100, &StartReception::mMediaIPAddrMode)>>(),
        QbeCodec::builder<DeviceEvent<
            StartTransmission, 91, 112, handle(40, &StartTransmission::mCallHandle),
            inlined<QbeElem_RTPDestination>(48, &StartTransmission::mRtpDestination),
            word(56, &StartTransmission::mMillisecondPacketSize), word(60, &StartTransmission::mCompressionType),
            word(64, &StartTransmission::mPrecedenceValue), flag(68, &StartTransmission::mbUseSilenceCancellation),
            word(72, &StartTransmission::mMaxFramesPerPacket), word(76, &StartTransmission::mBitRate),
            text(80, &StartTransmission::mMediaDeviceName),
            mediaResource<112, 88>(&StartTransmission::mMediaResourceID),
            word(92, &StartTransmission::mMediaConnectionType),
            element<QbeElem_RTPDestinationV6>(96, &StartTransmission::mRtpDestinationV6),
            word(108, &StartTransmission::mMediaIPAddrMode)>>(),
        QbeCodec::builder<StopMediaEvent<StopReception, 92>>(),
        QbeCodec::builder<StopMediaEvent<StopTransmission, 93>>(),
        QbeCodec::builder<DeviceEvent<LogicalChannel, 163, 68, handle(40, &LogicalChannel::mApiCallHandle),
                                      word(48, &LogicalChannel::mMillisecondPacketSize),
                                      word(52, &LogicalChannel::mCompressionType),
                                      word(56, &LogicalChannel::mMediaConnectionType),
                                      word(60, &LogicalChannel::mMediaIPAddrMode), flag(64, &LogicalChannel::mbSetRTP)>>(),
        QbeCodec::builder<DeviceEvent<MediaPort, 276, 52, handle(40, &MediaPort::mApiCallHandle),
                                      word(48, &MediaPort::mMediaIPAddrMode)>>(),
        QbeCodec::builder<DeviceEvent<ReceptionKey, 221, 60, handle(40, &ReceptionKey::mCallHandle),
                                      element<QbeElem_MediaEncryptionKeyInfo>(
                                          48, &ReceptionKey::mCtiMediaEncryptionKeyInfo)>>(),
        QbeCodec::builder<DeviceEvent<TransmissionKey, 222, 60, handle(40, &TransmissionKey::mCallHandle),
                                      element<QbeElem_MediaEncryptionKeyInfo>(
                                          48, &TransmissionKey::mCtiMediaEncryptionKeyInfo)>>(),
        QbeCodec::builder<DeviceEvent<Streams, 302, 64, handle(40, &Streams::mCallHandle),
                                      arrayOfList<QbeElem_VideoStreamInfo>(48, &Streams::mVideoStreamInfo)>>(),
        QbeCodec::builder<DeviceEvent<Allocated, 182, 76, mediaResource<76, 40>(&Allocated::mMediaResourceId),
                                      text(44, &Allocated::mMediaResourceName), word(52, &Allocated::mNumberOfPorts),
                                      bytes(56, &Allocated::mApplicationData), word(64, &Allocated::mApplicationId),
                                      word(68, &Allocated::mProviderId), word(72, &Allocated::mMediaResourceType)>>(),
        QbeCodec::builder<DeviceEvent<Updated, 188, 68, mediaResource<68, 40>(&Updated::mMediaResourceId),
                                      word(44, &Updated::mNumberOfPorts), bytes(48, &Updated::mApplicationData),
                                      word(56, &Updated::mApplicationId), word(60, &Updated::mProviderId),
                                      word(64, &Updated::mReason)>>(),
        QbeCodec::builder<DeviceEvent<Deallocated, 185, 48, mediaResource<48, 40>(&Deallocated::mMediaResourceId),
                                      word(44, &Deallocated::mReason)>>(),
        QbeCodec::builder<DeviceEvent<Added, 191, 52, mediaResource<52, 40>(&Added::mMediaResourceId),
                                      word(48, &Added::mConnectionCi)>>(),
        QbeCodec::builder<DeviceEvent<Removed, 192, 52, mediaResource<52, 40>(&Removed::mMediaResourceId),
                                      word(44, &Removed::mReason), word(48, &Removed::mConnectionCi)>>(),
        QbeCodec::builder<QbeMsg_DeviceExistingMediaResourceEvent>(),
        QbeCodec::builder<DeviceEvent<CCtiApiDeviceExistingMediaResourceCompletedEvent, 205>>(),
    };
    return all;
}

}  // namespace QbeDeviceMessages

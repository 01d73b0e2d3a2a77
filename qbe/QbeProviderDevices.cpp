// Provider-device messages: acquiring a device by name, the remote
// destinations of a remote device, and the events about one device's
// configuration, video capability, extension-mobility login, addresses and
// registration with its lines.

#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeElements.h"

namespace {

using namespace QbeWire;

using QbeShape::DeviceNameRequest;
using QbeShape::ResultResponse;

// Listed in the order of the checks: the number limits refuse the request
// before any other item is looked at; a non-zero activity word is true.
struct QbeMsg_AddRemoteDestinationRequest {
    using Class = CCtiApiProviderDeviceAddRemoteDestinationRequest;
    static constexpr uint32_t kPdu = 290, kFixedPart = 72;
    static constexpr auto fields = QbeWire::list(
        limitedText(44, &Class::mRemoteDestinationNumber, QbeLimits::kRemoteDestinationNumber),
        word(32, &Class::mApiRequestID), wide(52, &Class::mRemoteDestinationName),
        flag(68, &Class::mIsActiveRd, kAll, BoolForm::NonZero), text(36, &Class::mCtiRemoteDeviceName));
};
struct QbeMsg_UpdateRemoteDestinationRequest {
    using Class = CCtiApiProviderDeviceUpdateRemoteDestinationRequest;
    static constexpr uint32_t kPdu = 288, kFixedPart = 80;
    static constexpr auto fields = QbeWire::list(
        limitedText(44, &Class::mRemoteDestinationNumber, QbeLimits::kRemoteDestinationNumber),
        limitedText(68, &Class::mNewRemoteDestinationNumber, QbeLimits::kRemoteDestinationNumber),
        word(32, &Class::mApiRequestID), wide(52, &Class::mRemoteDestinationName),
        flag(76, &Class::mIsActiveRd, kAll, BoolForm::NonZero), text(36, &Class::mCtiRemoteDeviceName));
};
struct QbeMsg_RemoveRemoteDestinationRequest {
    using Class = CCtiApiProviderDeviceRemoveRemoteDestinationRequest;
    static constexpr uint32_t kPdu = 292, kFixedPart = 52;
    static constexpr auto fields =
        QbeWire::list(limitedText(44, &Class::mRemoteDestinationNumber, QbeLimits::kRemoteDestinationNumber),
                        word(32, &Class::mApiRequestID), text(36, &Class::mCtiRemoteDeviceName));
};

// The device name at 44 and one word at 40.
template <class C, uint32_t Pdu, auto Word>
struct NameAndWordEvent {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 44;
    static constexpr auto fields = QbeWire::list(text(32, &Class::mDeviceName), word(40, Word));
};

struct QbeMsg_DeviceIpAddressChangedEvent {
    using Class = CCtiApiProviderDeviceIpAddressChangedEvent;
    static constexpr uint32_t kPdu = 295, kFixedPart = 56;
    static constexpr auto fields = QbeWire::list(text(32, &Class::mDeviceName), word(40, &Class::mActiveIpAddrMode),
                                                   word(44, &Class::mIPv4Addr), bytes(48, &Class::mIPv6Addr));
};

struct QbeElem_DeviceConfigChange : QbeFixedElement<20> {
    using V = CCtiApiDeviceConfigChange;
    static constexpr auto fields =
        QbeWire::list(text(0, &V::mDeviceName), element<QbeElem_DeviceConfigInfo>(8, &V::mDeviceConfigInfo));
};
struct QbeMsg_DeviceConfigurationChangedEvent {
    using Class = CCtiApiProviderDeviceConfigurationChangedEvent;
    static constexpr uint32_t kPdu = 250, kFixedPart = 48;
    static constexpr auto fields =
        QbeWire::list(array<QbeElem_DeviceConfigChange>(32, &Class::mDeviceCount, &Class::mDeviceConfigChange));
};

// A destination's number goes out before its name.
struct QbeElem_RemoteDestinationInfo : QbeFixedElement<28> {
    using V = CtiRemoteDestinationData;
    static constexpr auto fields = QbeWire::list(text(16, &V::remoteDestinationNumber),
                                                   wide(0, &V::remoteDestinationName), flag(24, &V::isActiveRD));
};
struct QbeElem_DeviceConfigChangeV2 : QbeFixedElement<24> {
    using V = CtiDeviceConfigChangeInfoV2;
    static constexpr auto fields =
        QbeWire::list(word(0, &V::mDeviceConfigChangeType),
                        arrayOfList<QbeElem_RemoteDestinationInfo>(4, &V::mRemoteDestinationInfo),
                        flag(20, &V::mIsMyAppLastToSetActiveRD));
};
struct QbeMsg_DeviceConfigurationChangedEventV2 {
    using Class = CCtiApiProviderDeviceConfigurationChangedEventV2;
    static constexpr uint32_t kPdu = 294, kFixedPart = 52;
    static constexpr auto fields = QbeWire::list(
        text(32, &Class::mDeviceName), element<QbeElem_DeviceConfigChangeV2>(40, &Class::mDeviceConfigChangeInfo));
};

// ---- The two device-with-lines events --------------------------------------

// One line from its call-control record: the whole 132-byte layout for
// every client, the record type as the client knows it.
struct QbeElem_LineData : QbeFixedElement<132> {
    using V = CtiLineData;
    static constexpr auto fields = QbeWire::list(
        word(16, &V::lineIdNumber), word(20, &V::maxNumCalls), word(24, &V::lineInstance), word(28, &V::busyTrigger),
        flag(56, &V::dnRestrict), word(60, &V::dnAutoAnswer), word(64, &V::dnUsage),
        word(80, &V::recordingFlag, kAll, &QbeElem_LineInfo::recordType), text(0, &V::lineDir),
        text(8, &V::lineDisplayName), wide(32, &V::unicodeLineDisplayName), text(48, &V::linePartition),
        element<QbeElem_IntercomSpeeddialInfo>(68, &V::intercomSpeeddial), text(84, &V::lineLabel),
        wide(92, &V::unicodeLineLabel), text(108, &V::lineVMPilot), text(116, &V::pickupGroupDN),
        text(124, &V::pickupGroupPartition));
};

// Word 44 of the registration structure carries the user's device policy.
struct QbeElem_DeviceLineRegistrationInfo : QbeFixedElement<72> {
    using V = CCtiApiDeviceRegistrationInfo;
    static constexpr auto fields = QbeWire::join(QbeElem_DeviceRegistrationInfo::fields,
                                                  QbeWire::list(word(44, &V::mUserDeviceCapabilityPolicy)));
};

constexpr bool hasContent(const CtiDeviceAndLineInfoMsg& m, CTI_UINT bit) { return (m.mEventContent & bit) != 0; }
constexpr bool hasDynamic(const CtiDeviceAndLineInfoMsg& m) { return hasContent(m, CtiDeviceContent_Dynamic); }
constexpr bool hasRemoteDestinations(const CtiDeviceAndLineInfoMsg& m)
{
    return hasContent(m, CtiDeviceContent_RemoteDestinations);
}
// The registration event carries the registration whatever the status; the
// line-information event only for a registered device.
constexpr bool hasRegistration(const CtiDeviceAndLineInfoMsg& m) { return hasContent(m, CtiDeviceContent_Registration); }
constexpr bool hasRegisteredRegistration(const CtiDeviceAndLineInfoMsg& m)
{
    return hasRegistration(m) && m.mRegistrationStatus == CtiDeviceRegistrationStatus_Registered;
}

// Views of the notice records inside an event, laid over the event's
// whole fixed part (Size bytes, header included), so their offsets are the
// frame's.
template <class Record, uint32_t Size>
struct QbeView : QbeFixedElement<Size> {
    using V = Record;
};
// A view of a record inside the viewed record.
template <class Record, uint32_t Size, auto Member, class Inner>
struct QbeView_Within : QbeView<Record, Size> {
    static constexpr auto fields = QbeWire::list(inlined<Inner>(0, Member));
};

// From Base on both events lay out the same run: dynamic and registration
// structures, lines, line totals and the remote destinations.
template <uint32_t Size, uint32_t Base, bool (*Registration)(const CtiDeviceAndLineInfoMsg&)>
struct QbeView_DeviceLines : QbeView<CtiDeviceAndLineInfoMsg, Size> {
    using V = CtiDeviceAndLineInfoMsg;
    static constexpr auto fields = QbeWire::list(
        when(&hasDynamic, element<QbeElem_DeviceInfoDynamic>(Base, &V::mDeviceInfoDynamic)),
        when(Registration, element<QbeElem_DeviceLineRegistrationInfo>(Base + 12, &V::mDeviceRegistrationInfo)),
        array<QbeElem_LineData>(Base + 24, &V::mLineCount, &V::mLineInfo), word(Base + 40, &V::mTotalLines),
        flag(Base + 44, &V::mbMoreLines),
        when(&hasRemoteDestinations, arrayOfList<QbeElem_RemoteDestinationInfo>(Base + 48, &V::mRemoteDestinationInfo)));
};

constexpr uint32_t kLineInfoFixedPart = 136;
using LineInfoNotify = CtiDeviceLineInfoNotifyMsg;
struct QbeView_LineInfoNotify : QbeView<LineInfoNotify, kLineInfoFixedPart> {
    static constexpr auto fields = QbeWire::list(word(32, &V::mRequestId), word(56, &V::mEventStatusCode));
};
struct QbeView_LineInfoDevice : QbeView<CtiDeviceAndLineInfoMsg, kLineInfoFixedPart> {
    static constexpr auto fields =
        QbeWire::list(text(36, &V::mDeviceName), word(44, &V::mRegistrationStatus), word(52, &V::mEventContent));
};
template <class Inner>
using QbeView_LineInfoRecord =
    QbeView_Within<LineInfoNotify, kLineInfoFixedPart, &LineInfoNotify::mDeviceAndLineInfoMsg, Inner>;
using QbeView_LineInfoLines = QbeView_DeviceLines<kLineInfoFixedPart, 72, &hasRegisteredRegistration>;

constexpr bool lineInfoHasStatic(const CCtiApiProviderDeviceLineInfoEvent& e)
{
    return hasContent(e.mNotifyMsg.mDeviceAndLineInfoMsg, CtiDeviceContent_Static);
}

struct QbeMsg_DeviceLineInfoEvent {
    using Class = CCtiApiProviderDeviceLineInfoEvent;
    static constexpr uint32_t kPdu = 279, kFixedPart = kLineInfoFixedPart;
    static constexpr auto fields = QbeWire::list(
        inlined<QbeView_LineInfoNotify>(0, &Class::mNotifyMsg), word(48, &Class::mControlModeBitMap),
        inlined<QbeView_LineInfoRecord<QbeView_LineInfoDevice>>(0, &Class::mNotifyMsg),
        when(&lineInfoHasStatic, element<QbeElem_DeviceInfoStatic>(60, &Class::mDeviceInfoStatic)),
        inlined<QbeView_LineInfoRecord<QbeView_LineInfoLines>>(0, &Class::mNotifyMsg));
};

constexpr uint32_t kRegisteredFixedPart = 120;
using RegisteredNotify = CtiDeviceRegisterEventWithLineInfoMsg;
struct QbeView_RegisteredProtocol : QbeView<CCtiApiDeviceRegistrationInfo, kRegisteredFixedPart> {
    static constexpr auto fields = QbeWire::list(word(116, &V::mProtocol));
};
struct QbeView_RegisteredDevice : QbeView<CtiDeviceAndLineInfoMsg, kRegisteredFixedPart> {
    static constexpr auto fields =
        QbeWire::list(text(32, &V::mDeviceName), word(48, &V::mEventContent),
                        inlined<QbeView_RegisteredProtocol>(0, &V::mDeviceRegistrationInfo));
};
template <class Inner>
using QbeView_RegisteredRecord =
    QbeView_Within<RegisteredNotify, kRegisteredFixedPart, &RegisteredNotify::mDeviceAndLineInfoMsg, Inner>;
using QbeView_RegisteredLines = QbeView_DeviceLines<kRegisteredFixedPart, 52, &hasRegistration>;

struct QbeMsg_DeviceRegisteredWithLineInfoEvent {
    using Class = CCtiApiProviderDeviceRegisteredWithLineInfoEvent;
    static constexpr uint32_t kPdu = 280, kFixedPart = kRegisteredFixedPart;
    static constexpr auto fields = QbeWire::list(
        inlined<QbeView_RegisteredRecord<QbeView_RegisteredDevice>>(0, &Class::mNotifyMsg),
        word(40, &Class::mControlModeBitMap), word(44, &Class::mRegisterReason),
        inlined<QbeView_RegisteredRecord<QbeView_RegisteredLines>>(0, &Class::mNotifyMsg));
};

}  // namespace

namespace QbeProviderDevices {

const std::vector<QbeParseEntry>& parsers()
{
    static const std::vector<QbeParseEntry> all = {
        QbeCodec::parser<DeviceNameRequest<CCtiApiProviderDeviceAcquireRequest, 212>>(),
        QbeCodec::parser<DeviceNameRequest<CCtiApiProviderDeviceDeAcquireRequest, 214>>(),
        QbeCodec::parser<QbeMsg_AddRemoteDestinationRequest>(),
        QbeCodec::parser<QbeMsg_UpdateRemoteDestinationRequest>(),
        QbeCodec::parser<QbeMsg_RemoveRemoteDestinationRequest>(),
    };
    return all;
}

const std::vector<QbeBuildEntry>& builders()
{
    using Deacquired = CCtiApiProviderDeviceDeacquiredEvent;
    using Video = CCtiApiProviderDeviceMultiMediaCapabilityChangedEvent;
    using Login = CCtiApiProviderDeviceEMLoginStatusChangedEvent;
    static const std::vector<QbeBuildEntry> all = {
        QbeCodec::builder<ResultResponse<CCtiApiProviderDeviceAcquireResponse, 213>>(),
        QbeCodec::builder<ResultResponse<CCtiApiProviderDeviceDeAcquireResponse, 215>>(),
        QbeCodec::builder<ResultResponse<CCtiApiProviderDeviceAddRemoteDestinationResponse, 291>>(),
        QbeCodec::builder<ResultResponse<CCtiApiProviderDeviceUpdateRemoteDestinationResponse, 289>>(),
        QbeCodec::builder<ResultResponse<CCtiApiProviderDeviceRemoveRemoteDestinationResponse, 293>>(),
        QbeCodec::builder<NameAndWordEvent<Deacquired, 216, &Deacquired::mDeviceDeacquireReason>>(),
        QbeCodec::builder<NameAndWordEvent<Video, 301, &Video::mVideoCapability>>(),
        QbeCodec::builder<NameAndWordEvent<Login, 296, &Login::mEMLoginStatus>>(),
        QbeCodec::builder<QbeMsg_DeviceIpAddressChangedEvent>(),
        QbeCodec::builder<QbeMsg_DeviceConfigurationChangedEvent>(),
        QbeCodec::builder<QbeMsg_DeviceConfigurationChangedEventV2>(),
        QbeCodec::builder<QbeMsg_DeviceLineInfoEvent>(),
        QbeCodec::builder<QbeMsg_DeviceRegisteredWithLineInfoEvent>(),
    };
    return all;
}

}  // namespace QbeProviderDevices

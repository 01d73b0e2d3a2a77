// Device requests: open and register by name, then the requests on an open
// device named by its handle: close, display, lamp, state, snapshot,
// do-not-disturb, get-port support and hunt-group login.

#include "qbe/QbeRequestSteps.h"

namespace {

using namespace QbeWire;
using QbeRequestHead::device;

template <class C, uint32_t Pdu>
using HandleOnly = QbeRequestHead::HeadOnly<C, Pdu, QbeRequestHead::Head::Device>;

// The head, then one word at 44.
struct QbeMsg_DeviceDNDSetRequest {
    using Class = CCtiApiDeviceDNDSetRequest;
    static constexpr uint32_t kPdu = 242, kFixedPart = 48;
    static constexpr auto fields =
        QbeWire::join(device<Class>(), QbeWire::list(flag(44, &Class::mbDNDStatus, kAll, BoolForm::NonZero)));
};
struct QbeMsg_DeviceSetGetPortSupportRequest {
    using Class = CCtiApiDeviceSetGetPortSupportRequest;
    static constexpr uint32_t kPdu = 277, kFixedPart = 48;
    static constexpr auto fields = QbeWire::join(device<Class>(), QbeWire::list(flag(44, &Class::mbGetPortEnabled)));
};
struct QbeMsg_DeviceHuntLogStatusUpdateRequest {
    using Class = CCtiApiDeviceHuntLogStatusUpdateRequest;
    static constexpr uint32_t kPdu = 314, kFixedPart = 48;
    static constexpr auto fields = QbeWire::join(device<Class>(), QbeWire::list(word(44, &Class::mHuntLogStatus)));
};

// The snapshot request keeps its handle in a member of its own.
struct QbeMsg_DeviceGetSnapshotRequest {
    using Class = CCtiApiDeviceGetSnapshotRequest;
    static constexpr uint32_t kPdu = 217, kFixedPart = 44;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), handle(36, &Class::mDeviceHandle));
};

struct QbeMsg_DeviceDisplayStringRequest {
    using Class = CCtiApiDeviceDisplayStringRequest;
    static constexpr uint32_t kPdu = 26, kFixedPart = 72;
    static constexpr auto fields =
        QbeWire::join(device<Class>(), QbeWire::list(text(44, &Class::mDisplayString), word(52, &Class::mDisplayTimeout),
                                                        wide(56, &Class::mUnicodeDisplayString)));
};

struct QbeMsg_DeviceSetLampModeRequest {
    using Class = CCtiApiDeviceSetLampModeRequest;
    static constexpr uint32_t kPdu = 28, kFixedPart = 56;
    static constexpr auto fields = QbeWire::join(
        device<Class>(), QbeWire::list(word(44, &Class::mLamp), word(48, &Class::mInstance), word(52, &Class::mLampMode)));
};

// ---- Opened by name, with the client's event filter

constexpr uint32_t kOpenFilter = 44;
struct QbeMsg_DeviceOpenRequest {
    using Class = CCtiApiDeviceOpenRequest;
    static constexpr uint32_t kPdu = 16, kFixedPart = 60;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), limitedText(36, &Class::mDeviceName, QbeLimits::kDeviceName),
                        custom<Class>(&QbeRequestHead::deviceFilterItem<kOpenFilter, Class>),
                        word(56, &Class::mSoftkeysApplicationID));
};

uint32_t checkRtpV6(const QbeFrameView& f, uint32_t ref);
void readRtpV6(const QbeFrameView& f, uint32_t ref, CCtiApiRTPDestinationV6& out);

// The register request: its items are checked in a stated order before
// anything is read, the capability elements are 12 bytes whatever the
// frame says, the counts are cut to the lists, and the IPv6 destination and
// the address mode exist from 0xA0000 on.
struct DeviceRegister {
    using Class = CCtiApiDeviceRegisterRequest;
    static constexpr uint32_t kPdu = 18, kFixedPart = 124;
    static constexpr uint32_t kName = 36, kCaps = 56, kFilter = 72, kAlgorithms = 92, kRtpV6 = 108, kMode = 120;
    static constexpr uint32_t kCapSize = 12, kAlgorithmSize = 4;
    static constexpr uint32_t kMaxCaps = std::extent_v<CCtiApiMediaCapabilitiesList>;
    static constexpr uint32_t kMaxAlgorithms = std::extent_v<CCtiApiAlgorithmIdList>;
    static constexpr uint32_t kBadAddressMode = 0x8CCC00F3;

    static uint32_t checkItem(const QbeFrameView& f, uint32_t ref) { return f.validate(f.fixedWord(ref), f.fixedWord(ref + 4)); }

    // count elements of size bytes from the array's offset, never past its item.
    static uint32_t elements(const QbeFrameView& f, uint32_t ref, uint32_t size, uint32_t max)
    {
        const uint32_t count = std::min(f.fixedWord(ref + 8), max);
        return std::min(count, f.fixedWord(ref + 4) / size);
    }

    static uint32_t parse(CQBEParser& parser, const QbeFrameView& f, QbeRequestArea& area)
    {
        if (area.capacity() < sizeof(Class)) return QbeResult::kRequestAreaTooSmall;
        if (f.fixedSize() > kFixedPart - Qbe::kHeaderSize) return QbeResult::kFixedPartTooLarge;
        for (uint32_t ref : {kName, kFilter, kCaps, kAlgorithms})
            if (uint32_t e = checkItem(f, ref)) return e;
        const uint32_t version = parser.clientProtocolVersion();
        const bool v6 = version >= QbeVersion::kA_0;
        if (v6)
            if (uint32_t e = checkRtpV6(f, kRtpV6)) return e;

        Class& r = area.emplace<Class>();
        r.mApiRequestID = f.fixedWord(32);
        const uint32_t nameSize = f.fixedWord(kName + 4);
        f.readText(f.fixedWord(kName), nameSize, r.mDeviceName);
        r.mRtpDestination.mIpAddr = f.fixedWord(44);
        r.mRtpDestination.mRtpPortNumber = f.fixedWord(48);
        r.mMediaSpecificationTimeout = f.fixedWord(52);
        r.mMediaCapsCount = elements(f, kCaps, kCapSize, kMaxCaps);
        for (uint32_t i = 0; i < r.mMediaCapsCount; ++i) {
            const uint64_t at = uint64_t{f.fixedWord(kCaps)} + uint64_t{i} * kCapSize;
            r.mMediaCapabilities[i].mCompressionType = f.word(at);
            r.mMediaCapabilities[i].mMaxFramesPerPacket = f.word(at + 4);
            r.mMediaCapabilities[i].mBitRate = f.word(at + 8);
        }
        QbeFilters::readDevice(f, f.fixedWord(kFilter), f.fixedWord(kFilter) ? f.fixedWord(kFilter + 4) : 0, version,
                               r.mDeviceEventFilter);
        r.mMediaTerminationType = static_cast<CtiApiMediaTerminationType>(f.fixedWord(84));
        r.mFailureCloseDelay = f.fixedWord(88);
        r.mAlgorithmIdCount = elements(f, kAlgorithms, kAlgorithmSize, kMaxAlgorithms);
        for (uint32_t i = 0; i < r.mAlgorithmIdCount; ++i)
            r.mAlgorithmIDArray[i] = f.word(uint64_t{f.fixedWord(kAlgorithms)} + uint64_t{i} * kAlgorithmSize);
        uint32_t result = QbeResult::kOk;
        if (v6) {
            readRtpV6(f, kRtpV6, r.mRtpDestinationV6);
            const uint32_t mode = f.fixedWord(kMode);
            r.mIpAddrMode = mode > DeviceIpAddrMode_ipv4_v6 ? DeviceIpAddrMode_unknown : static_cast<CtiIpAddrMode>(mode);
            if (mode > DeviceIpAddrMode_ipv4_v6) result = kBadAddressMode;
        }
        return nameSize > QbeLimits::kDeviceName.max ? QbeResult::kDeviceNameTooLong : result;
    }

};

// The register request as a client writes it, at the offsets the parse
// above reads: the capabilities as 12-byte elements, the algorithms as
// words, the IPv6 destination as its element.
struct QbeElem_MediaCapability : QbeFixedElement<12> {
    using V = CCtiApiMediaCapabilities;
    static constexpr auto fields =
        QbeWire::list(word(0, &V::mCompressionType), word(4, &V::mMaxFramesPerPacket), word(8, &V::mBitRate));
};
struct QbeMsg_DeviceRegisterRequest {
    using Class = DeviceRegister::Class;
    static constexpr uint32_t kPdu = DeviceRegister::kPdu, kFixedPart = DeviceRegister::kFixedPart;
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mApiRequestID), text(DeviceRegister::kName, &Class::mDeviceName),
        inlined<QbeElem_RTPDestination>(44, &Class::mRtpDestination), word(52, &Class::mMediaSpecificationTimeout),
        array<QbeElem_MediaCapability>(DeviceRegister::kCaps, &Class::mMediaCapsCount, &Class::mMediaCapabilities),
        custom<Class>(&QbeRequestHead::deviceFilterItem<DeviceRegister::kFilter, Class>),
        word(84, &Class::mMediaTerminationType), word(88, &Class::mFailureCloseDelay),
        array<QbeElem_Word>(DeviceRegister::kAlgorithms, &Class::mAlgorithmIdCount, &Class::mAlgorithmIDArray),
        element<QbeElem_RTPDestinationV6>(DeviceRegister::kRtpV6, &Class::mRtpDestinationV6, since(QbeVersion::kA_0)),
        word(DeviceRegister::kMode, &Class::mIpAddrMode, since(QbeVersion::kA_0)));
};

// An IPv6 media destination: the structure item, then the address item
// inside it, both checked before anything is read; all three words 0 is none.
uint32_t checkRtpV6(const QbeFrameView& f, uint32_t ref)
{
    const uint32_t at = f.fixedWord(ref);
    if (at == 0 && f.fixedWord(ref + 4) == 0 && f.fixedWord(ref + 8) == 0) return QbeResult::kOk;
    if (uint32_t e = f.validate(at, f.fixedWord(ref + 4))) return e;
    if (f.fixedWord(ref + 4) < QbeElem_RTPDestinationV6::fixedSize(0)) return QbeResult::kItemOutsideVariablePart;
    return f.validate(f.word(at), f.word(uint64_t{at} + 4));
}
void readRtpV6(const QbeFrameView& f, uint32_t ref, CCtiApiRTPDestinationV6& out)
{
    const uint32_t at = f.fixedWord(ref);
    if (at == 0) return;
    f.readBytes(f.word(at), f.word(uint64_t{at} + 4), out.mIpAddr);
    out.mRtpPortNumber = f.word(uint64_t{at} + 8);
}

// ---- media of a call and the media resources of a bridge device

// The IPv6 destination exists from 0xA0000 on.
constexpr uint32_t kCallRtpV6 = 60;
struct QbeMsg_DeviceSetRTPForCallRequest {
    using Class = CCtiApiDeviceSetRTPForCallRequest;
    static constexpr uint32_t kPdu = 164, kFixedPart = 72;
    static constexpr auto fields =
        QbeWire::join(device<Class>(), QbeWire::list(handle(44, &Class::mCallHandle),
                                                        inlined<QbeElem_RTPDestination>(52, &Class::mRtpDestination)));
};
uint32_t callRtpV6(const QbeFrameView& f, uint32_t version, CCtiApiDeviceSetRTPForCallRequest& r)
{
    if (version < QbeVersion::kA_0) return QbeResult::kOk;
    if (uint32_t e = checkRtpV6(f, kCallRtpV6)) return e;
    readRtpV6(f, kCallRtpV6, r.mRtpDestinationV6);
    return QbeResult::kOk;
}

constexpr uint32_t kPassThroughFeaturesFrom = QbeVersion::kF_0;
constexpr Limit kPassThroughData{CCtiApiDeviceDataPassThrough::maxSize(), QbeResult::kDataTooLong, LimitAction::Refuse};
struct QbeMsg_DeviceDataPassThroughRequest {
    using Class = CCtiApiDeviceDataPassThroughRequest;
    static constexpr uint32_t kPdu = 134, kFixedPart = 64;
    static constexpr auto fields = QbeWire::join(
        device<Class>(), QbeWire::list(bytes(44, &Class::mDataPassThrough, kAll, kPassThroughData),
                                         inlined<QbeElem_MediaResourceId>(52, &Class::mMediaResourceID),
                                         bytes(56, &Class::mFeatureData, since(kPassThroughFeaturesFrom), kPassThroughData)));
};

constexpr Limit kResourceName{CCtiApiMediaResourceName::maxSize(), 0x8CCC0024, LimitAction::Refuse};
constexpr Limit kApplicationData{CCtiApiApplicationData::maxSize(), 0x8CCC0025, LimitAction::Refuse};
struct QbeMsg_DeviceAllocateMediaResourceRequest {
    using Class = CCtiApiDeviceAllocateMediaResourceRequest;
    static constexpr uint32_t kPdu = 180, kFixedPart = 76;
    static constexpr const char* kParseName = "parse_DeviceAllocateMediaResourceRequest";
    static constexpr auto fields = QbeWire::join(
        device<Class>(),
        QbeWire::list(word(44, &Class::mMediaResourceType),
                        TextField<Class, CCtiApiMediaResourceName>{48, &Class::mMediaResourceName, kAll, 0xFFFFFFFFu,
                                                                   kResourceName, EmptyText::Nul},
                        word(56, &Class::mNumberOfPorts), bytes(60, &Class::mApplicationData, kAll, kApplicationData),
                        bytes(68, &Class::mDeviceData, kAll, kPassThroughData)));
};
struct QbeMsg_DeviceUpdateMediaResourceRequest {
    using Class = CCtiApiDeviceUpdateMediaResourceRequest;
    static constexpr uint32_t kPdu = 186, kFixedPart = 68;
    static constexpr const char* kParseName = "parse_DeviceUpdateMediaResourceRequest";
    static constexpr auto fields = QbeWire::join(
        device<Class>(),
        QbeWire::list(inlined<QbeElem_MediaResourceId>(44, &Class::mMediaResourceId), word(48, &Class::mNumberOfPorts),
                        bytes(52, &Class::mApplicationData, kAll, kApplicationData),
                        bytes(60, &Class::mDeviceData, kAll, kPassThroughData)));
};
// A refused resource request is answered under its request id and device:
// the object keeps those alone, and the refusal is traced.
template <class M>
uint32_t parseKeepingHead(CQBEParser& parser, const QbeFrameView& f, QbeRequestArea& area)
{
    const uint32_t result = QbeCodec::parseRequest<M>(parser, f, area);
    if (result == QbeResult::kOk || result == QbeResult::kFixedPartTooLarge || result == QbeResult::kRequestAreaTooSmall)
        return result;
    QbeTrace::tracef(Qbe::kTraceError, "CQBEParser::%s() caught exception error=%lu", M::kParseName,
                     static_cast<unsigned long>(result));
    auto& r = area.emplace<typename M::Class>();
    r.mApiObjectName = "";
    r.mApiRequestID = f.fixedWord(QbeRequestHead::kRequestId);
    r.mApiDeviceHandle = CCtiApiDeviceHandle(f.fixedWord(QbeRequestHead::kHandle), f.fixedWord(QbeRequestHead::kHandle + 4));
    return result;
}

struct QbeMsg_DeviceDeallocateMediaResourceRequest {
    using Class = CCtiApiDeviceDeallocateMediaResourceRequest;
    static constexpr uint32_t kPdu = 183, kFixedPart = 48;
    static constexpr auto fields =
        QbeWire::join(device<Class>(), QbeWire::list(inlined<QbeElem_MediaResourceId>(44, &Class::mMediaResourceId)));
};
struct QbeMsg_DeviceRemoveMediaConnectionRequest {
    using Class = CCtiApiDeviceRemoveMediaConnectionRequest;
    static constexpr uint32_t kPdu = 189, kFixedPart = 52;
    static constexpr auto fields = QbeWire::join(
        device<Class>(),
        QbeWire::list(inlined<QbeElem_MediaResourceId>(44, &Class::mMediaResourceId), word(48, &Class::mConnectionCi)));
};
struct QbeMsg_DeviceExistingMediaResourceRequest {
    using Class = CCtiApiDeviceExistingMediaResourceRequest;
    static constexpr uint32_t kPdu = 198, kFixedPart = 52;
    static constexpr auto fields =
        QbeWire::join(device<Class>(), QbeWire::list(flag(44, &Class::mAllResources, kAll, BoolForm::NonZero),
                                                        inlined<QbeElem_MediaResourceId>(48, &Class::mMediaResourceId)));
};

}  // namespace

namespace QbeDeviceRequests {

const std::vector<QbeParseEntry>& parsers()
{
    using namespace QbeRequestSteps;
    static const std::vector<QbeParseEntry> all = {
        QbeRequestSteps::parser<QbeMsg_DeviceOpenRequest, &deviceFilter<kOpenFilter, CCtiApiDeviceOpenRequest>>(),
        {DeviceRegister::kPdu, &DeviceRegister::parse, DeviceRegister::Class::kApiObjectID,
         &QbeCodec::buildMessage<QbeMsg_DeviceRegisterRequest>},
        QbeRequestSteps::parser<
            QbeRequestHead::FilterChange<CCtiApiDeviceChangeEventFilterRequest, 20, QbeRequestHead::Head::Device>,
            &deviceFilter<QbeRequestHead::kChangeFilter, CCtiApiDeviceChangeEventFilterRequest>>(),
        QbeCodec::parser<HandleOnly<CCtiApiDeviceCloseRequest, 22>>(),
        QbeCodec::parser<HandleOnly<CCtiApiDeviceGetDeviceStateRequest, 210>>(),
        QbeCodec::parser<HandleOnly<CCtiApiDeviceGetDNDOptionRequest, 247>>(),
        QbeCodec::parser<QbeMsg_DeviceGetSnapshotRequest>(),
        QbeCodec::parser<QbeMsg_DeviceDisplayStringRequest>(),
        QbeCodec::parser<QbeMsg_DeviceSetLampModeRequest>(),
        QbeCodec::parser<QbeMsg_DeviceDNDSetRequest>(),
        QbeCodec::parser<QbeMsg_DeviceSetGetPortSupportRequest>(),
        QbeCodec::parser<QbeMsg_DeviceHuntLogStatusUpdateRequest>(),
        QbeCodec::parser<QbeShape::DeviceNameRequest<CCtiApiDeviceGetLineInfoRequest, 24>>(),
        QbeCodec::parser<QbeShape::DeviceNameRequest<CCtiApiDeviceGetConfigInfoRequest, 194>>(),
        QbeRequestSteps::parser<QbeMsg_DeviceSetRTPForCallRequest, &callRtpV6>(),
        QbeCodec::parser<QbeMsg_DeviceDataPassThroughRequest>(),
        {QbeMsg_DeviceAllocateMediaResourceRequest::kPdu, &parseKeepingHead<QbeMsg_DeviceAllocateMediaResourceRequest>, QbeMsg_DeviceAllocateMediaResourceRequest::Class::kApiObjectID,
         &QbeCodec::buildMessage<QbeMsg_DeviceAllocateMediaResourceRequest>},
        {QbeMsg_DeviceUpdateMediaResourceRequest::kPdu, &parseKeepingHead<QbeMsg_DeviceUpdateMediaResourceRequest>, QbeMsg_DeviceUpdateMediaResourceRequest::Class::kApiObjectID,
         &QbeCodec::buildMessage<QbeMsg_DeviceUpdateMediaResourceRequest>},
        QbeCodec::parser<QbeMsg_DeviceDeallocateMediaResourceRequest>(),
        QbeCodec::parser<QbeMsg_DeviceRemoveMediaConnectionRequest>(),
        QbeCodec::parser<QbeMsg_DeviceExistingMediaResourceRequest>(),
    };
    return all;
}

}  // namespace QbeDeviceRequests

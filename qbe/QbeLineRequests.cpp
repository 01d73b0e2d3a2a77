// Line requests: the open of a line of a device with its event filter, the
// enumeration of a device's lines, and the requests on an opened line:
// close, filter change, information, forwarding information, ringer,
// auto-accept and initiating a call.

#include "qbe/QbeRequestSteps.h"

namespace {

using namespace QbeWire;
using QbeRequestHead::line;

template <class C, uint32_t Pdu>
using HandleOnly = QbeRequestHead::HeadOnly<C, Pdu, QbeRequestHead::Head::Line>;

struct QbeMsg_LineRingerRequest {
    using Class = CCtiApiLineRingerRequest;
    static constexpr uint32_t kPdu = 137, kFixedPart = 48;
    static constexpr auto fields = std::tuple_cat(line<Class>(), std::make_tuple(word(44, &Class::mRingerState)));
};

// The calling number is a line number; user-to-user data is bytes, kept with
// the length the client gave (cut at capacity), zero bytes included.
constexpr uint32_t kLineDirChars = 49;
struct QbeMsg_LineInitiateCallRequest {
    using Class = CCtiApiLineInitiateCallRequest;
    static constexpr uint32_t kPdu = 43, kFixedPart = 92;
    static constexpr auto fields = std::tuple_cat(
        line<Class>(),
        std::make_tuple(handle(44, &Class::mGlobalCallHandle), text(52, &Class::mCallingAddr, kAll, kLineDirChars),
                        text(60, &Class::mDestinationAddr), bytes(68, &Class::mUserData),
                        limitedText(76, &Class::mMediaDeviceName, QbeLimits::kDeviceName),
                        inlined<QbeElem_MediaResourceId>(84, &Class::mMediaResourceId),
                        word(88, &Class::mFeaturePriority, since(QbeVersion::k9_0))));
};
// Older clients send no priority: theirs is normal.
constexpr uint32_t kNormalFeaturePriority = 1;
uint32_t defaultPriority(const QbeFrameView&, uint32_t version, CCtiApiLineInitiateCallRequest& r)
{
    if (version < QbeVersion::k9_0) r.mFeaturePriority = kNormalFeaturePriority;
    return QbeResult::kOk;
}

// The open names the device by name; only the filter's offset is used.
constexpr uint32_t kOpenFilter = 52;
struct QbeMsg_LineOpenRequest {
    using Class = CCtiApiLineOpenRequest;
    static constexpr uint32_t kPdu = 37, kFixedPart = 76;
    static constexpr auto fields = std::make_tuple(
        word(32, &Class::mApiRequestID), limitedText(36, &Class::mDeviceName, QbeLimits::kDeviceName),
        text(44, &Class::mLineName), word(64, &Class::mAutoAcceptStatus), text(68, &Class::mPartition));
};
constexpr uint32_t kChangeFilter = 44;
struct QbeMsg_LineChangeEventFilterRequest {
    using Class = CCtiApiLineChangeEventFilterRequest;
    static constexpr uint32_t kPdu = 39, kFixedPart = 56;
    static constexpr auto fields = line<Class>();
};

struct QbeMsg_GetLineInfoFetchRequest {
    using Class = CCtiApiGetLineInfoFetchRequest;
    static constexpr uint32_t kPdu = 98, kFixedPart = 44;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID), word(36, &Class::mEnumHandle),
                                                   word(40, &Class::mMaxLinesInResponse));
};
struct QbeMsg_GetLineInfoCloseRequest {
    using Class = CCtiApiGetLineInfoCloseRequest;
    static constexpr uint32_t kPdu = 100, kFixedPart = 40;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID), word(36, &Class::mEnumHandle));
};

struct QbeMsg_LineChangeAutoAcceptCallStatusRequest {
    using Class = CCtiApiLineChangeAutoAcceptCallStatusRequest;
    static constexpr uint32_t kPdu = 201, kFixedPart = 48;
    static constexpr auto fields = std::tuple_cat(line<Class>(), std::make_tuple(word(44, &Class::mAutoAcceptCallStatus)));
};

// The calling number and the park number are line numbers.
struct QbeMsg_LineUnParkCallRequest {
    using Class = CCtiApiLineUnParkCallRequest;
    static constexpr uint32_t kPdu = 143, kFixedPart = 68;
    static constexpr auto fields = std::tuple_cat(
        line<Class>(), std::make_tuple(handle(44, &Class::mNewGlobalCallHandle),
                                       text(52, &Class::mCallingAddr, kAll, kLineDirChars), text(60, &Class::mParkDN)));
};

}  // namespace

namespace QbeLineRequests {

const std::vector<QbeParseEntry>& parsers()
{
    static const std::vector<QbeParseEntry> all = {
        QbeCodec::parser<HandleOnly<CCtiApiLineCloseRequest, 41>>(),
        QbeCodec::parser<HandleOnly<CCtiApiLineGetInfoRequest, 45>>(),
        QbeCodec::parser<QbeMsg_LineRingerRequest>(),
        QbeCodec::parser<HandleOnly<CCtiApiLineGetForwardInfoRequest, 124>>(),
        QbeCodec::parser<QbeMsg_GetLineInfoFetchRequest>(),
        QbeCodec::parser<QbeMsg_GetLineInfoCloseRequest>(),
        QbeCodec::parser<QbeMsg_LineChangeAutoAcceptCallStatusRequest>(),
        QbeCodec::parser<QbeMsg_LineUnParkCallRequest>(),
        QbeRequestSteps::parser<QbeMsg_LineOpenRequest, &QbeRequestSteps::lineFilter<kOpenFilter, CCtiApiLineOpenRequest>>(),
        QbeRequestSteps::parser<QbeMsg_LineChangeEventFilterRequest,
                                &QbeRequestSteps::lineFilter<kChangeFilter, CCtiApiLineChangeEventFilterRequest>>(),
        QbeRequestSteps::parser<QbeMsg_LineInitiateCallRequest, &defaultPriority>(),
    };
    return all;
}

}  // namespace QbeLineRequests

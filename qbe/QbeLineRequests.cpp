// Line requests on an opened line: close, information, ringer and
// initiating a call.

#include "qbe/QbeRequestSteps.h"

namespace {

using namespace QbeWire;
using QbeRequestHead::line;

template <class C, uint32_t Pdu>
struct HandleOnly {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 44;
    static constexpr auto fields = line<C>();
};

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

}  // namespace

namespace QbeLineRequests {

const std::vector<QbeParseEntry>& parsers()
{
    static const std::vector<QbeParseEntry> all = {
        QbeCodec::parser<HandleOnly<CCtiApiLineCloseRequest, 41>>(),
        QbeCodec::parser<HandleOnly<CCtiApiLineGetInfoRequest, 45>>(),
        QbeCodec::parser<QbeMsg_LineRingerRequest>(),
        QbeRequestSteps::parser<QbeMsg_LineInitiateCallRequest, &defaultPriority>(),
    };
    return all;
}

}  // namespace QbeLineRequests

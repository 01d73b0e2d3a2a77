// Line requests: the open of a line of a device with its event filter, the
// enumeration of a device's lines, and the requests on an opened line:
// close, filter change, information, forwarding information, ringer,
// auto-accept and initiating a call.

#include "qbe/QbeRequestSteps.h"

namespace {

using namespace QbeWire;
using QbeRequestHead::kLineDirChars;
using QbeRequestHead::kNormalFeaturePriority;
using QbeRequestHead::line;

template <class C, uint32_t Pdu>
using HandleOnly = QbeRequestHead::HeadOnly<C, Pdu, QbeRequestHead::Head::Line>;

struct QbeMsg_LineRingerRequest {
    using Class = CCtiApiLineRingerRequest;
    static constexpr uint32_t kPdu = 137, kFixedPart = 48;
    static constexpr auto fields = QbeWire::join(line<Class>(), QbeWire::list(word(44, &Class::mRingerState)));
};

// The calling number is a line number; user-to-user data is bytes, kept with
// the length the client gave (cut at capacity), zero bytes included.
struct QbeMsg_LineInitiateCallRequest {
    using Class = CCtiApiLineInitiateCallRequest;
    static constexpr uint32_t kPdu = 43, kFixedPart = 92;
    static constexpr auto fields = QbeWire::join(
        line<Class>(),
        QbeWire::list(handle(44, &Class::mGlobalCallHandle), text(52, &Class::mCallingAddr, kAll, kLineDirChars),
                        text(60, &Class::mDestinationAddr), bytes(68, &Class::mUserData),
                        limitedText(76, &Class::mMediaDeviceName, QbeLimits::kDeviceName),
                        inlined<QbeElem_MediaResourceId>(84, &Class::mMediaResourceId),
                        word(88, &Class::mFeaturePriority, since(QbeVersion::k9_0))));
};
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
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mApiRequestID), limitedText(36, &Class::mDeviceName, QbeLimits::kDeviceName),
        text(44, &Class::mLineName), custom<Class>(&QbeRequestHead::lineFilterItem<kOpenFilter, Class>),
        word(64, &Class::mAutoAcceptStatus), text(68, &Class::mPartition));
};

struct QbeMsg_GetLineInfoFetchRequest {
    using Class = CCtiApiGetLineInfoFetchRequest;
    static constexpr uint32_t kPdu = 98, kFixedPart = 44;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), word(36, &Class::mEnumHandle),
                                                   word(40, &Class::mMaxLinesInResponse));
};
struct QbeMsg_GetLineInfoCloseRequest {
    using Class = CCtiApiGetLineInfoCloseRequest;
    static constexpr uint32_t kPdu = 100, kFixedPart = 40;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), word(36, &Class::mEnumHandle));
};

struct QbeMsg_LineChangeAutoAcceptCallStatusRequest {
    using Class = CCtiApiLineChangeAutoAcceptCallStatusRequest;
    static constexpr uint32_t kPdu = 201, kFixedPart = 48;
    static constexpr auto fields = QbeWire::join(line<Class>(), QbeWire::list(word(44, &Class::mAutoAcceptCallStatus)));
};

// The calling number and the park number are line numbers.
struct QbeMsg_LineUnParkCallRequest {
    using Class = CCtiApiLineUnParkCallRequest;
    static constexpr uint32_t kPdu = 143, kFixedPart = 68;
    static constexpr auto fields = QbeWire::join(
        line<Class>(), QbeWire::list(handle(44, &Class::mNewGlobalCallHandle),
                                       text(52, &Class::mCallingAddr, kAll, kLineDirChars), text(60, &Class::mParkDN)));
};

// ---- message waiting: the counts exist after 0xA0000, each pair only
// under its flag.
constexpr uint32_t kCountsFrom = QbeVersion::kA_0 + 1;
struct QbeMsg_LineSetMessageWaitingRequest {
    using Class = CCtiApiLineSetMessageWaitingRequest;
    static constexpr uint32_t kPdu = 102, kFixedPart = 104;
    static constexpr auto fields = QbeWire::join(
        line<Class>(),
        QbeWire::list(text(44, &Class::mLineName), word(52, &Class::mLampMode),
                        flag(56, &Class::mbVoiceCounts, since(kCountsFrom)), word(60, &Class::mTotalNewVoiceMsgs, since(kCountsFrom)),
                        word(64, &Class::mTotalOldVoiceMsgs, since(kCountsFrom)),
                        flag(68, &Class::mbHighPriorityVoiceCounts, since(kCountsFrom)),
                        word(72, &Class::mNewHighPriorityVoiceMsgs, since(kCountsFrom)),
                        word(76, &Class::mOldHighPriorityVoiceMsgs, since(kCountsFrom)),
                        flag(80, &Class::mbFaxCounts, since(kCountsFrom)), word(84, &Class::mTotalNewFaxMsgs, since(kCountsFrom)),
                        word(88, &Class::mTotalOldFaxMsgs, since(kCountsFrom)),
                        flag(92, &Class::mbHighPriorityFaxCounts, since(kCountsFrom)),
                        word(96, &Class::mNewHighPriorityFaxMsgs, since(kCountsFrom)),
                        word(100, &Class::mOldHighPriorityFaxMsgs, since(kCountsFrom))));
};
uint32_t countsUnderTheirFlags(const QbeFrameView&, uint32_t, CCtiApiLineSetMessageWaitingRequest& r)
{
    const auto keep = [](bool flag, CTI_UINT& newer, CTI_UINT& older) {
        if (!flag) newer = older = 0;
    };
    keep(r.mbVoiceCounts, r.mTotalNewVoiceMsgs, r.mTotalOldVoiceMsgs);
    keep(r.mbHighPriorityVoiceCounts, r.mNewHighPriorityVoiceMsgs, r.mOldHighPriorityVoiceMsgs);
    keep(r.mbFaxCounts, r.mTotalNewFaxMsgs, r.mTotalOldFaxMsgs);
    keep(r.mbHighPriorityFaxCounts, r.mNewHighPriorityFaxMsgs, r.mOldHighPriorityFaxMsgs);
    return QbeResult::kOk;
}

// ---- forwarding: an array of 12-byte elements, a type word and the
// destination's item; entries not named keep the unset type.
constexpr uint32_t kForwards = 44, kForwardElement = 12;
constexpr CTI_UINT kUnsetForwardType = 255;
// The reverse of readForwards: the first mlength entries, each element
// followed by its destination's text.
void writeForwards(BuildContext& c, uint64_t base, const CCtiApiLineSetForwardRequest& r)
{
    const uint32_t n = std::min<uint32_t>(r.mlength, std::size(r.mCallForwardInfo));
    uint32_t at;
    if (!c.w.reserve(n * kForwardElement, at)) return;
    for (uint32_t i = 0; i < n; ++i) {
        const CCtiApiCallForwardInfo& e = r.mCallForwardInfo[i];
        const uint64_t element = uint64_t{at} + uint64_t{i} * kForwardElement;
        c.w.put32(element, e.mcfwdType);
        uint32_t text;
        const uint32_t len = static_cast<uint32_t>(e.mForwardAddr.length());
        if (!c.w.appendText(e.mForwardAddr.c_str(), len, text)) return;
        c.w.put32(element + 4, text);
        c.w.put32(element + 8, len + 1);
    }
    c.w.put32(base + kForwards, at);
    c.w.put32(base + kForwards + 4, c.w.position() - at);
    c.w.put32(base + kForwards + 8, n);
    c.w.put32(base + kForwards + 12, kForwardElement);
}
struct QbeMsg_LineSetForwardRequest {
    using Class = CCtiApiLineSetForwardRequest;
    static constexpr uint32_t kPdu = 121, kFixedPart = 60;
    static constexpr auto fields = QbeWire::join(line<Class>(), QbeWire::list(custom<Class>(&writeForwards)));
};
// More elements than the request holds are not read.
uint32_t readForwards(const QbeFrameView& frame, uint32_t, CCtiApiLineSetForwardRequest& r)
{
    for (CCtiApiCallForwardInfo& e : r.mCallForwardInfo) e = CCtiApiCallForwardInfo{{}, kUnsetForwardType};
    const uint32_t at = frame.fixedWord(kForwards);
    const uint32_t n = std::min<uint32_t>(frame.fixedWord(kForwards + 8), std::size(r.mCallForwardInfo));
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t element = uint64_t{at} + uint64_t{i} * kForwardElement;
        if (element > 0xFFFFFFFFu) return QbeResult::kItemOutsideVariablePart;
        if (uint32_t e = frame.validate(static_cast<uint32_t>(element), kForwardElement)) return e;
        const uint32_t text = frame.word(element + 4), size = frame.word(element + 8);
        if (uint32_t e = frame.validate(text, size)) return e;
        r.mCallForwardInfo[i].mcfwdType = frame.word(element);
        frame.readText(text, size, r.mCallForwardInfo[i].mForwardAddr);
    }
    r.mlength = n;
    return QbeResult::kOk;
}

struct QbeMsg_LineChangeIntercomSpeeddialRequest {
    using Class = CCtiApiLineChangeIntercomSpeeddialRequest;
    static constexpr uint32_t kPdu = 224, kFixedPart = 60;
    static constexpr auto fields =
        QbeWire::join(line<Class>(), QbeWire::list(element<QbeElem_IntercomSpeeddialInfo>(44, &Class::mIntercomSpeeddial),
                                                      flag(56, &Class::mbOverrideIntercomSpeeddial)));
};

// ---- persistent connections and announcements

struct QbeMsg_LineCreatePersistentConnectionRequest {
    using Class = CCtiApiLineCreatePersistentConnectionRequest;
    static constexpr uint32_t kPdu = 297, kFixedPart = 68;
    static constexpr auto fields = QbeWire::join(
        line<Class>(), QbeWire::list(handle(44, &Class::mGlobalCallHandle), text(52, &Class::mCallingAddr),
                                       text(60, &Class::mCallingAddrName)));
    static void traceEntry(const QbeFrameView&)
    {
        QbeTrace::tracef(Qbe::kTraceDetailed, "CQBEParser::parse_LineCreatePersistentConnectionRequest()");
    }
};
// A call request on the line, though the group's messages are line requests.
struct QbeMsg_LineDisconnectPersistentConnectionRequest {
    using Class = CCtiApiLineDisconnectPersistentConnectionRequest;
    static constexpr uint32_t kPdu = 299, kFixedPart = 52;
    static constexpr auto fields = QbeRequestHead::lineCall<Class>();
    static void traceEntry(const QbeFrameView&)
    {
        QbeTrace::tracef(Qbe::kTraceDetailed, "CQBEParser::parse_LineDisconnectPersistentConnectionRequest()");
    }
};
// An announcement id above its capacity refuses the request.
constexpr Limit kAnnouncementId{CCtiApiAnnouncementId::maxSize(), QbeResult::kDataTooLong, LimitAction::Refuse};
struct QbeMsg_LinePlayAnnouncementRequest {
    using Class = CCtiApiLinePlayAnnouncementRequest;
    static constexpr uint32_t kPdu = 303, kFixedPart = 60;
    static constexpr auto fields = QbeWire::join(
        line<Class>(), QbeWire::list(handle(44, &Class::mGlobalCallHandle),
                                       TextField<Class, CCtiApiAnnouncementId>{52, &Class::mAnnId, kAll, 0xFFFFFFFFu,
                                                                               kAnnouncementId, EmptyText::Nul}));
    static void traceEntry(const QbeFrameView&)
    {
        QbeTrace::tracef(Qbe::kTraceDetailed, "CQBEParser::parse_LinePlayAnnouncementRequest()");
    }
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
        QbeRequestSteps::parser<QbeRequestHead::FilterChange<CCtiApiLineChangeEventFilterRequest, 39, QbeRequestHead::Head::Line>,
                                &QbeRequestSteps::lineFilter<QbeRequestHead::kChangeFilter, CCtiApiLineChangeEventFilterRequest>>(),
        QbeRequestSteps::parser<QbeMsg_LineInitiateCallRequest, &defaultPriority>(),
        QbeRequestSteps::parser<QbeMsg_LineSetMessageWaitingRequest, &countsUnderTheirFlags>(),
        QbeRequestSteps::parser<QbeMsg_LineSetForwardRequest, &readForwards>(),
        QbeCodec::parser<QbeMsg_LineChangeIntercomSpeeddialRequest>(),
        QbeCodec::parser<QbeMsg_LineCreatePersistentConnectionRequest>(),
        QbeCodec::parser<QbeMsg_LineDisconnectPersistentConnectionRequest>(),
        QbeCodec::parser<QbeMsg_LinePlayAnnouncementRequest>(),
    };
    return all;
}

}  // namespace QbeLineRequests

// Conference, transfer and barge events: the start and end of each
// operation with its controller and requestor, and each change of a
// conference's participants.

#include <algorithm>
#include <cwchar>

#include "CtiInterface/CtiInterface_Line.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeParties.h"

namespace {

using namespace QbeWire;
using namespace QbeParties;

template <class S>
bool sameBytes(const S& a, const S& b)
{
    return a.length() == b.length() && std::memcmp(a.c_str(), b.c_str(), a.length()) == 0;
}
template <class S>
bool sameUnits(const S& a, const S& b)
{
    return a.length() == b.length() &&
           std::wmemcmp(static_cast<const wchar_t*>(a), static_cast<const wchar_t*>(b), a.length()) == 0;
}
// URLs by their type: two without a URL are equal, SIP compares user, host
// and port, TEL the user; any other type is never equal.
bool sameUrl(const CCtiApiURL& a, const CCtiApiURL& b)
{
    if (a.urlType != b.urlType) return false;
    switch (a.urlType) {
    case CTI_NO_URL: return true;
    case CTI_SIP_URL: return sameBytes(a.user, b.user) && sameBytes(a.host, b.host) && a.port == b.port;
    case CTI_TEL_URL: return sameBytes(a.user, b.user);
    default: return false;
    }
}
// The same participant: every member but the hunt member, texts byte for byte.
bool sameParticipant(const CCtiApiParticipantInfo& a, const CCtiApiParticipantInfo& b)
{
    const CCtiApiPartyDisplayNameInfo &an = a.mParticipantName, &bn = b.mParticipantName;
    const CCtiApiPartyDnInfo &ad = a.mParticipantDnInfo, &bd = b.mParticipantDnInfo;
    return a.mParticipantCH == b.mParticipantCH && sameBytes(an.displayName, bn.displayName) &&
           sameUnits(an.unicodeDisplayName, bn.unicodeDisplayName) && an.pi == bn.pi && an.userLocale == bn.userLocale &&
           a.mEndDeviceType == b.mEndDeviceType && a.mCallState == b.mCallState && sameBytes(ad.dn, bd.dn) &&
           sameBytes(ad.unmodifiedDn, bd.unmodifiedDn) && sameUrl(ad.url, bd.url) && ad.pi == bd.pi &&
           sameBytes(ad.partition, bd.partition) && sameBytes(ad.voiceMailbox, bd.voiceMailbox) &&
           ad.numberType == bd.numberType && sameBytes(a.mBridgeParticipantID, b.mBridgeParticipantID);
}

// Added goes out as 1, updated as 3, anything else as removed (2).
constexpr uint32_t confAction(uint32_t value, uint32_t) { return value == 1 ? 1 : value == 4 ? 3 : 2; }
constexpr uint32_t confActionRead(uint32_t value, uint32_t) { return value == 3 ? 4 : value == 1 ? 1 : 2; }

constexpr uint32_t kParticipantSize = 104;
constexpr uint32_t kMostParticipants = 16;

struct ConferenceState {
    using Class = CCtiApiLineCallConferenceStateChangedEvent;
    static constexpr uint32_t kPdu = 107, kFixedPart = 188;

    // Everything after the participants' items.
    static constexpr auto tail = QbeWire::list(
        word(104, &Class::mCallReason), flag(108, &Class::mbRemoteInUse), flag(112, &Class::mbPrivacy),
        text(116, &Class::mControllerDeviceName),
        array<QbeElem_CallHandle>(124, &Class::mNumberOfIdleCallHandles, &Class::mIdleCallHandle),
        elementOnly<QbeElem_ParticipantInfo>(140, &Class::mRequestorParticipantInfo),
        text(152, &Class::mRequestorDeviceName), text(160, &Class::mLocalConferenceBridgeId),
        text(168, &Class::mLocalConferenceBridgeName), flag(176, &Class::mbAdvanceAdhocConferenceEnabled),
        text(180, &Class::mLocalConferenceBridgePartition));

    static uint32_t itemsOf(const CCtiApiParticipantInfo& p, uint32_t version)
    {
        return measure(QbeElem_ParticipantInfo::fields, p, version, kParticipantSize);
    }

    // The changed participant's element, the others' and the controller's,
    // then the items of each in that order. Each reference counts the
    // elements alone. Others equal to the changed one stay out, and so do
    // the last others when the frame would not hold them with everything
    // after them.
    static void participants(BuildContext& c, uint64_t base, const Class& o)
    {
        const CCtiApiParticipantInfo* others[kMostParticipants];
        uint32_t n = 0;
        for (uint32_t i = 0; i < o.mNumberOfParticipant && i < kMostParticipants; ++i)
            if (!sameParticipant(o.mOtherParticipantsInfo[i], o.mChangedParticipantInfo))
                others[n++] = &o.mOtherParticipantsInfo[i];
        uint32_t kept = 0;
        if (!c.w.isMeasuring()) {
            uint64_t need = 2 * kParticipantSize + itemsOf(o.mChangedParticipantInfo, c.version) +
                            itemsOf(o.mControllerParticipantInfo, c.version) + measure(tail, o, c.version, kFixedPart);
            for (; kept < n; ++kept) {
                const uint64_t one = kParticipantSize + itemsOf(*others[kept], c.version);
                if (need + one > c.w.room()) break;
                need += one;
            }
            if (kept < n)
                QbeTrace::tracef(Qbe::kTraceError,
                                 "QBE conference state: %u of %u other participants left out so the frame fits",
                                 n - kept, n);
        } else {
            kept = n;
        }
        uint32_t at;
        if (!c.w.reserve((kept + 2) * kParticipantSize, at)) return;
        const uint32_t controllerAt = at + (kept + 1) * kParticipantSize;
        c.w.put32(base + 64, at);
        c.w.put32(base + 68, kParticipantSize);
        c.w.put32(base + 72, kParticipantSize);
        c.w.put32(base + 76, at + kParticipantSize);
        c.w.put32(base + 80, kept * kParticipantSize);
        c.w.put32(base + 84, kept);
        c.w.put32(base + 88, kParticipantSize);
        c.w.put32(base + 92, controllerAt);
        c.w.put32(base + 96, kParticipantSize);
        c.w.put32(base + 100, kParticipantSize);
        buildFields(c, at, kParticipantSize, QbeElem_ParticipantInfo::fields, o.mChangedParticipantInfo);
        for (uint32_t i = 0; i < kept; ++i)
            buildFields(c, uint64_t{at} + (i + 1) * kParticipantSize, kParticipantSize, QbeElem_ParticipantInfo::fields,
                        *others[i]);
        buildFields(c, controllerAt, kParticipantSize, QbeElem_ParticipantInfo::fields, o.mControllerParticipantInfo);
    }

    // The reverse, for a client: the changed participant, at most the 16
    // others held, and the controller, each from its element at the size
    // its reference states.
    static uint32_t readParticipant(const ReadContext& c, uint64_t base, uint32_t refOff, CCtiApiParticipantInfo& p)
    {
        const QbeFrameView& v = c.v;
        const uint32_t at = v.fixedWord(static_cast<uint32_t>(base) + refOff);
        if (at == 0) return QbeResult::kOk;
        if (uint32_t e = v.validate(at, v.fixedWord(static_cast<uint32_t>(base) + refOff + 4))) return e;
        return readFields(c, at, QbeElem_ParticipantInfo::fields, p, false);
    }
    static uint32_t readParticipants(const ReadContext& c, uint64_t base, Class& o)
    {
        const QbeFrameView& v = c.v;
        if (uint32_t e = readParticipant(c, base, 64, o.mChangedParticipantInfo)) return e;
        const uint32_t at = v.fixedWord(static_cast<uint32_t>(base) + 76);
        const uint32_t n = std::min(v.fixedWord(static_cast<uint32_t>(base) + 84), kMostParticipants);
        const uint32_t size = v.fixedWord(static_cast<uint32_t>(base) + 88);
        if (n && size < kParticipantSize) return QbeResult::kItemOutsideVariablePart;
        if (uint32_t e = v.validate(at, v.fixedWord(static_cast<uint32_t>(base) + 80))) return e;
        for (uint32_t i = 0; i < n; ++i) {
            const uint64_t p = uint64_t{at} + uint64_t{i} * size;
            if (p > 0xFFFFFFFFu) return QbeResult::kItemOutsideVariablePart;
            if (uint32_t e = v.validate(static_cast<uint32_t>(p), size)) return e;
            if (uint32_t e = readFields(c, p, QbeElem_ParticipantInfo::fields, o.mOtherParticipantsInfo[i], false))
                return e;
        }
        o.mNumberOfParticipant = n;
        return readParticipant(c, base, 92, o.mControllerParticipantInfo);
    }
};

struct QbeMsg_LineCallConferenceStateChangedEvent : ConferenceState {
    static constexpr auto fields = QbeWire::join(
        QbeWire::list(handle(32, &Class::mLineHandle), handle(40, &Class::mCallHandle),
                        word(48, &Class::mConferenceStateChangedId), handle(52, &Class::mGlobalCallHandle),
                        word(60, &Class::mConfActionFlag, kAll, &confAction, &confActionRead), custom<Class>(&participants, &readParticipants)),
        tail);
};

struct QbeMsg_LineCallConferenceStartedEvent {
    using Class = CCtiApiLineCallConferenceStartedEvent;
    static constexpr uint32_t kPdu = 169, kFixedPart = 236;
    static constexpr uint32_t F = kFixedPart;
    static constexpr auto fields = QbeWire::list(
        handle(32, &Class::mApiLineHandle), word(40, &Class::mTransactionId), flag(84, &Class::mbRemoteInUse),
        one<Locale, F, 104>(&Class::mControllerName), word(136, &Class::mPrimaryCallType),
        one<Locale, F, 172>(&Class::mRequestorName), one<Unmodified, F, 44>(&Class::mControllerNumber),
        one<DisplayName, F, 52>(&Class::mControllerName), handle(60, &Class::mPrimaryGlobalCallHandle),
        array<QbeElem_GlobalCallHandle>(68, &Class::mSecondaryCallGcIdCount, &Class::mSecondaryCallGcId),
        one<WideName, F, 88>(&Class::mControllerName), one<PartyDn, F, 108>(&Class::mControllerNumber),
        one<Unmodified, F, 120>(&Class::mRequestorNumber), one<DisplayName, F, 128>(&Class::mRequestorName),
        array<QbeElem_Word>(140, &Class::mSecondaryCallGcIdCount, &Class::mSecondaryCallTypes),
        one<WideName, F, 156>(&Class::mRequestorName), one<PartyDn, F, 176>(&Class::mRequestorNumber),
        text(188, &Class::mControllerDeviceName), text(196, &Class::mRequestorDeviceName),
        huntMember<F, 204>(&Class::mControllerHuntMemberInfo), huntMember<F, 220>(&Class::mRequestorHuntMemberInfo));
};

struct QbeMsg_LineCallConferenceEndedEvent {
    using Class = CCtiApiLineCallConferenceEndedEvent;
    static constexpr uint32_t kPdu = 170, kFixedPart = 212;
    static constexpr uint32_t F = kFixedPart;
    static constexpr auto fields = QbeWire::list(
        handle(32, &Class::mApiLineHandle), word(40, &Class::mTransactionId), flag(44, &Class::mbSuccess),
        flag(48, &Class::mbRemoteInUse), one<Locale, F, 100>(&Class::mControllerName),
        one<Locale, F, 156>(&Class::mRequestorName),
        array<QbeElem_CallHandle>(52, &Class::mNumberOfIdleCallHandles, &Class::mIdleCallHandle),
        one<Unmodified, F, 68>(&Class::mControllerNumber), one<DisplayName, F, 76>(&Class::mControllerName),
        one<WideName, F, 84>(&Class::mControllerName), one<PartyDn, F, 104>(&Class::mControllerNumber),
        text(116, &Class::mControllerDeviceName), one<Unmodified, F, 124>(&Class::mRequestorNumber),
        one<DisplayName, F, 132>(&Class::mRequestorName), one<WideName, F, 140>(&Class::mRequestorName),
        one<PartyDn, F, 160>(&Class::mRequestorNumber), text(172, &Class::mRequestorDeviceName),
        huntMember<F, 180>(&Class::mControllerHuntMemberInfo), huntMember<F, 196>(&Class::mRequestorHuntMemberInfo));
};

// The controller's name goes out before its number.
struct QbeMsg_LineCallTransferStartedEvent {
    using Class = CCtiApiLineCallTransferStartedEvent;
    static constexpr uint32_t kPdu = 166, kFixedPart = 160;
    static constexpr uint32_t F = kFixedPart;
    static constexpr auto fields = QbeWire::list(
        handle(32, &Class::mApiLineHandle), word(40, &Class::mTransactionId),
        handle(60, &Class::mPrimaryGlobalCallHandle), handle(68, &Class::mSecondaryGlobalCallHandle),
        word(76, &Class::mPrimaryCallType), word(80, &Class::mSecondaryCallType), flag(84, &Class::mbRemoteInUse),
        one<Locale, F, 104>(&Class::mControllerName), handle(128, &Class::mPrimaryCallHandle),
        handle(136, &Class::mSecondaryCallHandle), one<DisplayName, F, 52>(&Class::mControllerName),
        one<Unmodified, F, 44>(&Class::mControllerNumberInfo), one<WideName, F, 88>(&Class::mControllerName),
        one<PartyDn, F, 108>(&Class::mControllerNumberInfo), text(120, &Class::mControllerDeviceName),
        huntMember<F, 144>(&Class::mControllerHuntMemberInfo));
};

struct QbeMsg_LineCallTransferEndedEvent {
    using Class = CCtiApiLineCallTransferEndedEvent;
    static constexpr uint32_t kPdu = 167, kFixedPart = 68;
    static constexpr auto fields = QbeWire::list(
        handle(32, &Class::mApiLineHandle), word(40, &Class::mTransactionId), flag(44, &Class::mbSuccess),
        flag(48, &Class::mbRemoteInUse),
        array<QbeElem_CallHandle>(52, &Class::mNumberOfIdleCallHandles, &Class::mIdleCallHandle));
};

// The controller's items go out as name, number, wide name, element.
template <uint32_t F, class C, class Number>
constexpr auto bargeController(Number number)
{
    return QbeWire::list(
        handle(32, &C::mApiLineHandle), word(40, &C::mTransactionId), handle(60, &C::mPrimaryGlobalCallHandle),
        handle(68, &C::mSecondaryGlobalCallHandle), flag(76, &C::mbRemoteInUse), one<Locale, F, 96>(&C::mControllerName),
        one<DisplayName, F, 52>(&C::mControllerName), one<Unmodified, F, 44>(number),
        one<WideName, F, 80>(&C::mControllerName), one<PartyDn, F, 100>(number));
}

struct QbeMsg_LineCallBargeStartedEvent {
    using Class = CCtiApiLineCallBargeStartedEvent;
    static constexpr uint32_t kPdu = 176, kFixedPart = 112;
    static constexpr auto fields = bargeController<kFixedPart, Class>(&Class::mControllerNumberInfo);
};

// The requestor's items follow as number, name, wide name, element.
struct QbeMsg_LineCallCBargeStartedEvent {
    using Class = CCtiApiLineCallCBargeStartedEvent;
    static constexpr uint32_t kPdu = 196, kFixedPart = 160;
    static constexpr uint32_t F = kFixedPart;
    static constexpr auto fields = QbeWire::join(
        bargeController<F, Class>(&Class::mControllerNumber),
        QbeWire::list(one<Locale, F, 144>(&Class::mRequestorName), one<Unmodified, F, 112>(&Class::mRequestorNumber),
                        one<DisplayName, F, 120>(&Class::mRequestorName), one<WideName, F, 128>(&Class::mRequestorName),
                        one<PartyDn, F, 148>(&Class::mRequestorNumber)));
};

template <class C, uint32_t Pdu>
struct BargeEnded {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 52;
    static constexpr auto fields = QbeWire::list(handle(32, &Class::mApiLineHandle), word(40, &Class::mTransactionId),
                                                   flag(44, &Class::mbSuccess), flag(48, &Class::mbRemoteInUse));
};

}  // namespace

namespace QbeConferenceEvents {

const std::vector<QbeBuildEntry>& builders()
{
    static const std::vector<QbeBuildEntry> all = {
        QbeCodec::builder<QbeMsg_LineCallConferenceStateChangedEvent>(),
        QbeCodec::builder<QbeMsg_LineCallConferenceStartedEvent>(),
        QbeCodec::builder<QbeMsg_LineCallConferenceEndedEvent>(),
        QbeCodec::builder<QbeMsg_LineCallTransferStartedEvent>(),
        QbeCodec::builder<QbeMsg_LineCallTransferEndedEvent>(),
        QbeCodec::builder<QbeMsg_LineCallBargeStartedEvent>(),
        QbeCodec::builder<QbeMsg_LineCallCBargeStartedEvent>(),
        QbeCodec::builder<BargeEnded<CCtiApiLineCallBargeEndedEvent, 177>>(),
        QbeCodec::builder<BargeEnded<CCtiApiLineCallCBargeEndedEvent, 197>>(),
    };
    return all;
}

}  // namespace QbeConferenceEvents

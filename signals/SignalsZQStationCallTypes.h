#pragma once
// Values shared by the station family's line and call signals: the fixed
// images of the interface records they carry, records that start from the
// defaults call control gives them, the call parameters of a call set-up,
// and the dump and reader items for counts and texts of a peer.

#include "signals/CtiPartyRecords.h"
#include "signals/SignalsZQStation.h"
#include "signals/ccvalues/CcRouting.h"

constexpr uint32_t kCtiUnknownCallReason = 99;
constexpr uint32_t kCtiCallOriginUnavailable = 99;
constexpr uint32_t kCtiDefaultUserLocale = 1;
constexpr uint32_t kCtiNotAuthenticated = 1;
constexpr uint32_t kCtiIpAddrModeUnknown = 3;
constexpr uint32_t kCtiMaxConferenceEntries = 16;

template <>
struct CtiSig::Record<CtiApiHuntMemberInfo> {
    template <class S = CtiApiHuntMemberInfo> static constexpr auto wire()
    {
        return CtiSig::raw<128>(CtiSig::cut(&S::mDn), CtiSig::cut(&S::mPartition));
    }
};
template <>
struct CtiSig::Record<CtiUserToUserData> {
    template <class S = CtiUserToUserData> static constexpr auto wire()
    {
        return CtiSig::raw<1028>(CtiSig::clamped<CtiUserToUserData::kCapacity>(&S::mCount), &S::mData);
    }
};
template <>
struct CtiSig::Record<CCtiApiLineId> {
    template <class S = CCtiApiLineId> static constexpr auto wire() { return CtiSig::raw<128>(CtiSig::cut(&S::mLineDir), CtiSig::cut(&S::mPartition)); }
};
template <>
struct CtiSig::Record<CCtiApiDeviceCallMultiMediaCap> {
    template <class S = CCtiApiDeviceCallMultiMediaCap> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<12>(&R::mVideoCap, &R::mbTelepresenceInfo, &R::mScreenCount);
    }
};
template <>
struct CtiSig::Record<CCtiApiSessionID> {
    template <class S = CCtiApiSessionID> static constexpr auto wire() { return CtiSig::raw<272>(CtiSig::cut(&S::deviceUUID), CtiSig::cut(&S::peerUUID)); }
};
template <>
struct CtiSig::Record<CCtiApiParticipantInfo> {
    template <class S = CCtiApiParticipantInfo> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<1400>(&R::mParticipantCH, &R::mParticipantName, &R::mEndDeviceType, &R::mCallState,
                                 &R::mParticipantDnInfo, CtiSig::cut(&R::mBridgeParticipantID), &R::mPartyHuntMemberInfo);
    }
};

// A display name record as a new call record holds it: user locale 1.
struct CtiNameInfo : CCtiApiPartyDisplayNameInfo {
    CtiNameInfo() { userLocale = static_cast<DBLTypeUserLocale>(kCtiDefaultUserLocale); }
    CtiNameInfo& operator=(const CCtiApiPartyDisplayNameInfo& o)
    {
        CCtiApiPartyDisplayNameInfo::operator=(o);
        return *this;
    }
};
template <>
struct CtiSig::Record<CtiNameInfo> : CtiSig::Record<CCtiApiPartyDisplayNameInfo> {};
template <>
struct CtiSig::DumpValue<CtiNameInfo> : CtiSig::DumpValue<CCtiApiPartyDisplayNameInfo> {};

// A participant record of a new conference change: user locale 1.
struct CtiParticipant : CCtiApiParticipantInfo {
    CtiParticipant() { mParticipantName.userLocale = static_cast<DBLTypeUserLocale>(kCtiDefaultUserLocale); }
};
template <>
struct CtiSig::Record<CtiParticipant> : CtiSig::Record<CCtiApiParticipantInfo> {};


// The call parameters of a set-up: a block of 1,552 bytes, then four texts.
template <>
struct CtiSig::Record<CtiCallParmsSigs> {
    template <class S = CtiCallParmsSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::form(CtiSig::raw<1552>(CtiSig::cut(&R::callingParty), &R::calledPartySpecified,
                                              CtiSig::cut(&R::calledParty), &R::userData),
                            CtiSig::fields(&R::callingPartyPatt, &R::callingPartyPartition, &R::calledPartyPatt,
                                           &R::calledPartyPartition));
    }
};
// The bytes of its four texts, which a set-up's stated size counts.
uint32_t textBytes(const CtiCallParmsSigs& p);

namespace CtiSig {
// Each of the first `count` entries of an array, never past the array.
template <class C, class T, size_t K>
constexpr auto firstHandles(uint32_t C::*count, T (C::*list)[K], const char* label)
{
    return [count, list, label](auto& sink, const auto& s) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(s.*count, K));
        for (uint32_t k = 0; k < n; ++k) {
            sink.text(label);
            putValue(sink, (s.*list)[k]);
        }
    };
}

// A bounded text of a peer: its count and bytes are read whole; the value
// is the bytes before the first NUL, cut to the member's capacity on a
// character boundary, so a UTF-8 character is never split.
template <class I>
struct PeerText {
    I member;
};
template <class A>
constexpr auto peerText(A a)
{
    return PeerText<decltype(item(a))>{item(a)};
}
// The length of the first `capacity` bytes or fewer of `bytes` that ends on a UTF-8 boundary.
inline size_t utf8Prefix(std::string_view bytes, size_t capacity)
{
    if (bytes.size() <= capacity) return bytes.size();
    size_t n = capacity;
    // Back off the continuation bytes of a character the cut would split.
    while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
    return n;
}
}  // namespace CtiSig

namespace SdlFields {
template <class I>
struct FieldItem<CtiSig::Codecs, CtiSig::PeerText<I>> {
    using T = std::remove_cv_t<typename I::Type>;
    static constexpr size_t kLeast = 4;
    template <class S> static void put(SdlByteWriter& w, const CtiSig::PeerText<I>& t, const S& s)
    {
        CtiSig::Field<T>::put(w, t.member.of(s));
    }
    template <class S> static bool get(SdlByteReader& r, const CtiSig::PeerText<I>& t, S& s)
    {
        std::string_view bytes;
        if (!r.getCountedView(bytes)) return false;
        T& v = t.member.of(s);
        // Most of a call's texts are empty.
        if (bytes.empty()) {
            v.clear();
            return true;
        }
        // The cut looks one byte past the capacity, so the search for the
        // NUL stops there: a short text is scanned in line, not by a call.
        const size_t most = std::min<size_t>(bytes.size(), v.SizeOf() + 1);
        const std::string_view text(bytes.data(), CtiBase::boundedLength(bytes.data(), most, most));
        v.assignMeasured(text.data(), CtiSig::utf8Prefix(text, v.SizeOf()));
        return true;
    }
};
}  // namespace SdlFields

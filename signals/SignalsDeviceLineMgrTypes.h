#pragma once
// Value forms of the device/line manager family: the line record's byte form,
// the forward entry, and counts capped at the array or page they describe.

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>
#include <vector>

#include "CtiInterface/CtiDeviceLineInfo.h"
#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "signals/SignalFields.h"
#include "signals/SignalsZQStationTypes.h"

// The lines one enumeration page or notice carries at most.
constexpr size_t kCtiMaxLinesPerPage = 36;
// Each line counts at its record image size in a page's dataSize.
constexpr uint32_t kCtiLineDataImageSize = 2180;

namespace CtiSig {

// A count in a raw image that is never taken above Cap (nor below 0), on
// writing and on reading.
template <auto Count, size_t Cap>
struct CappedCount {};

// The first min(count, Cap) elements of a list whose count is another
// member; the reader keeps the count as sent and reads at most Cap elements.
// Codec is the element form, Field<E> unless stated.
template <auto Count, auto List, size_t Cap, class Codec = void>
struct CappedList {};

// The first n elements of a list (fewer when it is shorter), and their reader:
// n elements that the bytes left cannot hold fail before anything is kept.
template <class Codec, class E>
void putElements(SdlByteWriter& w, const std::vector<E>& v, size_t n)
{
    using C = std::conditional_t<std::is_void_v<Codec>, Field<E>, Codec>;
    n = std::min(n, v.size());
    for (size_t i = 0; i < n; ++i) C::put(w, v[i]);
}
template <class Codec, class E>
bool getElements(SdlByteReader& r, std::vector<E>& v, size_t n)
{
    using C = std::conditional_t<std::is_void_v<Codec>, Field<E>, Codec>;
    v.clear();
    if (n > r.remaining() / std::max<size_t>(C::kLeast, 1)) return false;
    for (size_t i = 0; i < n; ++i) {
        E e{};
        if (!C::get(r, e)) return false;
        v.push_back(std::move(e));
    }
    return true;
}

}  // namespace CtiSig

namespace SdlFields {

template <class C, class T, T C::*Count, size_t Cap>
struct RawItem<CtiSig::Codecs, CtiSig::CappedCount<Count, Cap>> {
    template <class V> using Raw = CtiSig::Raw<V>;
    static constexpr size_t size = sizeof(T);
    static constexpr size_t align = sizeof(T);
    static T clamp(T v) { return v < T(0) ? T(0) : v > T(Cap) ? T(Cap) : v; }
    template <class S> static void put(SdlByteWriter& w, const CtiSig::CappedCount<Count, Cap>&, const S& s)
    {
        Raw<T>::put(w, clamp(s.*Count));
    }
    template <class S> static bool get(SdlByteReader& r, const CtiSig::CappedCount<Count, Cap>&, S& s)
    {
        if (!Raw<T>::get(r, s.*Count)) return false;
        s.*Count = clamp(s.*Count);
        return true;
    }
};

template <class C, class N, N C::*Count, class E, std::vector<E> C::*List, size_t Cap, class Codec>
struct FieldItem<CtiSig::Codecs, CtiSig::CappedList<Count, List, Cap, Codec>> {
    static constexpr size_t kLeast = 0;
    static size_t wanted(N count)
    {
        if constexpr (std::is_signed_v<N>)
            if (count < N(0)) return 0;
        return std::min(static_cast<size_t>(count), Cap);
    }
    template <class S> static void put(SdlByteWriter& w, const CtiSig::CappedList<Count, List, Cap, Codec>&, const S& s)
    {
        CtiSig::putElements<Codec>(w, s.*List, wanted(s.*Count));
    }
    template <class S> static bool get(SdlByteReader& r, const CtiSig::CappedList<Count, List, Cap, Codec>&, S& s)
    {
        return CtiSig::getElements<Codec>(r, s.*List, wanted(s.*Count));
    }
};

}  // namespace SdlFields

namespace CtiSig {

// A text of the line form: its characters up to the terminator, read back
// cut to the field's capacity with all its bytes consumed.
template <ApiString T>
void putLineText(SdlByteWriter& w, const T& v)
{
    putCounted(w, v.mData, strnlen(v.mData, Counted<T>::N));
}
template <ApiString T>
bool getLineText(SdlByteReader& r, T& v)
{
    std::string bytes;
    if (!getCounted(r, bytes)) return false;
    Counted<T>::clear(v);
    size_t n = strnlen(bytes.c_str(), std::min<size_t>(bytes.size(), Counted<T>::N));
    std::memcpy(v.mData, bytes.data(), n);
    v.mLength = static_cast<CTI_UINT>(n);
    return true;
}
template <ApiUnicode T>
void putLineText(SdlByteWriter& w, const T& v)
{
    constexpr unsigned N = Raw<T>::N;
    std::string u = wideToUTF8(std::wstring(v.mData, wcsnlen(v.mData, N)));
    putCounted(w, u.data(), u.size());
}
template <ApiUnicode T>
bool getLineText(SdlByteReader& r, T& v)
{
    constexpr unsigned N = Raw<T>::N;
    std::string bytes;
    if (!getCounted(r, bytes)) return false;
    std::wstring wide = utf8ToWide(std::string(bytes.c_str()));
    v.reset();
    std::wmemset(v.mData, 0, N + 1);
    size_t n = std::min<size_t>(wcsnlen(wide.c_str(), wide.size()), N);
    std::wmemcpy(v.mData, wide.data(), n);
    v.mLength = static_cast<CTI_UINT>(n);
    return true;
}

// The line's byte form: the 36-byte head image, then thirteen texts.
template <>
struct Field<CtiLineData> {
    typedef CtiLineData L;
    template <class S = CtiLineData> static constexpr auto head()
    {
        return raw<36>(&S::lineIdNumber, &S::maxNumCalls, &S::lineInstance, &S::busyTrigger, &S::dnRestrict,
                       &S::dnAutoAnswer, &S::dnUsage, &S::recordingFlag, &S::lineNPIndex);
    }
    static constexpr size_t kLeast = 36 + 13 * 4;
    template <class F>
    static bool eachText(F&& f, auto& v)
    {
        return f(v.lineDir) && f(v.lineDisplayName) && f(v.unicodeLineDisplayName) && f(v.linePartition) &&
               f(v.intercomSpeeddial.mSpeeddial) && f(v.intercomSpeeddial.mSpeeddialName) &&
               f(v.intercomSpeeddial.mSpeeddialUnicodeName) && f(v.pickupGroupDN) && f(v.pickupGroupPartition) &&
               f(v.lineLabel) && f(v.unicodeLineLabel) && f(v.lineVMProfile) && f(v.lineVMPilot);
    }
    static void put(SdlByteWriter& w, const L& v)
    {
        head().put(w, v);
        eachText([&](const auto& t) { putLineText(w, t); return true; }, v);
    }
    static bool get(SdlByteReader& r, L& v)
    {
        return head().get(r, v) && eachText([&](auto& t) { return getLineText(r, t); }, v);
    }
};

// A remote destination's byte form: the active flag, then its name (as
// UTF-8) and its number, each read back cut to its capacity.
template <>
struct Field<CtiRemoteDestinationData> {
    typedef CtiRemoteDestinationData D;
    static constexpr size_t kLeast = 1 + 2 * 4;
    static void put(SdlByteWriter& w, const D& v)
    {
        raw<1>(&D::isActiveRD).put(w, v);
        putLineText(w, v.remoteDestinationName);
        putLineText(w, v.remoteDestinationNumber);
    }
    static bool get(SdlByteReader& r, D& v)
    {
        return raw<1>(&D::isActiveRD).get(r, v) && getLineText(r, v.remoteDestinationName) &&
               getLineText(r, v.remoteDestinationNumber);
    }
};

// The device records in their 32-bit in-memory images; texts from a peer
// are cut to their capacity.
template <>
struct Record<CCtiApiDeviceMultiMediaInfo> {
    template <class S = CCtiApiDeviceMultiMediaInfo> static constexpr auto wire()
    {
        typedef S R;
        return raw<12>(&R::mDeviceVideoCapability, &R::mTelepresenceInfo, &R::mScreenCount);
    }
};

template <>
struct Record<CCtiApiDeviceInfoDynamic> {
    template <class S = CCtiApiDeviceInfoDynamic> static constexpr auto wire()
    {
        typedef S R;
        return raw<56>(&R::mDeviceLocale, cut(&R::mAltScript), &R::mDNDOption, &R::mConfiguredIpAddrMode,
                               &R::mbHotelingAllowed, &R::mbDeviceRestricted, &R::mOutboundCallRollOverMode, &R::mbBIBEnabled,
                               &R::mbDNDStatus, &R::mLoginStatus);
    }
};

template <>
struct Record<CCtiApiDeviceRegistrationInfo> {
    template <class S = CCtiApiDeviceRegistrationInfo> static constexpr auto wire()
    {
        typedef S R;
        return raw<640>(&R::mTerminateMedia, &R::mActiveIpAddrMode, &R::mIPv4Addr, cut(&R::mIPv6Addr),
                                cut(&R::mLoginUserId), cut(&R::mProfilePkid), &R::mEncodingType,
                                &R::mCtiControllable, &R::mAppDeviceCapabilityPolicy, &R::mUserDeviceCapabilityPolicy,
                                &R::mProtocol, &R::mDeviceMultiMediaCapabilityBitMask, &R::mDeviceMultiMediaInfo,
                                &R::mHuntLogStatus);
    }
};

// A device with its lines: the 856-byte head image, then the lines (at most
// 36) and the remote destinations, each only when the content bits say so.
template <>
struct Field<CtiDeviceAndLineInfoMsg> {
    typedef CtiDeviceAndLineInfoMsg M;
    template <class S = CtiDeviceAndLineInfoMsg> static constexpr auto head()
    {
        return raw<856>(&S::mDeviceName, &S::mEventContent, &S::mRegistrationStatus, &S::mTotalLines, &S::mLineCount,
                        &S::mRDCount, &S::mbMoreLines, &S::mDeviceInfoDynamic, &S::mDeviceRegistrationInfo);
    }
    static constexpr size_t kLeast = 856;
    static size_t lines(const M& m)
    {
        return (m.mEventContent & CtiDeviceContent_Lines) ? std::min<size_t>(m.mLineCount, kCtiMaxLinesPerPage) : 0;
    }
    static size_t destinations(const M& m) { return (m.mEventContent & CtiDeviceContent_RemoteDestinations) ? m.mRDCount : 0; }
    static void put(SdlByteWriter& w, const M& v)
    {
        head().put(w, v);
        putElements<void>(w, v.mLineInfo, lines(v));
        putElements<void>(w, v.mRemoteDestinationInfo, destinations(v));
    }
    static bool get(SdlByteReader& r, M& v)
    {
        return head().get(r, v) && getElements<void>(r, v.mLineInfo, lines(v)) &&
               getElements<void>(r, v.mRemoteDestinationInfo, destinations(v));
    }
};

template <>
struct DumpValue<CtiDeviceAndLineInfoMsg> {
    template <class K>
    static void put(K& sink, const CtiDeviceAndLineInfoMsg& m)
    {
        typedef CtiDeviceAndLineInfoMsg M;
        dump(" DeviceName=", &M::mDeviceName, " EventContent=", &M::mEventContent, " RegStatus=", &M::mRegistrationStatus,
             " TotalLines=", &M::mTotalLines, " LineCount=", &M::mLineCount, " RDCount=", &M::mRDCount,
             " MoreLines=", &M::mbMoreLines)
            .put(sink, m);
    }
};

template <>
struct Record<CCtiApiCallForwardInfo> {
    template <class S = CCtiApiCallForwardInfo> static constexpr auto wire()
    {
        return raw<264>(&S::mForwardAddr, &S::mcfwdType);
    }
};

}  // namespace CtiSig

// Forward type of an entry nobody has set.
constexpr CTI_UINT kCtiForwardTypeUnset = 255;
constexpr size_t kCtiForwardEntries = 3;

// The three forward entries, each at an empty address and the unset type.
struct CtiForwardEntries {
    CCtiApiCallForwardInfo entry[kCtiForwardEntries] = {
        {{}, kCtiForwardTypeUnset}, {{}, kCtiForwardTypeUnset}, {{}, kCtiForwardTypeUnset}};
    bool operator==(const CtiForwardEntries&) const = default;
    template <class S = CtiForwardEntries> static constexpr auto wire() { return CtiSig::raw<792>(&S::entry); }
};

// The device/line manager's throttle: it throttles above kEnterAbove signals
// queued at normal priority, sets its timer again while kRearmAtLeast or more
// remain, and returns to ready at kReturnAtMost or fewer.
struct CtiDeviceLineMgrThrottle {
    static constexpr uint32_t kEnterAbove = 30000;
    static constexpr uint32_t kRearmAtLeast = 5000;
    static constexpr uint32_t kReturnAtMost = kRearmAtLeast - 1;
    static constexpr uint32_t kPeriodMs = 60000;
};

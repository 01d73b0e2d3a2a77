#pragma once
// The printers of API object trace texts. A text is one row of items run
// through the field-list engine's dump (Sdl/runtime/SdlFieldList.h) with a
// sink that writes into the caller's stream:
//
//   CTI_API_TRACE(ProviderTimerChangeRequest, kKind_ProviderRequest,
//                 providerRequestHeader, " timer=", &F::mCtiRequestTimer, end)
//
// Items: literal texts, members (their form follows from their type), the
// header and ending items below, and the forms that override a type's own
// (signedOf, wide2, ipv6Text, hexSwitch, ...). Numbers go through the stream,
// so the hexadecimal switch holds for every later number of the same text.

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "CtiInterface/CtiApiObject.h"
#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "CtiInterface/CtiInterface_ApiValues.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Sdl/runtime/SdlFieldList.h"

namespace CtiTrace {

// ---------------------------------------------------------------- sink

struct Sink {
    std::ostream& out;
    void text(std::string_view s) { out << s; }
    void u(uint64_t v) { out << v; }
    void i(int64_t v)
    {
        // A 32-bit value in hexadecimal reads as its 32 bits.
        if (v >= INT32_MIN && v <= INT32_MAX) out << static_cast<int32_t>(v);
        else out << v;
    }
    void flag(bool v) { out << (v ? '1' : '0'); }
    void nul() { out << std::ends; }
};

// ---------------------------------------------------------------- value forms

// Rule 1: UTF-8 when the first character is below 128, else "0x<hex> " for
// every counted character. Rule 2: the same test, " 0x<hex>" per character.
std::string wideRule1(const wchar_t* text, uint32_t count);
std::string wideRule2(const wchar_t* text, uint32_t count);
// The 16 bytes in the standard text form; fewer than 16 print nothing.
std::string ipv6Text(const unsigned char* bytes, uint32_t length);

template <unsigned N> constexpr unsigned stringCapacity(const CCtiApiString<N>*) { return N; }
template <unsigned N> constexpr unsigned unicodeCapacity(const CCtiApiUnicodeString<N>*) { return N; }
template <unsigned N> constexpr unsigned bytesCapacity(const CCtiApiByteArray<N>*) { return N; }
template <class T> concept Text = requires { stringCapacity(static_cast<const T*>(nullptr)); };
template <class T> concept Wide = requires { unicodeCapacity(static_cast<const T*>(nullptr)); };
template <class T> concept Bytes = requires { bytesCapacity(static_cast<const T*>(nullptr)); };
template <class T> struct IsSecret : std::false_type {};
template <unsigned N> struct IsSecret<CCtiApiSecretString<N>> : std::true_type {};
template <unsigned N> struct IsSecret<CCtiApiSecretByteArray<N>> : std::true_type {};

template <Text T>
std::string_view textOf(const T& v)
{
    return std::string_view(v.mData, strnlen(v.mData, stringCapacity(&v)));
}
template <Wide T>
uint32_t countOf(const T& v)
{
    return std::min<uint32_t>(v.mLength, unicodeCapacity(&v));
}

template <class T> struct DumpValue;

struct Codecs {
    template <class T> using DumpValue = CtiTrace::DumpValue<T>;
};

template <class T>
void putValue(Sink& sink, const T& v)
{
    SdlFields::putValue<Codecs>(sink, v);
}

template <class T>
struct DumpValue {
    static_assert(!IsSecret<T>::value, "a secret never appears in a trace text: trace lengthOf() instead");
    static void put(Sink& sink, const T& v)
    {
        if constexpr (Text<T>) sink.text(textOf(v));
        else if constexpr (Wide<T>) sink.text(wideRule1(v.mData, countOf(v)));
        else if constexpr (Bytes<T>) {
            for (uint32_t k = 0; k < v.length(); ++k) {
                sink.u(v.mData[k]);
                sink.text(" ");
            }
        } else static_assert(sizeof(T) == 0, "no trace form for this type: give it a DumpValue or an item");
    }
};

void putHandle(Sink& sink, const char* label, CTI_ULONG first, CTI_ULONG second);
template <> struct DumpValue<CCtiApiDeviceHandle> {
    static void put(Sink& s, const CCtiApiDeviceHandle& v) { putHandle(s, " DH=", v.mCtiHandlerId, v.mApiDeviceId); }
};
template <> struct DumpValue<CCtiApiLineHandle> {
    static void put(Sink& s, const CCtiApiLineHandle& v) { putHandle(s, " LH=", v.mCtiHandlerId, v.mApiLineId); }
};
template <> struct DumpValue<CCtiApiCallHandle> {
    static void put(Sink& s, const CCtiApiCallHandle& v) { putHandle(s, " CH=", v.mDorvaneId, v.mCallLegId); }
};
template <> struct DumpValue<CCtiApiGlobalCallHandle> {
    static void put(Sink& s, const CCtiApiGlobalCallHandle& v) { putHandle(s, " GCH=", v.mDorvaneId, v.mCallId); }
};
template <> struct DumpValue<CCtiApiMediaResourceID> {
    static void put(Sink& s, const CCtiApiMediaResourceID& v)
    {
        s.text(" resource ID=");
        s.u(v.mResourceID);
    }
};
template <> struct DumpValue<CCtiApiNumString> {
    static void put(Sink& s, const CCtiApiNumString& v) { s.text(std::string_view(v, strnlen(v, v.length()))); }
};
template <> struct DumpValue<CCtiApiPartyDisplayNameInfo> {
    static void put(Sink& s, const CCtiApiPartyDisplayNameInfo& v);
};
template <> struct DumpValue<CCtiApiIntercomSpeeddial> {
    static void put(Sink& s, const CCtiApiIntercomSpeeddial& v);
};
// User-to-user data as text, up to its count and never past a NUL.
template <> struct DumpValue<CtiUserToUserData> {
    static void put(Sink& s, const CtiUserToUserData& v)
    {
        size_t n = std::min<size_t>(v.mCount, CtiUserToUserData::kCapacity);
        const char* data = reinterpret_cast<const char*>(v.mData);
        s.text(std::string_view(data, strnlen(data, n)));
    }
};
// The device info block.
template <> struct DumpValue<CCtiApiDeviceInfo> {
    static void put(Sink& s, const CCtiApiDeviceInfo& v);
};
// One video stream record; of its keying material only lengths and flags.
void putVideoInfo(Sink& s, const CTIVideoInfo& v);

// ---------------------------------------------------------------- items

using SdlFields::at;
using SdlFields::item;
using SdlFields::lengthOf;

// A member printed in a form other than its type's.
template <class A, class F>
constexpr auto as(A member, F form)
{
    return [m = item(member), form](Sink& sink, const auto& s) { form(sink, m.of(s)); };
}
template <class A>
constexpr auto signedOf(A member)
{
    return as(member, [](Sink& s, const auto& v) { s.i(static_cast<int32_t>(v)); });
}
template <class A>
constexpr auto unsignedOf(A member)
{
    return as(member, [](Sink& s, const auto& v) { s.u(static_cast<uint32_t>(v)); });
}
template <class A>
constexpr auto wide2(A member)
{
    return as(member, [](Sink& s, const auto& v) { s.text(wideRule2(v.mData, countOf(v))); });
}
template <class A>
constexpr auto ipv6(A member)
{
    return as(member, [](Sink& s, const auto& v) { s.text(ipv6Text(v.mData, v.length())); });
}
// The value in hexadecimal; the stream stays so until the text ends.
template <class A>
constexpr auto hexSwitch(A member)
{
    return as(member, [](Sink& s, const auto& v) {
        s.out << std::hex;
        putValue(s, v);
    });
}
// A handle's two numbers without the handle's own label: as an item of a
// list entry that is a handle, or through bareHandle(&member).
constexpr auto handleNumbers = [](Sink& s, const auto& v) {
    CTI_ULONG words[2];
    static_assert(sizeof v == sizeof words);
    std::memcpy(words, &v, sizeof words);
    s.u(words[0]);
    s.text("|");
    s.u(words[1]);
};
template <class A>
constexpr auto bareHandle(A member)
{
    return as(member, handleNumbers);
}
// A number printed as a flag: 1 when it is not 0.
template <class A>
constexpr auto flagOf(A member)
{
    return as(member, [](Sink& s, const auto& v) { s.flag(v != 0); });
}
// The entry of a list itself, as an item of listOf.
constexpr auto entry = [](Sink& s, const auto& v) { putValue(s, v); };
constexpr auto signedEntry = [](Sink& s, const auto& v) { s.i(static_cast<int32_t>(v)); };
// A hunt member: its DN and partition labels, only when the DN is set.
template <class A>
constexpr auto huntMember(const char* dnLabel, const char* partLabel, A member)
{
    return as(member, [dnLabel, partLabel](Sink& s, const CtiApiHuntMemberInfo& v) {
        if (textOf(v.mDn).empty()) return;
        s.text(dnLabel);
        s.text(textOf(v.mDn));
        s.text(partLabel);
        s.text(textOf(v.mPartition));
    });
}
// The first min(count, capacity, entries present) entries of a list, each
// by the items given (written against one entry).
template <class C, class L, class... I>
constexpr auto listOf(C countMember, L listMember, I... entryItems)
{
    return [c = item(countMember), l = item(listMember), d = SdlFields::dump<Codecs>(entryItems...)](Sink& sink,
                                                                                                    const auto& s) {
        const auto& list = l.of(s);
        size_t n = static_cast<size_t>(c.of(s));
        if constexpr (std::is_array_v<std::remove_cvref_t<decltype(list)>>) n = std::min(n, std::size(list));
        else n = std::min(n, list.size());
        for (size_t k = 0; k < n; ++k) d.put(sink, list[k]);
    };
}

// ---------------------------------------------------------------- call blocks

// One party of a call: its number, presentation and name, from the number
// and name records the object carries for it.
template <bool WithType, class S>
constexpr auto partyOf(const char* label, CCtiApiPartyDnInfo S::*info, const char* nameLabel,
                       CCtiApiPartyDisplayNameInfo S::*name)
{
    return [=](Sink& s, const S& o) {
        const CCtiApiPartyDnInfo& party = o.*info;
        s.text(label);
        s.text(textOf(party.dn));
        if constexpr (WithType) {
            s.text(" numberType=");
            s.i(static_cast<int32_t>(party.numberType));
        }
        s.text(" Presentation=");
        s.flag(party.pi);
        s.text(nameLabel);
        putValue(s, o.*name);
    };
}
// The four parties, as number and name member pairs: calling, called,
// original called and last redirecting.
template <bool WithTypes, class S>
constexpr auto partyBlockOf(CCtiApiPartyDnInfo S::*cg, CCtiApiPartyDisplayNameInfo S::*cgName,
                            CCtiApiPartyDnInfo S::*cd, CCtiApiPartyDisplayNameInfo S::*cdName,
                            CCtiApiPartyDnInfo S::*ocd, CCtiApiPartyDisplayNameInfo S::*ocdName,
                            CCtiApiPartyDnInfo S::*lrp, CCtiApiPartyDisplayNameInfo S::*lrpName)
{
    return SdlFields::dump<Codecs>(
        partyOf<WithTypes>(" callingParty=", cg, " callingPartyNameInfo=", cgName),
        partyOf<WithTypes>(" calledParty=", cd, " calledPartyNameInfo=", cdName),
        partyOf<WithTypes>(" originalCalledParty=", ocd, " originalCalledPartyNameInfo=", ocdName),
        partyOf<WithTypes>(" lastRedirectingParty=", lrp, " lastRedirectingPartyNameInfo=", lrpName));
}
template <class... M>
constexpr auto partyBlock(M... m)
{
    return partyBlockOf<false>(m...);
}
template <class... M>
constexpr auto partyBlockWithTypes(M... m)
{
    return partyBlockOf<true>(m...);
}
// The parties' numbers as dialled, before any change.
template <class S>
constexpr auto rawPartyBlock(CCtiApiPartyDnInfo S::*cg, CCtiApiPartyDnInfo S::*cd, CCtiApiPartyDnInfo S::*ocd,
                             CCtiApiPartyDnInfo S::*lrp)
{
    using P = CCtiApiPartyDnInfo;
    return SdlFields::dump<Codecs>(" unmodifiedCallingParty=", at(cg, &P::unmodifiedDn), " unmodifiedCalledParty=",
                                   at(cd, &P::unmodifiedDn), " unmodifiedOriginalCalledParty=",
                                   at(ocd, &P::unmodifiedDn), " unmodifiedLastRedirectingParty=",
                                   at(lrp, &P::unmodifiedDn));
}
template <class S>
constexpr auto partitionBlock(CCtiApiPartyDnInfo S::*cg, CCtiApiPartyDnInfo S::*cd, CCtiApiPartyDnInfo S::*ocd,
                              CCtiApiPartyDnInfo S::*lrp)
{
    using P = CCtiApiPartyDnInfo;
    return SdlFields::dump<Codecs>(" cgPnPartition=", at(cg, &P::partition), " cdPnPartition=", at(cd, &P::partition),
                                   " oCdPnPartition=", at(ocd, &P::partition), " lrpPartition=",
                                   at(lrp, &P::partition));
}
template <class A, class B>
constexpr auto callingCalledHunt(A calling, B called)
{
    return SdlFields::dump<Codecs>(huntMember(" cgpnHM-DN=", " cgpnHM-Part=", calling),
                                   huntMember(" cdpnHM-DN=", " cdpnHM-Part=", called));
}
// One party's multimedia capability: video, telepresence and screens.
template <class A>
constexpr auto multiMediaCap(const char* label, A member)
{
    return as(member, [label](Sink& s, const CCtiApiDeviceCallMultiMediaCap& v) {
        s.text(label);
        s.text(" VideoCap=");
        s.u(v.mVideoCap);
        s.text(" TelepresenceInfo=");
        s.flag(v.mbTelepresenceInfo != 0);
        s.text(" ScreenCount=");
        s.u(v.mScreenCount);
    });
}
// An RTP address and port joined by a bar.
template <class A>
constexpr auto rtpDestination(A member)
{
    return as(member, [](Sink& s, const CCtiApiRTPDestination& v) {
        s.u(v.mIpAddr);
        s.text("|");
        s.u(v.mRtpPortNumber);
    });
}
// The media session ids of a call.
constexpr auto sessionIds = [](Sink& s, const CCtiApiSessionID& id) {
    s.text(" Session-ID: Device= ");
    s.text(textOf(id.getDeviceUUID()));
    s.text("; Remote= ");
    s.text(textOf(id.getPeerUUID()));
};

// ---------------------------------------------------------------- headers

// "CTI   " name "    (": the start every generic header shares.
void putObjectStart(Sink& sink, const CCtiApiObject& object);
void putRequestHeader(Sink& sink, const CCtiApiObject_Request& object);
void putResponseHeader(Sink& sink, const CCtiApiObject_Response& object);

// The handles of the object's own family bases, also where a row names them
// again.
constexpr auto ownDeviceHandle = [](Sink& s, const auto& o) { putValue(s, o.mApiDeviceHandle); };
constexpr auto ownLineHandle = [](Sink& s, const auto& o) { putValue(s, o.mApiLineHandle); };
constexpr auto ownCallHandle = [](Sink& s, const auto& o) { putValue(s, o.mApiCallHandle); };

constexpr auto objectStart = [](Sink& s, const CCtiApiObject& o) { putObjectStart(s, o); };
constexpr auto requestHeader = [](Sink& s, const CCtiApiObject_Request& o) { putRequestHeader(s, o); };
constexpr auto responseHeader = [](Sink& s, const CCtiApiObject_Response& o) { putResponseHeader(s, o); };
constexpr auto eventHeader = SdlFields::dump<Codecs>(objectStart, " ");
constexpr auto providerRequestHeader = SdlFields::dump<Codecs>(requestHeader, " ");
constexpr auto providerResponseHeader = SdlFields::dump<Codecs>(responseHeader, " ");
constexpr auto providerEventHeader = eventHeader;
constexpr auto deviceRequestHeader = SdlFields::dump<Codecs>(requestHeader, " ", ownDeviceHandle);
constexpr auto deviceResponseHeader = SdlFields::dump<Codecs>(responseHeader, " ", ownDeviceHandle);
constexpr auto deviceEventHeader = SdlFields::dump<Codecs>(eventHeader, ownDeviceHandle);
constexpr auto lineRequestHeader = SdlFields::dump<Codecs>(requestHeader, " ", ownLineHandle);
constexpr auto lineResponseHeader = SdlFields::dump<Codecs>(responseHeader, " ", ownLineHandle);
constexpr auto lineEventHeader = SdlFields::dump<Codecs>(eventHeader, ownLineHandle);
constexpr auto lineCallRequestHeader = SdlFields::dump<Codecs>(lineRequestHeader, " ", ownCallHandle);
constexpr auto lineCallResponseHeader = SdlFields::dump<Codecs>(lineResponseHeader, " ", ownCallHandle);
constexpr auto lineCallEventHeader = SdlFields::dump<Codecs>(lineEventHeader, " ", ownCallHandle);
// The request id of a header, as a literal header prints it.
constexpr auto requestId = [](Sink& s, const auto& o) { s.u(o.mApiRequestID); };

// ---------------------------------------------------------------- endings

// ")" and the NUL marker.
constexpr auto end = [](Sink& s, const CCtiApiObject&) {
    s.text(")");
    s.nul();
};
// " )" and the NUL marker.
constexpr auto spaceEnd = [](Sink& s, const CCtiApiObject&) {
    s.text(" )");
    s.nul();
};
// The NUL marker alone.
constexpr auto nul = [](Sink& s, const CCtiApiObject&) { s.nul(); };

template <class... A>
constexpr auto text(A... a)
{
    return SdlFields::dump<Codecs>(a...);
}

}  // namespace CtiTrace

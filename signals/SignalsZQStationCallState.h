#pragma once
// Station family: the call state, call information change and new call
// notices. Their parties travel field by field: flags and numbers as small
// blocks, every text as its count and bytes. A peer's text of any length
// inside the body is read whole and kept up to its first NUL, cut to its
// member on a character boundary; a count past the body fails the signal.

#include "signals/CtiSharedRecord.h"
#include "signals/SignalsZQStationCallTypes.h"
#include "signals/ccvalues/CtiCallEventMsgs.h"

#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)

namespace CtiSig {

// A flag of one byte kept in a wider member: written 1 for any value but 0.
template <class I>
struct FlagByte {
    I member;
};
template <class A>
constexpr auto flagByte(A a)
{
    return FlagByte<decltype(item(a))>{item(a)};
}

// The party part every party record starts with: two flags and two numbers,
// two texts, the URL's three numbers, then six texts.
template <class R = CTIPartyInfo>
constexpr auto partyForm()
{
    return form(raw<16>(&R::mNumberPI, &R::mNumberType, &R::mNamePI, &R::mUserLocale),
                fields(peerText(&R::mDN), peerText(&R::mUnmodifiedDN)),
                raw<12>(at(&R::mURL, &CTIURL::urlType), at(&R::mURL, &CTIURL::transport), at(&R::mURL, &CTIURL::port)),
                fields(peerText(at(&R::mURL, &CTIURL::user)), peerText(at(&R::mURL, &CTIURL::host)),
                       peerText(&R::mPartition), peerText(&R::mVoiceMailbox), peerText(&R::mDisplayName),
                       &R::mUnicodeDisplayName));
}

// The bytes of a party's texts and the characters of its wide name, which
// the notices' stated sizes count.
uint32_t textBytes(const CTIPartyInfo& p);
uint32_t textBytes(const CTICallingPartyInfo& p);
uint32_t textBytes(const CTICalledPartyInfo& p);
uint32_t textBytes(const CCtiApiSessionID& id);

}  // namespace CtiSig

namespace SdlFields {
template <class I>
struct RawItem<CtiSig::Codecs, CtiSig::FlagByte<I>> {
    static constexpr size_t size = 1;
    static constexpr size_t align = 1;
    template <class S> static void put(SdlByteWriter& w, const CtiSig::FlagByte<I>& f, const S& s)
    {
        w.put8(f.member.of(s) ? 1 : 0);
    }
    template <class S> SDL_READ_STEP static bool get(SdlByteReader& r, const CtiSig::FlagByte<I>& f, S& s)
    {
        uint8_t b;
        if (!r.get8(b)) return false;
        f.member.of(s) = b != 0;
        return true;
    }
};
}  // namespace SdlFields

template <>
struct CtiSig::Record<CTIPartyInfo> {
    template <class S = CTIPartyInfo> static constexpr auto wire() { return CtiSig::partyForm<S>(); }
};
template <> struct CtiSig::Record<CTILastRedirectingPartyInfo> : CtiSig::Record<CTIPartyInfo> {};
template <> struct CtiSig::Record<CTIOriginalCalledPartyInfo> : CtiSig::Record<CTIPartyInfo> {};
template <> struct CtiSig::Record<CTIRedirectDestinationPartyInfo> : CtiSig::Record<CTIPartyInfo> {};

// The calling party: the party part, its pattern usage, device, globalized
// number and hunt member.
template <>
struct CtiSig::Record<CTICallingPartyInfo> {
    template <class S = CTICallingPartyInfo> static constexpr auto wire()
    {
        typedef S R;
        typedef CTIHuntMemberInfo H;
        return CtiSig::form(CtiSig::partyForm<R>(), CtiSig::raw<4>(&R::mPath),
                            CtiSig::fields(CtiSig::peerText(&R::mDeviceName), CtiSig::peerText(&R::mGlobalizedCgpn),
                                           CtiSig::peerText(CtiSig::at(&R::mHuntMemberInfo, &H::mDn)),
                                           CtiSig::peerText(CtiSig::at(&R::mHuntMemberInfo, &H::mPartition))));
    }
};

// The called party: the party part, its pattern usage, device and hunt member.
template <>
struct CtiSig::Record<CTICalledPartyInfo> {
    template <class S = CTICalledPartyInfo> static constexpr auto wire()
    {
        typedef S R;
        typedef CTIHuntMemberInfo H;
        return CtiSig::form(CtiSig::partyForm<R>(), CtiSig::raw<4>(&R::mPath),
                            CtiSig::fields(CtiSig::peerText(&R::mDeviceName),
                                           CtiSig::peerText(CtiSig::at(&R::mHuntMemberInfo, &H::mDn)),
                                           CtiSig::peerText(CtiSig::at(&R::mHuntMemberInfo, &H::mPartition))));
    }
};

// A call state change as a notice carries it; a new record starts from the
// stated defaults.
struct CtiCallStateRecord : CtiCallStateEventMsg {
    static constexpr uint32_t kFixedBytes = 256;   // the block, the parties' blocks and both pattern usages
    CtiCallStateRecord();
    CtiCallStateRecord& operator=(const CtiCallStateEventMsg& m)
    {
        CtiCallStateEventMsg::operator=(m);
        return *this;
    }
    uint32_t textBytes() const;
    template <class S = CtiCallStateRecord> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::form(
            CtiSig::raw<108>(&R::dorvaneId, &R::lineHandle, &R::globalCallHandle, &R::callHandle, &R::callState,
                             &R::callReason, &R::stateChangeCause, CtiSig::flagByte(&R::auxilaryData),
                             &R::farEndpointDorvaneId, &R::endpointType, &R::zqSsFeature, &R::OverallCallSecurityStatus,
                             &R::bRemoteInUse, &R::bPrivacy, &R::callSelectStatus, &R::callWithFeature,
                             &R::huntCallClearedAtMember, &R::ipAddrMode, &R::bIsC, &R::callingPartyIpAddr,
                             CtiSig::cut(&R::callingPartyIpAddrV6)),
            CtiSig::fields(&R::callingPartyInfo, &R::calledPartyInfo, &R::lastRedirectingPartyInfo,
                           &R::originalCalledPartyInfo, &R::redirectionDestinationInfo));
    }
};

// A change of a call's parties or attributes.
struct CtiCallInfoChangeRecord : CtiCallInfoChangeEventMsg {
    static constexpr uint32_t kFixedBytes = 332;
    CtiCallInfoChangeRecord();
    CtiCallInfoChangeRecord& operator=(const CtiCallInfoChangeEventMsg& m)
    {
        CtiCallInfoChangeEventMsg::operator=(m);
        return *this;
    }
    uint32_t textBytes() const;
    template <class S = CtiCallInfoChangeRecord> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::form(
            CtiSig::raw<212>(&R::dorvaneId, &R::lineHandle, &R::globalCallHandle, &R::callHandle, &R::farEndpointType,
                             &R::callReason, &R::bRemoteInUse, &R::bPrivacy, &R::callWithFeature, &R::lineId,
                             &R::callAttributeType, &R::callingPartyInfoChange, &R::calledPartyInfoChange,
                             &R::callingPartyMultiMediaCap, &R::calledPartyMultiMediaCap,
                             &R::callingPartyMultiMediaBitMask, &R::calledPartyMultiMediaBitMask),
            CtiSig::fields(&R::callingPartyInfo, &R::calledPartyInfo, &R::lastRedirectingPartyInfo,
                           &R::originalCalledPartyInfo, CtiSig::at(&R::sessionId, &CCtiApiSessionID::deviceUUID),
                           CtiSig::at(&R::sessionId, &CCtiApiSessionID::peerUUID)));
    }
};

// A call that appeared on a line.
struct CtiNewCallRecord : CtiNewCallEventMsg {
    static constexpr uint32_t kFixedBytes = 1456;   // with the process id in front: 1,476
    CtiNewCallRecord();
    CtiNewCallRecord& operator=(const CtiNewCallEventMsg& m)
    {
        CtiNewCallEventMsg::operator=(m);
        return *this;
    }
    uint32_t textBytes() const;
    template <class S = CtiNewCallRecord> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::form(
            CtiSig::raw<1336>(&R::dorvaneId, &R::lineHandle, &R::globalCallHandle, &R::callHandle, &R::heldCallHandle,
                              &R::callState, &R::callReason, &R::callOrigin, &R::userData,
                              CtiSig::flagByte(&R::auxilaryData), &R::farEndpointDorvaneId, &R::endpointType,
                              &R::bRemoteInUse, &R::bPrivacy, &R::callPresentable, &R::featurePriority,
                              &R::callWithFeature, &R::callAttributeType, &R::lineId, &R::ipAddrMode, &R::bIsC,
                              CtiSig::cut(&R::UniqueProtocolCallRef), &R::callingPartyIpAddr,
                              CtiSig::cut(&R::callingPartyIpAddrV6), &R::callingPartyMultiMediaCap,
                              &R::calledPartyMultiMediaCap, &R::callingPartyMultiMediaBitMask,
                              &R::calledPartyMultiMediaBitMask),
            CtiSig::fields(CtiSig::peerText(&R::deviceName), &R::callingPartyInfo, &R::calledPartyInfo,
                           &R::lastRedirectingPartyInfo, &R::originalCalledPartyInfo,
                           CtiSig::at(&R::sessionId, &CCtiApiSessionID::deviceUUID),
                           CtiSig::at(&R::sessionId, &CCtiApiSessionID::peerUUID)));
    }
};

// The trace texts of the three notices.
void traceCallState(SdlDumpDataBuffer& b, const CtiCallStateEventMsg& m);
void traceCallInfoChange(SdlDumpDataBuffer& b, const CtiCallInfoChangeEventMsg& m);
void traceNewCall(SdlDumpDataBuffer& b, const SdlProcessId& cti, const CtiNewCallEventMsg& m);

// Its copies share one record: a line's applications each get a copy that
// differs only in its line handle.
class CtiCallStateNotify : public SdlSignal {
    CTI_STATION(CtiCallStateNotify)
    SDL_SETS_ITS_MEMBERS(CtiCallStateNotify)
    explicit CtiCallStateNotify(const CtiCallStateEventMsg& m) : SdlSignal(myType) { mCallStateEvent.edit() = m; }
    CtiSharedRecord<CtiCallStateRecord> mCallStateEvent;
    uint32_t statedDataSize() const { return kHeaderSize + CtiCallStateRecord::kFixedBytes + mCallStateEvent->textBytes(); }
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(CtiSig::shared(&S::mCallStateEvent)); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(SdlFields::call(&traceCallState, CtiSig::shared(&S::mCallStateEvent)));
    }
};

class CtiCallInfoChangeNotify : public SdlSignal {
    CTI_STATION(CtiCallInfoChangeNotify)
    CtiCallInfoChangeRecord mCallInfoChangeEvent;
    uint32_t statedDataSize() const
    {
        return kHeaderSize + CtiCallInfoChangeRecord::kFixedBytes + mCallInfoChangeEvent.textBytes();
    }
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::mCallInfoChangeEvent); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(SdlFields::call(&traceCallInfoChange, &S::mCallInfoChangeEvent));
    }
};

// Its copies share one record, as the call state's do.
class CtiNewCallNotify : public SdlSignal {
    CTI_STATION(CtiNewCallNotify)
    SDL_SETS_ITS_MEMBERS(CtiNewCallNotify)
    CtiNewCallNotify(const SdlProcessId& cti, const CtiNewCallEventMsg& m) : SdlSignal(myType), mCtiInterface(cti)
    {
        mNewCallEvent.edit() = m;
    }
    SdlProcessId mCtiInterface;
    CtiSharedRecord<CtiNewCallRecord> mNewCallEvent;
    uint32_t statedDataSize() const
    {
        return kHeaderSize + SdlProcessId::kImageSize + CtiNewCallRecord::kFixedBytes + mNewCallEvent->textBytes();
    }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<20>(&S::mCtiInterface), CtiSig::fields(CtiSig::shared(&S::mNewCallEvent)));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(SdlFields::call(&traceNewCall, &S::mCtiInterface, CtiSig::shared(&S::mNewCallEvent)));
    }
};

#undef CTI_STATION

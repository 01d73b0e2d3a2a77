#pragma once
// Digit analysis: the request that asks call control's "Da" whether a
// number may be dialed and where it leads, and the answer with the
// transformed numbers, matched patterns and the intercept and monitor
// patterns the number hits.

#include "signals/SignalsSupplementaryHold.h"
#include "signals/ccvalues/CcRouting.h"

enum CSSAnalysisInstructions : uint32_t { IncludeNullCSS = 0, ExcludeNullCSS = 1 };
enum DigitAnalysisComplexity : uint32_t { StandardAnalysis = 0, TranslationAndAlt = 1 };
enum OverlapFlag : uint32_t { AwaitFurtherDigits = 0, NoFurtherDigits = 1 };
enum URILookupPolicy : uint32_t { URI_CaseSensitive = 0, URI_CaseInsensitive = 1 };
enum RouteClass : uint32_t {
    RouteClass_Default = 0, RouteClass_Voice = 1, RouteClass_Data = 2, RouteClass_Satellit = 3, RouteClass_HotlineVoice = 4,
    RouteClass_HotlineData = 5, MaxRouteClass = 6,
};
enum DaAction : uint32_t { DA_DIAL = 0, DA_BLOCK = 1 };
enum PotentialMatches : uint32_t {
    NoPotentialMatchesExist = 0, ForegoPotentialMatches = 1, PotentialMatchesExist = 2, ExclusivelyOffNetPotentialMatchesExist = 3,
};
enum NetworkLocation : uint32_t { OnNet = 0, OffNet = 1, UseSystemDefault = 2 };
enum Unc : uint32_t { DoesNotSupportUnc = 0, SupportsUnc = 1 };
enum DaAddressMatchMode : uint32_t { legacyNumeric = 0, userNumericUrl = 1, hostDomainIPUrl = 2, userAlphaNumericUrl = 3 };
// The database layer's pattern usages; carried as numbers.
enum DBLTypePath : uint32_t { PATTERN_CALL_PARK = 0, PATTERN_DEVICE = 2 };

// The precedence level element of a call.
struct PriNi2PrecedenceLvl {
    static constexpr uint8_t kElementId = 0x41;
    uint8_t plid = kElementId;
    uint8_t l = 0;
    uint8_t cs = 0;
    uint8_t pl = kDefaultPrecedenceLevel;
    uint8_t cgv = 1;
    uint8_t lfb = 1;
    uint8_t nid1 = 0;
    uint8_t nid2 = 1;
    uint8_t nid3 = 0;
    uint8_t nid4 = 0;
    uint32_t msd = 0;
    template <class S = PriNi2PrecedenceLvl> static constexpr auto wire()
    {
        typedef S P;
        return CtiSig::raw<16>(&P::plid, &P::l, &P::cs, &P::pl, &P::cgv, &P::lfb, &P::nid1, &P::nid2, &P::nid3, &P::nid4, &P::msd);
    }
};

// The cause element.
struct CcCause {
    uint8_t cid = 0;
    uint8_t l = 0;
    uint8_t cs = 0;
    uint8_t lc = 0;
    uint8_t r = 0;
    uint32_t cv = 0;
    template <class S = CcCause> static constexpr auto wire() { return CtiSig::raw<12>(&S::cid, &S::l, &S::cs, &S::lc, &S::r, &S::cv); }
};

constexpr size_t kDaDeviceNameRoom = 129;

struct DaReqMsg {
    uint32_t ci = 0;
    CSSAnalysisInstructions partitionSearchSpaceInstruction = IncludeNullCSS;
    PriNi2PrecedenceLvl pli;
    uint32_t requestID = 0;
    DigitAnalysisComplexity digitAnalysisComplexity = StandardAnalysis;
    RouteClass routeClass = RouteClass_Default;
    uint32_t ignoreInt = 0;
    OverlapFlag overLapFlag = AwaitFurtherDigits;
    uint32_t mTransactionId = 0;
    bool fBlendDialedParty = true;
    int32_t timeZoneIndex = 0;
    CcPtyNum fullyQualifiedCallingNumber;
    CcPtyNum callingNumber;
    CcPtyNum dialedDigits;
    DVNString partitionSearchSpace;
    DVNString callingUser;
    DVNString origCallableEPName;
    URILookupPolicy uriLookup = URI_CaseSensitive;   // never travels
    CiDVNString deviceCepn;
    CiDVNString cgpnLineCepn;
    char deviceName[kDaDeviceNameRoom] = {};   // never travels
    template <class S = DaReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<56>(&M::ci, &M::partitionSearchSpaceInstruction, &M::pli, &M::requestID,
                                            &M::digitAnalysisComplexity, &M::routeClass, &M::ignoreInt, &M::overLapFlag,
                                            &M::mTransactionId, &M::fBlendDialedParty, &M::timeZoneIndex),
                            CtiSig::fields(&M::fullyQualifiedCallingNumber, &M::callingNumber, &M::dialedDigits,
                                           &M::partitionSearchSpace, &M::callingUser, &M::origCallableEPName, &M::deviceCepn,
                                           &M::cgpnLineCepn));
    }
};

class DaReq : public SdlSignal {
    CTI_SS(DaReq)
    explicit DaReq(const DaReqMsg& m) : SdlSignal(myType), varDaReqMsg(m) {}
    DaReqMsg varDaReqMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varDaReqMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varDaReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const DaReqMsg& m);
};

constexpr size_t kDaNotifyPatterns = 4;

// Four patterns always travel; the count says how many lead.
struct DaNotifyPatt {
    NotifyPatt notifyPatt[kDaNotifyPatterns];
    int32_t numOfPatt = 0;
};

namespace CtiSig {
template <>
struct Field<DaNotifyPatt> {
    static constexpr size_t kLeast = 4 + kDaNotifyPatterns * Field<NotifyPatt>::kLeast;
    static void put(SdlByteWriter& w, const DaNotifyPatt& v);
    static bool get(SdlByteReader& r, DaNotifyPatt& v);
};
}  // namespace CtiSig

struct DaResMsg {
    DaResMsg()
    {
        eccModifiedCallingName.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
        eccModifiedCalledName.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    }
    uint32_t ci = 0;
    DaAction result = DA_BLOCK;
    PotentialMatches pm = NoPotentialMatchesExist;
    CcCause c;
    NetworkLocation networkLocation = OnNet;
    SdlProcessId dialingSdlProcessId;
    DorvaneDeviceType zqDeviceType = NoDeviceType;
    PriNi2PrecedenceLvl pli;
    uint32_t requestID = 0;
    IdPresentation cgpnaPi = CPFlagNotSelected;
    Unc unc = DoesNotSupportUnc;
    bool clientCodeRequired = false;
    bool authorizationCodeRequired = false;
    int32_t authorizationLevelRequired = 0;
    bool outsideDialtone = false;
    bool deviceOverride = false;
    bool aarKeepCallHistory = false;
    bool aarVoiceMailEnabled = false;
    bool isCdpnNonPreemptable = false;
    bool isCgpnNonPreemptable = false;
    DBLTypePath path = PATTERN_CALL_PARK;
    RouteClass routeClass = RouteClass_Default;
    uint32_t eccTransactionId = 0;
    DaAddressMatchMode daMatchMode = legacyNumeric;
    uint32_t ignoreInt = 0;   // never travels
    CcPtyNum dialedDigits;
    CcPtyNum pretransformCallingPartyNumber;
    CcPtyNum callingNumber;
    CcPtyNum pretransformCalledPartyNumb;
    CcPtyNum collectedDigits;
    CcPtyNum fullyQualifiedCalledPartyNumber;
    DisplayNameInfo eccModifiedCallingName;
    DisplayNameInfo eccModifiedCalledName;
    DaNotifyPatt daNotifyPatt;
    DVNString dialingPartition;
    DVNString dialingPatt;
    DVNString dialingRoutePatt;
    DVNString dialingWhere;
    DVNString pretransformTagsList;
    DVNString pretransformPositionalMatchList;
    DVNString tagsList;
    DVNString positionalMatchList;
    DVNString sarNeighborhood;
    DVNString aarDestinationMask;
    DVNString withTags;
    DVNString withValues;
    CiDVNString callableEPName;
    CiDVNString numPlanPkid;
    DVNString voiceMailCallingSearchSpace;
    DVNString networkDomain;
    PartyDisplayNameInfo displayNameInfo;
    DvnVoiceMailboxNumVar voiceMailbox;
    DvnVoiceMailPilotNumVar voiceMailPilotNumber;
    CdPNumDigitsVar extraDigits;
    ExtRecord extRecord;
    RoutingDataInfo routingDataInfo;
    DVNString calledPartyDevicePoolPkid;
    DVNString destRouteString;
    CiDVNString deviceCallableEPName;
    template <class S = DaResMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<112>(&M::ci, &M::result, &M::pm, &M::c, &M::networkLocation, &M::dialingSdlProcessId, &M::zqDeviceType,
                             &M::pli, &M::requestID, &M::cgpnaPi, &M::unc, &M::clientCodeRequired, &M::authorizationCodeRequired,
                             &M::authorizationLevelRequired, &M::outsideDialtone, &M::deviceOverride, &M::aarKeepCallHistory,
                             &M::aarVoiceMailEnabled, &M::isCdpnNonPreemptable, &M::isCgpnNonPreemptable, &M::path,
                             &M::routeClass, &M::eccTransactionId, &M::daMatchMode),
            CtiSig::fields(&M::dialedDigits, &M::pretransformCallingPartyNumber, &M::callingNumber,
                           &M::pretransformCalledPartyNumb, &M::collectedDigits, &M::fullyQualifiedCalledPartyNumber,
                           &M::eccModifiedCallingName, &M::eccModifiedCalledName, &M::daNotifyPatt, &M::dialingPartition,
                           &M::dialingPatt, &M::dialingRoutePatt, &M::dialingWhere, &M::pretransformTagsList,
                           &M::pretransformPositionalMatchList, &M::tagsList, &M::positionalMatchList, &M::sarNeighborhood,
                           &M::aarDestinationMask, &M::withTags, &M::withValues, &M::callableEPName, &M::numPlanPkid,
                           &M::voiceMailCallingSearchSpace, &M::networkDomain, &M::displayNameInfo, &M::voiceMailbox,
                           &M::voiceMailPilotNumber, &M::extraDigits, &M::extRecord, &M::routingDataInfo,
                           &M::calledPartyDevicePoolPkid, &M::destRouteString, &M::deviceCallableEPName));
    }
};

class DaRes : public SdlSignal {
    CTI_SS(DaRes)
    DaResMsg varDaResMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varDaResMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varDaResMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const DaResMsg& m);
};

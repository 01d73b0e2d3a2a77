#pragma once
// Redirect: the request a line's redirect builds from the call's
// information, the answer, the refusal, and the indication a peer may send.
// The authorization and client matter codes travel to call control but are
// masked in every trace.

#include "signals/SignalsSupplementaryTrace.h"
#include "signals/ccvalues/CcRouting.h"

enum SearchSpaceDisposition : uint32_t { UseSpecifiedPartysSearchSpace = 0, UseProvidedSearchSpace = 1 };
enum ModifiedPartyNumAndNameSpecification : uint32_t {
    NotModified = 0,
    ModifiedNumberOnly = 1,
    ModifiedNameOnly = 2,
    ModifiedNameAndNumber = 3,
};
enum MC : uint32_t { NoEarOrMouth = 0, EarOnly = 1, MouthOnly = 2, BothEarAndMouth = 3 };
enum FieldUpdateFlag : uint32_t { UpdateAssociatedField = 0, DoNotUpdateAssociatedField = 1 };
enum FeaturePriority : uint32_t {
    InvalidFeaturePriority = 0,
    NormalFeaturePriority = 1,
    UrgentFeaturePriority = 2,
    EmergencyFeaturePriority = 3,
    MaxFeaturePriority = 4,
};
enum NonTargetPolicy : uint32_t { Extend = 0, DoNotExtend = 1 };

struct PartyStreamMixInstruction {
    uint32_t mouthMode = 0;
    uint32_t mouthParty = 0;
    uint32_t earMode = 0;
    uint32_t earParty = 0;
    template <class S = PartyStreamMixInstruction> static constexpr auto wire()
    {
        typedef S P;
        return CtiSig::raw<16>(&P::mouthMode, &P::mouthParty, &P::earMode, &P::earParty);
    }
};

struct StreamMixInstruction {
    uint32_t mix = 0;
    MC c = BothEarAndMouth;
    PartyStreamMixInstruction partyStreamMixInstruction;
    template <class S = StreamMixInstruction> static constexpr auto wire()
    {
        return CtiSig::raw<24>(&S::mix, &S::c, &S::partyStreamMixInstruction);
    }
};

struct SsRedirectCallReqMsg {
    SsRedirectCallReqMsg() { precLvl.precedenceLv = kDefaultPrecedenceLevel; }
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssNode = 0;
    uint32_t ss = 0;
    SearchSpaceDisposition primaryCallingSearchSpaceDisposition = UseSpecifiedPartysSearchSpace;
    SearchSpaceDisposition secondaryCallingSearchSpaceDisposition = UseSpecifiedPartysSearchSpace;
    uint32_t ssOriginalRedirectReason = 0;
    uint32_t ssLastRedirectReason = 0;
    bool redirectIfSuccess = false;
    ResetCallHistorySpecification resetCallHistorySpecification = DoNotReset;
    IdPresentation modifiedCallingPartyDisplayNamePi = CPFlagNotSelected;
    ModifiedPartyNumAndNameSpecification modifiedPartyNumAndNameSpecification = NotModified;
    uint32_t ignoreInt = 0;
    StreamMixInstruction destStreamMixInstruction;
    Precedence precLvl;
    FieldUpdateFlag precLvlUpdateFieldFlag = DoNotUpdateAssociatedField;
    bool fromCTI = false;
    FeaturePriority featurePriority = NormalFeaturePriority;
    NonTargetPolicy nonTargetPolicy = Extend;
    uint32_t collectCodeIfNeeded = 0;
    bool resetAuthorizationLevel = true;
    uint32_t featCallType = 0;
    uint32_t mobileCallType = 0;
    bool allowFurtherModifyCgpn = false;
    uint32_t ecc = 0;
    bool passThroughIMS = false;
    uint32_t bitmask = 0;
    CcPtyNum primaryDn;
    CcPtyNum secondaryDn;
    CcPtyNum modifiedCallingPartyNum;
    CcPtyNum modifiedFQCallingPartyNum;
    DVNFeatureData dvnFeatureData;
    PkidList pkidList;
    DVNString primaryPartitionSearchSpace;
    DVNString secondaryPartitionSearchSpace;
    DisplayNameInfo maskedDisplayNameInfo;
    PartyDisplayNameInfo modifiedCallingPartyDisplayNameInfo;
    DVNString networkDomain;
    CdPNumDigitsVar authorizationCode;   // secret: its digits are masked in traces
    CdPNumDigitsVar clientMatterCode;    // secret: its digits are masked in traces
    CcContactHeader ccContactHeaderInfo;
    DVNString mReferredByUri;
    template <class S = SsRedirectCallReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<132>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::primaryCallingSearchSpaceDisposition,
                             &M::secondaryCallingSearchSpaceDisposition, &M::ssOriginalRedirectReason, &M::ssLastRedirectReason,
                             &M::redirectIfSuccess, &M::resetCallHistorySpecification, &M::modifiedCallingPartyDisplayNamePi,
                             &M::modifiedPartyNumAndNameSpecification, &M::ignoreInt, &M::destStreamMixInstruction,
                             &M::precLvl, &M::precLvlUpdateFieldFlag, &M::fromCTI, &M::featurePriority, &M::nonTargetPolicy,
                             &M::collectCodeIfNeeded, &M::resetAuthorizationLevel, &M::featCallType, &M::mobileCallType,
                             &M::allowFurtherModifyCgpn, &M::ecc, &M::passThroughIMS, &M::bitmask),
            CtiSig::fields(&M::primaryDn, &M::secondaryDn, &M::modifiedCallingPartyNum, &M::modifiedFQCallingPartyNum,
                           &M::dvnFeatureData, &M::pkidList, &M::primaryPartitionSearchSpace, &M::secondaryPartitionSearchSpace,
                           &M::maskedDisplayNameInfo, &M::modifiedCallingPartyDisplayNameInfo, &M::networkDomain,
                           &M::authorizationCode, &M::clientMatterCode, &M::ccContactHeaderInfo, &M::mReferredByUri));
    }
};

class SsRedirectCallReq : public SdlSignal {
    CTI_SS(SsRedirectCallReq)
    explicit SsRedirectCallReq(const SsRedirectCallReqMsg& msg) : SdlSignal(myType), varSsRedirectCallReqMsg(msg) {}
    ~SsRedirectCallReq() override;   // the codes are wiped
    SsRedirectCallReq(const SsRedirectCallReq&) = default;
    SsRedirectCallReqMsg varSsRedirectCallReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsRedirectCallReqMsg, &S::userData); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsRedirectCallReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsRedirectCallReqMsg& m);
};

// The result codes call control answers a redirect with.
constexpr uint32_t kRedirectDone = 0;
constexpr uint32_t kRedirectDoneToo = 1;

struct SsRedirectCallResMsg {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t sideASsNode = 0;
    uint32_t sideASs = 0;
    uint32_t sideBSsNode = 0;
    uint32_t sideBSs = 0;
    bool allowCFBControlSecurityIcon = false;
    uint32_t redirectCallResult = 0;
    DVNString sideABridgeParticipantID;
    DVNString sideBBridgeParticipantID;
    template <class S = SsRedirectCallResMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<32>(&M::ssType, &M::ssKey, &M::sideASsNode, &M::sideASs, &M::sideBSsNode, &M::sideBSs,
                                            &M::allowCFBControlSecurityIcon, &M::redirectCallResult),
                            CtiSig::fields(&M::sideABridgeParticipantID, &M::sideBBridgeParticipantID));
    }
};

class SsRedirectCallRes : public SdlSignal {
    CTI_SS(SsRedirectCallRes)
    SsRedirectCallResMsg varSsRedirectCallResMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsRedirectCallResMsg); }
    uint32_t statedDataSize() const
    {
        return kHeaderSize + kRawSize + static_cast<uint32_t>(varSsRedirectCallResMsg.sideABridgeParticipantID.length() +
                                                              varSsRedirectCallResMsg.sideBBridgeParticipantID.length());
    }
    static constexpr uint32_t kRawSize = 32;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsRedirectCallResMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsRedirectCallResMsg& m);
};

struct SsRedirectCallErrMsg : SsTypeKeyNodeParty {
    uint32_t redirectCallErr = 0;
    template <class S = SsRedirectCallErrMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<20>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::redirectCallErr);
    }
};

class SsRedirectCallErr : public SdlSignal {
    CTI_SS(SsRedirectCallErr)
    SsRedirectCallErrMsg varSsRedirectCallErrMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::varSsRedirectCallErrMsg); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsRedirectCallErrMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsRedirectCallErrMsg& m);
};

struct SsRedirectCallIndMsg {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t sideASsNode = 0;
    uint32_t sideASs = 0;
    uint32_t sideBSsNode = 0;
    uint32_t sideBSs = 0;
    UserState sideAUserState = USER_STATE_IDLE;
    UserState sideBUserState = USER_STATE_IDLE;
    DVNString onBehalfOf;
    DVNString calledPartition;
    DVNString calledPattern;
    GeoLocationInfo sideAGeoLocation;
    GeoLocationInfo sideBGeoLocation;
    template <class S = SsRedirectCallIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<32>(&M::ssType, &M::ssKey, &M::sideASsNode, &M::sideASs, &M::sideBSsNode, &M::sideBSs,
                                            &M::sideAUserState, &M::sideBUserState),
                            CtiSig::fields(&M::onBehalfOf, &M::calledPartition, &M::calledPattern, &M::sideAGeoLocation,
                                           &M::sideBGeoLocation));
    }
};

class SsRedirectCallInd : public SdlSignal {
    CTI_SS(SsRedirectCallInd)
    SsRedirectCallIndMsg varSsRedirectCallIndMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsRedirectCallIndMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsRedirectCallIndMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsRedirectCallIndMsg& m);
};

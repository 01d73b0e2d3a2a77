/*
 * Declares six supplementary-service signals, each a thin class around a message struct, with the
 * small enums and structs the messages carry. A message or its signal lists its members in wire():
 * a raw block of stated byte size first, then the fields of varying length where there are any.
 * statedDataSize() sums the same parts for the signals that declare it, and bufferDump() ties the
 * message to the static trace() that prints it. Wire order is set by those lists and not by the
 * order of declaration, so a new member has to be added to wire() and to the stated size.
 */
#pragma once
// Information requests and indications: the message-waiting request, the
// feature activation call control reports, and the data, update and
// connect indications a peer may send.

#include "signals/EmwiStruct.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsSupplementaryTrace.h"

// Two 32-bit words, hence the 8 in wire(); SsInfoReqMsg and SsInfoIndMsg each embed one in their
// raw block.
struct FeatureIndicator {
    uint32_t fid = 0;
    uint32_t sv = 0;
    template <class S = FeatureIndicator> static constexpr auto wire() { return CtiSig::raw<8>(&S::fid, &S::sv); }
};


struct Q931Signal {
    // 0x34 identifies the Signal information element in Q.931.
    static constexpr uint8_t kSignalElement = 0x34;
    uint8_t sid = kSignalElement;
    uint8_t l = 0;
    uint8_t sv = 0;
    template <class S = Q931Signal> static constexpr auto wire() { return CtiSig::raw<3>(&S::sid, &S::l, &S::sv); }
};

// The uint32_t base fixes each of these enums at four bytes, and the raw blocks count on that
// width. The numbers travel in the signal, so renumbering an enumerator changes what a peer reads.
enum WhichLamps : uint32_t { ApplyToEveryDevice = 0, ApplyToTalkingDevice = 1 };
enum LampPersist : uint32_t { PersistIndefinitely = 0, PersistWhileAnyCallIsActive = 1, PersistWhileThisCallIsActive = 2 };
enum PlayToneDirection : uint32_t {
    PlayToneDirection_LocalOnly = 0,
    PlayToneDirection_RemoteOnly = 1,
    PlayToneDirection_BothLocalAndRemote = 2,
    PlayToneDirection_NoLocalOrRemote = 3,
};

// The feature id of a message-waiting request and its two status values:
// 1 puts the lamp out (the lamp mode "off" of a client's request), 2 lights it.
constexpr uint32_t kMessageWaitingFeatureId = 122;
constexpr uint32_t kMessageWaitingOff = 1;
constexpr uint32_t kMessageWaitingOn = 2;
// The supplementary-services type of a request to node n: n in the top byte.
constexpr uint32_t ssTypeOfNode(uint32_t node) { return node << 24; }

// A default request applies to every device, persists indefinitely and has the local-only tone
// direction. The message has no wire() of its own; SsInfoReq lays it out member by member.
struct SsInfoReqMsg {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssNode = 0;
    uint32_t ss = 0;
    SdlProcessId deviceId;
    FeatureIndicator find;
    WhichLamps whichLamps = ApplyToEveryDevice;
    LampPersist lampPersist = PersistIndefinitely;
    uint32_t ssSignal = 0;
    uint32_t ssCause = 0;
    EmwiStruct emwiData;
    PlayToneDirection playToneDirection = PlayToneDirection_LocalOnly;
    bool clientCodeRequired = false;
    bool authorizationCodeRequired = false;
    CcPtyNum dn;
    DVNString partitionSearchSpace;
    DVNString mwiOnOffDn;
    CiDVNString deviceCepn;
    DVNFeatureData dvnFeatureData;
};

class SsInfoReq : public SdlSignal {
    CTI_SS(SsInfoReq)
    explicit SsInfoReq(const SsInfoReqMsg& msg) : SdlSignal(myType), varSsInfoReqMsg(msg) {}
    SsInfoReqMsg varSsInfoReqMsg;
    // Kept outside the message and placed last on the wire. trace() receives the message alone, so
    // this value does not reach it.
    uint32_t userData = 0;
    // The raw part is 102 bytes: its two closing flags are not padded.
    template <class S = Self> static constexpr auto wire()
    {
        typedef SsInfoReqMsg M;
        // at(m, ...) reaches a member through the message, because the layout starts at the
        // signal: userData follows the message's fields, and a layout of the message alone could
        // not include it.
        constexpr auto m = &S::varSsInfoReqMsg;
        using CtiSig::at;
        // The two flags stand outside raw<100>, which gives 100 + 1 + 1 = 102 bytes. In the tail
        // mwiOnOffDn comes before partitionSearchSpace, the reverse of their declaration; sender
        // and receiver have to keep that order.
        return CtiSig::form(
            CtiSig::raw<100>(at(m, &M::ssType), at(m, &M::ssKey), at(m, &M::ssNode), at(m, &M::ss), at(m, &M::deviceId),
                             at(m, &M::find), at(m, &M::whichLamps), at(m, &M::lampPersist), at(m, &M::ssSignal),
                             at(m, &M::ssCause), at(m, &M::emwiData), at(m, &M::playToneDirection)),
            CtiSig::fields(at(m, &M::clientCodeRequired), at(m, &M::authorizationCodeRequired), at(m, &M::dn),
                           at(m, &M::mwiOnOffDn), at(m, &M::partitionSearchSpace), at(m, &M::deviceCepn),
                           at(m, &M::dvnFeatureData), &S::userData));
    }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump()
    {
        // Pairs the message with trace(), which is static and so needs no signal object, just a
        // sink and the message.
        return CtiSig::dump(CtiSig::traced(&S::varSsInfoReqMsg, &S::trace));
    }
    static void trace(CtiSig::BufferSink& sink, const SsInfoReqMsg& m);
};

// Describes two parties side by side, with the members ending in 1 and 2 holding the same kind of
// value for each. The defaults leave the call idle, both device types at NoDeviceType and the
// device model unknown, so a sender fills in just what it has.
struct SsInfoIndMsg {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssNode1 = 0;
    uint32_t ss1 = 0;
    SdlProcessId deviceId1;
    DslAddr dsla1;
    FeatureActivator fact;
    uint32_t ssNode2 = 0;
    uint32_t ss2 = 0;
    SdlProcessId deviceId2;
    DslAddr dsla2;
    CallState callState = TCC_CALL_IDLE;
    uint32_t transactionId = 0;
    uint32_t primaryParty = 0;
    uint32_t totalNumMsg = 0;
    uint32_t featureCallTypes = 0;
    GlobalCallIdentifier globalCallId;
    FeatureIndicator find;
    uint32_t ccAction = 0;
    uint32_t overlapFlag = 0;
    Q931Signal s;
    DorvaneDeviceType ss1DevType = NoDeviceType;
    DorvaneDeviceType ss2DevType = NoDeviceType;
    uint32_t deviceLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    Precedence precLvl{kDefaultPrecedenceLevel, 0};
    uint32_t encodingType = 0;
    uint32_t qsigEnc = 0;
    bool preferAltScript = false;
    SecureStatusInfo secureStatusInfo;
    bool deviceXSIIconSupported = false;
    SdlProcessId lineControlPID;
    bool videoCall = false;
    // kUnknownDeviceModel is declared further down; a default member initialiser may use it
    // because it is treated as if the class were already complete.
    uint32_t deviceModel = kUnknownDeviceModel;
    uint32_t lineInstance = 0;
    CcPtyNum dn1;
    CcPtyNum dn2;
    DVNString linePath;
    DVNString linePartition;
    PkidList pkidList;
    DVNString deviceName1;
    DVNString deviceName2;
    DVNString mBlfDn;
    DVNString mobileDeviceName1;
    static constexpr uint32_t kUnknownDeviceModel = 255;
    template <class S = SsInfoIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<284>(&M::ssType, &M::ssKey, &M::ssNode1, &M::ss1, &M::deviceId1, &M::dsla1, &M::fact, &M::ssNode2,
                             &M::ss2, &M::deviceId2, &M::dsla2, &M::callState, &M::transactionId, &M::primaryParty,
                             &M::totalNumMsg, &M::featureCallTypes, &M::globalCallId, &M::find, &M::ccAction, &M::overlapFlag,
                             &M::s, &M::ss1DevType, &M::ss2DevType, &M::deviceLocale, &M::precLvl, &M::encodingType,
                             &M::qsigEnc, &M::preferAltScript, &M::secureStatusInfo, &M::deviceXSIIconSupported,
                             &M::lineControlPID, &M::videoCall, &M::deviceModel, &M::lineInstance),
            CtiSig::fields(&M::dn1, &M::dn2, &M::linePath, &M::linePartition, &M::pkidList, &M::deviceName1, &M::deviceName2,
                           &M::mBlfDn, &M::mobileDeviceName1));
    }
};

class SsInfoInd : public SdlSignal {
    CTI_SS(SsInfoInd)
    SsInfoIndMsg varSsInfoIndMsg;
    // Lists just the message, whose own wire() supplies the members; there is no trailing word as
    // in SsInfoReq.
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsInfoIndMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::traced(&S::varSsInfoIndMsg, &S::trace));
    }
    static void trace(CtiSig::BufferSink& sink, const SsInfoIndMsg& m);
};

// The identity words come from SsTypeKeyNodeParty and still have to be named in wire(), since
// inheriting a base adds nothing to the layout.
struct SsDataIndMsg : SsTypeKeyNodeParty {
    SdlProcessId deviceId;
    uint32_t basicCallCorrelation = 0;
    uint32_t clearType = 0;
    // Borrows the constant from SsInfoIndMsg, so that struct has to stay defined above this one.
    uint32_t deviceType = SsInfoIndMsg::kUnknownDeviceModel;
    uint32_t ssNodeOtherParty = 0;
    uint32_t ssOtherParty = 0;
    DorvaneDeviceType ssDevType = NoDeviceType;
    DorvaneDeviceType ssOtherDevType = NoDeviceType;
    GlobalCallIdentifier globalCallId;
    uint32_t connectedNameInfo = 0;
    uint32_t connectedNumberInfo = 0;
    bool SMDIEnabled = false;
    uint32_t ssCause = 0;
    UserState ssUserState = USER_STATE_IDLE;
    UserState ssOtherUserState = USER_STATE_IDLE;
    bool delayAlternatePartyTimer = false;
    uint32_t cfwdTimerAction = 0;
    Precedence precLvl{kDefaultPrecedenceLevel, 0};
    DVNFeatureData dvnFeatureData;
    DVNString partitionSearchSpace;
    DVNString networkDomain;
    CdPNumDigitsVar cdpn;
    CdPNumDigitsVar cgpn;
    GeoLocationInfo geoLocation;
    DVNString matchingInterceptPartition;
    DVNString matchingInterceptPattern;
    template <class S = SsDataIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<112>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::deviceId, &M::basicCallCorrelation, &M::clearType,
                             &M::deviceType, &M::ssNodeOtherParty, &M::ssOtherParty, &M::ssDevType, &M::ssOtherDevType,
                             &M::globalCallId, &M::connectedNameInfo, &M::connectedNumberInfo, &M::SMDIEnabled, &M::ssCause,
                             &M::ssUserState, &M::ssOtherUserState, &M::delayAlternatePartyTimer, &M::cfwdTimerAction,
                             &M::precLvl),
            CtiSig::fields(&M::dvnFeatureData, &M::partitionSearchSpace, &M::networkDomain, &M::cdpn, &M::cgpn, &M::geoLocation,
                           &M::matchingInterceptPartition, &M::matchingInterceptPattern));
    }
};

class SsDataInd : public SdlSignal {
    CTI_SS(SsDataInd)
    SsDataIndMsg varSsDataIndMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsDataIndMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::traced(&S::varSsDataIndMsg, &S::trace));
    }
    static void trace(CtiSig::BufferSink& sink, const SsDataIndMsg& m);
};

// The resolved level of a new update starts apart from the one before.
constexpr int32_t kUnresolvedCalValue = -10;
// Base shared by the update request and the update indication, so both start with the resolved
// level at -10. A message sent before the level is filled in carries that -10 to the peer.
struct SsAccessLevelPair {
    SsAccessLevelPair() { confidentialAccessLevelInfoRes.resConfidentialAccessLevelInfo.calVal = kUnresolvedCalValue; }
    ConfidentialAccessLevelInfoRes confidentialAccessLevelInfoRes;
};

enum UpdateAction : uint32_t { SS_NOACTION = 0, SS_SET = 1, SS_REMOVE = 2, SS_CALVALUPDATE = 3 };

// The access levels come in through a base, ahead of featureSecurity in memory, but stand last in
// the raw block. Four identity words and the action take 20 of the 60 bytes; the secure status and
// the access levels fill the remaining 40.
struct SsUpdateInfoReqMsg : SsTypeKeyNodeParty, SsAccessLevelPair {
    SecureStatusInfo featureSecurity;
    UpdateAction action = SS_NOACTION;
    template <class S = SsUpdateInfoReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<60>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::featureSecurity, &M::action,
                               &M::confidentialAccessLevelInfoRes);
    }
};

class SsUpdateInfoReq : public SdlSignal {
    CTI_SS(SsUpdateInfoReq)
    SsUpdateInfoReqMsg varSsUpdateInfoReqMsg;
    // The whole signal is one raw block, so 60 is written both here and in the message; the two
    // have to match.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<60>(&S::varSsUpdateInfoReqMsg); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::traced(&S::varSsUpdateInfoReqMsg, &S::trace));
    }
    static void trace(CtiSig::BufferSink& sink, const SsUpdateInfoReqMsg& m);
};

struct SsUpdateInfoIndMsg : SsTypeKeyNodeParty, SsAccessLevelPair {
    PartySecureStatus partySecureStatus;
    uint32_t ssHoldFlag = 0;
    uint32_t bitmask = 0;
    GeoLocationInfo geoLocation;
    template <class S = SsUpdateInfoIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<80>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::partySecureStatus,
                                            &M::confidentialAccessLevelInfoRes, &M::ssHoldFlag, &M::bitmask),
                            CtiSig::fields(&M::geoLocation));
    }
};

class SsUpdateInfoInd : public SdlSignal {
    CTI_SS(SsUpdateInfoInd)
    SsUpdateInfoIndMsg varSsUpdateInfoIndMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::varSsUpdateInfoIndMsg); }
    uint32_t statedDataSize() const { return kHeaderSize + kRawSize + varSsUpdateInfoIndMsg.geoLocation.countedSize(); }
    // Has to stay equal to the raw<80> in SsUpdateInfoIndMsg::wire(); otherwise the stated size
    // and the bytes laid out drift apart.
    static constexpr uint32_t kRawSize = 80;
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::traced(&S::varSsUpdateInfoIndMsg, &S::trace));
    }
    static void trace(CtiSig::BufferSink& sink, const SsUpdateInfoIndMsg& m);
};

// Carries two parties, so it takes the base without a party and adds ss1 and ss2 itself.
struct SsConnectInfoIndMsg : SsTypeKeyNode {
    uint32_t ss1 = 0;
    uint32_t ss2 = 0;
    PartySecureStatus ss1PartySecureStatus;
    PartySecureStatus ss2PartySecureStatus;
    template <class S = SsConnectInfoIndMsg> static constexpr auto wire()
    {
        typedef S M;
        // Five four-byte words make 20, which leaves 48 of the 68 bytes, or 24 for each
        // PartySecureStatus.
        return CtiSig::raw<68>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss1, &M::ss2, &M::ss1PartySecureStatus,
                               &M::ss2PartySecureStatus);
    }
};

class SsConnectInfoInd : public SdlSignal {
    CTI_SS(SsConnectInfoInd)
    SsConnectInfoIndMsg varSsConnectInfoIndMsg;
    // With no variable part the signal declares no stated size; its 68 has to match the number in
    // the message.
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<68>(&S::varSsConnectInfoIndMsg); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::traced(&S::varSsConnectInfoIndMsg, &S::trace));
    }
    static void trace(CtiSig::BufferSink& sink, const SsConnectInfoIndMsg& m);
};

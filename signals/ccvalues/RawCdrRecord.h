#pragma once
// Call control's call detail record of one call, carried inside the call
// information answer: a fixed image of numbers, texts and small records,
// then its strings. It is never traced; the authorization and client
// matter codes it carries are wiped when the record goes.

#include <cstdint>

#include "signals/ccvalues/CcShares.h"

enum CdrRecordType : uint32_t { CDR_CALL_START = 0, CDR_CALL_END = 1, CDR_CMR_RECORD = 2 };

enum IpAddrMode : uint32_t {
    IpAddrMode_v4 = 0,
    IpAddrMode_v6 = 1,
    IpAddrMode_v4_v6 = 2,
    IpAddrMode_Unknown = 3,
    IpAddrMode_Unknown_ANATRed = 4,
    IpAddrMode_Unknown_ANATSup = 5,
};

enum H239VideoRole : uint32_t { Unknown_Role = 0, Presentation_Role = 1, Live_Role = 2, Presentation_Live_Role = 3 };

struct CdrCauseElement {
    uint8_t cl = 0;
    uint32_t cv = 0;
    template <class S = CdrCauseElement> static constexpr auto wire() { return CtiSig::raw<8>(&S::cl, &S::cv); }
};

struct TransportAddr {
    IpAddrMode ipAddrMode = IpAddrMode_v4;
    IpAddr ipAddr;
    uint32_t port = 0;
    template <class S = TransportAddr> static constexpr auto wire() { return CtiSig::raw<32>(&S::ipAddrMode, &S::ipAddr, &S::port); }
};

struct MediaCapabilityStructure {
    uint32_t payloadCapability = 0;
    uint32_t maxFramesPerPacket = 0;
    unsigned char payloadParameters[8] = {};   // chosen by the codec; carried as they are
    template <class S = MediaCapabilityStructure> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<16>(&M::payloadCapability, &M::maxFramesPerPacket, &M::payloadParameters);
    }
};

struct VideoProps {
    uint32_t _codec = 0;
    uint32_t _bandwidth = 0;
    uint32_t _resolution = 0;
    uint32_t _payloadNum = 0;
    bool _isSecondVideo = false;
    H239VideoRole _h239VideoRole = Unknown_Role;
    bool isSRTP = false;
    template <class S = VideoProps> static constexpr auto wire()
    {
        typedef S V;
        return CtiSig::raw<28>(&V::_codec, &V::_bandwidth, &V::_resolution, &V::_payloadNum, &V::_isSecondVideo,
                               &V::_h239VideoRole, &V::isSRTP);
    }
};

constexpr uint32_t kCdrDefaultPrecedenceLevel = 4;
constexpr uint32_t kCdrDevicePatternUsage = 2;

// The fixed image, 1,512 bytes.
struct RawCdrFixed {
    CdrRecordType cdrRecordType = CDR_CALL_START;
    GlobalCallIdentifier globalCallId;
    uint32_t ci = 0;
    uint32_t dto = 0;
    uint32_t origNodeId = 0;
    uint32_t origSpan = 0;
    uint32_t origIpAddr = 0;
    char origLoginUserId[247] = {};
    CdrCauseElement oc;
    TransportAddr ta1;
    MediaCapabilityStructure mediaCap1;
    char origDeviceName[129] = {};
    uint32_t origConversationID = 0;
    uint32_t origPrecedenceLevel = kCdrDefaultPrecedenceLevel;
    VideoProps videoProps1;
    TransportAddr videoTa1;
    VideoProps channel2_videoProps1;
    TransportAddr channel2_videoTa1;
    bool wasCallQueued = false;
    bool logCDRRegardlessDuration = false;
    uint32_t totalWaitTimeInQueue = 0;
    uint32_t DestCi = 0;
    uint32_t destNodeId = 0;
    uint32_t destSpan = 0;
    uint32_t destIpAddr = 0;
    char cdpnLoginUserId[247] = {};
    CdrCauseElement dc;
    TransportAddr ta2;
    MediaCapabilityStructure mediaCap2;
    char destDeviceName[129] = {};
    uint32_t destConversationID = 0;
    uint32_t destPrecedenceLevel = kCdrDefaultPrecedenceLevel;
    VideoProps videoProps2;
    TransportAddr videoTa2;
    VideoProps channel2_videoProps2;
    TransportAddr channel2_videoTa2;
    uint32_t lastRedirectReason = 0;
    uint32_t oCdpnRedirectReason = 0;
    uint32_t dtc = 0;
    uint32_t dtd = 0;
    int32_t authorizationLevel = 0;
    uint32_t origDTMFMethod = 0;
    uint32_t destDTMFMethod = 0;
    uint32_t callSecuredStatus = 0;
    uint32_t calledPartyPatt = kCdrDevicePatternUsage;
    uint32_t currentRoutingReason = 0;
    uint32_t origRoutingReason = 0;
    uint32_t lastRedirectingRoutingReason = 0;
    uint32_t origAudioXmitBitRateKbps = 0;
    uint32_t destAudioXmitBitRateKbps = 0;
    char origMobileDeviceName[129] = {};
    char destMobileDeviceName[129] = {};
    int32_t origMobileCallDuration = 0;
    int32_t destMobileCallDuration = 0;
    int32_t mobileCallType = 0;
    template <class S = RawCdrFixed> static constexpr auto wire()
    {
        typedef S F;
        return CtiSig::raw<1512>(
            &F::cdrRecordType, &F::globalCallId, &F::ci, &F::dto, &F::origNodeId, &F::origSpan, &F::origIpAddr,
            &F::origLoginUserId, &F::oc, &F::ta1, &F::mediaCap1, &F::origDeviceName, &F::origConversationID,
            &F::origPrecedenceLevel, &F::videoProps1, &F::videoTa1, &F::channel2_videoProps1, &F::channel2_videoTa1,
            &F::wasCallQueued, &F::logCDRRegardlessDuration, &F::totalWaitTimeInQueue, &F::DestCi, &F::destNodeId,
            &F::destSpan, &F::destIpAddr, &F::cdpnLoginUserId, &F::dc, &F::ta2, &F::mediaCap2, &F::destDeviceName,
            &F::destConversationID, &F::destPrecedenceLevel, &F::videoProps2, &F::videoTa2, &F::channel2_videoProps2,
            &F::channel2_videoTa2, &F::lastRedirectReason, &F::oCdpnRedirectReason, &F::dtc, &F::dtd,
            &F::authorizationLevel, &F::origDTMFMethod, &F::destDTMFMethod, &F::callSecuredStatus,
            &F::calledPartyPatt, &F::currentRoutingReason, &F::origRoutingReason, &F::lastRedirectingRoutingReason,
            &F::origAudioXmitBitRateKbps, &F::destAudioXmitBitRateKbps, &F::origMobileDeviceName,
            &F::destMobileDeviceName, &F::origMobileCallDuration, &F::destMobileCallDuration, &F::mobileCallType);
    }
};

struct RawCdrRecord : RawCdrFixed {
    RawCdrRecord() = default;
    RawCdrRecord(const RawCdrRecord&) = default;
    RawCdrRecord& operator=(const RawCdrRecord&) = default;
    ~RawCdrRecord();

    DVNString cgpn;
    DVNString cgpn_uri;
    DVNString mobileCgpn;
    DVNString origPartition;
    DVNString origPatt;
    DVNString origCallTerminationOnBehalfOf;
    DVNString cdpn;
    DVNString cdpn_uri;
    DVNString mobileCdpn;
    DVNString destPartition;
    DVNString destPatt;
    DVNString destCallTerminationOnBehalfOf;
    DVNString lastRedirectDn;
    DVNString lastRedirectDn_uri;
    DVNString lastRedirectPartition;
    DVNString lastRedirectPatt;
    DVNString lastRedirectOnBehalfOf;
    DVNString oCdpn;
    DVNString oCdpn_uri;
    DVNString oCdpnPartition;
    DVNString oCdpnPatt;
    DVNString oCdpnRedirectOnBehalfOf;
    DVNString joinOnBehalfOf;
    DVNString comment;
    DVNString authorizationCodeDescription;
    DVNString clientMatterCode;
    DVNString origRSVPAudioStat;
    DVNString destRSVPAudioStat;
    DVNString origRSVPVideoStat;
    DVNString destRSVPVideoStat;
    DVNString authorizationCodeValue;
    DVNString outpulsedCallingPartyNumber;
    DVNString outpulsedCalledPartyNumber;
    DVNString origIpv4v6Addr;
    DVNString destIpv4v6Addr;
    E2E_Data origE2ECallRef;
    E2E_Data destE2ECallRef;
    DVNString huntPilotPartition;
    DVNString huntPilotDN;
    DVNString origICID;
    DVNString origOioi;
    DVNString origTioi;
    DVNString destICID;
    DVNString destOioi;
    DVNString destTioi;
    DVNString outpulsedOriginalCalledPartyNumber;
    DVNString outpulsedLastRedirectingPartyNumber;
    DVNString huntPilotPatt;

    // 1,516 and the strings' lengths: 96 less than the bytes written.
    uint32_t dataSize() const;
    template <class S = RawCdrRecord> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::form(RawCdrFixed::wire(), CtiSig::fields(
            &R::cgpn, &R::cgpn_uri, &R::mobileCgpn, &R::origPartition, &R::origPatt,
            &R::origCallTerminationOnBehalfOf, &R::cdpn, &R::cdpn_uri, &R::mobileCdpn, &R::destPartition,
            &R::destPatt, &R::destCallTerminationOnBehalfOf, &R::lastRedirectDn, &R::lastRedirectDn_uri,
            &R::lastRedirectPartition, &R::lastRedirectPatt, &R::lastRedirectOnBehalfOf, &R::oCdpn, &R::oCdpn_uri,
            &R::oCdpnPartition, &R::oCdpnPatt, &R::oCdpnRedirectOnBehalfOf, &R::joinOnBehalfOf, &R::comment,
            &R::authorizationCodeDescription, &R::clientMatterCode, &R::origRSVPAudioStat, &R::destRSVPAudioStat,
            &R::origRSVPVideoStat, &R::destRSVPVideoStat, &R::authorizationCodeValue,
            &R::outpulsedCallingPartyNumber, &R::outpulsedCalledPartyNumber, &R::origIpv4v6Addr, &R::destIpv4v6Addr),
                            CtiSig::fields(&R::origE2ECallRef, &R::destE2ECallRef), CtiSig::fields(
            &R::huntPilotPartition, &R::huntPilotDN, &R::origICID, &R::origOioi, &R::origTioi, &R::destICID,
            &R::destOioi, &R::destTioi, &R::outpulsedOriginalCalledPartyNumber,
            &R::outpulsedLastRedirectingPartyNumber, &R::huntPilotPatt));
    }
};

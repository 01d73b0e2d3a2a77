#pragma once
// Station family: the media streams of a device's calls (transmission and
// reception, logical channels, SRTP keys, multimedia streams) and the
// receive-channel classes known by name only. Key and salt bytes travel to
// the client that may have them and never enter a dump.

#include <vector>

#include "signals/SignalsZQStation.h"

#define CTI_STATION(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)

// ---------------------------------------------------------------- transmission and reception

struct Media_QualifierOutgoing {
    uint32_t precedenceValue = 0;
    uint32_t ssValue = 0;   // silence suppression: 0 off, 1 on
    uint16_t maxFramesPerPacket = 0;
    uint32_t g723BitRate = 0;
    template <class S = Media_QualifierOutgoing> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<16>(&R::precedenceValue, &R::ssValue, &R::maxFramesPerPacket, &R::g723BitRate);
    }
};
struct Media_QualifierIncoming {
    uint32_t ecValue = 0;   // echo cancellation: 0 off, 1 on
    uint32_t g723BitRate = 0;
    template <class S = Media_QualifierIncoming> static constexpr auto wire() { return CtiSig::raw<8>(&S::ecValue, &S::g723BitRate); }
};

struct CtiStartTransmissionEventSigs {
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiCallHandle callHandle;
    uint32_t remoteIpAddr = 0;
    CCtiApiIpv6Addr remoteIpV6Addr;
    CtiIpAddrMode ipAddrMode = DeviceIpAddrMode_unknown;
    uint32_t remoteRtpPortNumber = 0;
    uint32_t millisecondPacketSize = 0;
    uint32_t compressionType = 0;
    Media_QualifierOutgoing qualifierOut;
    CCtiApiDeviceName mediaDeviceName;
    CCtiApiMediaResourceID mediaResourceId;
    uint32_t mediaConnectionType = 0;
    template <class S = CtiStartTransmissionEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<216>(&R::deviceHandle, &R::callHandle, &R::remoteIpAddr, CtiSig::cut(&R::remoteIpV6Addr),
                                &R::ipAddrMode, &R::remoteRtpPortNumber, &R::millisecondPacketSize, &R::compressionType,
                                &R::qualifierOut, CtiSig::cut(&R::mediaDeviceName), &R::mediaResourceId,
                                &R::mediaConnectionType);
    }
    template <class S = CtiStartTransmissionEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        typedef Media_QualifierOutgoing Q;
        return CtiSig::dump(" DH=", &R::deviceHandle, " CH=", &R::callHandle, " remoteIpAddr=", &R::remoteIpAddr, " IpV6=",
                            CtiSig::ipv6Of(&R::remoteIpV6Addr), " ipAddrMode=", &R::ipAddrMode, " remoteRtpPortNumber=",
                            &R::remoteRtpPortNumber, " msPacketSize=", &R::millisecondPacketSize, " compType=",
                            &R::compressionType, " precedenceValue=", CtiSig::at(&R::qualifierOut, &Q::precedenceValue),
                            " ssValue=", CtiSig::at(&R::qualifierOut, &Q::ssValue), " maxFramesPerPacket=",
                            CtiSig::at(&R::qualifierOut, &Q::maxFramesPerPacket), " g723BitRate=",
                            CtiSig::at(&R::qualifierOut, &Q::g723BitRate), " MConnType=", &R::mediaConnectionType);
    }
};
class CtiStartTransmissionNotify : public SdlSignal {
    CTI_STATION(CtiStartTransmissionNotify)
    CtiStartTransmissionEventSigs mStartTransmissionEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<216>(&S::mStartTransmissionEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mStartTransmissionEvent)); }
};

struct CtiStartReceptionEventSigs {
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiCallHandle callHandle;
    uint32_t ipAddr = 0;
    CCtiApiIpv6Addr ipV6Addr;
    CtiIpAddrMode ipAddrMode = DeviceIpAddrMode_unknown;
    uint32_t rtpPortNumber = 0;
    uint32_t millisecondPacketSize = 0;
    uint32_t compressionType = 0;
    Media_QualifierIncoming qualifierIn;
    CCtiApiDeviceName mediaDeviceName;
    CCtiApiMediaResourceID mediaResourceId;
    uint32_t mediaConnectionType = 0;
    template <class S = CtiStartReceptionEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<208>(&R::deviceHandle, &R::callHandle, &R::ipAddr, CtiSig::cut(&R::ipV6Addr), &R::ipAddrMode,
                                &R::rtpPortNumber, &R::millisecondPacketSize, &R::compressionType, &R::qualifierIn,
                                CtiSig::cut(&R::mediaDeviceName), &R::mediaResourceId, &R::mediaConnectionType);
    }
    template <class S = CtiStartReceptionEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        typedef Media_QualifierIncoming Q;
        return CtiSig::dump(" DH=", &R::deviceHandle, " CH=", &R::callHandle, " rtpDestIPV4=", &R::ipAddr, " IpV6=",
                            CtiSig::ipv6Of(&R::ipV6Addr), " ipAddrMode=", &R::ipAddrMode, " rtpDestPort=", &R::rtpPortNumber,
                            " msPacketSize=", &R::millisecondPacketSize, " compType=", &R::compressionType, " ecValue=",
                            CtiSig::at(&R::qualifierIn, &Q::ecValue), " g723BitRate=",
                            CtiSig::at(&R::qualifierIn, &Q::g723BitRate), " MConnType=", &R::mediaConnectionType);
    }
};
class CtiStartReceptionNotify : public SdlSignal {
    CTI_STATION(CtiStartReceptionNotify)
    CtiStartReceptionEventSigs mStartReceptionEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<208>(&S::mStartReceptionEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mStartReceptionEvent)); }
};

// Stopping either direction: the same record.
struct CtiStopMediaEventSigs {
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiCallHandle callHandle;
    CCtiApiDeviceName mediaDeviceName;
    CCtiApiMediaResourceID mediaResourceId;
    uint32_t mediaConnectionType = 0;
    template <class S = CtiStopMediaEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<160>(&R::deviceHandle, &R::callHandle, CtiSig::cut(&R::mediaDeviceName), &R::mediaResourceId,
                                &R::mediaConnectionType);
    }
    template <class S = CtiStopMediaEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" DH=", &R::deviceHandle, " CH=", &R::callHandle, " MConnType=", &R::mediaConnectionType);
    }
};
typedef CtiStopMediaEventSigs CtiStopTransmissionEventSigs;
typedef CtiStopMediaEventSigs CtiStopReceptionEventSigs;
class CtiStopTransmissionNotify : public SdlSignal {
    CTI_STATION(CtiStopTransmissionNotify)
    CtiStopTransmissionEventSigs mStopTransmissionEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<160>(&S::mStopTransmissionEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mStopTransmissionEvent)); }
};
class CtiStopReceptionNotify : public SdlSignal {
    CTI_STATION(CtiStopReceptionNotify)
    CtiStopReceptionEventSigs mStopReceptionEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<160>(&S::mStopReceptionEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mStopReceptionEvent)); }
};

// ---------------------------------------------------------------- logical channel

struct CtiOpenLogicalChannelEventSigs {
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiCallHandle callHandle;
    uint32_t millisecondPacketSize = 0;
    uint32_t compressionType = 0;
    uint32_t mediaConnectionType = 0;
    CtiIpAddrMode mediaIpAddrMode = DeviceIpAddrMode_ipv4;
    bool bSetRTP = false;   // the record's 3 padding bytes follow and travel
    template <class S = CtiOpenLogicalChannelEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<36>(&R::deviceHandle, &R::callHandle, &R::millisecondPacketSize, &R::compressionType,
                               &R::mediaConnectionType, &R::mediaIpAddrMode, &R::bSetRTP);
    }
    template <class S = CtiOpenLogicalChannelEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" DH=", &R::deviceHandle, " CH=", &R::callHandle, " msPacketSize=", &R::millisecondPacketSize,
                            " compType=", &R::compressionType);
    }
};
// Registered under its name with a trailing blank.
class CtiOpenLogicalChannelNotify : public SdlSignal {
    CTI_STATION(CtiOpenLogicalChannelNotify)
    CtiOpenLogicalChannelEventSigs mCtiOpenLogicalChannelEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<36>(&S::mCtiOpenLogicalChannelEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mCtiOpenLogicalChannelEvent)); }
};

// ---------------------------------------------------------------- SRTP keys

// The key record's image; a length read is kept at most the 32 bytes of its
// half.
template <>
struct CtiSig::Record<KeyData> {
    template <class S = KeyData> static constexpr auto wire() { return CtiSig::raw<64>(&S::key, &S::salt); }
};
template <>
struct CtiSig::Record<MediaEncryptionKeyInfo> {
    template <class S = MediaEncryptionKeyInfo> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<80>(&R::algorithmID, CtiSig::clamped<SrtpKeyBytes::kSize>(&R::keylen),
                               CtiSig::clamped<SrtpKeyBytes::kSize>(&R::saltlen), &R::keyData, &R::isMKIPresent,
                               &R::keyDerivationRate);
    }
};
template <>
struct CtiSig::Record<CtiMediaEncryptionKeyInfo> {
    template <class S = CtiMediaEncryptionKeyInfo> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<84>(&R::mediaEncryptionKeyInfo, &R::securityIndicator);
    }
};
// Only the algorithm and the security indicator are shown, without labels.
struct CtiMediaKeyEventSigs {
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiCallHandle callHandle;
    CtiMediaEncryptionKeyInfo ctiMediaEncryptionKeyInfo;
    template <class S = CtiMediaKeyEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<100>(&R::deviceHandle, &R::callHandle, &R::ctiMediaEncryptionKeyInfo);
    }
    template <class S = CtiMediaKeyEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" DH=", &R::deviceHandle, " CH=", &R::callHandle, [](auto& sink, const R& s) {
            sink.i(static_cast<int32_t>(s.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.algorithmID));
            sink.i(static_cast<int32_t>(s.ctiMediaEncryptionKeyInfo.securityIndicator));
        });
    }
};
typedef CtiMediaKeyEventSigs CtiReceptionKeyEventSigs;
typedef CtiMediaKeyEventSigs CtiTransmissionKeyEventSigs;
class CtiReceptionKeyNotify : public SdlSignal {
    CTI_STATION(CtiReceptionKeyNotify)
    CtiReceptionKeyEventSigs mReceptionKeyEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<100>(&S::mReceptionKeyEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mReceptionKeyEvent)); }
};
class CtiTransmissionKeyNotify : public SdlSignal {
    CTI_STATION(CtiTransmissionKeyNotify)
    CtiTransmissionKeyEventSigs mTransmissionKeyEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<100>(&S::mTransmissionKeyEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mTransmissionKeyEvent)); }
};

// ---------------------------------------------------------------- multimedia streams

// One stream: 92 bytes and the key flag (no padding after it), the four key
// words, then each key item as its length and bytes.
template <>
struct CtiSig::Record<CTIVideoInfo> {
    template <class S = CTIVideoInfo> static constexpr auto wire()
    {
        typedef S V;
        typedef CtiApiMultiMediaEncryptionKeyInfo K;
        constexpr auto keys = &V::mMultiMediaEncryptionKeyInfo;
        return CtiSig::form(
            CtiSig::raw<92>(&V::mStreamId, &V::mCompressionType, &V::mMaxBitRate, &V::mSDPModeType, &V::mMediaType,
                            &V::mRtpDestinationV6Rx, &V::mRtpDestinationRx, &V::mMediaIPAddrModeRx,
                            &V::mRtpDestinationV6Tx, &V::mRtpDestinationTx, &V::mMediaIPAddrModeTx),
            CtiSig::raw<1>(&V::mbKeyInfoPresent),
            CtiSig::raw<16>(CtiSig::at(keys, &K::mAlgorithmID), CtiSig::at(keys, &K::mIsMKIPresentTx),
                            CtiSig::at(keys, &K::mIsMKIPresentRx), CtiSig::at(keys, &K::mSecurityIndicator)),
            CtiSig::fields(CtiSig::keyMaterial(CtiSig::at(keys, &K::mKeyDataTx)),
                           CtiSig::keyMaterial(CtiSig::at(keys, &K::mKeyDataRx)),
                           CtiSig::keyMaterial(CtiSig::at(keys, &K::mSaltDataTx)),
                           CtiSig::keyMaterial(CtiSig::at(keys, &K::mSaltDataRx))));
    }
};

struct CtiMultiMediaStreamsInfoEventSigs {
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiCallHandle callHandle;
    uint32_t mVideoStreamCount = 0;   // the number of records held
    std::vector<CTIVideoInfo> videoStreamInfo;
    // The bytes of one record the data size counts: not its four length words.
    static uint32_t countedSize(const CTIVideoInfo& v);
};

namespace CtiSig {
// The handles and the count, then that many records. The writer sends no more
// records than it holds; a reader bounds the count by the bytes left before
// it keeps any record.
template <>
struct Field<CtiMultiMediaStreamsInfoEventSigs> {
    using R = CtiMultiMediaStreamsInfoEventSigs;
    using Stream = Field<CTIVideoInfo>;
    static constexpr size_t kLeast = 20;
    static uint32_t sent(const R& v) { return std::min<uint32_t>(v.mVideoStreamCount, static_cast<uint32_t>(v.videoStreamInfo.size())); }
    static void put(SdlByteWriter& w, const R& v)
    {
        Raw<CCtiApiDeviceHandle>::put(w, v.deviceHandle);
        Raw<CCtiApiCallHandle>::put(w, v.callHandle);
        const uint32_t n = sent(v);
        w.put32(n);
        for (uint32_t k = 0; k < n; ++k) Stream::put(w, v.videoStreamInfo[k]);
    }
    static bool get(SdlByteReader& r, R& v)
    {
        v.videoStreamInfo.clear();
        v.mVideoStreamCount = 0;
        uint32_t n;
        if (!Raw<CCtiApiDeviceHandle>::get(r, v.deviceHandle) || !Raw<CCtiApiCallHandle>::get(r, v.callHandle) ||
            !r.get32(n) || n > r.remaining() / Stream::kLeast)
            return false;
        for (uint32_t k = 0; k < n; ++k) {
            CTIVideoInfo stream;
            if (!Stream::get(r, stream)) return false;
            v.videoStreamInfo.push_back(stream);
        }
        v.mVideoStreamCount = n;
        return true;
    }
};
}  // namespace CtiSig

// Registered as "CtiMultiMediaStreamsNotifyInfo". Field-wise.
class CtiMultiMediaStreamsInfoNotify : public SdlSignal {
    CTI_STATION(CtiMultiMediaStreamsInfoNotify)
    CtiMultiMediaStreamsInfoEventSigs mmultiMediaStreamsInfoEvent;
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::mmultiMediaStreamsInfoEvent); }
    template <class S = CtiMultiMediaStreamsInfoNotify> static constexpr auto bufferDump()
    {
        return CtiSig::dump([](auto& sink, const S& s) {
            const CtiMultiMediaStreamsInfoEventSigs& e = s.mmultiMediaStreamsInfoEvent;
            sink.text(" DH=");
            CtiSig::putValue(sink, e.deviceHandle);
            sink.text(" CH=");
            CtiSig::putValue(sink, e.callHandle);
            for (const CTIVideoInfo& v : e.videoStreamInfo) {
                sink.text(" MultiMediaStreamInfo :");
                if constexpr (requires { sink.buffer; }) v.dumpData(sink.buffer);
            }
        });
    }
};

// ---------------------------------------------------------------- receive channels, known by name only

struct CtiOpenReceiveChannelEventSigs {
    uint32_t dorvaneId = 0;
    CCtiApiDeviceHandle deviceHandle;
    CCtiApiCallHandle callHandle;
    uint32_t partyIdentifier = 0;
    uint32_t compressionType = 0;
    uint32_t millisecondPacketSize = 0;
    template <class S = CtiOpenReceiveChannelEventSigs> static constexpr auto wire()
    {
        typedef S R;
        return CtiSig::raw<32>(&R::dorvaneId, &R::deviceHandle, &R::callHandle, &R::partyIdentifier, &R::compressionType,
                               &R::millisecondPacketSize);
    }
    template <class S = CtiOpenReceiveChannelEventSigs> static constexpr auto bufferDump()
    {
        typedef S R;
        return CtiSig::dump(" CH=", &R::callHandle, " dorvaneId=", &R::dorvaneId, " DH=", &R::deviceHandle,
                            " partyIdentifier=", &R::partyIdentifier, " compressionType=", CtiSig::asSigned(&R::compressionType),
                            " MillisecondPacketSize=", &R::millisecondPacketSize);
    }
};
class CtiDeviceOpenReceiveChannelNotify : public SdlSignal {
    CTI_STATION(CtiDeviceOpenReceiveChannelNotify)
    CtiOpenReceiveChannelEventSigs mOpenReceiveChannelEvent;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<32>(&S::mOpenReceiveChannelEvent); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::nested(&S::mOpenReceiveChannelEvent)); }
};

// A timer that builds instances: its two members travel, its user word does not.
class CtiDeviceOpenReceiveChannelTimeout : public SdlTimer {
    CTI_SIGNAL(CtiDeviceOpenReceiveChannelTimeout, SdlTimer, 0x8000)
    uint32_t mConferenceID = 0;
    uint32_t mPartyIdentifier = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mConferenceID, &S::mPartyIdentifier); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("mConferenceID=", &S::mConferenceID, " mPartyIdentifier=", &S::mPartyIdentifier);
    }
};

class CtiSpecifyReceiveChannel : public SdlSignal {
    CTI_STATION(CtiSpecifyReceiveChannel)
    CCtiApiCallHandle callHandle;
    CCtiApiRTPDestination mRtpDestination;
    uint32_t mPartyIdentifier = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<20>(&S::callHandle, &S::mRtpDestination, &S::mPartyIdentifier); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" CH=", &S::callHandle, " RtpDestination",
                            CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mIpAddr), "|",
                            CtiSig::at(&S::mRtpDestination, &CCtiApiRTPDestination::mRtpPortNumber),
                            " mPartyIdentifier=", &S::mPartyIdentifier);
    }
};

#undef CTI_STATION

#pragma once
// Composite values carried by API objects and internal signals: party numbers
// and names, URLs, forward targets, media addresses, participants, media
// streams with their keys, and the media session id. Plain values copied with
// their owners; key and salt bytes are secret and never dumped.

#include <vector>

#include "CtiInterface/CtiInterface_Enums.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Utilities/ZQUtility.h"

typedef CTI_ULONG CtiApiRequestID;
typedef CTI_ULONG CtiApiResult;

struct CCtiApiURL {
    CtiApiUrlType urlType = CTI_NO_URL;
    CCtiApiSipUrlUser user;
    CCtiApiSipUrlHost host;
    CtiApiTransType transport = CTI_TRANSPORT_UNKNOWN;
    unsigned int port = 0;
    bool operator==(const CCtiApiURL&) const = default;
};

struct CCtiApiPartyDnInfo {
    CCtiApiCtiLineDir dn;
    CCtiApiCtiLineDir unmodifiedDn;
    CCtiApiURL url;
    bool pi = false;
    CCtiApiPartition partition;
    CCtiApiCtiLineDir voiceMailbox;
    CCtiApiNumberType numberType = CtiNumberType_Unknown;
    bool operator==(const CCtiApiPartyDnInfo&) const = default;
    void dumpData(SdlDumpDataBuffer& b) const;
};
struct CCtiApiPartyDnInfo_V2 : CCtiApiPartyDnInfo {};

struct CCtiApiPartyDisplayNameInfo {
    CCtiApiLineDirName displayName;
    CCtiApiUnicodeLineDirName unicodeDisplayName;
    bool pi = false;
    DBLTypeUserLocale userLocale = static_cast<DBLTypeUserLocale>(0);
    bool operator==(const CCtiApiPartyDisplayNameInfo&) const = default;
    void dumpData(SdlDumpDataBuffer& b) const;
};

struct CCtiApiCallForwardInfo {
    CCtiApiAddress mForwardAddr;
    CTI_UINT mcfwdType = 0;
    bool operator==(const CCtiApiCallForwardInfo&) const = default;
};

struct CCtiApiRTPDestination {
    CTI_ULONG mIpAddr = 0;
    CTI_ULONG mRtpPortNumber = 0;
    bool operator==(const CCtiApiRTPDestination&) const = default;
};

struct CCtiApiRTPDestinationV6 {
    CCtiApiIpv6Addr mIpAddr;
    CTI_ULONG mRtpPortNumber = 0;
    bool operator==(const CCtiApiRTPDestinationV6&) const = default;
};

struct CtiApiHuntMemberInfo {
    CCtiApiCtiLineDir mDn;
    CCtiApiPartition mPartition;
    bool operator==(const CtiApiHuntMemberInfo&) const = default;
};

struct CCtiApiParticipantInfo {
    CCtiApiCallHandle mParticipantCH;
    CCtiApiPartyDisplayNameInfo mParticipantName;
    CTI_ULONG mEndDeviceType = 0;
    CtiCallState mCallState = CtiUnknownState;
    CCtiApiPartyDnInfo mParticipantDnInfo;
    CCtiApiBridgeParticipantType mBridgeParticipantID;
    CtiApiHuntMemberInfo mPartyHuntMemberInfo;
    bool operator==(const CCtiApiParticipantInfo&) const = default;
};

struct CCtiApiPartyInfo {
    CTI_ULONG mCause = 0;
    CCtiApiCallHandle mCallHandle;
    CTI_ULONG mDeviceType = 0;
    bool mIsHolding = false;
    CCtiApiProviderString mPartition;
    CCtiApiProviderString mPath;
    CCtiApiNumDigits mPartyDN;
    CCtiApiPartyDisplayNameInfo mDisplayName;
    CCtiApiNumDigits mVoiceMailbox;
    bool operator==(const CCtiApiPartyInfo&) const = default;
};

struct CCtiApiRedirectPartyInfo {
    CTI_ULONG mOriginalCause = 0;
    CTI_ULONG mOriginalCalledPartyRedirectReason = 0;
    CCtiApiProviderString mOriginalPartition;
    CCtiApiProviderString mOriginalPath;
    CCtiApiNumDigits mOriginalCalledPartyDN;
    CCtiApiNumDigits mOriginalCalledPartyVoiceMailbox;
    CTI_ULONG mLastRedirectingCause = 0;
    CTI_ULONG mLastRedirectingRedirectReason = 0;
    CCtiApiProviderString mLastRedirectingPartition;
    CCtiApiProviderString mLastRedirectingPath;
    CCtiApiNumDigits mLastRedirectingNumber;
    CCtiApiNumDigits mLastRedirectingNumberVoiceMailbox;
    bool operator==(const CCtiApiRedirectPartyInfo&) const = default;
};

// Media session id; both halves are emptied when it is reset or destroyed.
class CCtiApiSessionID {
public:
    CCtiApiSessionID() = default;
    CCtiApiSessionID(const CCtiApiSessionID&) = default;
    CCtiApiSessionID& operator=(const CCtiApiSessionID&) = default;
    ~CCtiApiSessionID() { reset(); }

    const CCtiApiDeviceUUID& getDeviceUUID() const { return deviceUUID; }
    const CCtiApiPeerUUID& getPeerUUID() const { return peerUUID; }
    void reset()
    {
        deviceUUID.reset();
        peerUUID.reset();
    }
    CTI_UINT dataSize() const { return deviceUUID.dataSize() + peerUUID.dataSize(); }
    std::ostream& insert(std::ostream& out) const { return peerUUID.insert(deviceUUID.insert(out)); }
    std::istream& extract(std::istream& in) { return peerUUID.extract(deviceUUID.extract(in)); }
    void dumpData(SdlDumpDataBuffer& b) const;
    bool operator==(const CCtiApiSessionID&) const = default;

    CCtiApiDeviceUUID deviceUUID;
    CCtiApiPeerUUID peerUUID;
};

class CtiApiMultiMediaEncryptionKeyInfo {
public:
    virtual ~CtiApiMultiMediaEncryptionKeyInfo() = default;
    virtual void dumpData(SdlDumpDataBuffer& b) const;
    bool operator==(const CtiApiMultiMediaEncryptionKeyInfo&) const = default;

    MediaEncryptionAlgorithmType mAlgorithmID = NO_ENCRYPTION;
    CTI_UINT mIsMKIPresentTx = 0;
    CTI_UINT mIsMKIPresentRx = 0;
    CTISecurityIndicator mSecurityIndicator = MEDIA_ENCRYPT_KEYS_AVAILABLE;
    CCtiApiKeyData mKeyDataTx;
    CCtiApiKeyData mKeyDataRx;
    CCtiApiKeyData mSaltDataTx;
    CCtiApiKeyData mSaltDataRx;
};

// 32 bytes of SRTP key or salt material: wiped when the value ends and never
// dumped (a dump shows only the length in use).
struct SrtpKeyBytes {
    static constexpr uint32_t kSize = 32;
    unsigned char bytes[kSize] = {};
    SrtpKeyBytes() = default;
    SrtpKeyBytes(const SrtpKeyBytes&) = default;
    SrtpKeyBytes& operator=(const SrtpKeyBytes&) = default;
    ~SrtpKeyBytes() { clear(); }
    void clear() { CtiValue::wipe(bytes, kSize); }
    bool operator==(const SrtpKeyBytes&) const = default;
};

// The key in the first 32 bytes, the salt in the last 32.
struct KeyData {
    SrtpKeyBytes key;
    SrtpKeyBytes salt;
    bool operator==(const KeyData&) const = default;
};

// One direction's SRTP key. The lengths count the bytes in use of each half;
// whoever reads the halves takes them as at most 32.
struct MediaEncryptionKeyInfo {
    MediaEncryptionAlgorithmType algorithmID = NO_ENCRYPTION;
    uint16_t keylen = 0;
    uint16_t saltlen = 0;
    KeyData keyData;
    uint32_t isMKIPresent = 0;
    uint32_t keyDerivationRate = 0;
    uint32_t keyLength() const { return keylen < SrtpKeyBytes::kSize ? keylen : SrtpKeyBytes::kSize; }
    uint32_t saltLength() const { return saltlen < SrtpKeyBytes::kSize ? saltlen : SrtpKeyBytes::kSize; }
    bool operator==(const MediaEncryptionKeyInfo&) const = default;
};

// The key of a call's receiving or sending stream, as the station hands it
// to the client.
struct CtiMediaEncryptionKeyInfo {
    MediaEncryptionKeyInfo mediaEncryptionKeyInfo;
    CTISecurityIndicator securityIndicator = MEDIA_ENCRYPT_KEYS_AVAILABLE;
    // Lengths and words only, never a key or salt byte.
    void dumpData(SdlDumpDataBuffer& b) const;
    bool operator==(const CtiMediaEncryptionKeyInfo&) const = default;
};

class CTIVideoInfo {
public:
    virtual ~CTIVideoInfo() = default;
    virtual void dumpData(SdlDumpDataBuffer& b) const;
    bool operator==(const CTIVideoInfo&) const = default;

    CTI_UINT mStreamId = 0;
    CTI_UINT mCompressionType = 0;
    CTI_UINT mMaxBitRate = 0;
    CCtiApiSDPModeType mSDPModeType = CCtiApiSDP_SENDRECV;
    CCtiApiMediaType mMediaType = CCtiApiMediaType_Unknown;
    CCtiApiRTPDestinationV6 mRtpDestinationV6Rx;
    CCtiApiRTPDestination mRtpDestinationRx;
    CtiIpAddrMode mMediaIPAddrModeRx = DeviceIpAddrMode_ipv4;
    CCtiApiRTPDestinationV6 mRtpDestinationV6Tx;
    CCtiApiRTPDestination mRtpDestinationTx;
    CtiIpAddrMode mMediaIPAddrModeTx = DeviceIpAddrMode_ipv4;
    bool mbKeyInfoPresent = false;
    CtiApiMultiMediaEncryptionKeyInfo mMultiMediaEncryptionKeyInfo;
};

struct CCtiApiMediaCapabilities {
    CTI_UINT mCompressionType = 0;
    CTI_UINT mBitRate = 0;
    CTI_UINT mMaxFramesPerPacket = 0;
    bool operator==(const CCtiApiMediaCapabilities&) const = default;
};

struct CCtiApiDeviceMultiMediaInfo {
    CTI_UINT mDeviceVideoCapability = 0;
    CTI_UINT mTelepresenceInfo = 0;
    CTI_UINT mScreenCount = 0;
    bool operator==(const CCtiApiDeviceMultiMediaInfo&) const = default;
};

struct CCtiApiDeviceCallMultiMediaCap {
    CTI_UINT mVideoCap = 0;
    CTI_UINT mbTelepresenceInfo = 0;
    CTI_UINT mScreenCount = 0;
    bool operator==(const CCtiApiDeviceCallMultiMediaCap&) const = default;
};

struct CCtiApiLineId {
    CCtiApiCtiLineDir mLineDir;
    CCtiApiPartition mPartition;
    bool operator==(const CCtiApiLineId&) const = default;
};

struct CCtiApiMediaResourceID {
    CTI_ULONG mResourceID = 0;
    bool operator==(const CCtiApiMediaResourceID&) const = default;
};

// User-to-user information as call control carries it.
struct CtiUserToUserData {
    static constexpr CTI_UINT kCapacity = 1024;
    CTI_UINT mCount = 0;
    CTI_UCHAR mData[kCapacity] = {};
    bool operator==(const CtiUserToUserData&) const = default;
};

struct CCtiApiIntercomSpeeddial {
    CCtiApiAddress mSpeeddial;
    CCtiApiLineDirName mSpeeddialName;
    CCtiApiUnicodeLineDirName mSpeeddialUnicodeName;
    bool operator==(const CCtiApiIntercomSpeeddial&) const = default;
};

struct CCtiApiDeviceInfoStatic {
    CTI_UINT mDeviceType = 0;
    CCtiApiDeviceName mDeviceTypeName;
    CTI_UINT mDeviceId = 0;
    CTI_UINT mProtocol = 0;
    CTI_UINT mSpecialDeviceCapabilities = 0;
    bool mbIsVisitingDevice = false;
    bool operator==(const CCtiApiDeviceInfoStatic&) const = default;
};

struct CCtiApiDeviceInfoDynamic {
    CTI_UINT mDeviceLocale = 0;
    CCtiApiAltScript mAltScript;
    CTI_UINT mDNDOption = 0;
    CtiIpAddrMode mConfiguredIpAddrMode = DeviceIpAddrMode_ipv4;
    bool mbHotelingAllowed = false;
    bool mbDeviceRestricted = false;
    CTI_UINT mOutboundCallRollOverMode = 0;
    bool mbBIBEnabled = false;
    bool mbDNDStatus = false;
    CTI_UINT mLoginStatus = 0;
    bool operator==(const CCtiApiDeviceInfoDynamic&) const = default;
};

struct CCtiApiDeviceRegistrationInfo {
    CtiApiMediaTerminationType mTerminateMedia = CtiTerminateMedia_None;
    CtiIpAddrMode mActiveIpAddrMode = DeviceIpAddrMode_ipv4;
    CTI_ULONG mIPv4Addr = 0;
    CCtiApiIpv6Addr mIPv6Addr;
    CCtiApiLoginUserId mLoginUserId;
    CTI_UINT mEncodingType = 0;
    CTI_UINT mCtiControllable = 0;
    CTI_UINT mUserDeviceCapabilityPolicy = 0;
    CTI_UINT mAppDeviceCapabilityPolicy = 0;
    CTI_UINT mDeviceMultiMediaCapabilityBitMask = 0;
    CCtiApiDeviceMultiMediaInfo mDeviceMultiMediaInfo;
    CTI_UINT mHuntLogStatus = 0;
    CCtiApiPKID mProfilePkid;
    CTI_UINT mProtocol = 0;
    bool operator==(const CCtiApiDeviceRegistrationInfo&) const = default;
};

#pragma once
// Values carried by the manager signal family: the client's request number,
// the connection handle, the provider event filter and the raw client frame.

#include <cstdint>

#include "CtiInterface/CtiHashMap.h"
#include "signals/SignalFields.h"

typedef int32_t CtiAsyncResp;   // the client's request sequence number

// Why a provider session ends.
enum CtiShutdownReason : int32_t {
    CtiShutdownReason_None = 0,
    CtiShutdownReason_HeartbeatMissed = 1,
    CtiShutdownReason_UnexpectedShutdown = 2,
    CtiShutdownReason_ApplicationRequest = 3,
    CtiShutdownReason_ProviderOpenFailure = 4,
    CtiShutdownReason_UserDeleted = 5,
    CtiShutdownReason_SuperProviderPermissionRemoved = 6,
    CtiShutdownReason_DuplicateCertificateUsed = 7,
    CtiShutdownReason_CapfInfoUnavailable = 8,
    CtiShutdownReason_CertificateCompromised = 9,
    CtiShutdownReason_Other = 10,
    CtiShutdownReason_NotAuthorisedForTls = 11,
    CtiShutdownReason_StandardCtiPermissionRemoved = 12,
    CtiShutdownReason_AuthTypeOnUnsupportedPort = 13,
    CtiShutdownReason_SymmetricEncryptionNotSupported = 14,
    CtiShutdownReason_RevocationCheckFailed = 15,
};

enum CtiAuthenticationType : uint32_t {
    AuthType_UserName = 0,
    AuthType_SingleSignOn = 1,
    AuthType_SSOCookie = 2,
    AuthType_encryptedSSOoAuthToken = 3,
};

// The connection handle in a raw image: the link process's address (20
// bytes, name reference 0) and the connection type.
template <>
struct CtiSig::Record<CCtiConnectionHandle> {
    static constexpr auto wire()
    {
        return CtiSig::raw<24>(&CCtiConnectionHandle::mConnectionPid, &CCtiConnectionHandle::mConnectionType);
    }
};

// The provider's event filter: seven one-byte flags.
struct CCtiApiProviderEventFilter {
    bool bDeviceRegistered = false;
    bool bDeviceUnRegistered = false;
    bool bDirectoryChangeNotify = false;
    bool bDeviceConfigurationChangeNotify = false;
    bool bAutoCallPickupEnabledNotify = true;
    bool bDeviceEMLoginStatusChangeNotify = false;
    bool bDeviceMultiMediaCapabilityChangedNotify = false;
    bool operator==(const CCtiApiProviderEventFilter&) const = default;

    static constexpr auto wire()
    {
        typedef CCtiApiProviderEventFilter F;
        return CtiSig::raw<7>(&F::bDeviceRegistered, &F::bDeviceUnRegistered, &F::bDirectoryChangeNotify,
                              &F::bDeviceConfigurationChangeNotify, &F::bAutoCallPickupEnabledNotify,
                              &F::bDeviceEMLoginStatusChangeNotify, &F::bDeviceMultiMediaCapabilityChangedNotify);
    }
};

// One client frame as received: the 8-byte prefix, the rest of the 32-byte
// header and up to 20,480 bytes of fixed and variable part.
struct GenericQBEMessage {
    static constexpr uint32_t kMagicCookie = 0xFFFFDDDD;
    static constexpr uint32_t kSize = 20512;

    uint32_t dummyHeader[2] = {0, 0};
    uint32_t dwMagicCookie = kMagicCookie;
    uint32_t dwProtocolVersion = 0x00100000;
    uint32_t dwPDUNumber = 0xFFFFFFFF;
    uint32_t dwHeaderSize = 32;
    uint32_t dwFixedSize = 0;
    uint32_t dwVariableSize = 0;
    uint32_t messageData[5120] = {};

    static constexpr auto wire()
    {
        typedef GenericQBEMessage M;
        return CtiSig::raw<kSize>(&M::dummyHeader, &M::dwMagicCookie, &M::dwProtocolVersion, &M::dwPDUNumber,
                                  &M::dwHeaderSize, &M::dwFixedSize, &M::dwVariableSize, &M::messageData);
    }
};

// A message of the API in its header and data, kept in memory only.
struct CtiApiMessage_t {
    uint32_t msgLen = 0;
    uint32_t msgType = 0;
    unsigned char msgData[16384] = {};
};

#pragma once
// Values carried by the manager signal family: the client's request number,
// the connection handle, the provider event filter and the raw client frame.

#include <cstdint>

#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/QbeFrame.h"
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

// The connection handle in a raw image: the link process's address (20
// bytes, name reference 0) and the connection type.
template <>
struct CtiSig::Record<CCtiConnectionHandle> {
    template <class S = CCtiConnectionHandle> static constexpr auto wire()
    {
        return CtiSig::raw<24>(&S::mConnectionPid, &S::mConnectionType);
    }
};

// The provider's event filter: seven one-byte flags.
template <>
struct CtiSig::Record<CCtiApiProviderEventFilter> {
    template <class S = CCtiApiProviderEventFilter> static constexpr auto wire()
    {
        typedef S F;
        return CtiSig::raw<7>(&F::bDeviceRegistered, &F::bDeviceUnRegistered, &F::bDirectoryChangeNotify,
                              &F::bDeviceConfigurationChangedNotify, &F::bAutoCallPickupEnabledNotify,
                              &F::bDeviceEMLoginStatusChangeNotify, &F::bDeviceMultiMediaCapabilityChangedNotify);
    }
};

// One client frame as received, prefix included, in a buffer of its own
// size: its byte form is a length word and the bytes. A length above the
// received-frame bound, or past the bytes left, fails the signal.
struct ReceivedQbeFrame {
    std::vector<unsigned char> bytes;
};
template <>
struct CtiSig::Field<ReceivedQbeFrame> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const ReceivedQbeFrame& v)
    {
        w.put32(static_cast<uint32_t>(v.bytes.size()));
        w.putBytes(v.bytes.data(), v.bytes.size());
    }
    static bool get(SdlByteReader& r, ReceivedQbeFrame& v)
    {
        uint32_t n;
        if (!r.get32(n) || n > Qbe::kReceivedFrameSize || n > r.remaining()) return false;
        v.bytes.resize(n);
        return r.getBytes(v.bytes.data(), n);
    }
};

// A message of the API in its header and data, kept in memory only.
struct CtiApiMessage_t {
    uint32_t msgLen = 0;
    uint32_t msgType = 0;
    unsigned char msgData[16384] = {};
};

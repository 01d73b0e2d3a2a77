#pragma once
// Manager family: the signals that carry a client connection through its
// life between the manager "Plexor" and the session handlers "CTIHandler".

#include <openssl/types.h>

#include "signals/CtiSignalSettings.h"
#include "signals/DbSignalRecords.h"
#include "signals/SignalsPlxrTypes.h"

// One whole client frame, from the manager to the connection's handler.
class CtiQbeGenericMessage : public SdlSignal {
    CTI_SIGNAL(CtiQbeGenericMessage, SdlSignal, 0x80000000u)
    // The frame's bytes, at most 20,512; a frame shorter than its header is
    // laid over the default header.
    CtiQbeGenericMessage(const void* frame, size_t length);
    // The same, the bytes taken over.
    explicit CtiQbeGenericMessage(std::vector<unsigned char>&& frame);
    const unsigned char* frame() const { return mFrame.bytes.data(); }
    size_t frameLength() const { return mFrame.bytes.size(); }
    // Created by name: the default header alone.
    ReceivedQbeFrame mFrame{defaultHeader()};
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::mFrame); }

private:
    static std::vector<unsigned char> defaultHeader();
    static std::vector<unsigned char> laidOverDefaults(const void* frame, size_t length);
};

class CtiApiGenericMessage : public SdlSignal {
    CTI_SIGNAL(CtiApiGenericMessage, SdlSignal, 0x80000000u)
    CtiApiMessage_t mMessage;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Message size=", CtiSig::at(&S::mMessage, &CtiApiMessage_t::msgLen)); }
};

// Header-only notices about one connection; the handle stays in the process.
struct CtiConnectionNotice {
    CCtiConnectionHandle mConnHandle;
};

class CtiQbeProviderClosing : public SdlSignal, public CtiConnectionNotice {
    CTI_SIGNAL(CtiQbeProviderClosing, SdlSignal, 0x8000)
};

class CtiHandleRevocationCheckReq : public SdlSignal, public CtiConnectionNotice {
    CTI_SIGNAL(CtiHandleRevocationCheckReq, SdlSignal, 0x8000)
};

class CtiProviderOpenCompleted : public SdlSignal, public CtiConnectionNotice {
    CTI_SIGNAL(CtiProviderOpenCompleted, SdlSignal, 0x8000)
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("connSdlHandle=[", CtiSig::at(&S::mConnHandle, &CCtiConnectionHandle::mConnectionPid), "]",
                            " connType=", CtiSig::at(&S::mConnHandle, &CCtiConnectionHandle::mConnectionType));
    }
};

class CtiHandleExpiryCheckReq : public SdlSignal, public CtiConnectionNotice {
    CTI_SIGNAL(CtiHandleExpiryCheckReq, SdlSignal, 0x8000)
    CtiCertTime mX509peerCert_notAfter;   // of the connection's peer certificate, by value
};

class CtiQbeProviderUnexpectedShutdown : public SdlSignal {
    CTI_SIGNAL(CtiQbeProviderUnexpectedShutdown, SdlSignal, 0x8000)
};

class CtiProceedWithAppLogin : public SdlSignal {
    CTI_SIGNAL(CtiProceedWithAppLogin, SdlSignal, 0x8000)
};

class CtiHandlerShutdownRequest : public SdlSignal {
    CTI_SIGNAL(CtiHandlerShutdownRequest, SdlSignal, 0x8000)
    CCtiApiPKID mUserPkid;
    CtiShutdownReason mShutdownReason = CtiShutdownReason_None;
    uint32_t mSequenceNumber = 0;
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("mShutdownReason=", &S::mShutdownReason, " mSequenceNumber=", &S::mSequenceNumber,
                            " UserPkid=", &S::mUserPkid);
    }
};

class CtiHeartbeat : public SdlSignal {
    CTI_SIGNAL(CtiHeartbeat, SdlSignal, 0x8000)
    template <class S = CtiHeartbeat> static constexpr auto dump()
    {
        return CtiSig::dump(" UnRestricted = ",
                            [](auto& sink, const S&) { sink.u(CtiSignalSettings::getIsUnRestrictedDVNY() ? 1 : 0); });
    }
};

class CtiProviderInitReq : public SdlSignal {
    CTI_SIGNAL(CtiProviderInitReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiApplicationName mProviderName;
    CCtiApiQBEClientVersion mClientVersion;
    CCtiApiApplicationName mApplicationName;
    CCtiPluginName mPluginName;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::fields(&S::mAsyncResp, &S::mProviderName, &S::mClientVersion, &S::mApplicationName,
                              &S::mPluginName);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " ProviderName = ", &S::mProviderName,
                            " ClientVersion = ", &S::mClientVersion, " mApplicationName = ", &S::mApplicationName,
                            " mPluginName = ", &S::mPluginName);
    }
};

// Only ever sent by a handler to itself. The password, ticket and encrypted
// key data keep their slots in the byte form but travel as zeros.
class CtiProviderOpenReq : public SdlSignal {
    CTI_SIGNAL(CtiProviderOpenReq, SdlSignal, 0x8000)
    // One argument per member; the secret byte arrays are wiped whole first.
    CtiProviderOpenReq(CtiAsyncResp asyncResp, const CCtiApiApplicationName& providerName,
                       const CCtiApiString_CaseSensitive<49>& clientVersion, const CCtiApiLoginUserId& loginId,
                       const CCtiApiPasswordString& password, const CCtiApiProviderEventFilter& providerEventFilter,
                       const CCtiApiApplicationName& applicationName, uint32_t wantServerHeartbeat,
                       uint32_t ctiRequestTimer, uint32_t zqAssignedApplicationId, const CCtiPluginName& pluginName,
                       bool lightWeightProviderOpen, bool requestOldDeviceLineFetch,
                       const CCtiApiAsymmetricEncryptedKeyData& asymmetricEncryptedKeyData,
                       const CCtiApiSingleSignOnTicket& singleSignOnTicket, CtiAuthenticationType authType,
                       const CCtiApiEncryptedSingleSignOnData& encryptedSingleSignOnData);
    CtiAsyncResp mAsyncResp = 0;
    CCtiApiApplicationName mProviderName;
    CCtiApiString_CaseSensitive<49> mClientVersion;
    CCtiApiLoginUserId mLoginId;
    CCtiApiPasswordString mPassword;
    CCtiApiProviderEventFilter mProviderEventFilter;
    CCtiApiApplicationName mApplicationName;
    uint32_t mWantServerHeartbeat = 0;
    uint32_t mCtiRequestTimer = 0;
    CCtiPluginName mPluginName;
    uint32_t mZQAssignedApplicationId = 0;
    bool mbLightWeightProviderOpen = false;
    bool mbRequestOldDeviceLineFetch = false;
    CCtiApiSingleSignOnTicket mSingleSignOnTicket;
    CtiAuthenticationType mAuthType = AuthType_UserName;
    CCtiApiAsymmetricEncryptedKeyData mAsymmetricEncryptedKeyData;
    CCtiApiEncryptedSingleSignOnData mEncryptedSingleSignOnData;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<32128>(&S::mAsyncResp, &S::mProviderName, &S::mClientVersion, &S::mLoginId,
                                  &S::mPassword, &S::mProviderEventFilter, &S::mApplicationName,
                                  &S::mWantServerHeartbeat, &S::mCtiRequestTimer, &S::mPluginName,
                                  &S::mZQAssignedApplicationId, &S::mbLightWeightProviderOpen,
                                  &S::mbRequestOldDeviceLineFetch, &S::mSingleSignOnTicket, &S::mAuthType,
                                  &S::mAsymmetricEncryptedKeyData, &S::mEncryptedSingleSignOnData);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " ProviderName=", &S::mProviderName,
                            " ClientVersion=", &S::mClientVersion, " LoginId=", &S::mLoginId,
                            " ApplName=", &S::mApplicationName, " ServerHeartbeat=", &S::mWantServerHeartbeat,
                            " ZQAssignedAppId=", &S::mZQAssignedApplicationId, " PluginName=", &S::mPluginName,
                            " LightWeightProviderOpen=", &S::mbLightWeightProviderOpen, " Auth Style=", &S::mAuthType,
                            " RequestOldFetch=", &S::mbRequestOldDeviceLineFetch);
    }
};

// Payloads that several classes share.
struct CtiAsyncRespPayload {
    CtiAsyncResp mAsyncResp = 0;
    template <class S = CtiAsyncRespPayload> static constexpr auto wire() { return CtiSig::raw<4>(&S::mAsyncResp); }
    template <class S = CtiAsyncRespPayload> static constexpr auto dump() { return CtiSig::dump("Async Response=", &S::mAsyncResp); }
};

struct CtiFeatureActivationPayload {
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mFeatureId = 0;
    typedef CtiFeatureActivationPayload P;
    template <class S = CtiFeatureActivationPayload> static constexpr auto wire() { return CtiSig::raw<8>(&S::mAsyncResp, &S::mFeatureId); }
    template <class S = CtiFeatureActivationPayload> static constexpr auto dump() { return CtiSig::dump("Async Response=", &S::mAsyncResp, " Feature Id=", &S::mFeatureId); }
};

struct CtiDeviceDataPayload {
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mDeviceDataSize = 0;
    unsigned char mDeviceData[2000] = {};
    CCtiApiDeviceHandle mDeviceHandle;
    typedef CtiDeviceDataPayload P;
    template <class S = CtiDeviceDataPayload> static constexpr auto wire() { return CtiSig::raw<2016>(&S::mAsyncResp, &S::mDeviceDataSize, &S::mDeviceData, &S::mDeviceHandle); }
    template <class S = CtiDeviceDataPayload> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, " DH=", &S::mDeviceHandle, " Device Data Size=", &S::mDeviceDataSize);
    }
};

class CtiProviderCloseReq : public SdlSignal, public CtiAsyncRespPayload {
    CTI_SIGNAL(CtiProviderCloseReq, SdlSignal, 0x8000)
};

class CtiProviderGetCapabilitiesReq : public SdlSignal, public CtiAsyncRespPayload {
    CTI_SIGNAL(CtiProviderGetCapabilitiesReq, SdlSignal, 0x8000)
};

class CtiProviderTimerChangeReq : public SdlSignal {
    CTI_SIGNAL(CtiProviderTimerChangeReq, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mCtiRequestTimer = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mAsyncResp, &S::mCtiRequestTimer); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Async Response=", &S::mAsyncResp, "Timer=", &S::mCtiRequestTimer); }
};

class CtiProviderTimerChangeRes : public SdlSignal {
    CTI_SIGNAL(CtiProviderTimerChangeRes, SdlSignal, 0x8000)
    CtiAsyncResp mAsyncResp = 0;
    uint32_t mResult = 0;
    uint32_t mCtiRequestTimer = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<12>(&S::mAsyncResp, &S::mResult, &S::mCtiRequestTimer); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Async Response=", &S::mAsyncResp, "Timer=", &S::mCtiRequestTimer, "Result=", &S::mResult);
    }
};

class CtiProviderRegisterFeatureActivationReq : public SdlSignal, public CtiFeatureActivationPayload {
    CTI_SIGNAL(CtiProviderRegisterFeatureActivationReq, SdlSignal, 0x8000)
};

class CtiProviderUnRegisterFeatureActivationReq : public SdlSignal, public CtiFeatureActivationPayload {
    CTI_SIGNAL(CtiProviderUnRegisterFeatureActivationReq, SdlSignal, 0x8000)
};

class SSAPIRegistrationNotificationReq : public SdlSignal {
    CTI_SIGNAL(SSAPIRegistrationNotificationReq, SdlSignal, 0x8000)
    uint32_t mSsType = 0;
    uint32_t mSsNodeId = 0;   // node on which the service registration is active
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<8>(&S::mSsType, &S::mSsNodeId); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mSsType=", &S::mSsType, " mSsNodeId=", &S::mSsNodeId); }
};

class SSAPIRegistrationNotificationRes : public SdlSignal {
    CTI_SIGNAL(SSAPIRegistrationNotificationRes, SdlSignal, 0x8000)
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<4>(&S::mResult); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mResult=", &S::mResult); }
};

class CtiUpdateUserNameForSSONotify : public SdlSignal {
    CTI_SIGNAL(CtiUpdateUserNameForSSONotify, SdlSignal, 0x8000)
    CCtiConnectionHandle mConnHandle;
    CCtiApiLoginUserId mLoginUserID;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<544>(&S::mConnHandle, &S::mLoginUserID); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" LoginUserID=", &S::mLoginUserID); }
};

class CtiProviderChangeFilterReq : public SdlSignal, public CtiDeviceDataPayload {
    CTI_SIGNAL(CtiProviderChangeFilterReq, SdlSignal, 0x8000)
};

class CtiProviderAllocateGlobalCallHandlerReq : public SdlSignal, public CtiDeviceDataPayload {
    CTI_SIGNAL(CtiProviderAllocateGlobalCallHandlerReq, SdlSignal, 0x8000)
};

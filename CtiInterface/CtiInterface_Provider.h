/*
 * Declares the messages that open, keep up and end a provider session. Most are field lists: each
 * F(type, name) list is handed to CTI_API_FIELDS under its class name, and
 * CTI_API_PROVIDER_CLASSES, placed after the lists, declares the classes through
 * CTI_API_DECLARE_CLASS. The heartbeat and the parser's work area are written out as ordinary
 * classes instead. An open request carries names, credentials, the event filter and timers. Its
 * completed event and its failure both carry mApiRequestID, which ties them to the request they
 * answer.
 */
#pragma once
// Provider-family API classes: provider requests, responses and events, the
// heartbeat, the generic failure response and the parser's work area.

#include "CtiInterface/CtiApiClasses_Provider.h"
#include "CtiInterface/CtiApiObject.h"
#include "CtiInterface/CtiDeviceLineInfo.h"
#include "CtiInterface/CtiEnum.h"
#include "CtiInterface/CtiInterface_ProviderDeviceMessages.h"
#include "CtiInterface/CtiInterface_ProviderMessages.h"

// Which provider events a client wants; the last flag is not on the wire.
struct CCtiApiProviderEventFilter {
    // The flags that travel on the wire all start false, so a default filter asks for none of
    // those events and a client must name each one it wants.
    bool bDeviceRegistered = false;
    bool bDeviceUnRegistered = false;
    bool bDirectoryChangeNotify = false;
    bool bDeviceConfigurationChangedNotify = false;
    bool bDeviceEMLoginStatusChangeNotify = false;
    bool bDeviceMultiMediaCapabilityChangedNotify = false;
    // Starts true, unlike the flags above. As the wire form does not carry it, a filter filled
    // from a request keeps this default until code sets it.
    bool bAutoCallPickupEnabledNotify = true;
    // Takes in the flag that is not on the wire as well, so two filters with the same wire flags
    // are still unequal when one has bAutoCallPickupEnabledNotify true and the other false.
    bool operator==(const CCtiApiProviderEventFilter&) const = default;
};

// Each X pairs a name with its number. ProviderOpenRequest keeps mAuthType as a plain CTI_UINT,
// not as this enum, so a number above 3 can be stored there without matching a name; code that
// switches on it has to handle that case.
#define CtiAuthenticationType_VALUES(X)                                          \
    X(AuthType_UserName, 0) X(AuthType_SingleSignOn, 1) X(AuthType_SSOCookie, 2) \
    X(AuthType_encryptedSSOoAuthToken, 3)
CTI_ENUM(CtiAuthenticationType, CtiAuthenticationType_VALUES)

// Why the server ends a provider session.
#define CtiHandlerShutdownReason_VALUES(X)                                                                   \
    X(CtiHandlerShutdownReason_None, 0) X(CtiHandlerShutdownReason_HeartbeatMissed, 1)                       \
    X(CtiHandlerShutdownReason_UnexpectedShutdown, 2) X(CtiHandlerShutdownReason_ApplicationRequest, 3)      \
    X(CtiHandlerShutdownReason_ProviderOpenFailure, 4) X(CtiHandlerShutdownReason_UserDeleted, 5)            \
    X(CtiHandlerShutdownReason_SuperProviderDisabled, 6) X(CtiHandlerShutdownReason_DuplicateCertUsed, 7)    \
    X(CtiHandlerShutdownReason_QLMXInfoUnavailable, 8) X(CtiHandlerShutdownReason_CertificateCompromised, 9) \
    X(CtiHandlerShutdownReason_AllOtherReasons, 10) X(CtiHandlerShutdownReason_UnAuthorizedForTLS, 11)       \
    X(CtiHandlerShutdownReason_StandardCTIEnabledPermissionsRemoved, 12)                                     \
    X(CtiHandlerShutdownReason_AuthenticationTypeOnUnSupportedPort, 13)                                      \
    X(CtiHandlerShutdownReason_SymmetricPasswordEncryptionNotSupported, 14)                                  \
    X(CtiHandlerShutdownReason_CertificateRevocationCheckFailed, 15)
CTI_ENUM(CtiHandlerShutdownReason, CtiHandlerShutdownReason_VALUES)

#define ProviderInitRequest_FIELDS(F)               \
    F(CCtiApiApplicationName, mProviderName)        \
    F(CCtiApiQBEClientVersion, mQbeClientVersion)   \
    F(CCtiApiApplicationName, mApplicationName)     \
    F(CCtiPluginName, mPluginName)
CTI_API_FIELDS(ProviderInitRequest, ProviderInitRequest_FIELDS)

#define ProviderInitResponse_FIELDS(F)         \
    F(CCtiApiZQVersion, mZQVersion)            \
    F(CCtiPluginVersion, mPluginVersion)       \
    F(CCtiPluginLocation, mPluginLocation)     \
    F(CTI_UINT, mProviderId)                   \
    F(CCtiNonce, mNonce)                       \
    F(CCtiApiDorvaneCert, mDVNCertificate)
CTI_API_FIELDS(ProviderInitResponse, ProviderInitResponse_FIELDS)

#define ProviderOpenRequest_FIELDS(F)                          \
    F(CCtiApiApplicationName, mProviderName)                   \
    F(CCtiApiLoginUserId, mLoginId)                            \
    F(CCtiApiPasswordString, mPassword)                        \
    F(CCtiApiProviderEventFilter, mProviderEventFilter)        \
    F(CCtiApiApplicationName, mApplicationName)                \
    F(CTI_UINT, mWantServerHeartbeat)                          \
    F(CTI_UINT, mCtiRequestTimer)                              \
    F(CTI_UINT, mZQAssignedApplicationId)                      \
    F(CCtiPluginName, mPluginName)                             \
    F(bool, mbLightWeightProviderOpen)                         \
    F(CCtiApiSingleSignOnTicket, mSingleSignOnTicket)          \
    F(CTI_UINT, mAuthType)                                     \
    F(bool, mbRequestOldDeviceLineFetch)                       \
    F(CCtiApiAsymmetricEncryptedKeyData, mAsymmetricEncryptedKeyData) \
    F(CCtiApiEncryptedSingleSignOnData, mEncryptedSingleSignOnData)   \
    F(CCtiApiString_CaseSensitive<49>, mClientVersion)         \
    F(CTI_UINT, mApplicationPriority)
CTI_API_FIELDS(ProviderOpenRequest, ProviderOpenRequest_FIELDS)

#define ProviderOpenResponse_FIELDS(F)         \
    F(CCtiApiZQVersion, mZQVersion)            \
    F(CTI_UINT, mClientHeartbeat)              \
    F(CTI_UINT, mServerHeartbeat)              \
    F(CTI_UINT, mCtiTimer)                     \
    F(CCtiPluginVersion, mPluginVersion)       \
    F(CCtiPluginLocation, mPluginLocation)     \
    F(CTI_UINT, mProviderId)                   \
    F(bool, mIsFIPSEnabled)
CTI_API_FIELDS(ProviderOpenResponse, ProviderOpenResponse_FIELDS)

#define ProviderOpenCompletedEvent_FIELDS(F)        \
    F(CtiApiRequestID, mApiRequestID)               \
    F(CCtiApiZQVersion, mZQVersion)                 \
    F(CTI_UINT, mClientHeartbeat)                   \
    F(CTI_UINT, mServerHeartbeat)                   \
    F(bool, mbMonitorCallParkDNs)                   \
    F(CTI_UINT, mProviderId)                        \
    F(CTI_UINT, mDSCPForCTI2Apps)                   \
    F(bool, mEnableIpv6)                            \
    F(CCtiApiLoginUserId, mLoginUserID)             \
    F(CTI_UINT, mNoOfDaysPwdToExp)                  \
    F(CTI_UINT, mTotalControllableDevices)          \
    F(CCtiApiClusterId, mClusterId)                 \
    F(CtiApiResult, mResult)                        \
    F(CCtiApiDescriptionText, mDescription)         \
    F(bool, mAutoCallPickupEnabled)
CTI_API_FIELDS(ProviderOpenCompletedEvent, ProviderOpenCompletedEvent_FIELDS)

#define ProviderOpenFailure_FIELDS(F)               \
    F(CtiApiResult, mReason)                        \
    F(CtiApiRequestID, mApiRequestID)               \
    F(CCtiApiZQVersion, mZQVersion)                 \
    F(CCtiApiDescriptionText, mDescriptionText)     \
    F(bool, mbMonitorCallParkDNs)                   \
    F(CTI_UINT, mProviderId)                        \
    F(bool, mEnableIpv6)                            \
    F(CTI_UINT, mNoOfDaysPwdToExp)
CTI_API_FIELDS(ProviderOpenFailure, ProviderOpenFailure_FIELDS)

#define ProviderClosedEvent_FIELDS(F) F(CtiHandlerShutdownReason, mReason)
CTI_API_FIELDS(ProviderClosedEvent, ProviderClosedEvent_FIELDS)

#define GenericFailureResponse_FIELDS(F) F(CCtiApiDescriptionText, mDescriptionText)
CTI_API_FIELDS(GenericFailureResponse, GenericFailureResponse_FIELDS)

CTI_API_PROVIDER_CLASSES(CTI_API_DECLARE_CLASS)

class CCtiApiHeartbeat : public CCtiApiObject_Special {
public:
    typedef CCtiApiObject_Special ApiBase;
    // The identity is also available at compile time, so templates can read it from the type
    // without building a heartbeat.
    static constexpr CtiApiObjectID kApiObjectID = CtiApiObjectID_Heartbeat;
    static constexpr CtiApiObjectGroup kApiObjectGroup = CtiApiObjectGroup_Provider;
    static constexpr CtiApiObjectType kApiObjectType = CtiApiObjectType_Special;
    static constexpr const char* kApiObjectName = "Heartbeat";

    // Passes the class constants to the base, so the identity stored in the object cannot drift
    // from the one the type announces.
    CCtiApiHeartbeat() { setApiObjectInfo(kApiObjectID, kApiObjectGroup, kApiObjectType, kApiObjectName); }
    // The assignment zeroes the old text first, then copies up to 255 characters and cuts the rest
    // without a report. A null pointer leaves the name empty. Because the clearing comes first,
    // name must not point into mApplicationName itself: the text would be gone before it is
    // copied.
    void setApplicationName(const char* name) { mApplicationName = name; }
    // Points into the object's own buffer, so the pointer is valid only as long as the heartbeat,
    // and the text behind it changes with the next setApplicationName.
    const char* applicationName() const { return mApplicationName; }
    bool isServerHeartbeat() const { return mbServerHeartbeat; }
    // Compares the base part, then the name, then the flag. The name is compared by length and
    // bytes, so "App" and "app" differ, while the string's high-water mark plays no part.
    bool operator==(const CCtiApiHeartbeat&) const = default;
    void dumpData(SdlDumpDataBuffer& b) const;

    CCtiApiApplicationName mApplicationName;
    // False until written; the class has no setter for it, so code that builds a server heartbeat
    // sets this member directly.
    bool mbServerHeartbeat = false;
};

// Work area of one received frame: the parser builds the request object in
// mCtiApiObjectData (see ctiApiObjectFits).
class CCtiGenericApiObject : public CCtiApiObject {
public:
    // Has to hold the largest request. The ticket (16384 characters) and the encrypted sign-on
    // data (12288 bytes) of an open request alone come to 28672 of these 36864 bytes, so raising
    // either capacity uses up the remaining room.
    static constexpr size_t kDataSize = 36864;
    // This identity belongs to the work area itself; an object built inside the buffer carries its
    // own.
    CCtiGenericApiObject() { setApiObjectInfo(CtiApiObjectID_Unknown, CtiApiObjectGroup_Undefined, CtiApiObjectType_Undefined, ""); }
    // Raw bytes aligned for any ordinary type, since building an object at a misaligned address is
    // undefined. The array does not know what was built in it: destroying the work area runs no
    // destructor for that object, and it is the destructor of the secret strings and arrays that
    // wipes them.
    alignas(std::max_align_t) unsigned char mCtiApiObjectData[kDataSize] = {};
};

template <class T>
constexpr bool ctiApiObjectFits()
{
    return sizeof(T) <= sizeof(CCtiGenericApiObject);
}

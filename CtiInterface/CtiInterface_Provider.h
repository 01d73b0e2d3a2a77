#pragma once
// Provider-family API classes: provider requests, responses and events, the
// heartbeat, the generic failure response and the parser's work area.

#include "CtiInterface/CtiApiClasses_Provider.h"
#include "CtiInterface/CtiApiObject.h"
#include "CtiInterface/CtiDeviceLineInfo.h"

#define ProviderOpenRequest_FIELDS(F)                          \
    F(CCtiApiApplicationName, mProviderName)                   \
    F(CCtiApiLoginUserId, mLoginId)                            \
    F(CCtiApiPasswordString, mPassword)                        \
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

#define ProviderDeviceLineInfoEvent_FIELDS(F)       \
    F(CtiDeviceLineInfoNotifyMsg, mNotifyMsg)       \
    F(CCtiApiDeviceInfoStatic, mDeviceInfoStatic)   \
    F(CTI_UINT, mControlModeBitMap)
CTI_API_FIELDS(ProviderDeviceLineInfoEvent, ProviderDeviceLineInfoEvent_FIELDS)

#define ProviderDeviceRegisteredWithLineInfoEvent_FIELDS(F)              \
    F(CtiDeviceRegisterEventWithLineInfoMsg, mRegisterEventWithLineInfo) \
    F(CCtiApiDeviceInfoStatic, mDeviceInfoStatic)                        \
    F(CTI_UINT, mControlModeBitMap)
CTI_API_FIELDS(ProviderDeviceRegisteredWithLineInfoEvent, ProviderDeviceRegisteredWithLineInfoEvent_FIELDS)

typedef std::vector<CtiRemoteDestinationData> CtiRemoteDestinationList;
#define ProviderDeviceConfigurationChangedEventV2_FIELDS(F) \
    F(CCtiApiDeviceName, mDeviceName)                       \
    F(CTI_UINT, mRemoteDestinationCount)                    \
    F(CtiRemoteDestinationList, mDeviceConfigChangeInfo)
CTI_API_FIELDS(ProviderDeviceConfigurationChangedEventV2, ProviderDeviceConfigurationChangedEventV2_FIELDS)

CTI_API_PROVIDER_CLASSES(CTI_API_DECLARE_CLASS)

class CCtiApiHeartbeat : public CCtiApiObject_Special {
public:
    typedef CCtiApiObject_Special ApiBase;
    static constexpr CtiApiObjectID kApiObjectID = CtiApiObjectID_Heartbeat;
    static constexpr CtiApiObjectGroup kApiObjectGroup = CtiApiObjectGroup_Provider;
    static constexpr CtiApiObjectType kApiObjectType = CtiApiObjectType_Special;
    static constexpr const char* kApiObjectName = "Heartbeat";

    CCtiApiHeartbeat() { setApiObjectInfo(kApiObjectID, kApiObjectGroup, kApiObjectType, kApiObjectName); }
    void setApplicationName(const char* name) { mApplicationName = name; }
    const char* applicationName() const { return mApplicationName; }
    bool isServerHeartbeat() const { return mbServerHeartbeat; }
    bool operator==(const CCtiApiHeartbeat&) const = default;
    void dumpData(SdlDumpDataBuffer& b) const;

    CCtiApiApplicationName mApplicationName;
    bool mbServerHeartbeat = false;
};

// Work area of one received frame: the parser builds the request object in
// mCtiApiObjectData (see ctiApiObjectFits).
class CCtiGenericApiObject : public CCtiApiObject {
public:
    static constexpr size_t kDataSize = 36864;
    CCtiGenericApiObject() { setApiObjectInfo(CtiApiObjectID_Unknown, CtiApiObjectGroup_Undefined, CtiApiObjectType_Undefined, ""); }
    alignas(std::max_align_t) unsigned char mCtiApiObjectData[kDataSize] = {};
};

template <class T>
constexpr bool ctiApiObjectFits()
{
    return sizeof(T) <= sizeof(CCtiGenericApiObject);
}

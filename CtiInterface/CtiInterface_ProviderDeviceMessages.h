/*
 * Describes the provider messages that name a single device, as field lists that CTI_API_FIELDS
 * ties to their classes. Requests acquire or release a device and add, update or remove its remote
 * destinations; the update carries a second number, mNewRemoteDestinationNumber, beside the one it
 * refers to. Events report what happened to a device. Configuration changes come in two shapes:
 * the first holds a fixed list of one device with its address mode, the second a change type with
 * a remote destination list of variable length.
 */
#pragma once
// Members of the provider-level classes that concern one device by name:
// acquisition, remote destinations, and the device configuration,
// capability, login, address and device-with-lines events.

#include "CtiInterface/CtiApiObject.h"
#include "CtiInterface/CtiDeviceLineInfo.h"
#include "CtiInterface/CtiEnum.h"

// Zero is the unknown reason, so a zeroed or defaulted value does not claim that the device was
// deleted.
#define CtiDeviceDeacquireReason_VALUES(X)                                              \
    X(CtiDeviceDeacquireReason_Unknown, 0) X(CtiDeviceDeacquireReason_DeviceDeleted, 1)
CTI_ENUM(CtiDeviceDeacquireReason, CtiDeviceDeacquireReason_VALUES)

#define DeviceLoginStatus_VALUES(X)                                                              \
    X(DeviceLoginStatus_Unknown, 0) X(DeviceLoginStatus_Login, 1) X(DeviceLoginStatus_Logout, 2) \
    X(DeviceLoginStatus_LogoutWithProfile, 3)
CTI_ENUM(DeviceLoginStatus, DeviceLoginStatus_VALUES)

#define CtiDeviceRegisterReason_VALUES(X)                                                                         \
    X(CtiDeviceRegisterReason_Unknown, 0) X(CtiDeviceRegisterReason_Reset, 1) X(CtiDeviceRegisterReason_Login, 2) \
    X(CtiDeviceRegisterReason_Logout, 3)
CTI_ENUM(CtiDeviceRegisterReason, CtiDeviceRegisterReason_VALUES)

struct CCtiApiDeviceConfigInfo {
    // The default is a real mode, not a marker for "not set". An entry nobody filled, such as the
    // unused tail of a device batch, therefore reads as ipv4, and only the count that goes with it
    // tells whether the entry means anything.
    CtiIpAddrMode mDeviceIpAddrMode = DeviceIpAddrMode_ipv4;
    bool operator==(const CCtiApiDeviceConfigInfo&) const = default;
};

struct CCtiApiDeviceConfigChange {
    // Holds at most 128 characters; a longer name is cut silently on assignment, so two names that
    // differ only after that point become the same.
    CCtiApiDeviceName mDeviceName;
    CCtiApiDeviceConfigInfo mDeviceConfigInfo;
    // The name compares without regard to ASCII case, so two changes for "dev1" and "DEV1" with
    // the same address mode are equal.
    bool operator==(const CCtiApiDeviceConfigChange&) const = default;
};
// The configuration-changed event reports one device.
typedef CCtiApiDeviceConfigChange CCtiApiDeviceConfigChangeList[1];

// Change type 1: the remote destinations changed.
constexpr CTI_UINT kCtiDeviceConfigChange_RemoteDestinations = 1;
struct CtiDeviceConfigChangeInfoV2 {
    // The default 0 is not the named type kCtiDeviceConfigChange_RemoteDestinations, so a sender
    // has to set the type for the change to be recognised as one of remote destinations.
    CTI_UINT mDeviceConfigChangeType = 0;
    // Grows as needed, unlike the fixed arrays of the other messages. The V2 event carries
    // mRemoteDestinationCount as a separate field, so code that fills the list must set both:
    // three entries here go with a count of 3. The elements live on the heap, so an event built in
    // raw storage must have its destructor run to free them.
    std::vector<CtiRemoteDestinationData> mRemoteDestinationInfo;
    bool mIsMyAppLastToSetActiveRD = false;
    // Compares the destinations element by element in order, so the same destinations listed in
    // another order make two changes unequal.
    bool operator==(const CtiDeviceConfigChangeInfoV2&) const = default;
};

// Shared by the acquire and the de-acquire request, so a field added here appears in both. A field
// meant for one of them needs a list of its own.
#define ProviderDeviceAcquire_FIELDS(F) F(CCtiApiDeviceName, mDeviceName)
CTI_API_FIELDS(ProviderDeviceAcquireRequest, ProviderDeviceAcquire_FIELDS)
CTI_API_FIELDS(ProviderDeviceDeAcquireRequest, ProviderDeviceAcquire_FIELDS)

#define ProviderDeviceAddRemoteDestinationRequest_FIELDS(F)       \
    F(CCtiApiDeviceName, mCtiRemoteDeviceName)                    \
    F(CCtiApiRemoteDestinationNumber, mRemoteDestinationNumber)   \
    F(CCtiApiRemoteDestinationName, mRemoteDestinationName)       \
    F(bool, mIsActiveRd)
CTI_API_FIELDS(ProviderDeviceAddRemoteDestinationRequest, ProviderDeviceAddRemoteDestinationRequest_FIELDS)
#define ProviderDeviceUpdateRemoteDestinationRequest_FIELDS(F)    \
    F(CCtiApiDeviceName, mCtiRemoteDeviceName)                    \
    F(CCtiApiRemoteDestinationNumber, mRemoteDestinationNumber)   \
    F(CCtiApiRemoteDestinationName, mRemoteDestinationName)       \
    F(CCtiApiRemoteDestinationNumber, mNewRemoteDestinationNumber) \
    F(bool, mIsActiveRd)
CTI_API_FIELDS(ProviderDeviceUpdateRemoteDestinationRequest, ProviderDeviceUpdateRemoteDestinationRequest_FIELDS)
#define ProviderDeviceRemoveRemoteDestinationRequest_FIELDS(F)    \
    F(CCtiApiDeviceName, mCtiRemoteDeviceName)                    \
    F(CCtiApiRemoteDestinationNumber, mRemoteDestinationNumber)
CTI_API_FIELDS(ProviderDeviceRemoveRemoteDestinationRequest, ProviderDeviceRemoveRemoteDestinationRequest_FIELDS)

#define ProviderDeviceDeacquiredEvent_FIELDS(F) \
    F(CCtiApiDeviceName, mDeviceName)           \
    F(CtiDeviceDeacquireReason, mDeviceDeacquireReason)
CTI_API_FIELDS(ProviderDeviceDeacquiredEvent, ProviderDeviceDeacquiredEvent_FIELDS)
#define ProviderDeviceMultiMediaCapabilityChangedEvent_FIELDS(F) \
    F(CCtiApiDeviceName, mDeviceName)                            \
    F(CTI_UINT, mVideoCapability)
CTI_API_FIELDS(ProviderDeviceMultiMediaCapabilityChangedEvent, ProviderDeviceMultiMediaCapabilityChangedEvent_FIELDS)
#define ProviderDeviceEMLoginStatusChangedEvent_FIELDS(F) \
    F(CCtiApiDeviceName, mDeviceName)                     \
    F(DeviceLoginStatus, mEMLoginStatus)
CTI_API_FIELDS(ProviderDeviceEMLoginStatusChangedEvent, ProviderDeviceEMLoginStatusChangedEvent_FIELDS)

#define ProviderDeviceIpAddressChangedEvent_FIELDS(F) \
    F(CCtiApiDeviceName, mDeviceName)                 \
    F(CTI_ULONG, mIPv4Addr)                           \
    F(CCtiApiIpv6Addr, mIPv6Addr)                     \
    F(CtiIpAddrMode, mActiveIpAddrMode)
CTI_API_FIELDS(ProviderDeviceIpAddressChangedEvent, ProviderDeviceIpAddressChangedEvent_FIELDS)

#define ProviderDeviceConfigurationChangedEvent_FIELDS(F) \
    F(CTI_UINT, mDeviceCount)                             \
    F(CCtiApiDeviceConfigChangeList, mDeviceConfigChange)
CTI_API_FIELDS(ProviderDeviceConfigurationChangedEvent, ProviderDeviceConfigurationChangedEvent_FIELDS)

#define ProviderDeviceConfigurationChangedEventV2_FIELDS(F) \
    F(CCtiApiDeviceName, mDeviceName)                       \
    F(CTI_UINT, mRemoteDestinationCount)                    \
    F(CtiDeviceConfigChangeInfoV2, mDeviceConfigChangeInfo)
CTI_API_FIELDS(ProviderDeviceConfigurationChangedEventV2, ProviderDeviceConfigurationChangedEventV2_FIELDS)

#define ProviderDeviceLineInfoEvent_FIELDS(F)       \
    F(CtiDeviceLineInfoNotifyMsg, mNotifyMsg)       \
    F(CCtiApiDeviceInfoStatic, mDeviceInfoStatic)   \
    F(CTI_UINT, mControlModeBitMap)
CTI_API_FIELDS(ProviderDeviceLineInfoEvent, ProviderDeviceLineInfoEvent_FIELDS)

#define ProviderDeviceRegisteredWithLineInfoEvent_FIELDS(F)  \
    F(CtiDeviceRegisterEventWithLineInfoMsg, mNotifyMsg)     \
    F(CTI_UINT, mControlModeBitMap)                          \
    F(CtiDeviceRegisterReason, mRegisterReason)
CTI_API_FIELDS(ProviderDeviceRegisteredWithLineInfoEvent, ProviderDeviceRegisteredWithLineInfoEvent_FIELDS)

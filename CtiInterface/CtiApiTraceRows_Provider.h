/*
 * Describes how provider requests, responses and events, a few base and device objects and the
 * heartbeat are written as trace text. A row ties one class to a mask of kinds and to an ordered
 * list of pieces: fixed labels, pointers to members, and wrappers such as signedOf, lengthOf, at
 * and as around a member. A pointer to a member holds no value, so a row is only a description
 * until it is applied to an object. Three small functions come first because the event rows
 * further down pass them to as(), for members that are themselves messages or hold a list.
 */
#pragma once
// Trace rows of the provider objects and of the objects without a group.

#include "CtiInterface/CtiApiTraceRow.h"
#include "CtiInterface/CtiInterface_Provider.h"

namespace CtiTrace {

// Kinds are combined as bits of a 32-bit mask, so one row can belong to several:
// GetDeviceInfoCloseRequest is kPR | bit(kDeviceRequest), while the other provider requests carry
// kPR alone. The mask does not settle the heading. ProviderGetSingleDeviceInfoRequest is a kPR row
// that starts with requestHeader, where the others start with providerRequestHeader, so a new row
// has to choose both.
constexpr uint32_t kPR = bit(kProviderRequest);
// Most response rows start with providerResponseHeader. ProviderOpenResponse and
// ProviderInitResponse spell out their own heading instead, with requestId between the brackets:
// for request 7 the first begins "CTI   ProviderOpenResponse   (seq#=7) provider id=". A change to
// the shared heading therefore does not reach these two. GenericFailureResponse is the reverse
// case, with the provider heading but the kind bit kBaseResponse.
constexpr uint32_t kPS = bit(kProviderResponse);
// ProviderOpenFailure is filed under this mask as well, although its class name lacks the word
// Event; its text says ProviderOpenFailureEvent. It and ProviderOpenCompletedEvent spell out their
// heading and take the sequence number from mApiRequestID, which ties the event to the open
// request it answers. The other event rows start with providerEventHeader.
constexpr uint32_t kPE = bit(kProviderEvent);

// The request id and result a completed event carries in its message.
constexpr auto completedMsg = [](Sink& s, const CtiRequestCompletedMsg& m) {
    // The label brings its own leading space, because the two rows that use this function put no
    // label or separator between providerEventHeader and the message. The parameter is the base
    // type CtiRequestCompletedMsg, so the messages derived from it for all devices and for a
    // single device are both accepted without a copy.
    s.text(" seq#=");
    // The cast makes the id print as a signed number. Ids up to 2147483647 look the same either
    // way, but 4294967295 becomes -1. Anyone matching this text against an id printed as unsigned
    // has to allow for that.
    s.i(static_cast<int32_t>(m.mRequestId));
    // The space before this label is the only thing that separates it from the id: id 12 with
    // result 0 gives " seq#=12 result=0".
    s.text(" result=");
    // Unlike the id, the result is passed on without a cast, so a code with its top bit set stays
    // a large positive number here.
    s.u(m.mResult);
};
// The parameter is auto because two events with different notification messages share this
// function: it works for any message that has an mDeviceAndLineInfoMsg with an mDeviceName, and a
// type without them fails to compile. It writes the bare name and no label, since both rows put "
// DName=" in front of it.
constexpr auto notifiedDeviceName = [](Sink& s, const auto& msg) { s.text(textOf(msg.mDeviceAndLineInfoMsg.mDeviceName)); };
// Takes the whole change record rather than the list alone, since as() in the row for
// ProviderDeviceConfigurationChangedEventV2 hands over the member mDeviceConfigChangeInfo. The
// same row has already written the change type from that record as " Bitmap=", so only the
// destinations are left to write here.
constexpr auto remoteDestinations = [](Sink& s, const CtiDeviceConfigChangeInfoV2& info) {
    // An empty list writes nothing, not even a label or a count, so the text then stops after the
    // bitmap. With two entries the group of three labels appears twice, in list order. The entries
    // are taken by reference, which avoids copying their name and number texts for each trace.
    for (const auto& rd : info.mRemoteDestinationInfo) {
        // The leading space separates the first entry from the bitmap and each later entry from
        // the IsActive value before it, so the loop needs no test for the first or last entry.
        s.text(" RdName=");
        // The name is a wide text, so it goes through wideRule2 with its data and an explicit
        // count, not through textOf as the number does. The count has to come from the same field
        // as the data.
        s.text(wideRule2(rd.remoteDestinationName.mData, countOf(rd.remoteDestinationName)));
        // The number follows the name of the same entry. A reader of the trace can pair them only
        // by this order, because no index is written.
        s.text(" RdNum=");
        // The number needs no wide conversion and takes the same textOf path as the device name in
        // notifiedDeviceName.
        s.text(textOf(rd.remoteDestinationNumber));
        // Last label of an entry; the next " RdName=" marks where a new entry begins.
        s.text(" IsActive=");
        // Written through flag, not as a number, because isActiveRD is a bool.
        s.flag(rd.isActiveRD);
    }
};

// The pieces are written in the order they are listed, and labels carry their own spaces and
// equals signs, so a new field needs its label directly before it. Each row closes with end,
// spaceEnd or nul; the choice differs from row to row, so copying a neighbour's closing can change
// the output. Fields wrapped in lengthOf, such as the encrypted sign-on data in
// ProviderOpenRequest and the certificate in ProviderInitResponse, show their length and not their
// content. This row names two kinds, while LineOpenRequest names kBaseRequest alone.
CTI_API_TRACE(DeviceRegisterRequest, bit(kBaseRequest) | bit(kDeviceRequest), requestHeader, " deviceName=",
              &F::mDeviceName, " closeDelay=", &F::mFailureCloseDelay, end)
CTI_API_TRACE(DeviceOpenRequest, bit(kBaseRequest) | bit(kDeviceRequest), requestHeader, " device name=",
              &F::mDeviceName, " softkeys AppID=", &F::mSoftkeysApplicationID, end)
CTI_API_TRACE(LineOpenRequest, bit(kBaseRequest), requestHeader, " ", " AutoAccept=", signedOf(&F::mAutoAcceptStatus),
              " Partition=", &F::mPartition, end)
CTI_API_TRACE(GenericFailureResponse, bit(kBaseResponse), providerResponseHeader, " description=", &F::mDescriptionText, end)

CTI_API_TRACE(ProviderOpenRequest, kPR, providerRequestHeader, " provider=", &F::mProviderName, " login=", &F::mLoginId,
              " heartbeat=", &F::mWantServerHeartbeat, " timer=", &F::mCtiRequestTimer, " priority=", &F::mApplicationPriority,
              " lightWeightProviderOpen=", &F::mbLightWeightProviderOpen, " AuthType=", signedOf(&F::mAuthType),
              " RequestOldFetch=", &F::mbRequestOldDeviceLineFetch, " EncryptedSSODataSize=",
              lengthOf(&F::mEncryptedSingleSignOnData), end)
CTI_API_TRACE(ProviderChangeEventFilterRequest, kPR, providerRequestHeader, end)
CTI_API_TRACE(ProviderCloseRequest, kPR, providerRequestHeader, end)
CTI_API_TRACE(ProviderAllocateGlobalCallHandleRequest, kPR, providerRequestHeader, " CallType = ", signedOf(&F::mCallType), nul)
CTI_API_TRACE(ProviderGetDeviceInfoRequest, kPR, providerRequestHeader, " group=", signedOf(&F::mDeviceGroup), spaceEnd)
CTI_API_TRACE(GetDeviceInfoFetchRequest, kPR, providerRequestHeader, " Enumeration handle=", &F::mEnumHandle,
              " max devices in response=", &F::mMaxDevicesInResponse, end)
CTI_API_TRACE(GetDeviceInfoCloseRequest, kPR | bit(kDeviceRequest), providerRequestHeader, " Enumeration handle=",
              &F::mEnumHandle, spaceEnd)
CTI_API_TRACE(ProviderGetCapabilitiesRequest, kPR, providerRequestHeader, end)
CTI_API_TRACE(ProviderGetSingleDeviceInfoRequest, kPR, requestHeader, " deviceName=", &F::mDeviceName, end)
CTI_API_TRACE(ProviderGetMonitorDNInfoRequest, kPR, providerRequestHeader, " monitor DN type=", signedOf(&F::mMonitorDNType), end)
CTI_API_TRACE(GetMonitorDNCloseRequest, kPR, providerRequestHeader, " enumeration handle=", &F::mEnumHandle, end)
CTI_API_TRACE(GetMonitorDNFetchRequest, kPR, providerRequestHeader, " enumeration handle=", &F::mEnumHandle,
              " max DNs in response=", &F::mMaxDNsInResponse, end)
CTI_API_TRACE(ProviderRegisterFeatureActivationRequest, kPR, providerRequestHeader, " feature Id=", &F::mFeatureId, end)
CTI_API_TRACE(ProviderUnRegisterFeatureActivationRequest, kPR, providerRequestHeader, " feature Id=", &F::mFeatureId, end)
CTI_API_TRACE(ProviderTimerChangeRequest, kPR, providerRequestHeader, " timer=", &F::mCtiRequestTimer, end)
CTI_API_TRACE(ProviderDeviceAcquireRequest, kPR, providerRequestHeader, " Device=", &F::mDeviceName, end)
CTI_API_TRACE(ProviderDeviceDeAcquireRequest, kPR, providerRequestHeader, " Device=", &F::mDeviceName, end)
CTI_API_TRACE(ProviderPickupNotificationRegisterRequest, kPR, providerRequestHeader, end)
CTI_API_TRACE(ProviderPickupNotificationUnRegisterRequest, kPR, providerRequestHeader, end)
CTI_API_TRACE(ProviderGetAllDevicesAndLinesRequest, kPR, providerRequestHeader, end)
CTI_API_TRACE(ProviderGetSingleDeviceAndLinesRequest, kPR, providerRequestHeader, end)
CTI_API_TRACE(ProviderDeviceUpdateRemoteDestinationRequest, kPR, providerRequestHeader, " CtiRemoteDeviceName = ",
              &F::mCtiRemoteDeviceName, " RemoteDestinationNumber = ", &F::mRemoteDestinationNumber,
              " RemoteDestinationName = ", &F::mRemoteDestinationName, " NewRemoteDestinationNumber = ",
              &F::mNewRemoteDestinationNumber, " IsActiveRd = ", &F::mIsActiveRd, spaceEnd)
CTI_API_TRACE(ProviderDeviceRemoveRemoteDestinationRequest, kPR, providerRequestHeader, " CtiRemoteDeviceName = ",
              &F::mCtiRemoteDeviceName, " RemoteDestinationNumber = ", &F::mRemoteDestinationNumber, spaceEnd)
CTI_API_TRACE(ProviderDeviceAddRemoteDestinationRequest, kPR, providerRequestHeader, " CtiRemoteDeviceName = ",
              &F::mCtiRemoteDeviceName, " RemoteDestinationNumber = ", &F::mRemoteDestinationNumber,
              " RemoteDestinationName = ", &F::mRemoteDestinationName, " IsActiveRd = ", &F::mIsActiveRd, spaceEnd)
CTI_API_TRACE(ProviderInitRequest, kPR, providerRequestHeader, " ProviderName = ", &F::mProviderName, " QbeClientVersion = ",
              &F::mQbeClientVersion, " PluginName = ", &F::mPluginName, " ApplicationName = ", &F::mApplicationName, nul)

CTI_API_TRACE(ProviderOpenResponse, kPS, "CTI   ProviderOpenResponse   (seq#=", requestId, ")", " provider id=",
              &F::mProviderId, " FIPSMode = ", &F::mIsFIPSEnabled, nul)
CTI_API_TRACE(ProviderChangeEventFilterResponse, kPS, providerResponseHeader, spaceEnd)
CTI_API_TRACE(ProviderCloseResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderAllocateGlobalCallHandleResponse, kPS, providerResponseHeader, spaceEnd)
CTI_API_TRACE(ProviderGetDeviceInfoResponse, kPS, providerResponseHeader, " Enumeration handle=", &F::mEnumHandle, spaceEnd)
CTI_API_TRACE(GetDeviceInfoFetchResponse, kPS, providerResponseHeader, "Device Count=", &F::mDeviceCnt, "More =",
              &F::mbMore, spaceEnd)
CTI_API_TRACE(GetDeviceInfoCloseResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderGetCapabilitiesResponse, kPS, providerResponseHeader, " mbSuperProvider=", &F::mbSuperProvider,
              " mMaxDevicesOpened=", &F::mMaxDevicesOpened, " mbMonitorParkDNs=", &F::mbMonitorParkDNs,
              " mbModifyCallingParty=", &F::mbModifyCallingParty, " CallMonitoringAllowed=", &F::mbCallMonitoringAllowed,
              " CallRecordingAllowed=", &F::mbCallRecordingAllowed, " Enable Ipv6=", &F::mEnableIpv6, " supportsFeat=",
              &F::mUserPermAndSysCapabilities, " AutoPkup=", &F::mAutoCallPickupEnabled, end)
CTI_API_TRACE(ProviderGetSingleDeviceInfoResponse, kPS, providerResponseHeader, &F::mApiDeviceInfo, " ControlFlags=",
              &F::mDeviceControlFlags, end)
CTI_API_TRACE(ProviderGetMonitorDNInfoResponse, kPS, providerResponseHeader, " enumeration handle=", &F::mEnumHandle, end)
CTI_API_TRACE(GetMonitorDNCloseResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(GetMonitorDNFetchResponse, kPS, providerResponseHeader, "ParkDN count=", &F::mParkDNCount, "bMore =",
              &F::mbMore, spaceEnd)
CTI_API_TRACE(ProviderRegisterFeatureActivationResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderUnRegisterFeatureActivationResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderTimerChangeResponse, kPS, providerResponseHeader, " timer=", &F::mCtiRequestTimer, end)
CTI_API_TRACE(ProviderDeviceAcquireResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderDeviceDeAcquireResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderPickupNotificationRegisterResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderPickupNotificationUnRegisterResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderGetAllDevicesAndLinesResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderGetSingleDeviceAndLinesResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderDeviceUpdateRemoteDestinationResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderDeviceRemoveRemoteDestinationResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderDeviceAddRemoteDestinationResponse, kPS, providerResponseHeader, end)
CTI_API_TRACE(ProviderInitResponse, kPS, "CTI   ProviderInitResponse   (seq#=", requestId, ")", " mZQVersion = ",
              &F::mZQVersion, " mPluginVersion = ", &F::mPluginVersion, " mPluginLocation = ", &F::mPluginLocation,
              " mProviderId = ", &F::mProviderId, " mNonce = ", &F::mNonce, " mDVNCertificateLength = ",
              lengthOf(&F::mDVNCertificate), nul)

CTI_API_TRACE(ProviderOpenFailure, kPE, "CTI   ProviderOpenFailureEvent   (seq#=", unsignedOf(&F::mApiRequestID), ")",
              " provider id=", &F::mProviderId, " ZQ Version=", &F::mZQVersion, " error code=", unsignedOf(&F::mReason),
              " description=", &F::mDescriptionText, " enableIpv6=", &F::mEnableIpv6, " NoOfDaysPwdToExp=",
              &F::mNoOfDaysPwdToExp, nul)
CTI_API_TRACE(ProviderOpenCompletedEvent, kPE, "CTI   ProviderOpenCompletedEvent   (seq#=", unsignedOf(&F::mApiRequestID),
              ")", " provider id=", &F::mProviderId, " dscpForCTI2Apps =", &F::mDSCPForCTI2Apps, " EnableIpv6 =",
              &F::mEnableIpv6, " autoCallPickupEnabled =", &F::mAutoCallPickupEnabled, " LoginUserID =", &F::mLoginUserID,
              " NoOfDaysPwdToExp =", &F::mNoOfDaysPwdToExp, " TotalControllableDevices =", &F::mTotalControllableDevices,
              " ClusterId =", &F::mClusterId, nul)
CTI_API_TRACE(DeviceRegisteredEvent, kPE, providerEventHeader, &F::mDeviceInfo, " reason=", signedOf(&F::mReason),
              " login user id=", &F::mLoginUserId, " Media Termination=", signedOf(&F::mTerminateMedia),
              " Encoding Type=", signedOf(&F::mEncodingType), " Control Type=", signedOf(&F::mCtiControl),
              " Device Name=", at(&F::mDeviceInfo, &CCtiApiDeviceInfo::mDeviceName), " Device Restricted=",
              at(&F::mDeviceInfo, &CCtiApiDeviceInfo::mbDeviceRestricted), " ControlFlags=", &F::mDeviceControlFlags,
              " IPv4=", &F::mIPv4Addr, " IPV6=", ipv6(&F::mIPv6Addr), " ActiveIpAddMode=",
              signedOf(&F::mActiveIpAddrMode), " AppCapability=", &F::mAppDeviceCapabilityPolicy, " UserCapability=",
              &F::mUserDeviceCapabilityPolicy, end)
CTI_API_TRACE(DeviceUnRegisteredEvent, kPE, providerEventHeader, &F::mDeviceInfo, " reason=", signedOf(&F::mReason),
              " login user id=", &F::mLoginUserId, " ControlFlags=", &F::mDeviceControlFlags, end)
CTI_API_TRACE(ProviderUserChangedEvent, kPE, providerEventHeader, &F::mDeviceInfo, " Type Of Notification = ",
              signedOf(&F::mTypeOfNotification), " ControlFlags = ", &F::mDeviceControlFlags, end)
CTI_API_TRACE(ProviderFeatureActivatedEvent, kPE, providerEventHeader, " feature ID=", &F::mFeatureID, &F::mGlobalCallHandle,
              " device name=", &F::mDeviceName, " Call State=", signedOf(&F::mCallState), " Dialed Digits=",
              &F::mDialedDigits, &F::mCallHandle, " Cg partition=", &F::mCgPartition, " Cd partition=", &F::mCdPartition,
              " OCd partition=", &F::mOCdPartition, " LR partition=", &F::mLRPartition, " globalizedCgPn=",
              &F::mGlobalizedCallingPartyNumber, end)
CTI_API_TRACE(ProviderClosedEvent, kPE, providerEventHeader, " reason=", signedOf(&F::mReason), end)
CTI_API_TRACE(ProviderFeatureActivationUnRegisteredEvent, kPE, providerEventHeader, " feature ID=", &F::mFeatureID,
              " reason=", &F::mReason, end)
CTI_API_TRACE(ProviderCallParkDNChangedEvent, kPE, providerEventHeader, end)
CTI_API_TRACE(ProviderDeviceConfigurationChangedEvent, kPE, providerEventHeader, end)
CTI_API_TRACE(ProviderPickupNotificationRegistrationClosedEvent, kPE, providerEventHeader, " reason=", &F::mReason,
              " pickupGroupDN=", &F::mPickupGroupDN, " pickupGroupPartition=", &F::mPickupGroupPartition, end)
CTI_API_TRACE(ProviderCallPickupAlertEvent, kPE, providerEventHeader, nul)
CTI_API_TRACE(ProviderDeviceLineInfoEvent, kPE, providerEventHeader, " DName=", as(&F::mNotifyMsg, notifiedDeviceName),
              " CtrlBits=", &F::mControlModeBitMap, end)
CTI_API_TRACE(ProviderDeviceRegisteredWithLineInfoEvent, kPE, providerEventHeader, " DName=",
              as(&F::mNotifyMsg, notifiedDeviceName), " CtrlBits=", &F::mControlModeBitMap, " RegReason=",
              unsignedOf(&F::mRegisterReason), end)
CTI_API_TRACE(ProviderGetAllDevicesAndLinesCompletedEvent, kPE, providerEventHeader, as(&F::mEventMsg, completedMsg), end)
CTI_API_TRACE(ProviderGetSingleDeviceAndLinesCompletedEvent, kPE, providerEventHeader, as(&F::mEventMsg, completedMsg), end)
CTI_API_TRACE(ProviderDeviceConfigurationChangedEventV2, kPE, providerEventHeader, " Device name=", &F::mDeviceName,
              " Bitmap=", signedOf(at(&F::mDeviceConfigChangeInfo, &CtiDeviceConfigChangeInfoV2::mDeviceConfigChangeType)),
              as(&F::mDeviceConfigChangeInfo, remoteDestinations), nul)
CTI_API_TRACE(ProviderDeviceIpAddressChangedEvent, kPE, providerEventHeader, " Device name=", &F::mDeviceName, " IPV4=",
              &F::mIPv4Addr, " IPV6=", ipv6(&F::mIPv6Addr), " ActiveIpAddrMode=", signedOf(&F::mActiveIpAddrMode), nul)
CTI_API_TRACE(ProviderDeviceEMLoginStatusChangedEvent, kPE, providerEventHeader, " DeviceName =", &F::mDeviceName,
              " EMStatus = ", signedOf(&F::mEMLoginStatus), end)
CTI_API_TRACE(ProviderDeviceMultiMediaCapabilityChangedEvent, kPE, providerEventHeader, " Device name=", &F::mDeviceName,
              " VideoCapability=", &F::mVideoCapability, nul)

// Written by the provider group function itself for a special object.
template <>
struct Row<CtiApiObjectID_Heartbeat> {
    // This specialisation is spelled out without CTI_API_TRACE, so the constants and text() have
    // to be kept consistent with each other by hand.
    static constexpr bool kTraced = true;
    // A bit of its own: the heartbeat shares none of kPR, kPS or kPE, so code that selects rows by
    // those masks does not pick it up.
    static constexpr uint32_t kKinds = bit(kProviderSpecial);
    // Has the same mask form as kKinds; zero means that no kind is listed.
    static constexpr uint32_t kUnrecognisedKinds = 0;
    // Must stay false as long as text() yields pieces, and it does so even when the application
    // name is empty, because the fixed words remain.
    static constexpr bool kWritesNothing = false;
    static constexpr auto text()
    {
        // The qualification is needed: inside this struct a plain text would find the member
        // function being defined, not the builder of the namespace. The members are likewise named
        // through CCtiApiHeartbeat, as the struct declares no alias F. The flag mbServerHeartbeat
        // selects one of two words in the middle of the heading, so one row covers both
        // directions: with the word Server and an application named app1 the text is "CTI   Server
        // Heartbeat   ( application name=app1", followed by the closing piece.
        return CtiTrace::text("CTI   ", SdlFields::choice(&CCtiApiHeartbeat::mbServerHeartbeat, "Server", "Client"),
                              " Heartbeat   (", " application name=", &CCtiApiHeartbeat::mApplicationName, end);
    }
};

}  // namespace CtiTrace

#pragma once
// Trace rows of the device objects.

#include "CtiInterface/CtiApiTraceRow.h"
#include "CtiInterface/CtiInterface_Device.h"

namespace CtiTrace {

constexpr uint32_t kDR = bit(kDeviceRequest);
constexpr uint32_t kDS = bit(kDeviceResponse);
constexpr uint32_t kDE = bit(kDeviceEvent);
using DeviceInfo = CCtiApiDeviceInfo;
using KeyInfo = CtiMediaEncryptionKeyInfo;
using SecurityInfo = CCtiApiSnapshotCall;
using LineInfo = CCtiApiLineInfo;

// One stream of a multimedia call: what the video record prints of itself.
constexpr auto videoStreams = [](Sink& s, const auto& event) {
    size_t n = std::min<size_t>(event.mVideoStreamCount, event.mVideoStreamInfo.size());
    for (size_t k = 0; k < n; ++k) {
        s.text(" MultiMediaStreamInfo :");
        putVideoInfo(s, event.mVideoStreamInfo[k]);
    }
};

// The algorithm of a key event's record, signed.
constexpr auto keyAlgorithm = [](Sink& s, const auto& event) {
    s.i(static_cast<int32_t>(event.mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.algorithmID));
};

CTI_API_TRACE(DeviceChangeEventFilterRequest, kDR, deviceRequestHeader, end)
CTI_API_TRACE(DeviceCloseRequest, kDR, deviceRequestHeader, end)
CTI_API_TRACE_NOTHING(DeviceDisplayStringRequest, kDR, 0)
CTI_API_TRACE(DeviceSetLampModeRequest, kDR, deviceRequestHeader, " lamp=", signedOf(&F::mLamp), " instance=",
              &F::mInstance, " mode=", signedOf(&F::mLampMode), end)
CTI_API_TRACE_NOTHING(LineChangeEventFilterRequest, kDR | bit(kLineRequest), bit(kLineRequest))
CTI_API_TRACE(DeviceGetLineInfoRequest, kDR, requestHeader, " device name=", &F::mDeviceName, spaceEnd)
CTI_API_TRACE(GetLineInfoFetchRequest, kDR, requestHeader, " Enumeration handle=", &F::mEnumHandle,
              " max lines in response=", &F::mMaxLinesInResponse, spaceEnd)
CTI_API_TRACE(GetLineInfoCloseRequest, kDR, requestHeader, " Enumeration handle=", &F::mEnumHandle, end)
CTI_API_TRACE_NOTHING(DeviceChangeRtpDefaultsRequest, kDR, 0)
CTI_API_TRACE(DeviceSetRTPForCallRequest, kDR, deviceRequestHeader, " ", &F::mCallHandle, " ", " RtpDestination=",
              rtpDestination(&F::mRtpDestination), end)
CTI_API_TRACE(DeviceGetSnapshotRequest, kDR, requestHeader, &F::mDeviceHandle, end)
CTI_API_TRACE(DeviceDNDSetRequest, kDR, deviceRequestHeader, " DNDStatus=", &F::mbDNDStatus, end)
CTI_API_TRACE(DeviceGetDNDOptionRequest, kDR, requestHeader, spaceEnd)
CTI_API_TRACE(DeviceSetGetPortSupportRequest, kDR, deviceRequestHeader, " ", &F::mbGetPortEnabled, " ", end)
CTI_API_TRACE(DeviceHuntLogStatusUpdateRequest, kDR, deviceRequestHeader, " HuntLogStatus= ",
              signedOf(&F::mHuntLogStatus), end)

CTI_API_TRACE(DeviceRegisterResponse, kDS, deviceResponseHeader, &F::mApiDeviceInfo, end)
CTI_API_TRACE(DeviceChangeEventFilterResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceCloseResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceDisplayStringResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceOpenResponse, kDS, deviceResponseHeader, &F::mApiDeviceInfo, end)
CTI_API_TRACE(DeviceSetLampModeResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceGetLineInfoResponse, kDS, responseHeader, " Enumeration handle=", &F::mEnumHandle, spaceEnd)
CTI_API_TRACE(GetLineInfoFetchResponse, kDS, responseHeader, " Line Count=", &F::mLineCount, "bMore =", &F::mbMore,
              listOf(&F::mLineCount, &F::pApiLineInfo, " LineDisplayName=", &LineInfo::mDisplayName, " DNRestricted=",
                     &LineInfo::mbDNRestricted, " AutoAnswer=", &LineInfo::mAutoAnswer, " dnUsage=",
                     &LineInfo::mDNUsage, " PickupGroupDN= ", &LineInfo::mPickupGroupDN, " PickupGroupPartition=",
                     &LineInfo::mPickupGroupPartition),
              end)
CTI_API_TRACE(GetLineInfoCloseResponse, kDS, responseHeader, end)
CTI_API_TRACE(DeviceDataPassThroughResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE_NOTHING(DeviceChangeRtpDefaultsResponse, kDS, 0)
CTI_API_TRACE(DeviceSetRTPForCallResponse, kDS, deviceResponseHeader, end)
// Its class names the device in a member of its own, printed twice.
CTI_API_TRACE(DeviceGetSnapshotResponse, kDS, responseHeader, " ", &F::mDeviceHandle, &F::mDeviceHandle, end)
CTI_API_TRACE(DeviceDNDSetResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceGetDNDOptionResponse, kDS, deviceResponseHeader, " DNDOption=", signedOf(&F::mDNDOption), end)
CTI_API_TRACE(DeviceSetGetPortSupportResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceHuntLogStatusUpdateResponse, kDS, deviceResponseHeader, end)

CTI_API_TRACE(DeviceClosedEvent, kDE, deviceEventHeader, " reason=", signedOf(&F::mReason), end)
CTI_API_TRACE(DeviceModeChangedEvent, kDE, deviceEventHeader, " mode=", signedOf(&F::mStateModeChangeType), end)
CTI_API_TRACE(DeviceDisplayChangedEvent, kDE, deviceEventHeader, " display=", &F::mDisplayString, end)
CTI_API_TRACE(DeviceFeatureButtonPressedEvent, kDE, deviceEventHeader, " button=", signedOf(&F::mButton), " instance=",
              &F::mInstance, end)
CTI_API_TRACE(DeviceKeyPressedEvent, kDE, deviceEventHeader, " keyPadButton=", signedOf(&F::mKeyPadButton), end)
CTI_API_TRACE(DeviceLampModeChangedEvent, kDE, deviceEventHeader, " lamp=", signedOf(&F::mLamp), " lampMode=",
              signedOf(&F::mMode), " instance=", &F::mInstance, end)
CTI_API_TRACE(DeviceRingModeChangedEvent, kDE, deviceEventHeader, " ring mode=", signedOf(&F::mRingMode), end)
CTI_API_TRACE(DeviceCallStartReceptionEvent, kDE, deviceEventHeader, &F::mCallHandle, " media resource ID=",
              &F::mMediaResourceID, " media device name=", &F::mMediaDeviceName, " media conn type=",
              signedOf(&F::mMediaConnectionType), " ipAddrMode=", signedOf(&F::mMediaIPAddrMode), end)
CTI_API_TRACE(DeviceCallStartTransmissionEvent, kDE, deviceEventHeader, &F::mCallHandle, " media resource ID=",
              &F::mMediaResourceID, " media device name=", &F::mMediaDeviceName, " media conn type=",
              signedOf(&F::mMediaConnectionType), " IpAddrMode=", signedOf(&F::mMediaIPAddrMode), end)
CTI_API_TRACE(DeviceCallStopReceptionEvent, kDE, deviceEventHeader, &F::mCallHandle, " media resource ID=",
              &F::mMediaResourceID, " media device name=", &F::mMediaDeviceName, " media conn type=",
              signedOf(&F::mMediaConnectionType), end)
CTI_API_TRACE(DeviceCallStopTransmissionEvent, kDE, deviceEventHeader, &F::mCallHandle, " media resource ID=",
              &F::mMediaResourceID, " media device name=", &F::mMediaDeviceName, " media conn type=",
              signedOf(&F::mMediaConnectionType), end)
CTI_API_TRACE(DeviceOutOfServiceEvent, kDE, deviceEventHeader, " reason=", signedOf(&F::mReason), end)
CTI_API_TRACE(DeviceInServiceEvent, kDE, deviceEventHeader, " )", " Encoding Type=", signedOf(&F::mEncodingType),
              " Device locale=", signedOf(&F::mDeviceLocale), " Alt Script=", &F::mAltScript, " DNDStatus=",
              &F::mDNDStatus, " DNDOption=", signedOf(&F::mDNDOption), end)
CTI_API_TRACE(DeviceSoftkeyPressedEvent, kDE, deviceEventHeader, " softkey ID=", &F::mSoftkeyID, &F::mCallHandle,
              &F::mGlobalCallHandle, " callingPartyNameInfo=", &F::mCallingPartyName, " calledPartyNameInfo=",
              &F::mCalledPartyName, " originalCalledPartyNameInfo=", &F::mOriginalCalledPartyName,
              " lastRedirectingPartyNameInfo=", &F::mLastRedirectingDisplayName, " cgPartition=",
              at(&F::mCallingPartyInfo, &CCtiApiPartyDnInfo::partition), " cdPartition=",
              at(&F::mCalledPartyInfo, &CCtiApiPartyDnInfo::partition), " oCdPartition=",
              at(&F::mOriginalCalledPartyInfo, &CCtiApiPartyDnInfo::partition), " lrpPartition=",
              at(&F::mLastRedirectingPartyInfo, &CCtiApiPartyDnInfo::partition), " globalizedCgPn=",
              &F::mGlobalizedCallingPartyNumber, end)
CTI_API_TRACE(DeviceDataPassThroughEvent, kDE, deviceEventHeader, " media resource ID=", &F::mMediaResourceID, " data=",
              &F::mDataPassThrough, end)
CTI_API_TRACE(DeviceOpenLogicalChannelEvent, kDE, deviceEventHeader, " ", &F::mApiCallHandle,
              " mMillisecondPacketSize = ", &F::mMillisecondPacketSize, " mCompressionType = ",
              signedOf(&F::mCompressionType), " media conn type=", signedOf(&F::mMediaConnectionType), " IpAddrMode=",
              signedOf(&F::mMediaIPAddrMode), " SetRTP=", &F::mbSetRTP, end)
CTI_API_TRACE(DeviceSnapshotEvent, kDE, deviceEventHeader, &F::mDeviceHandle, " call count=", signedOf(&F::mCallCount),
              listOf(&F::mCallCount, &F::mDeviceSecurityInfo, " callHandle=", bareHandle(&SecurityInfo::callHandle),
                     " securityIndicator=", signedOf(&SecurityInfo::securityIndicator)),
              end)
CTI_API_TRACE(DeviceSnapshotCompletedEvent, kDE, deviceEventHeader, &F::mDeviceHandle, end)
CTI_API_TRACE(DeviceCallTransmissionKeyEvent, kDE, deviceEventHeader, &F::mCallHandle, " SecurityIndicator=",
              signedOf(at(&F::mCtiMediaEncryptionKeyInfo, &KeyInfo::securityIndicator)), " AlgorithmID=",
              keyAlgorithm, end)
// Ends without its parenthesis and without the NUL marker.
CTI_API_TRACE(DeviceCallReceptionKeyEvent, kDE, deviceEventHeader, &F::mCallHandle, " SecurityIndicator=",
              signedOf(at(&F::mCtiMediaEncryptionKeyInfo, &KeyInfo::securityIndicator)), " AlgorithmID=",
              keyAlgorithm)
CTI_API_TRACE(DeviceWhisperStateChangedEvent, kDE, deviceEventHeader, end)
CTI_API_TRACE(DeviceDNDStatusChangedEvent, kDE, deviceEventHeader, " DNDStatus=", &F::mbDNDStatus, end)
CTI_API_TRACE(DeviceDNDOptionChangedEvent, kDE, deviceEventHeader, " DNDOption=", signedOf(&F::mDNDOption), end)
CTI_API_TRACE(DeviceOpenMediaPortForCallEvent, kDE, deviceEventHeader, " ", &F::mApiCallHandle, " IpAddrMode=",
              signedOf(&F::mMediaIPAddrMode), end)
CTI_API_TRACE(DeviceCallMultiMediaStreamsInfoEvent, kDE, deviceEventHeader, " ", &F::mCallHandle, videoStreams, end)
CTI_API_TRACE(DeviceHuntLogStatusChangedEvent, kDE, deviceEventHeader, " HuntLogStatus = ",
              signedOf(&F::mHuntLogStatusChangeType), end)

}  // namespace CtiTrace

#pragma once
// Trace rows of the device objects. Labels whose value the object does not
// carry yet print empty, as an empty value does.

#include "CtiInterface/CtiApiTraceRow.h"
#include "CtiInterface/CtiInterface_Device.h"

namespace CtiTrace {

constexpr uint32_t kDR = bit(kDeviceRequest);
constexpr uint32_t kDS = bit(kDeviceResponse);
constexpr uint32_t kDE = bit(kDeviceEvent);

// One stream of a multimedia call: what the video record prints of itself.
constexpr auto videoStreams = [](Sink& s, const auto& event) {
    size_t n = std::min<size_t>(event.mVideoStreamCount, event.mVideoStreamInfo.size());
    for (size_t k = 0; k < n; ++k) {
        s.text(" MultiMediaStreamInfo :");
        putVideoInfo(s, event.mVideoStreamInfo[k]);
    }
};

CTI_API_TRACE(DeviceChangeEventFilterRequest, kDR, deviceRequestHeader, end)
CTI_API_TRACE(DeviceCloseRequest, kDR, deviceRequestHeader, end)
CTI_API_TRACE_NOTHING(DeviceDisplayStringRequest, kDR, 0)
CTI_API_TRACE(DeviceSetLampModeRequest, kDR, deviceRequestHeader, " lamp=", " instance=", " mode=", end)
CTI_API_TRACE_NOTHING(LineChangeEventFilterRequest, kDR | bit(kLineRequest), bit(kLineRequest))
CTI_API_TRACE(DeviceGetLineInfoRequest, kDR, requestHeader, " device name=", spaceEnd)
CTI_API_TRACE(GetLineInfoFetchRequest, kDR, requestHeader, " Enumeration handle=", " max lines in response=", spaceEnd)
CTI_API_TRACE(GetLineInfoCloseRequest, kDR, requestHeader, " Enumeration handle=", end)
CTI_API_TRACE_NOTHING(DeviceChangeRtpDefaultsRequest, kDR, 0)
CTI_API_TRACE(DeviceSetRTPForCallRequest, kDR, deviceRequestHeader, " ", " ", " RtpDestination=", end)
CTI_API_TRACE(DeviceGetSnapshotRequest, kDR, requestHeader, end)
CTI_API_TRACE(DeviceDNDSetRequest, kDR, deviceRequestHeader, " DNDStatus=", end)
CTI_API_TRACE(DeviceGetDNDOptionRequest, kDR, requestHeader, spaceEnd)
CTI_API_TRACE(DeviceSetGetPortSupportRequest, kDR, deviceRequestHeader, " ", " ", end)
CTI_API_TRACE(DeviceHuntLogStatusUpdateRequest, kDR, deviceRequestHeader, " HuntLogStatus= ", end)

CTI_API_TRACE(DeviceRegisterResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceChangeEventFilterResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceCloseResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceDisplayStringResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceOpenResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceSetLampModeResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceGetLineInfoResponse, kDS, responseHeader, " Enumeration handle=", spaceEnd)
CTI_API_TRACE(GetLineInfoFetchResponse, kDS, responseHeader, " Line Count=", "bMore =", end)
CTI_API_TRACE(GetLineInfoCloseResponse, kDS, responseHeader, end)
CTI_API_TRACE(DeviceDataPassThroughResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE_NOTHING(DeviceChangeRtpDefaultsResponse, kDS, 0)
CTI_API_TRACE(DeviceSetRTPForCallResponse, kDS, deviceResponseHeader, end)
// Its class carries no device handle of its own yet.
CTI_API_TRACE(DeviceGetSnapshotResponse, kDS, responseHeader, " ", end)
CTI_API_TRACE(DeviceDNDSetResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceGetDNDOptionResponse, kDS, deviceResponseHeader, " DNDOption=", end)
CTI_API_TRACE(DeviceSetGetPortSupportResponse, kDS, deviceResponseHeader, end)
CTI_API_TRACE(DeviceHuntLogStatusUpdateResponse, kDS, deviceResponseHeader, end)

CTI_API_TRACE(DeviceClosedEvent, kDE, deviceEventHeader, " reason=", end)
CTI_API_TRACE(DeviceModeChangedEvent, kDE, deviceEventHeader, " mode=", end)
CTI_API_TRACE(DeviceDisplayChangedEvent, kDE, deviceEventHeader, " display=", end)
CTI_API_TRACE(DeviceFeatureButtonPressedEvent, kDE, deviceEventHeader, " button=", " instance=", end)
CTI_API_TRACE(DeviceKeyPressedEvent, kDE, deviceEventHeader, " keyPadButton=", end)
CTI_API_TRACE(DeviceLampModeChangedEvent, kDE, deviceEventHeader, " lamp=", " lampMode=", " instance=", end)
CTI_API_TRACE(DeviceRingModeChangedEvent, kDE, deviceEventHeader, " ring mode=", end)
CTI_API_TRACE(DeviceCallStartReceptionEvent, kDE, deviceEventHeader, " media resource ID=", " media device name=",
              " media conn type=", " ipAddrMode=", end)
CTI_API_TRACE(DeviceCallStartTransmissionEvent, kDE, deviceEventHeader, " media resource ID=", " media device name=",
              " media conn type=", " IpAddrMode=", end)
CTI_API_TRACE(DeviceCallStopReceptionEvent, kDE, deviceEventHeader, " media resource ID=", " media device name=",
              " media conn type=", end)
CTI_API_TRACE(DeviceCallStopTransmissionEvent, kDE, deviceEventHeader, " media resource ID=", " media device name=",
              " media conn type=", end)
CTI_API_TRACE(DeviceOutOfServiceEvent, kDE, deviceEventHeader, " reason=", end)
CTI_API_TRACE(DeviceInServiceEvent, kDE, deviceEventHeader, " )", " Encoding Type=", " Device locale=", " Alt Script=",
              " DNDStatus=", " DNDOption=", end)
CTI_API_TRACE(DeviceSoftkeyPressedEvent, kDE, deviceEventHeader, " softkey ID=", " callingPartyNameInfo=",
              " calledPartyNameInfo=", " originalCalledPartyNameInfo=", " lastRedirectingPartyNameInfo=", " cgPartition=",
              " cdPartition=", " oCdPartition=", " lrpPartition=", " globalizedCgPn=", end)
CTI_API_TRACE(DeviceDataPassThroughEvent, kDE, deviceEventHeader, " media resource ID=", " data=", end)
CTI_API_TRACE(DeviceOpenLogicalChannelEvent, kDE, deviceEventHeader, " ", " mMillisecondPacketSize = ",
              " mCompressionType = ", " media conn type=", " IpAddrMode=", " SetRTP=", end)
CTI_API_TRACE(DeviceSnapshotEvent, kDE, deviceEventHeader, " call count=", end)
CTI_API_TRACE(DeviceSnapshotCompletedEvent, kDE, deviceEventHeader, end)
CTI_API_TRACE(DeviceCallTransmissionKeyEvent, kDE, deviceEventHeader, " SecurityIndicator=", " AlgorithmID=", end)
// Ends without its parenthesis and without the NUL marker.
CTI_API_TRACE(DeviceCallReceptionKeyEvent, kDE, deviceEventHeader, " SecurityIndicator=", " AlgorithmID=")
CTI_API_TRACE(DeviceWhisperStateChangedEvent, kDE, deviceEventHeader, end)
CTI_API_TRACE(DeviceDNDStatusChangedEvent, kDE, deviceEventHeader, " DNDStatus=", end)
CTI_API_TRACE(DeviceDNDOptionChangedEvent, kDE, deviceEventHeader, " DNDOption=", end)
CTI_API_TRACE(DeviceOpenMediaPortForCallEvent, kDE, deviceEventHeader, " ", " IpAddrMode=", end)
CTI_API_TRACE(DeviceCallMultiMediaStreamsInfoEvent, kDE, deviceEventHeader, " ", &F::mCallHandle, videoStreams, end)
CTI_API_TRACE(DeviceHuntLogStatusChangedEvent, kDE, deviceEventHeader, " HuntLogStatus = ", end)

}  // namespace CtiTrace

// Every API class with its object id, group, type and object name.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CtiInterface/CtiApiObjects.h"
#include "support/api/ApiObjectFactory.h"

namespace {

// One expected row, written out by hand as plain numbers and literals rather than through the
// API's enumerators. A changed enumerator value therefore shows up as a failing comparison instead
// of silently changing the expectation as well. The fields are filled by position in kPinned, so
// reordering them here would reinterpret the rows, and swapping group and type would even compile,
// because both are uint32_t.
struct Pinned {
    // Rows are in ascending id order, but an id is not an index. Ids 5 and 6 have no row, so
    // kPinned[5] holds id 7, and the distance grows with each further gap.
    uint32_t id;
    // Serves as the join key: the test looks up the built object by this text, and also compares
    // it with the descriptor at the same position. It must match the spelling the factory reports,
    // including case and suffixes such as "_V2".
    const char* className;
    // Cannot be worked out from the class name. The requests that open a device or a line (ids 26
    // and 37) and the device register request (18) have group 0, while their responses have group
    // 2 or 3. Likewise the start-recording request (234) is in group 5 and its response (235) in
    // group 4. Copying the group from a neighbouring row or from the other half of a pair can
    // therefore give a wrong expectation.
    uint32_t group;
    // In these rows 1 goes with events, 2 with requests and 3 with responses. Two rows stand
    // apart: the generic object with 0 and the heartbeat with 4.
    uint32_t type;
    // Pinned separately because it is often, but not always, the class name without its "CCtiApi"
    // prefix. Id 48 drops "Line" as well and gives "NewCallEvent", id 178 gives
    // "CtiQbeFailureResponse", and id 204 keeps the prefix. The comparison is exact, so take the
    // spelling from the row and do not derive it.
    const char* objectName;
};

// The row order matters as much as the contents, because the test compares row i with descriptor
// i. A new class needs a row here at the place its descriptor takes in
// CtiApiObjects::descriptors(), and the factory must list it too. If just one of the three gains
// the class, the size checks stop the test before any row is compared.
const Pinned kPinned[] = {
    {0, "CCtiGenericApiObject", 0, 0, ""},
    {1, "CCtiApiProviderOpenRequest", 1, 2, "ProviderOpenRequest"},
    {2, "CCtiApiProviderOpenResponse", 1, 3, "ProviderOpenResponse"},
    {3, "CCtiApiProviderOpenFailureEvent", 1, 1, "ProviderOpenFailureEvent"},
    {4, "CCtiApiProviderOpenCompletedEvent", 1, 1, "ProviderOpenCompletedEvent"},
    {7, "CCtiApiProviderCloseRequest", 1, 2, "ProviderCloseRequest"},
    {8, "CCtiApiProviderCloseResponse", 1, 3, "ProviderCloseResponse"},
    {9, "CCtiApiAllocateGlobalCallHandleRequest", 1, 2, "AllocateGlobalCallHandleRequest"},
    {10, "CCtiApiAllocateGlobalCallHandleResponse", 1, 3, "AllocateGlobalCallHandleResponse"},
    {11, "CCtiApiProviderGetDeviceInfoRequest", 1, 2, "ProviderGetDeviceInfoRequest"},
    {12, "CCtiApiProviderGetDeviceInfoResponse", 1, 3, "GetDeviceInfoResponse"},
    {13, "CCtiApiDeviceRegisteredEvent", 1, 1, "DeviceRegisteredEvent"},
    {14, "CCtiApiDeviceUnRegisteredEvent", 1, 1, "DeviceUnRegisteredEvent"},
    {18, "CCtiApiDeviceRegisterRequest", 0, 2, "DeviceRegisterRequest"},
    {19, "CCtiApiDeviceRegisterResponse", 2, 3, "DeviceRegisterResponse"},
    {20, "CCtiApiDeviceChangeEventFilterRequest", 2, 2, "DeviceChangeEventFilterRequest"},
    {21, "CCtiApiDeviceChangeEventFilterResponse", 2, 3, "DeviceChangeEventFilterResponse"},
    {22, "CCtiApiDeviceCloseRequest", 2, 2, "DeviceCloseRequest"},
    {23, "CCtiApiDeviceCloseResponse", 2, 3, "DeviceCloseResponse"},
    {24, "CCtiApiDeviceDisplayStringRequest", 2, 2, "DeviceDisplayStringRequest"},
    {25, "CCtiApiDeviceDisplayStringResponse", 2, 3, "DeviceDisplayStringResponse"},
    {26, "CCtiApiDeviceOpenRequest", 0, 2, "DeviceOpenRequest"},
    {27, "CCtiApiDeviceOpenResponse", 2, 3, "DeviceOpenResponse"},
    {28, "CCtiApiDeviceSetLampModeRequest", 2, 2, "DeviceSetLampModeRequest"},
    {29, "CCtiApiDeviceSetLampModeResponse", 2, 3, "DeviceSetLampModeResponse"},
    {30, "CCtiApiDeviceClosedEvent", 2, 1, "DeviceClosedEvent"},
    {31, "CCtiApiDeviceModeChangedEvent", 2, 1, "DeviceModeChangedEvent"},
    {32, "CCtiApiDeviceDisplayChangedEvent", 2, 1, "DisplayChangedEvent"},
    {33, "CCtiApiDeviceFeatureButtonPressedEvent", 2, 1, "DeviceFeatureButtonPressedEvent"},
    {34, "CCtiApiDeviceKeyPressedEvent", 2, 1, "DeviceKeyPressedEvent"},
    {35, "CCtiApiDeviceLampModeChangedEvent", 2, 1, "DeviceLampModeChangedEvent"},
    {36, "CCtiApiDeviceRingModeChangedEvent", 2, 1, "DeviceRingModeChangedEvent"},
    {37, "CCtiApiLineOpenRequest", 0, 2, "LineOpenRequest"},
    {38, "CCtiApiLineOpenResponse", 3, 3, "LineOpenResponse"},
    {39, "CCtiApiLineChangeEventFilterRequest", 3, 2, "LineChangeEventFilterRequest"},
    {40, "CCtiApiLineChangeEventFilterResponse", 3, 3, "LineChangeEventFilterResponse"},
    {41, "CCtiApiLineCloseRequest", 3, 2, "LineCloseRequest"},
    {42, "CCtiApiLineCloseResponse", 3, 3, "LineCloseResponse"},
    {43, "CCtiApiLineInitiateCallRequest", 3, 2, "LineInitiateCallRequest"},
    {44, "CCtiApiLineInitiateCallResponse", 3, 3, "LineInitiateCallResponse"},
    {45, "CCtiApiLineGetInfoRequest", 3, 2, "LineGetInfoRequest"},
    {46, "CCtiApiLineGetInfoResponse", 3, 3, "LineGetInfoResponse"},
    {47, "CCtiApiLineClosedEvent", 3, 1, "LineClosedEvent"},
    {48, "CCtiApiLineNewCallEvent", 3, 1, "NewCallEvent"},
    {49, "CCtiApiLineExistingCallEvent", 5, 1, "LineExistingCallEvent"},
    {50, "CCtiApiLineCallAcceptRequest", 5, 2, "LineCallAcceptRequest"},
    {51, "CCtiApiLineCallAcceptResponse", 5, 3, "LineCallAcceptResponse"},
    {52, "CCtiApiLineCallAnswerRequest", 5, 2, "LineCallAnswerRequest"},
    {53, "CCtiApiLineCallAnswerResponse", 5, 3, "LineCallAnswerResponse"},
    {58, "CCtiApiLineCallCloseRequest", 5, 2, "LineCallCloseRequest"},
    {59, "CCtiApiLineCallCloseResponse", 5, 3, "LineCallCloseResponse"},
    {60, "CCtiApiLineCallCompleteConferenceRequest", 5, 2, "LineCallCompleteConferenceRequest"},
    {61, "CCtiApiLineCallCompleteConferenceResponse", 5, 3, "LineCallCompleteConferenceResponse"},
    {62, "CCtiApiLineCallCompleteTransferRequest", 5, 2, "LineCallCompleteTransferRequest"},
    {63, "CCtiApiLineCallCompleteTransferResponse", 5, 3, "LineCallCompleteTransferResponse"},
    {64, "CCtiApiLineCallDialRequest", 5, 2, "LineCallDialRequest"},
    {65, "CCtiApiLineCallDialResponse", 5, 3, "LineCallDialResponse"},
    {66, "CCtiApiLineCallDisconnectRequest", 5, 2, "LineCallDisconnectRequest"},
    {67, "CCtiApiLineCallDisconnectResponse", 5, 3, "LineCallDisconnectResponse"},
    {68, "CCtiApiLineCallPlayDTMFRequest", 5, 2, "LineCallPlayDTMFRequest"},
    {69, "CCtiApiLineCallPlayDTMFResponse", 5, 3, "LineCallPlayDTMFResponse"},
    {70, "CCtiApiLineCallPlayToneRequest", 5, 2, "LineCallPlayToneRequest"},
    {71, "CCtiApiLineCallPlayToneResponse", 5, 3, "LineCallPlayToneResponse"},
    {72, "CCtiApiLineCallGetInfoRequest", 5, 2, "LineCallGetInfoRequest"},
    {73, "CCtiApiLineCallGetInfoResponse", 5, 3, "LineCallGetInfoResponse"},
    {74, "CCtiApiLineCallHoldRequest", 5, 2, "LineCallHoldRequest"},
    {75, "CCtiApiLineCallHoldResponse", 5, 3, "LineCallHoldResponse"},
    {76, "CCtiApiLineCallRedirectRequest", 5, 2, "LineCallRedirectRequest"},
    {77, "CCtiApiLineCallRedirectResponse", 5, 3, "LineCallRedirectResponse"},
    {78, "CCtiApiLineCallSetupConferenceRequest", 5, 2, "LineCallSetupConferenceRequest"},
    {79, "CCtiApiLineCallSetupConferenceResponse", 5, 3, "LineCallSetupConferenceResponse"},
    {80, "CCtiApiLineCallSetupTransferRequest", 5, 2, "LineCallSetupTransferRequest"},
    {81, "CCtiApiLineCallSetupTransferResponse", 5, 3, "LineCallSetupTransferResponse"},
    {82, "CCtiApiLineCallUnHoldRequest", 5, 2, "LineCallUnHoldRequest"},
    {83, "CCtiApiLineCallUnHoldResponse", 5, 3, "LineCallUnHoldResponse"},
    {85, "CCtiApiLineCallStateChangedEvent", 5, 1, "CallStateChangedEvent"},
    {86, "CCtiApiLineCallDTMFEvent", 5, 1, "LineCallDTMFEvent"},
    {87, "CCtiApiLineCallRingEvent", 5, 1, "LineCallRingEvent"},
    {88, "CCtiApiLineCallGlobalCallHandleChangedEvent", 5, 1, "CallGlobalCallHandleChanged"},
    {89, "CCtiApiLineCallToneChangedEvent", 5, 1, "CallToneChangedEvent"},
    {90, "CCtiApiDeviceCallStartReceptionEvent", 2, 1, "CallStartReceptionEvent"},
    {91, "CCtiApiDeviceCallStartTransmissionEvent", 2, 1, "CallStartTransmissionEvent"},
    {92, "CCtiApiDeviceCallStopReceptionEvent", 2, 1, "CallStopReceptionEvent"},
    {93, "CCtiApiDeviceCallStopTransmissionEvent", 2, 1, "CallStopTransmissionEvent"},
    {94, "CCtiApiGetDeviceInfoFetchRequest", 1, 2, "GetDeviceInfoFetchRequest"},
    {95, "CCtiApiGetDeviceInfoFetchResponse", 1, 3, "GetDeviceInfoFetchResponse"},
    {96, "CCtiApiGetDeviceInfoCloseRequest", 1, 2, "GetDeviceInfoCloseRequest"},
    {97, "CCtiApiGetDeviceInfoCloseResponse", 1, 3, "GetDeviceInfoCloseResponse"},
    {98, "CCtiApiDeviceGetLineInfoRequest", 2, 2, "DeviceGetLineInfoRequest"},
    {99, "CCtiApiDeviceGetLineInfoResponse", 2, 3, "GetLineInfoResponse"},
    {100, "CCtiApiGetLineInfoFetchRequest", 2, 2, "GetLineInfoFetchRequest"},
    {101, "CCtiApiGetLineInfoFetchResponse", 2, 3, "GetLineInfoFetchResponse"},
    {102, "CCtiApiGetLineInfoCloseRequest", 2, 2, "GetLineInfoCloseRequest"},
    {103, "CCtiApiGetLineInfoCloseResponse", 2, 3, "GetLineInfoCloseResponse"},
    {104, "CCtiApiLineGetForwardInfoRequest", 3, 2, "LineGetForwardInfoRequest"},
    {106, "CCtiApiLineSetForwardRequest", 3, 2, "LineSetForwardRequest"},
    {107, "CCtiApiLineSetForwardResponse", 3, 3, "LineSetForwardResponse"},
    {108, "CCtiApiLineSetMessageWaitingRequest", 3, 2, "LineSetMessageWaitingRequest"},
    {109, "CCtiApiLineSetMessageWaitingResponse", 3, 3, "LineSetMessageWaitingResponse"},
    {110, "CCtiApiLineCallParkRequest", 5, 2, "LineCallParkRequest"},
    {111, "CCtiApiLineCallParkResponse", 5, 3, "LineCallParkResponse"},
    {112, "CCtiApiDeviceOutOfServiceEvent", 2, 1, "DeviceOutOfServiceEvent"},
    {113, "CCtiApiDeviceInServiceEvent", 2, 1, "DeviceInServiceEvent"},
    {114, "CCtiApiLineOutOfServiceEvent", 3, 1, "LineOutOfServiceEvent"},
    {115, "CCtiApiLineInServiceEvent", 3, 1, "LineInServiceEvent"},
    {116, "CCtiApiLineCallPlayDTMFCompletedEvent", 5, 1, "PlayDTMFCompletedEvent"},
    {117, "CCtiApiLineCallConferenceStateChangedEvent", 3, 1, "CallConferenceStateChangedEvent"},
    {118, "CCtiApiLineCallPartyInfoChangedEvent", 5, 1, "CallPartyInfoChangedEvent"},
    {119, "CCtiApiLineCallConferenceStartedEvent", 3, 1, "CallConferenceStartedEvent"},
    {120, "CCtiApiLineCallConferenceEndedEvent", 3, 1, "CallConferenceEndedEvent"},
    {122, "CCtiApiLineCallTransferStartedEvent", 3, 1, "CallTransferStartedEvent"},
    {123, "CCtiApiLineCallTransferEndedEvent", 3, 1, "CallTransferEndedEvent"},
    {126, "CCtiApiProviderUserChangedEvent", 1, 1, "ProviderUserChangedEvent"},
    {127, "CCtiApiProviderFeatureActivatedEvent", 1, 1, "FeatureActivatedEvent"},
    {128, "CCtiApiProviderGetCapabilitiesRequest", 1, 2, "GetCapabilitiesRequest"},
    {129, "CCtiApiProviderGetCapabilitiesResponse", 1, 3, "ProviderGetCapabilitiesResponse"},
    {130, "CCtiApiProviderGetSingleDeviceInfoRequest", 1, 2, "ProviderGetSingleDeviceInfoRequest"},
    {131, "CCtiApiProviderGetSingleDeviceInfoResponse", 1, 3, "ProviderGetSingleDeviceInfoResponse"},
    {132, "CCtiApiProviderClosedEvent", 1, 1, "ProviderClosedEvent"},
    {133, "CCtiApiDeviceSoftkeyPressedEvent", 2, 1, "DeviceSoftkeyPressedEvent"},
    {134, "CCtiApiDeviceDataPassThroughRequest", 2, 2, "DeviceDataPassThroughRequest"},
    {135, "CCtiApiDeviceDataPassThroughResponse", 2, 3, "DeviceDataPassThroughResponse"},
    {136, "CCtiApiDeviceDataPassThroughEvent", 2, 1, "DeviceDataPassThroughEvent"},
    {137, "CCtiApiLineRingerRequest", 3, 2, "LineRingerRequest"},
    {138, "CCtiApiLineRingerResponse", 3, 3, "LineRingerResponse"},
    {139, "CCtiApiLineUnParkCallRequest", 3, 2, "LineUnParkCallRequest"},
    {140, "CCtiApiLineUnParkCallResponse", 3, 3, "LineUnParkCallResponse"},
    {146, "CCtiApiProviderGetMonitorDNInfoRequest", 1, 2, "ProviderGetMonitorDNInfoRequest"},
    {147, "CCtiApiProviderGetMonitorDNInfoResponse", 1, 3, "GetMonitorDNInfoResponse"},
    {148, "CCtiApiGetMonitorDNCloseRequest", 1, 2, "GetMonitorDNCloseRequest"},
    {149, "CCtiApiGetMonitorDNCloseResponse", 1, 3, "GetMonitorDNCloseResponse"},
    {150, "CCtiApiGetMonitorDNFetchRequest", 1, 2, "GetMonitorDNFetchRequest"},
    {151, "CCtiApiGetMonitorDNFetchResponse", 1, 3, "GetDMonitorDNFetchResponse"},
    {152, "CCtiApiProviderRegisterFeatureActivationRequest", 1, 2, "RegisterFeatureActivationRequest"},
    {153, "CCtiApiProviderRegisterFeatureActivationResponse", 1, 3, "RegisterFeatureActivationResponse"},
    {154, "CCtiApiProviderUnRegisterFeatureActivationRequest", 1, 2, "UnRegisterFeatureActivationRequest"},
    {155, "CCtiApiProviderUnRegisterFeatureActivationResponse", 1, 3, "UnegisterFeatureActivationResponse"},
    {156, "CCtiApiProviderFeatureActivationUnRegisteredEvent", 1, 1, "FeatureActivationUnRegisteredEvent"},
    {161, "CCtiApiTimerChangeRequest", 1, 2, "TimerChangeRequest"},
    {162, "CCtiApiTimerChangeResponse", 1, 3, "TimerChangeResponse"},
    {163, "CCtiApiDeviceOpenLogicalChannelEvent", 2, 1, "DeviceOpenLogicalChannelEvent"},
    {164, "CCtiApiDeviceSetRTPForCallRequest", 2, 2, "DeviceSetRTPForCallRequest"},
    {165, "CCtiApiDeviceSetRTPForCallResponse", 2, 3, "DeviceSetRTPForCallResponse"},
    {166, "CCtiProviderCallParkDNChangedEvent", 1, 1, "ProviderCallParkDNChangedEvent"},
    {167, "CCtiApiLineCallJoinRequest", 5, 2, "LineCallJoinRequest"},
    {168, "CCtiApiLineCallJoinResponse", 5, 3, "LineCallJoinResponse"},
    {169, "CCtiApiLineCallDirectTransferRequest", 5, 2, "LineCallDirectTransferRequest"},
    {170, "CCtiApiLineCallDirectTransferResponse", 5, 3, "LineCallDirectTransferResponse"},
    {171, "CCtiApiLineCallBargeStartedEvent", 3, 1, "CallBargeStartedEvent"},
    {172, "CCtiApiLineCallBargeEndedEvent", 3, 1, "CallBargeEndedEvent"},
    {173, "CCtiApiLineCallPrivacyChangedEvent", 5, 1, "LineCallPrivacyChangedEvent"},
    {174, "CCtiApiLineCallCBargeStartedEvent", 3, 1, "CallCBargeStartedEvent"},
    {175, "CCtiApiLineCallCBargeEndedEvent", 3, 1, "CallCBargeEndedEvent"},
    {178, "CCtiApiGenericFailureResponse", 0, 3, "CtiQbeFailureResponse"},
    {179, "CCtiApiHeartbeat", 1, 4, "Heartbeat"},
    {180, "CCtiApiDeviceAllocateMediaResourceRequest", 2, 2, "DeviceAllocateMediaResourceRequest"},
    {181, "CCtiApiDeviceAllocateMediaResourceResponse", 2, 3, "DeviceAllocateMediaResourceResponse"},
    {182, "CCtiApiDeviceMediaResourceAllocatedEvent", 2, 1, "DeviceMediaResourceAllocatedEvent"},
    {183, "CCtiApiDeviceDeallocateMediaResourceRequest", 2, 2, "DeviceDeallocateMediaResourceRequest"},
    {184, "CCtiApiDeviceDeallocateMediaResourceResponse", 2, 3, "DeviceDeallocateMediaResourceResponse"},
    {185, "CCtiApiDeviceMediaResourceDeallocatedEvent", 2, 1, "DeviceMediaResourceDeallocatedEvent"},
    {186, "CCtiApiDeviceUpdateMediaResourceRequest", 2, 2, "DeviceUpdateMediaResourceRequest"},
    {187, "CCtiApiDeviceUpdateMediaResourceResponse", 2, 3, "DeviceUpdateMediaResourceResponse"},
    {188, "CCtiApiDeviceMediaResourceUpdatedEvent", 2, 1, "DeviceMediaResourceUpdatedEvent"},
    {189, "CCtiApiDeviceRemoveMediaConnectionRequest", 2, 2, "RemoveMediaConnectionRequest"},
    {190, "CCtiApiDeviceRemoveMediaConnectionResponse", 2, 3, "DeviceRemoveMediaConnectionResponse"},
    {191, "CCtiApiDeviceMediaConnectionAddedEvent", 2, 1, "DeviceMediaConnectionAddedEvent"},
    {192, "CCtiApiDeviceMediaConnectionRemovedEvent", 2, 1, "DeviceMediaConnectionRemovedEvent"},
    {193, "CCtiApiDeviceExistingMediaResourceEvent", 2, 1, "DeviceExistingMediaResourceEvent"},
    {194, "CCtiApiDeviceGetConfigInfoRequest", 2, 2, "DeviceGetConfigInfoRequest"},
    {195, "CCtiApiDeviceGetConfigInfoResponse", 2, 3, "DeviceGetConfigInfoResponse"},
    {196, "CCtiApiDeviceExistingMediaResourceRequest", 2, 2, "DeviceExistingMediaResourceRequest"},
    {197, "CCtiApiDeviceExistingMediaResourceResponse", 2, 3, "DeviceExistingMediaResourceResponse"},
    {198, "CCtiApiLineCallSelectChangedEvent", 5, 1, "CallSelectChangedEvent"},
    {199, "CCtiApiLineChangeAutoAcceptCallStatusRequest", 3, 2, "LineChangeAutoAcceptCallStatusRequest"},
    {200, "CCtiApiLineChangeAutoAcceptCallStatusResponse", 3, 3, "LineChangeAutoAcceptCallStatusResponse"},
    {201, "CCtiApiLineChangeAutoAcceptCallStatusEvent", 3, 1, "LineChangeAutoAcceptCallStatusEvent"},
    {202, "CCtiApiExistingCallCompletedEvent", 3, 1, "ExistingCallCompletedEvent"},
    {203, "CCtiApiDeviceExistingMediaResourceCompletedEvent", 2, 1, "DeviceExistingMediaResourceCompletedEvent"},
    {204, "CCtiApiDeviceIdleStateChangedEvent", 2, 1, "CCtiApiDeviceIdleStateChangedEvent"},
    {205, "CCtiApiDeviceActiveStateChangedEvent", 2, 1, "CCtiApiDeviceActiveStateChangedEvent"},
    {206, "CCtiApiDeviceAlertingStateChangedEvent", 2, 1, "CCtiApiDeviceAlertingStateChangedEvent"},
    {207, "CCtiApiDeviceHeldStateChangedEvent", 2, 1, "CCtiApiDeviceHeldStateChangedEvent"},
    {208, "CCtiApiDeviceGetDeviceStateRequest", 2, 2, "DeviceGetDeviceStateRequest"},
    {209, "CCtiApiDeviceGetDeviceStateRes", 2, 3, "DeviceGetDeviceStateReponse"},
    {212, "CCtiApiProviderDeviceAcquireRequest", 1, 2, "DeviceAcquireRequest"},
    {213, "CCtiApiProviderDeviceAcquireResponse", 1, 3, "DeviceAcquireResponse"},
    {214, "CCtiApiProviderDeviceDeAcquireRequest", 1, 2, "DeviceDeAcquireRequest"},
    {215, "CCtiApiProviderDeviceDeAcquireResponse", 1, 3, "DeviceDeAcquireResponse"},
    {216, "CCtiApiLineSetForwardEvent", 3, 1, "LineSetForwardEvent"},
    {217, "CCtiApiProviderDeviceDeacquiredEvent", 1, 1, "ProviderDeviceDeacquiredEvent"},
    {218, "CCtiApiDeviceGetSnapshotRequest", 2, 2, "DeviceGetSnapshotRequest"},
    {219, "CCtiApiDeviceGetSnapshotResponse", 2, 3, "DeviceGetSnapshotResponse"},
    {220, "CCtiApiDeviceSnapshotEvent", 2, 1, "DeviceSnapshotEvent"},
    {221, "CCtiApiDeviceSnapshotCompletedEvent", 2, 1, "DeviceSnapshotCompletedEvent"},
    {222, "CCtiApiDeviceCallTransmissionKeyEvent", 2, 1, "DeviceTransmissionKeyEvent"},
    {223, "CCtiApiDeviceCallReceptionKeyEvent", 2, 1, "DeviceCallReceptionKeyEvent"},
    {224, "CCtiApiLineCallHoldReversionEvent", 3, 1, "CallHoldReversionEvent"},
    {225, "CCtiApiLineChangeIntercomSpeeddialRequest", 3, 2, "LineChangeIntercomSpeeddialRequest"},
    {226, "CCtiApiLineChangeIntercomSpeeddialResponse", 3, 3, "LineChangeIntercomSpeeddialResponse"},
    {227, "CCtiApiLineIntercomSpeeddialChangedEvent", 3, 1, "LineIntercomSpeeddialChangedEvent"},
    {228, "CCtiApiLineIntercomSpeeddialRestorationFailedEvent", 3, 1, "LineIntercomSpeeddialRestorationFailedEvent"},
    {229, "CCtiApiLineCallTalkbackRequest", 5, 2, "LineCallTalkbackRequest"},
    {230, "CCtiApiLineCallTalkbackResponse", 5, 3, "LineCallTalkbackResponse"},
    {231, "CCtiApiDeviceWhisperStateChangedEvent", 2, 1, "CCtiApiDeviceWhisperStateChangedEvent"},
    {232, "CCtiApiLineCallStartMonitoringRequest", 3, 2, "LineCallStartMonitoringRequest"},
    {233, "CCtiApiLineCallStartMonitoringResponse", 3, 3, "LineCallStartMonitoringResponse"},
    {234, "CCtiApiCallStartRecordingRequest", 5, 2, "CallStartRecordingRequest"},
    {235, "CCtiApiCallStartRecordingResponse", 4, 3, "CallStartRecordingResponse"},
    {236, "CCtiApiCallStopRecordingRequest", 5, 2, "CallStopRecordingRequest"},
    {237, "CCtiApiCallStopRecordingResponse", 4, 3, "CallStopRecordingResponse"},
    {238, "CCtiApiCallMonitoringStartedEvent", 5, 1, "CallMonitoringStartedEvent"},
    {239, "CCtiApiCallMonitoringEndedEvent", 5, 1, "CallMonitoringEndedEvent"},
    {240, "CCtiApiCallRecordingStartedEvent", 5, 1, "CallRecordingStartedEvent"},
    {241, "CCtiApiCallRecordingEndedEvent", 5, 1, "CallRecordingEndedEvent"},
    {242, "CCtiApiCallAttributeInfoEvent", 5, 1, "CallAttributeInfoEvent"},
    {243, "CCtiApiDeviceDNDSetRequest", 2, 2, "DeviceDNDSetRequest"},
    {244, "CCtiApiDeviceDNDSetResponse", 2, 3, "DeviceDNDSetResponse"},
    {245, "CCtiApiDeviceDNDStatusChangedEvent", 2, 1, "DeviceDNDStatusChangedEvent"},
    {246, "CCtiApiCallSecurityStatusUpdateEvent", 3, 1, "CallSecurityStatusUpdateEvent"},
    {247, "CCtiApiDeviceDNDOptionChangedEvent", 2, 1, "DeviceDNDOptionChangedEvent"},
    {248, "CCtiApiDeviceGetDNDOptionRequest", 2, 2, "DeviceGetDNDOptionRequest"},
    {249, "CCtiApiDeviceGetDNDOptionResponse", 2, 3, "DeviceGetDNDOptionResponse"},
    {250, "CCtiApiCallPresentEvent", 3, 1, "CallPresentEvent"},
    {251, "CCtiApiProviderDeviceConfigurationChangedEvent", 1, 1, "ProviderDeviceConfigurationChangedEvent"},
    {252, "CCtiApiCallFeatureCancelledEvent", 5, 1, "CallFeatureCancelledEvent"},
    {253, "CCtiApiLineCallConferenceDropPartyRequest", 5, 2, "LineCallConferenceDropPartyRequest"},
    {254, "CCtiApiLineCallConferenceDropPartyResponse", 5, 3, "LineCallConferenceDropPartyResponse"},
    {255, "CCtiApiLineParkStatusEvent", 3, 1, "LineParkStatusEvent"},
    {256, "CCtiApiLineHuntCallStatusEvent", 3, 1, "LineHuntCallStatusEvent"},
    {257, "CCtiApiDeviceLineAssociatedInfoEvent", 1, 1, "DeviceLineAssociatedInfoEvent"},
    {258, "CCtiApiLineCallPickupRequest", 3, 2, "LineCallPickupRequest"},
    {259, "CCtiApiLineCallPickupResponse", 3, 3, "LineCallPickupResponse"},
    {260, "CCtiApiProviderPickupNotificationRegisterRequest", 1, 2, "ProviderPickupNotificationRegisterRequest"},
    {261, "CCtiApiProviderPickupNotificationRegisterResponse", 1, 3, "ProviderPickupNotificationRegisterResponse"},
    {262, "CCtiApiProviderPickupNotificationUnRegisterRequest", 1, 2, "ProviderPickupNotificationUnRegisterRequest"},
    {263, "CCtiApiProviderPickupNotificationUnRegisterResponse", 1, 3, "ProviderPickupNotificationUnRegisterResponse"},
    {264, "CCtiApiProviderPickupNotificationRegistrationClosedEvent", 1, 1, "ProviderPickupNotificationRegistrationClosedEvent"},
    {265, "CCtiApiProviderCallPickupAlertEvent", 1, 1, "ProviderCallPickupAlertEvent"},
    {266, "CCtiApiLineMonitorTerminatedEvent", 3, 1, "LineMonitorTerminatedEvent"},
    {267, "CCtiApiCallOrphanStatusEvent", 5, 1, "CallOrphanStatusEvent"},
    {268, "CCtiApiCallStartSendMediaToBIBRequest", 5, 2, "CallStartSendMediaToBIBRequest"},
    {269, "CCtiApiCallStartSendMediaToBIBResponse", 4, 3, "CallStartSendMediaToBIBResponse"},
    {270, "CCtiApiCallStopSendMediaToBIBRequest", 5, 2, "CallStopSendMediaToBIBRequest"},
    {271, "CCtiApiCallStopSendMediaToBIBResponse", 4, 3, "CallStopSendMediaToBIBResponse"},
    {272, "CCtiApiCallSendMediaToBIBStartedEvent", 5, 1, "CallSendMediaToBIBStartedEvent"},
    {273, "CCtiApiCallSendMediaToBIBEndedEvent", 5, 1, "CallSendMediaToBIBEndedEvent"},
    {274, "CCtiApiCallMonitorUpdateRequest", 5, 2, "CallMonitorUpdateRequest"},
    {275, "CCtiApiCallMonitorUpdateResponse", 4, 3, "CallMonitorUpdateResponse"},
    {276, "CCtiApiCallMonitorUpdatedEvent", 5, 1, "CallMonitorUpdatedEvent"},
    {277, "CCtiApiDeviceOpenMediaPortForCallEvent", 2, 1, "DeviceOpenMediaPortForCallEvent"},
    {278, "CCtiApiDeviceSetGetPortSupportRequest", 2, 2, "DeviceSetGetPortSupportRequest"},
    {279, "CCtiApiDeviceSetGetPortSupportResponse", 2, 3, "DeviceSetGetPortSupportResponse"},
    {280, "CCtiApiProviderDeviceLineInfoEvent", 1, 1, "ProviderDeviceLineInfoEvent"},
    {281, "CCtiApiProviderDeviceRegisteredWithLineInfoEvent", 1, 1, "ProviderDeviceRegisteredWithLineInfoEvent"},
    {282, "CCtiApiLineCallStateChangedEvent_V2", 5, 1, "CallStateChangedEvent_V2"},
    {283, "CCtiApiProviderGetAllDevicesAndLinesRequest", 1, 2, "ProviderGetAllDevicesAndLinesRequest"},
    {284, "CCtiApiProviderGetAllDevicesAndLinesResponse", 1, 3, "ProviderGetAllDevicesAndLinesResponse"},
    {285, "CCtiApiProviderGetAllDevicesAndLinesCompletedEvent", 1, 1, "ProviderGetAllDevicesAndLinesCompletedEvent"},
    {286, "CCtiApiProviderGetSingleDeviceAndLinesRequest", 1, 2, "ProviderGetSingleDeviceAndLinesRequest"},
    {287, "CCtiApiProviderGetSingleDeviceAndLinesResponse", 1, 3, "ProviderGetSingleDeviceAndLinesResponse"},
    {288, "CCtiApiProviderGetSingleDeviceAndLinesCompletedEvent", 1, 1, "ProviderGetSingleDeviceAndLinesCompletedEvent"},
    {289, "CCtiApiProviderDeviceUpdateRemoteDestinationRequest", 1, 2, "ProviderDeviceUpdateRemoteDestinationRequest"},
    {290, "CCtiApiProviderDeviceUpdateRemoteDestinationResponse", 1, 3, "ProviderDeviceUpdateRemoteDestinationResponse"},
    {291, "CCtiApiProviderDeviceRemoveRemoteDestinationRequest", 1, 2, "ProviderDeviceRemoveRemoteDestinationRequest"},
    {292, "CCtiApiProviderDeviceRemoveRemoteDestinationResponse", 1, 3, "ProviderDeviceRemoveRemoteDestinationResponse"},
    {293, "CCtiApiProviderDeviceAddRemoteDestinationRequest", 1, 2, "ProviderDeviceAddRemoteDestinationRequest"},
    {294, "CCtiApiProviderDeviceAddRemoteDestinationResponse", 1, 3, "ProviderDeviceAddRemoteDestinationResponse"},
    {295, "CCtiApiProviderDeviceConfigurationChangedEventV2", 1, 1, "ProviderDeviceConfigurationChangedEventV2"},
    {296, "CCtiApiProviderDeviceIpAddressChangedEvent", 1, 1, "ProviderDeviceIPAddressChangedEvent"},
    {297, "CCtiApiProviderDeviceEMLoginStatusChangedEvent", 1, 1, "ProviderDeviceEMLoginStatusChangedEvent"},
    {298, "CCtiApiLineCreatePersistentConnectionRequest", 3, 2, "LineCreatePersistentConnectionRequest"},
    {299, "CCtiApiLineCreatePersistentConnectionResponse", 3, 3, "LineCreatePersistentConnectionResponse"},
    {300, "CCtiApiLineDisconnectPersistentConnectionRequest", 5, 2, "LineDisconnectPersistentConnectionRequest"},
    {301, "CCtiApiLineDisconnectPersistentConnectionResponse", 5, 3, "LineDisconnectPersistentConnectionResponse"},
    {302, "CCtiApiProviderDeviceMultiMediaCapabilityChangedEvent", 1, 1, "ProviderDeviceMultiMediaCapabilityChangedEvent"},
    {303, "CCtiApiDeviceCallMultiMediaStreamsInfoEvent", 2, 1, "DeviceCallMultiMediaStreamsInfoEvent"},
    {304, "CCtiApiLinePlayAnnouncementRequest", 3, 2, "StartPlayAnnouncementRequest"},
    {305, "CCtiApiLinePlayAnnouncementResponse", 3, 3, "StartPlayAnnouncementResponse"},
    {306, "CCtiApiCallStopAnnouncementRequest", 5, 2, "CallStopAnnouncementRequest"},
    {307, "CCtiApiCallStopAnnouncementResponse", 5, 3, "CallStopAnnouncementResponse"},
    {308, "CCtiApiCallAnnouncementStartedEvent", 5, 1, "CallAnnouncementStartedEvent"},
    {309, "CCtiApiCallAnnouncementEndedEvent", 5, 1, "CallAnnouncementEndedEvent"},
    {310, "CCtiApiCallAnnouncementErrorEvent", 5, 1, "CallAnnouncementErrorEvent"},
    {311, "CCtiApiCallRecordingFailedEvent", 5, 1, "CallRecordingFailedEvent"},
    {312, "CCtiApiProviderInitRequest", 1, 2, "ProviderInitRequest"},
    {313, "CCtiApiProviderInitResponse", 1, 3, "ProviderInitResponse"},
    {314, "CCtiApiDeviceHuntLogStatusChangedEvent", 2, 1, "DeviceHuntLogStatusChangedEvent"},
    {315, "CCtiApiDeviceHuntLogStatusUpdateRequest", 2, 2, "DeviceHuntLogStatusUpdateRequest"},
    {316, "CCtiApiDeviceHuntLogStatusUpdateResponse", 2, 3, "DeviceHuntLogStatusUpdateResponse"},
};

// The header values read from a live object, in the order the aggregate initialiser in buildAll()
// supplies them. It holds copies and no pointer to the object, so an entry stays valid after its
// object has been destroyed.
struct Built {
    uint32_t id, group, type;
    // An owning string, whereas Pinned keeps a literal pointer. Comparing it with a const char*
    // uses std::string's operator==, so the check is on the text and not on addresses.
    std::string name;
};

// Makes one object of each class the factory lists and records the header that construction gave
// it. This is the run-time side of the comparison: the values come from the object itself, not
// from the descriptor table, so a constructor that disagrees with its descriptor is noticed.
std::map<std::string, Built> buildAll()
{
    // Keyed by class name so that the factory's order does not matter, since the pinned rows look
    // their class up by name. The map holds one entry per name, so its size is the number of
    // distinct classes and not the number of makers.
    std::map<std::string, Built> all;
    // Bound by reference to the factory's own entries, so walking the list copies no maker. A new
    // class is picked up here as soon as the factory lists it, with no change to this loop.
    for (const ApiObjectFactory::Maker& m : ApiObjectFactory::allClasses()) {
        // The unique_ptr owns the object for a single pass of the loop, so the objects do not pile
        // up. The header fields are read through the CCtiApiObject base, which is why one loop can
        // serve all the classes.
        const std::unique_ptr<CCtiApiObject> object = m.make();
        // Assignment through operator[] means that a class name listed twice leaves one entry,
        // with the later object's values. The name is turned into a std::string here, while the
        // object still exists, because the object is destroyed at the end of this pass.
        all[m.className] = {object->mApiObjectID, object->mApiObjectGroup, object->mApiObjectType,
                            std::string(object->mApiObjectName)};
    }
    // The local map is moved or built in place on return, so the entries are not copied one by
    // one.
    return all;
}

}  // namespace

// Compares three sources for the same set of classes: the pinned rows, the headers of freshly
// built objects, and the descriptor table. Built objects are matched by class name and descriptors
// by position. Sizes are compared first, then the contents row by row. ASSERT checks end the test
// where going on would read a missing element, while EXPECT checks let the remaining fields and
// rows still be reported.
TEST(CtiApiObjectTable, EveryClassCarriesItsPinnedHeader)
{
    // Kept as a non-const local because the loop reads it with operator[], which std::map does not
    // offer on a const map.
    auto built = buildAll();
    // Together with the per-row lookup below, this rules out extra classes. The pinned class names
    // are all different, so if the counts agree and each pinned name is found, the factory has no
    // class that lacks a row. Without the count, an unpinned class would go unnoticed, because the
    // loop starts from the pinned rows.
    ASSERT_EQ(built.size(), std::size(kPinned));
    // Held by reference, so the elements checked below are read from what descriptors() returns
    // without copying the table here.
    const auto& descriptors = CtiApiObjects::descriptors();
    // Has to be an ASSERT and has to come before the loop: descriptors[i] is read for each index
    // of kPinned, so a shorter table would be read past its end. A longer one would leave its last
    // entries unchecked.
    ASSERT_EQ(descriptors.size(), std::size(kPinned));
    // The index is needed, rather than a range-based loop over kPinned, because the same i selects
    // the descriptor.
    for (size_t i = 0; i < std::size(kPinned); ++i) {
        const Pinned& p = kPinned[i];
        // Adds the class name to any failure reported during this pass. Without it, a message such
        // as a group mismatch of 2 against 3 would not say which of the many rows it came from.
        SCOPED_TRACE(p.className);
        // Guards the operator[] lookup that follows. On a missing name operator[] would insert an
        // empty entry, and the checks would then report confusing value mismatches instead of a
        // missing class. Being an ASSERT, it ends the whole test and not just this pass, so rows
        // after the first missing class are not compared.
        ASSERT_TRUE(built.count(p.className));
        // The name is known to be present at this point, so this finds the existing entry and does
        // not grow the map.
        const Built& b = built[p.className];
        EXPECT_EQ(b.id, p.id);
        EXPECT_EQ(b.group, p.group);
        EXPECT_EQ(b.type, p.type);
        // Case and spelling both count. For the generic object, id 0, the expected name is the
        // empty string.
        EXPECT_EQ(b.name, p.objectName);
        // Matched by position and not by id, so this also pins the order of the descriptor table.
        // With ids 5 and 6 unused, index 5 must hold id 7. If two neighbouring descriptors changed
        // places, both rows would fail even though their contents were right, and an entry moved
        // further would also fail the rows it shifts.
        const CtiApiObjectDescriptor& d = descriptors[i];
        EXPECT_EQ(d.id, p.id);
        // Both sides are C strings, so the STREQ form is needed to compare characters. EXPECT_EQ
        // on two const char* values would compare addresses, which may differ for equal text.
        EXPECT_STREQ(d.className, p.className);
        EXPECT_EQ(d.group, p.group);
        EXPECT_EQ(d.type, p.type);
        // Since the object's own name was compared with the same literal above, a pass here means
        // that the object and its descriptor carry the same name. The same holds for id, group and
        // type.
        EXPECT_STREQ(d.objectName, p.objectName);
    }
}

// Covers the gaps in the numbering, where the lookup must report that there is no class, and shows
// that message names are a separate matter from classes. It ends with two lookups that do succeed,
// so a find() that returned null for everything could not pass.
TEST(CtiApiObjectTable, UnusedIdsHaveNoClass)
{
    // None of these ids has a row in kPinned. They include gaps inside the range, such as 105,
    // which follows the forward-info request 104, and 317, the first number after the last pinned
    // id, 316. Giving one of these ids a class means removing it from this list as well as adding
    // its row.
    for (uint32_t id : {5u, 6u, 56u, 57u, 84u, 105u, 157u, 158u, 15u, 121u, 176u, 211u, 317u}) {
        // Puts the id into the failure message. The check below would otherwise show an unexpected
        // pointer value without the id that produced it.
        SCOPED_TRACE(id);
        // The cast is needed because find() is called here with a plain number, and C++ does not
        // convert an integer to an enumeration implicitly. A null result is the normal answer for
        // an id without a class, so callers have to test for it before using the descriptor.
        EXPECT_EQ(CtiApiObjects::find(static_cast<CtiApiObjectID>(id)), nullptr);
    }
    // Id 56 is also in the list above: it has no class and find() gives null, yet its message name
    // is known. A name from messageName() is therefore no proof that an object of that id can be
    // built.
    EXPECT_STREQ(CtiApiObjects::messageName(56), "LineCallBlindTransferRequest");
    // An id with neither class nor name gives an empty string and not a null pointer. EXPECT_STREQ
    // tells the two apart, so returning null here would fail the test.
    EXPECT_STREQ(CtiApiObjects::messageName(15), "");
    // Looks the class up through its enumerator, while the next check uses the number 291. An
    // ASSERT is used so that a null result ends the test here.
    ASSERT_NE(CtiApiObjects::find(CtiApiObjectID_ProviderDeviceRemoveRemoteDestinationRequest), nullptr);
    // The same number and object name as in the pinned row for 291, reached this time through
    // find() instead of by table position. The id must be found for the name to be read, because
    // the result is dereferenced directly.
    EXPECT_STREQ(CtiApiObjects::find(static_cast<CtiApiObjectID>(291))->objectName,
                 "ProviderDeviceRemoveRemoteDestinationRequest");
    // Id 3 lies before the first gap and 291 well after several of them. A lookup that used the id
    // as a plain index into the table would get this one right and 291 wrong, so the two checks
    // together cover both cases.
    EXPECT_STREQ(CtiApiObjects::find(static_cast<CtiApiObjectID>(3))->objectName, "ProviderOpenFailureEvent");
}

// Checks the size limit class by class with ctiApiObjectFits, for requests and not for events or
// responses. The classes come from the API's own class lists, so a request added to one of those
// lists is covered without any change here.
TEST(CtiApiObjectTable, RequestObjectsFitTheWorkArea)
{
// Receives one list entry at a time. All six parameters must be declared because the lists pass
// six arguments, although just Class and type are used. The type word is pasted onto
// "CtiApiObjectType_", so an entry whose type is Request compares the constant with itself and
// runs the check, and other types skip it. It is an ordinary if, so ctiApiObjectFits is still
// instantiated for the skipped classes and must compile for them. #Class puts the class name into
// the failure message.
#define CTI_TEST_FITS(Class, Base, message, group, type, name) \
    if (CtiApiObjectType_##type == CtiApiObjectType_Request) {                    \
        EXPECT_TRUE(ctiApiObjectFits<Class>()) << #Class;                         \
    }
    // Each list expands in place to a run of complete if statements, which is why no semicolon
    // follows. The helper macro has to stay defined until the last of the three lists has been
    // expanded. EXPECT is used inside it, so one request that is too large does not hide others
    // further on.
    CTI_API_PROVIDER_CLASSES(CTI_TEST_FITS)
    CTI_API_DEVICE_CLASSES(CTI_TEST_FITS)
    CTI_API_LINE_CLASSES(CTI_TEST_FITS)
#undef CTI_TEST_FITS
}

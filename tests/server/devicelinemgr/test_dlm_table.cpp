// The manager's state table is whole: every signal it handles in ready
// has its row, bound to the handler of its name, and the answers it has no
// use for fall to the catch-all.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include "Sdl/link/SdlLinkSignals.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsSupplementaryBridge.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"

using namespace dlmtest;

namespace {

// Shortens the manager's class name for the table below, where it stands in both the handler
// addresses and the static calls. C::FSM() and C::ready() are called on the class itself, so the
// tests read the state table without going through a manager object and without sending it a
// signal.
typedef ProcessCTIDeviceLineMgr C;
// The handler type is taken from the state machine template instead of being spelled out here, so
// the expected values have the same type as the handler field that findRow gives back. If the
// signature of the manager's handlers changes, this alias follows it, and a listed handler that no
// longer fits stops the build instead of failing a test.
typedef SdlStateMachine<C>::Handler H;

// Accepted in ready and dropped without a trace.
const H kDropped = static_cast<H>(&C::consumeSignal);

// One expected binding: the key to look up, the text to report and the handler that must come
// back. It is a plain aggregate with no constructor, so each braced entry of the list fills the
// fields by position. Reordering the fields means reordering every entry, and a new field belongs
// at the end unless all entries are changed with it.
struct Bound {
    // The numeric key of the lookup, handed to findRow together with the ready state. It comes
    // from the signal class's own myType, so the list holds no hand-written numbers and keeps
    // matching if the ids are assigned differently.
    uint32_t id;
    // Used for nothing but the failure message, and never compared with the name held by the
    // signal type. An entry whose text and id come from different signals would still be checked
    // by its id, but would be reported under the wrong name, so change both together. The entries
    // point at string literals, which live for the whole run, so nothing here owns or frees them.
    const char* signal;
    // A pointer to a member function of the manager, used here for comparison and never called.
    // Two such pointers are equal when they name the same function, so this checks which handler
    // is bound and says nothing about what that handler does with the signal.
    H handler;
};

// Every signal handled in ready, with its handler.
const std::vector<Bound>& readyRows()
{
    // Built once, on the first call, which comes when a test runs. By then the static objects of
    // the program have been set up, so the myType ids read here do not depend on the order in
    // which source files are initialized. A vector at namespace scope would read them during that
    // start-up. Most handlers are ready_ plus the signal's name, but not all: CtiDbDnRes goes to
    // ready_DbDnRes, DaRes to ready_daRes, and CtiDeviceInServiceNotify and
    // CtiDeviceOutOfServiceNotify share ready_CtiDeviceISVOrOOSNotify. Take a new entry's handler
    // from the manager's table instead of deriving it from the name.
    static const std::vector<Bound> rows = {
        {DirDeviceChangeNotify::myType.id, "DirDeviceChangeNotify", &C::ready_DirDeviceChangeNotify},
        {CtiStationShutdownNotify::myType.id, "CtiStationShutdownNotify", &C::ready_CtiStationShutdownNotify},
        {CtiPauseTimeout::myType.id, "CtiPauseTimeout", &C::ready_CtiPauseTimeout},
        {CheckDeviceOwnerAliveReq::myType.id, "CheckDeviceOwnerAliveReq", &C::ready_CheckDeviceOwnerAliveReq},
        {DbBridgeInfoRes::myType.id, "DbBridgeInfoRes", &C::ready_DbBridgeInfoRes},
        {SdlLinkISV::myType.id, "SdlLinkISV", &C::ready_SdlLinkISV},
        {SdlLinkOOS::myType.id, "SdlLinkOOS", &C::ready_SdlLinkOOS},
        {SsRegisterManagerRes::myType.id, "SsRegisterManagerRes", &C::ready_SsRegisterManagerRes},
        {SsRegisterManagerErr::myType.id, "SsRegisterManagerErr", &C::ready_SsRegisterManagerErr},
        {CtiLineOpenLineReq::myType.id, "CtiLineOpenLineReq", &C::ready_CtiLineOpenLineReq},
        {CtiLineOpenLineRes::myType.id, "CtiLineOpenLineRes", &C::ready_CtiLineOpenLineRes},
        {CtiLineCloseLineReq::myType.id, "CtiLineCloseLineReq", &C::ready_CtiLineCloseLineReq},
        {CtiLineCloseLineRes::myType.id, "CtiLineCloseLineRes", &C::ready_CtiLineCloseLineRes},
        {CtiUpdateLineFilterBitmapReq::myType.id, "CtiUpdateLineFilterBitmapReq", &C::ready_CtiUpdateLineFilterBitmapReq},
        {CtiUpdateLineFilterBitmapRes::myType.id, "CtiUpdateLineFilterBitmapRes", &C::ready_CtiUpdateLineFilterBitmapRes},
        {CtiLineGetForwardInfoReq::myType.id, "CtiLineGetForwardInfoReq", &C::ready_CtiLineGetForwardInfoReq},
        {CtiLineSetForwardReq::myType.id, "CtiLineSetForwardReq", &C::ready_CtiLineSetForwardReq},
        {CtiLineSetMessageWaitingReq::myType.id, "CtiLineSetMessageWaitingReq", &C::ready_CtiLineSetMessageWaitingReq},
        {CtiLineRingerReq::myType.id, "CtiLineRingerReq", &C::ready_CtiLineRingerReq},
        {CtiLineRingerResp::myType.id, "CtiLineRingerResp", &C::ready_CtiLineRingerResp},
        {CtiLineInfoReq::myType.id, "CtiLineInfoReq", &C::ready_CtiLineInfoReq},
        {CtiLineInfoRes::myType.id, "CtiLineInfoRes", &C::ready_CtiLineInfoRes},
        {CtiLineChangeIntercomSpeeddialReq::myType.id, "CtiLineChangeIntercomSpeeddialReq", &C::ready_CtiLineChangeIntercomSpeeddialReq},
        {CtiLineChangeIntercomSpeeddialRes::myType.id, "CtiLineChangeIntercomSpeeddialRes", &C::ready_CtiLineChangeIntercomSpeeddialRes},
        {CtiLineUpdateAutoAcceptCallStatusReq::myType.id, "CtiLineUpdateAutoAcceptCallStatusReq", &C::ready_CtiLineUpdateAutoAcceptCallStatusReq},
        {CtiLineUpdateAutoAcceptCallStatusRes::myType.id, "CtiLineUpdateAutoAcceptCallStatusRes", &C::ready_CtiLineUpdateAutoAcceptCallStatusRes},
        {CtiLineCreatePersistentConnectionReq::myType.id, "CtiLineCreatePersistentConnectionReq", &C::ready_CtiLineCreatePersistentConnectionReq},
        {CtiLineCreatePersistentConnectionRes::myType.id, "CtiLineCreatePersistentConnectionRes", &C::ready_CtiLineCreatePersistentConnectionRes},
        {CtiLineDisconnectPersistentConnectionReq::myType.id, "CtiLineDisconnectPersistentConnectionReq", &C::ready_CtiLineDisconnectPersistentConnectionReq},
        {CtiLineDisconnectPersistentConnectionRes::myType.id, "CtiLineDisconnectPersistentConnectionRes", &C::ready_CtiLineDisconnectPersistentConnectionRes},
        {CtiLineInServiceNotify::myType.id, "CtiLineInServiceNotify", &C::ready_CtiLineInServiceNotify},
        {CtiLineOutOfServiceNotify::myType.id, "CtiLineOutOfServiceNotify", &C::ready_CtiLineOutOfServiceNotify},
        {CtiLineAutoAcceptCallStatusChangeNotify::myType.id, "CtiLineAutoAcceptCallStatusChangeNotify", &C::ready_CtiLineAutoAcceptCallStatusChangeNotify},
        {CtiLineIntercomSpeeddialChangeNotify::myType.id, "CtiLineIntercomSpeeddialChangeNotify", &C::ready_CtiLineIntercomSpeeddialChangeNotify},
        {CtiLineIntercomSpeeddialRestorationFailedNotify::myType.id, "CtiLineIntercomSpeeddialRestorationFailedNotify", &C::ready_CtiLineIntercomSpeeddialRestorationFailedNotify},
        {CtiLineHuntCallStatusNotify::myType.id, "CtiLineHuntCallStatusNotify", &C::ready_CtiLineHuntCallStatusNotify},
        {HuntCallClearDelayTimer::myType.id, "HuntCallClearDelayTimer", &C::ready_HuntCallClearDelayTimer},
        {CtiCcNodeIdChangedNotify::myType.id, "CtiCcNodeIdChangedNotify", &C::ready_CtiCcNodeIdChangedNotify},
        {CFwdInd::myType.id, "CFwdInd", &C::ready_CFwdInd},
        {CtiDbLineInfoChangedNotify::myType.id, "CtiDbLineInfoChangedNotify", &C::ready_CtiDbLineInfoChangedNotify},
        {CtiDbQueryCFWCSSRes::myType.id, "CtiDbQueryCFWCSSRes", &C::ready_CtiDbQueryCFWCSSRes},
        {CtiDbChangeNotify::myType.id, "CtiDbChangeNotify", &C::ready_CtiDbChangeNotify},
        {CtiRequestTimer::myType.id, "CtiRequestTimer", &C::ready_CtiRequestTimer},
        {CtiEventDelayTimer::myType.id, "CtiEventDelayTimer", &C::ready_CtiEventDelayTimer},
        {AcquireDeviceReq::myType.id, "AcquireDeviceReq", &C::ready_AcquireDeviceReq},
        {DeAcquireDeviceReq::myType.id, "DeAcquireDeviceReq", &C::ready_DeAcquireDeviceReq},
        {DeAcquireDeviceNotify::myType.id, "DeAcquireDeviceNotify", &C::ready_DeAcquireDeviceNotify},
        {CtiDeviceOpenDeviceReq::myType.id, "CtiDeviceOpenDeviceReq", &C::ready_CtiDeviceOpenDeviceReq},
        {CtiDeviceOpenDeviceRes::myType.id, "CtiDeviceOpenDeviceRes", &C::ready_CtiDeviceOpenDeviceRes},
        {CtiDeviceCloseDeviceReq::myType.id, "CtiDeviceCloseDeviceReq", &C::ready_CtiDeviceCloseDeviceReq},
        {CtiDeviceCloseDeviceRes::myType.id, "CtiDeviceCloseDeviceRes", &C::ready_CtiDeviceCloseDeviceRes},
        {CtiCloseDeviceAndLineReq::myType.id, "CtiCloseDeviceAndLineReq", &C::ready_CtiCloseDeviceAndLineReq},
        {CtiCleanupFirstPartyDevice::myType.id, "CtiCleanupFirstPartyDevice", &C::ready_CtiCleanupFirstPartyDevice},
        {CtiCleanupThirdPartyDevice::myType.id, "CtiCleanupThirdPartyDevice", &C::ready_CtiCleanupThirdPartyDevice},
        {CtiResetDeviceCloseNotify::myType.id, "CtiResetDeviceCloseNotify", &C::ready_CtiResetDeviceCloseNotify},
        {CtiDeviceRegisterNotify::myType.id, "CtiDeviceRegisterNotify", &C::ready_CtiDeviceRegisterNotify},
        {CtiDeviceUnRegisterNotify::myType.id, "CtiDeviceUnRegisterNotify", &C::ready_CtiDeviceUnRegisterNotify},
        {CtiDeviceRegisterNotifyWithLineInfo::myType.id, "CtiDeviceRegisterNotifyWithLineInfo", &C::ready_CtiDeviceRegisterNotifyWithLineInfo},
        {CtiDeviceRegistrationStatusNotify::myType.id, "CtiDeviceRegistrationStatusNotify", &C::ready_CtiDeviceRegistrationStatusNotify},
        {CtiDeviceRegistrationStatusRes::myType.id, "CtiDeviceRegistrationStatusRes", &C::ready_CtiDeviceRegistrationStatusRes},
        {CtiDeviceInServiceNotify::myType.id, "CtiDeviceInServiceNotify", &C::ready_CtiDeviceISVOrOOSNotify},
        {CtiDeviceOutOfServiceNotify::myType.id, "CtiDeviceOutOfServiceNotify", &C::ready_CtiDeviceISVOrOOSNotify},
        {CtiUpdateDeviceRegisterInfoNotify::myType.id, "CtiUpdateDeviceRegisterInfoNotify", &C::ready_CtiUpdateDeviceRegisterInfoNotify},
        {CtiDeviceEMLoginStatusChangeNotify::myType.id, "CtiDeviceEMLoginStatusChangeNotify", &C::ready_CtiDeviceEMLoginStatusChangeNotify},
        {CtiDeviceDeletedFromDbNotify::myType.id, "CtiDeviceDeletedFromDbNotify", &C::ready_CtiDeviceDeletedFromDbNotify},
        {CtiDeviceLineAssociatedInfoChangedNotify::myType.id, "CtiDeviceLineAssociatedInfoChangedNotify", &C::ready_CtiDeviceLineAssociatedInfoChangedNotify},
        {CtiDbDevicePoolChangeNotify::myType.id, "CtiDbDevicePoolChangeNotify", &C::ready_CtiDbDevicePoolChangeNotify},
        {CtiDbDeviceConfigurationChangeNotify::myType.id, "CtiDbDeviceConfigurationChangeNotify", &C::ready_CtiDbDeviceConfigurationChangeNotify},
        {CtiDbDeviceDNDStatusChangeNotify::myType.id, "CtiDbDeviceDNDStatusChangeNotify", &C::ready_CtiDbDeviceDNDStatusChangeNotify},
        {CtiDbDeviceDNDOptionChangeNotify::myType.id, "CtiDbDeviceDNDOptionChangeNotify", &C::ready_CtiDbDeviceDNDOptionChangeNotify},
        {CtiDbIntercomLineChangeNotify::myType.id, "CtiDbIntercomLineChangeNotify", &C::ready_CtiDbIntercomLineChangeNotify},
        {CtiIPAddrModeChangedNotify::myType.id, "CtiIPAddrModeChangedNotify", &C::ready_CtiIPAddrModeChangedNotify},
        {CtiDbRdConfigChangeNotify::myType.id, "CtiDbRdConfigChangeNotify", &C::ready_CtiDbRdConfigChangeNotify},
        {CtiDeviceUpdateDeviceRes::myType.id, "CtiDeviceUpdateDeviceRes", &C::ready_CtiDeviceUpdateDeviceRes},
        {CtiDeviceEnableSoftKeyRes::myType.id, "CtiDeviceEnableSoftKeyRes", &C::ready_CtiDeviceEnableSoftKeyRes},
        {CtiDeviceDisableSoftKeyRes::myType.id, "CtiDeviceDisableSoftKeyRes", &C::ready_CtiDeviceDisableSoftKeyRes},
        {CtiDeviceDisplayStringReq::myType.id, "CtiDeviceDisplayStringReq", &C::ready_CtiDeviceDisplayStringReq},
        {CtiDeviceDisplayStringRes::myType.id, "CtiDeviceDisplayStringRes", &C::ready_CtiDeviceDisplayStringRes},
        {CtiSetLampReq::myType.id, "CtiSetLampReq", &C::ready_CtiSetLampReq},
        {CtiSetLampRes::myType.id, "CtiSetLampRes", &C::ready_CtiSetLampRes},
        {CtiDeviceDataPassThroughReq::myType.id, "CtiDeviceDataPassThroughReq", &C::ready_CtiDeviceDataPassThroughReq},
        {CtiDeviceDataPassThroughResp::myType.id, "CtiDeviceDataPassThroughResp", &C::ready_CtiDeviceDataPassThroughResp},
        {CtiDeviceDataPassThroughNotify::myType.id, "CtiDeviceDataPassThroughNotify", &C::ready_CtiDeviceDataPassThroughNotify},
        {CtiDeviceSetRTPForCallReq::myType.id, "CtiDeviceSetRTPForCallReq", &C::ready_CtiDeviceSetRTPForCallReq},
        {CtiDeviceSetRTPForCallRes::myType.id, "CtiDeviceSetRTPForCallRes", &C::ready_CtiDeviceSetRTPForCallRes},
        {CtiDeviceSetGetPortSupportReq::myType.id, "CtiDeviceSetGetPortSupportReq", &C::ready_CtiDeviceSetGetPortSupportReq},
        {CtiDeviceSetGetPortSupportRes::myType.id, "CtiDeviceSetGetPortSupportRes", &C::ready_CtiDeviceSetGetPortSupportRes},
        {CtiDeviceStateNotify::myType.id, "CtiDeviceStateNotify", &C::ready_CtiDeviceStateNotify},
        {CtiDeviceStateChangedNotify::myType.id, "CtiDeviceStateChangedNotify", &C::ready_CtiDeviceStateChangedNotify},
        {DeviceGetDeviceStateReq::myType.id, "DeviceGetDeviceStateReq", &C::ready_DeviceGetDeviceStateReq},
        {CtiDeviceSoftkeyPressedNotify::myType.id, "CtiDeviceSoftkeyPressedNotify", &C::ready_CtiDeviceSoftkeyPressedNotify},
        {CtiUpdateDeviceFilterBitmapReq::myType.id, "CtiUpdateDeviceFilterBitmapReq", &C::ready_CtiUpdateDeviceFilterBitmapReq},
        {CtiUpdateDeviceFilterBitmapRes::myType.id, "CtiUpdateDeviceFilterBitmapRes", &C::ready_CtiUpdateDeviceFilterBitmapRes},
        {CtiDeviceDNDSetReq::myType.id, "CtiDeviceDNDSetReq", &C::ready_CtiDeviceDNDSetReq},
        {CtiDeviceDNDSetRes::myType.id, "CtiDeviceDNDSetRes", &C::ready_CtiDeviceDNDSetRes},
        {CtiDeviceGetDNDOptionReq::myType.id, "CtiDeviceGetDNDOptionReq", &C::ready_CtiDeviceGetDNDOptionReq},
        {CtiDeviceHuntLogStatusUpdateRequest::myType.id, "CtiDeviceHuntLogStatusUpdateRequest", &C::ready_CtiDeviceHuntLogStatusUpdateRequest},
        {CtiDeviceHuntLogStatusUpdateResponse::myType.id, "CtiDeviceHuntLogStatusUpdateResponse", &C::ready_CtiDeviceHuntLogStatusUpdateResponse},
        {CtiDeviceGetSnapshotReq::myType.id, "CtiDeviceGetSnapshotReq", &C::ready_DeviceGetSnapshotReq},
        {CtiDeviceGetSnapshotRes::myType.id, "CtiDeviceGetSnapshotRes", &C::ready_DeviceGetSnapshotRes},
        {CtiDeviceSnapshotNotify::myType.id, "CtiDeviceSnapshotNotify", &C::ready_DeviceSnapshotNotify},
        {CtiDeviceSnapshotCompletedNotify::myType.id, "CtiDeviceSnapshotCompletedNotify", &C::ready_DeviceSnapshotCompletedNotify},
        {CtiStartTransmissionNotify::myType.id, "CtiStartTransmissionNotify", &C::ready_CtiStartTransmissionNotify},
        {CtiStopTransmissionNotify::myType.id, "CtiStopTransmissionNotify", &C::ready_CtiStopTransmissionNotify},
        {CtiStartReceptionNotify::myType.id, "CtiStartReceptionNotify", &C::ready_CtiStartReceptionNotify},
        {CtiStopReceptionNotify::myType.id, "CtiStopReceptionNotify", &C::ready_CtiStopReceptionNotify},
        {CtiTransmissionKeyNotify::myType.id, "CtiTransmissionKeyNotify", &C::ready_CtiTransmissionKeyNotify},
        {CtiReceptionKeyNotify::myType.id, "CtiReceptionKeyNotify", &C::ready_CtiReceptionKeyNotify},
        {CtiOpenLogicalChannelNotify::myType.id, "CtiOpenLogicalChannelNotify", &C::ready_CtiOpenLogicalChannelNotify},
        {CtiOpenMediaPortForCallNotify::myType.id, "CtiOpenMediaPortForCallNotify", &C::ready_CtiOpenMediaPortForCallNotify},
        {CtiUpdateDeviceMultiMediaCapabilityInfoNotify::myType.id, "CtiUpdateDeviceMultiMediaCapabilityInfoNotify", &C::ready_CtiUpdateDeviceMultiMediaCapabilityInfoNotify},
        {CtiMultiMediaStreamsInfoNotify::myType.id, "CtiMultiMediaStreamsInfoNotify", &C::ready_CtiMultiMediaStreamsInfoNotify},
        {DeviceGetLinesReq::myType.id, "DeviceGetLinesReq", &C::ready_DeviceGetLinesReq},
        {DeviceGetLinesFetchReq::myType.id, "DeviceGetLinesFetchReq", &C::ready_DeviceGetLinesFetchReq},
        {DeviceGetLinesCloseReq::myType.id, "DeviceGetLinesCloseReq", &C::ready_DeviceGetLinesCloseReq},
        {CtiDeviceLineAssignmentsRes::myType.id, "CtiDeviceLineAssignmentsRes", &C::ready_CtiDeviceLineAssignmentsRes},
        {CtiDbDnRes::myType.id, "CtiDbDnRes", &C::ready_DbDnRes},
        {DbNoMoreDns::myType.id, "DbNoMoreDns", &C::ready_DbNoMoreDns},
        {DbSimpleDeviceServerRes::myType.id, "DbSimpleDeviceServerRes", &C::ready_DbSimpleDeviceServerRes},
        {CtiProviderGetSingleDeviceAndLinesRequest::myType.id, "CtiProviderGetSingleDeviceAndLinesRequest", &C::ready_CtiProviderGetSingleDeviceAndLinesRequest},
        {CtiGetDeviceAndLineInfoRes::myType.id, "CtiGetDeviceAndLineInfoRes", &C::ready_CtiGetDeviceAndLineInfoRes},
        {CtiDbAddRemoteDestinationReq::myType.id, "CtiDbAddRemoteDestinationReq", &C::ready_CtiDbAddRemoteDestinationReq},
        {CtiDbAddRemoteDestinationRes::myType.id, "CtiDbAddRemoteDestinationRes", &C::ready_CtiDbAddRemoteDestinationRes},
        {CtiDbUpdateRemoteDestinationReq::myType.id, "CtiDbUpdateRemoteDestinationReq", &C::ready_CtiDbUpdateRemoteDestinationReq},
        {CtiDbUpdateRemoteDestinationRes::myType.id, "CtiDbUpdateRemoteDestinationRes", &C::ready_CtiDbUpdateRemoteDestinationRes},
        {CtiDbRemoveRemoteDestinationReq::myType.id, "CtiDbRemoveRemoteDestinationReq", &C::ready_CtiDbRemoveRemoteDestinationReq},
        {CtiDbRemoveRemoteDestinationRes::myType.id, "CtiDbRemoveRemoteDestinationRes", &C::ready_CtiDbRemoveRemoteDestinationRes},
        {CtiDbApplyADRAndQueryRerouteCSSRes::myType.id, "CtiDbApplyADRAndQueryRerouteCSSRes", &C::ready_CtiDbApplyADRAndQueryRerouteCSSRes},
        {CtiLineCallInitiateReq::myType.id, "CtiLineCallInitiateReq", &C::ready_callRequest<callrequest::InitiateCall>},
        {CtiLineCallInitiateRes::myType.id, "CtiLineCallInitiateRes", &C::ready_callAnswer<callrequest::InitiateCall>},
        {CtiLineCallAcceptReq::myType.id, "CtiLineCallAcceptReq", &C::ready_callRequest<callrequest::AcceptCall>},
        {CtiLineCallAcceptRes::myType.id, "CtiLineCallAcceptRes", &C::ready_callAnswer<callrequest::AcceptCall>},
        {CtiLineCallAnswerReq::myType.id, "CtiLineCallAnswerReq", &C::ready_callRequest<callrequest::AnswerCall>},
        {CtiLineCallAnswerRes::myType.id, "CtiLineCallAnswerRes", &C::ready_callAnswer<callrequest::AnswerCall>},
        {CtiLineCloseCallReq::myType.id, "CtiLineCloseCallReq", &C::ready_callRequest<callrequest::CloseCall>},
        {CtiLineCloseCallRes::myType.id, "CtiLineCloseCallRes", &C::ready_callAnswer<callrequest::CloseCall>},
        {CtiLineCallDisconnectReq::myType.id, "CtiLineCallDisconnectReq", &C::ready_callRequest<callrequest::DisconnectCall>},
        {CtiLineCallDisconnectRes::myType.id, "CtiLineCallDisconnectRes", &C::ready_callAnswer<callrequest::DisconnectCall>},
        {CtiLineCallHoldReq::myType.id, "CtiLineCallHoldReq", &C::ready_callRequest<callrequest::HoldCall>},
        {CtiLineCallHoldRes::myType.id, "CtiLineCallHoldRes", &C::ready_callAnswer<callrequest::HoldCall>},
        {CtiLineCallHoldRetrieveReq::myType.id, "CtiLineCallHoldRetrieveReq", &C::ready_callRequest<callrequest::RetrieveCall>},
        {CtiLineCallHoldRetrieveRes::myType.id, "CtiLineCallHoldRetrieveRes", &C::ready_callAnswer<callrequest::RetrieveCall>},
        {CtiLineCallDialReq::myType.id, "CtiLineCallDialReq", &C::ready_callRequest<callrequest::DialCall>},
        {CtiLineCallDialRes::myType.id, "CtiLineCallDialRes", &C::ready_callAnswer<callrequest::DialCall>},
        {CtiLineCallTransferSetupReq::myType.id, "CtiLineCallTransferSetupReq", &C::ready_callRequest<callrequest::SetupTransfer>},
        {CtiLineCallTransferSetupRes::myType.id, "CtiLineCallTransferSetupRes", &C::ready_callAnswer<callrequest::SetupTransfer>},
        {CtiLineCallTransferCompleteReq::myType.id, "CtiLineCallTransferCompleteReq", &C::ready_callRequest<callrequest::CompleteTransfer>},
        {CtiLineCallTransferCompleteRes::myType.id, "CtiLineCallTransferCompleteRes", &C::ready_callAnswer<callrequest::CompleteTransfer>},
        {CtiLineCallDirectTransferReq::myType.id, "CtiLineCallDirectTransferReq", &C::ready_callRequest<callrequest::DirectTransfer>},
        {CtiLineCallDirectTransferRes::myType.id, "CtiLineCallDirectTransferRes", &C::ready_callAnswer<callrequest::DirectTransfer>},
        {CtiLineCallConferenceSetupReq::myType.id, "CtiLineCallConferenceSetupReq", &C::ready_callRequest<callrequest::SetupConference>},
        {CtiLineCallConferenceSetupRes::myType.id, "CtiLineCallConferenceSetupRes", &C::ready_callAnswer<callrequest::SetupConference>},
        {CtiLineCallConferenceCompleteReq::myType.id, "CtiLineCallConferenceCompleteReq", &C::ready_callRequest<callrequest::CompleteConference>},
        {CtiLineCallConferenceCompleteRes::myType.id, "CtiLineCallConferenceCompleteRes", &C::ready_callAnswer<callrequest::CompleteConference>},
        {CtiLineCallJoinReq::myType.id, "CtiLineCallJoinReq", &C::ready_callRequest<callrequest::JoinCalls>},
        {CtiLineCallJoinRes::myType.id, "CtiLineCallJoinRes", &C::ready_callAnswer<callrequest::JoinCalls>},
        {CtiLinePlayTone::myType.id, "CtiLinePlayTone", &C::ready_callRequest<callrequest::PlayTone>},
        {CtiLinePlayToneRes::myType.id, "CtiLinePlayToneRes", &C::ready_callAnswer<callrequest::PlayTone>},
        {CtiLinePlayDTMF::myType.id, "CtiLinePlayDTMF", &C::ready_CtiLinePlayDTMF},
        {CtiLinePlayDTMFRes::myType.id, "CtiLinePlayDTMFRes", &C::ready_CtiLinePlayDTMFRes},
        {CtiLineCallInfoReq::myType.id, "CtiLineCallInfoReq", &C::ready_callRequest<callrequest::CallInfo>},
        {CtiLineCallInfoRes::myType.id, "CtiLineCallInfoRes", &C::ready_callAnswer<callrequest::CallInfo>},
        {CtiExistingCallEventRes::myType.id, "CtiExistingCallEventRes", &C::ready_CtiExistingCallEventRes},
        {CtiLineCallRedirectReq::myType.id, "CtiLineCallRedirectReq", &C::ready_CtiLineCallRedirectReq},
        {SsRedirectCallRes::myType.id, "SsRedirectCallRes", &C::ready_SsRedirectCallRes},
        {SsRedirectCallErr::myType.id, "SsRedirectCallErr", &C::ready_SsRedirectCallErr},
        {SsCallInfoRes::myType.id, "SsCallInfoRes", &C::ready_SsCallInfoRes},
        {SsCallInfoErr::myType.id, "SsCallInfoErr", &C::ready_SsCallInfoErr},
        {CtiDelayRedirectTimer::myType.id, "CtiDelayRedirectTimer", &C::ready_CtiDelayRedirectTimer},
        {CtiRestartNCATimerRes::myType.id, "CtiRestartNCATimerRes", &C::ready_CtiRestartNCATimerRes},
        {CtiDbQueryDevicePkidRes::myType.id, "CtiDbQueryDevicePkidRes", &C::ready_CtiDbQueryDevicePkidRes},
        {DaRes::myType.id, "DaRes", &C::ready_daRes},
        {CtiNewCallNotify::myType.id, "CtiNewCallNotify", &C::ready_CtiNewCallNotify},
        {CtiExistingCallNotify::myType.id, "CtiExistingCallNotify", &C::ready_CtiExistingCallNotify},
        {CtiCallStateNotify::myType.id, "CtiCallStateNotify", &C::ready_CtiCallStateNotify},
        {CtiCallInfoChangeNotify::myType.id, "CtiCallInfoChangeNotify", &C::ready_CtiCallInfoChangeNotify},
        {CtiCallCloseNotify::myType.id, "CtiCallCloseNotify", &C::ready_CtiCallCloseNotify},
        {CtiGlobalCallHandleChangeNotify::myType.id, "CtiGlobalCallHandleChangeNotify", &C::ready_CtiGlobalCallHandleChangeNotify},
        {CtiDTMFNotify::myType.id, "CtiDTMFNotify", &C::ready_CtiDTMFNotify},
        {CtiRingingNotify::myType.id, "CtiRingingNotify", &C::ready_CtiRingingNotify},
        {CtiToneChangeNotify::myType.id, "CtiToneChangeNotify", &C::ready_CtiToneChangeNotify},
        {CtiLinePlayDTMFCompleteNotify::myType.id, "CtiLinePlayDTMFCompleteNotify", &C::ready_CtiLinePlayDTMFCompleteNotify},
        {CtiCallConferenceStateChangedNotify::myType.id, "CtiCallConferenceStateChangedNotify", &C::ready_CtiCallConferenceStateChangedNotify},
        {CtiLineCallTransferStartedNotify::myType.id, "CtiLineCallTransferStartedNotify", &C::ready_CtiLineCallTransferStartedNotify},
        {CtiLineCallTransferEndedNotify::myType.id, "CtiLineCallTransferEndedNotify", &C::ready_CtiLineCallTransferEndedNotify},
        {CtiLineCallTransferFailedNotify::myType.id, "CtiLineCallTransferFailedNotify", kDropped},
        {CtiLineCallConferenceStartedNotify::myType.id, "CtiLineCallConferenceStartedNotify", &C::ready_CtiLineCallConferenceStartedNotify},
        {CtiLineCallConferenceEndedNotify::myType.id, "CtiLineCallConferenceEndedNotify", &C::ready_CtiLineCallConferenceEndedNotify},
        {CtiLineCallConferenceFailedNotify::myType.id, "CtiLineCallConferenceFailedNotify", kDropped},
        {CtiLineCallHoldReversionNotify::myType.id, "CtiLineCallHoldReversionNotify", &C::ready_CtiLineCallHoldReversionNotify},
        {CtiCallPrivacyChangeNotify::myType.id, "CtiCallPrivacyChangeNotify", &C::ready_CtiCallPrivacyChangeNotify},
        {CtiBargeStartedNotify::myType.id, "CtiBargeStartedNotify", &C::ready_CtiBargeStartedNotify},
        {CtiBargeEndedNotify::myType.id, "CtiBargeEndedNotify", &C::ready_CtiBargeEndedNotify},
        {CtiCBargeStartedNotify::myType.id, "CtiCBargeStartedNotify", &C::ready_CtiCBargeStartedNotify},
        {CtiCBargeEndedNotify::myType.id, "CtiCBargeEndedNotify", &C::ready_CtiCBargeEndedNotify},
        {CtiCallSelectChangedNotify::myType.id, "CtiCallSelectChangedNotify", &C::ready_CtiCallSelectChangedNotify},
        {CtiCallSecurityStatusUpdateNotify::myType.id, "CtiCallSecurityStatusUpdateNotify", &C::ready_CtiCallSecurityStatusUpdateNotify},
        {CtiCallPresentEventNotify::myType.id, "CtiCallPresentEventNotify", &C::ready_CtiCallPresentEventNotify},
        {CtiCallFeatureCancelledEventNotify::myType.id, "CtiCallFeatureCancelledEventNotify", &C::ready_CtiCallFeatureCancelledEventNotify},
        {CtiCallWithEarlyAnnouncementNotify::myType.id, "CtiCallWithEarlyAnnouncementNotify", &C::ready_CtiCallWithEarlyAnnouncementNotify},
        {CtiLineMonitorTerminatedEventNotify::myType.id, "CtiLineMonitorTerminatedEventNotify", &C::ready_CtiLineMonitorTerminatedEventNotify},
        {CtiLineCallConferenceDropPartyReq::myType.id, "CtiLineCallConferenceDropPartyReq", &C::ready_callRequest<callrequest::DropParty>},
        {CtiLineCallConferenceDropPartyRes::myType.id, "CtiLineCallConferenceDropPartyRes", &C::ready_callAnswer<callrequest::DropParty>},
        {CtiCallOrphanPauseNotify::myType.id, "CtiCallOrphanPauseNotify", &C::ready_CtiCallOrphanPauseNotify},
        {CtiCallOrphanResumeNotify::myType.id, "CtiCallOrphanResumeNotify", &C::ready_CtiCallOrphanResumeNotify},
        {CtiLineCallTalkbackReq::myType.id, "CtiLineCallTalkbackReq", &C::ready_callRequest<callrequest::Talkback>},
        {CtiLineCallTalkbackRes::myType.id, "CtiLineCallTalkbackRes", &C::ready_callAnswer<callrequest::Talkback>},
        {CtiLineCallStartMonitoringReq::myType.id, "CtiLineCallStartMonitoringReq", &C::ready_callRequest<callrequest::StartMonitoring>},
        {CtiLineCallStartMonitoringRes::myType.id, "CtiLineCallStartMonitoringRes", &C::ready_callAnswer<callrequest::StartMonitoring>},
        {CtiCallMonitorUpdateReq::myType.id, "CtiCallMonitorUpdateReq", &C::ready_callRequest<callrequest::MonitorUpdate>},
        {CtiCallMonitorUpdateRes::myType.id, "CtiCallMonitorUpdateRes", &C::ready_callAnswer<callrequest::MonitorUpdate>},
        {CtiCallMonitorUpdatedNotify::myType.id, "CtiCallMonitorUpdatedNotify", &C::ready_CtiCallMonitorUpdatedNotify},
        {CtiCallMonitoringStartedNotify::myType.id, "CtiCallMonitoringStartedNotify", &C::ready_CtiCallMonitoringStartedNotify},
        {CtiCallMonitoringEndedNotify::myType.id, "CtiCallMonitoringEndedNotify", &C::ready_CtiCallMonitoringEndedNotify},
        {CtiCallStartRecordingReq::myType.id, "CtiCallStartRecordingReq", &C::ready_callRequest<callrequest::StartRecording>},
        {CtiCallStartRecordingRes::myType.id, "CtiCallStartRecordingRes", &C::ready_callAnswer<callrequest::StartRecording>},
        {CtiCallStopRecordingReq::myType.id, "CtiCallStopRecordingReq", &C::ready_callRequest<callrequest::StopRecording>},
        {CtiCallStopRecordingRes::myType.id, "CtiCallStopRecordingRes", &C::ready_callAnswer<callrequest::StopRecording>},
        {CtiCallRecordingStartedNotify::myType.id, "CtiCallRecordingStartedNotify", &C::ready_CtiCallRecordingStartedNotify},
        {CtiCallRecordingEndedNotify::myType.id, "CtiCallRecordingEndedNotify", &C::ready_CtiCallRecordingEndedNotify},
        {CtiCallRecordingFailedNotify::myType.id, "CtiCallRecordingFailedNotify", &C::ready_CtiCallRecordingFailedNotify},
        {CtiCallAttributeInfoNotify::myType.id, "CtiCallAttributeInfoNotify", &C::ready_CtiCallAttributeInfoNotify},
        {CtiCallStartSendMediaToBIBReq::myType.id, "CtiCallStartSendMediaToBIBReq", &C::ready_callRequest<callrequest::StartMediaToBridge>},
        {CtiCallStartSendMediaToBIBRes::myType.id, "CtiCallStartSendMediaToBIBRes", &C::ready_callAnswer<callrequest::StartMediaToBridge>},
        {CtiCallStopSendMediaToBIBReq::myType.id, "CtiCallStopSendMediaToBIBReq", &C::ready_callRequest<callrequest::StopMediaToBridge>},
        {CtiCallStopSendMediaToBIBRes::myType.id, "CtiCallStopSendMediaToBIBRes", &C::ready_callAnswer<callrequest::StopMediaToBridge>},
        {CtiCallSendMediaToBIBStartedNotify::myType.id, "CtiCallSendMediaToBIBStartedNotify", &C::ready_CtiCallSendMediaToBIBStartedNotify},
        {CtiCallSendMediaToBIBEndedNotify::myType.id, "CtiCallSendMediaToBIBEndedNotify", &C::ready_CtiCallSendMediaToBIBEndedNotify},
        {CtiLinePlayAnnouncementReq::myType.id, "CtiLinePlayAnnouncementReq", &C::ready_callRequest<callrequest::PlayAnnouncement>},
        {CtiLinePlayAnnouncementRes::myType.id, "CtiLinePlayAnnouncementRes", &C::ready_callAnswer<callrequest::PlayAnnouncement>},
        {CtiCallStopAnnouncementReq::myType.id, "CtiCallStopAnnouncementReq", &C::ready_callRequest<callrequest::StopAnnouncement>},
        {CtiCallStopAnnouncementRes::myType.id, "CtiCallStopAnnouncementRes", &C::ready_callAnswer<callrequest::StopAnnouncement>},
        {CtiCallAnnouncementStartedNotify::myType.id, "CtiCallAnnouncementStartedNotify", &C::ready_CtiCallAnnouncementStartedNotify},
        {CtiCallAnnouncementEndedNotify::myType.id, "CtiCallAnnouncementEndedNotify", &C::ready_CtiCallAnnouncementEndedNotify},
        {CtiCallAnnouncementErrorNotify::myType.id, "CtiCallAnnouncementErrorNotify", &C::ready_CtiCallAnnouncementErrorNotify},
        {CtiLineCallParkReq::myType.id, "CtiLineCallParkReq", &C::ready_CtiLineCallParkReq},
        {CtiLineCallParkRes::myType.id, "CtiLineCallParkRes", &C::ready_CtiLineCallParkRes},
        {CtiLineCallUnParkReq::myType.id, "CtiLineCallUnParkReq", &C::ready_CtiLineCallUnParkReq},
        {CtiLineCallUnParkRes::myType.id, "CtiLineCallUnParkRes", &C::ready_CtiLineCallUnParkRes},
        {CtiRegisterParkDNMonitorRes::myType.id, "CtiRegisterParkDNMonitorRes", kDropped},
        {CtiUnRegisterParkDNMonitorRes::myType.id, "CtiUnRegisterParkDNMonitorRes", kDropped},
        {CtiCallParkNotify::myType.id, "CtiCallParkNotify", kDropped},
        {CtiLineParkStatusEventNotify::myType.id, "CtiLineParkStatusEventNotify", &C::ready_CtiLineParkStatusEventNotify},
        {CtiLineCallPickupRequest::myType.id, "CtiLineCallPickupRequest", &C::ready_CtiLineCallPickupRequest},
        {CtiLineCallPickupResponse::myType.id, "CtiLineCallPickupResponse", &C::ready_CtiLineCallPickupResponse},
    };
    // Gives out a reference to the one static list, so the size check and the loop in the test see
    // the same entries and nothing is copied. The reference stays valid for the rest of the run
    // because the list is a function-local static, and it is const so that one test cannot alter
    // what another one expects.
    return rows;
}

}  // namespace

// Walks the expected list and asks the state machine for each entry. Many call operations come as
// a pair of template instances: CtiLineCallHoldReq must give
// ready_callRequest<callrequest::HoldCall>, and CtiLineCallHoldRes must give
// ready_callAnswer<callrequest::HoldCall>. Each operation type makes a different function, so a
// row bound to the answer side, or to RetrieveCall, compares unequal and fails. The check runs
// from the list to the table, so a signal takes part in it once it has an entry in readyRows.
TEST_F(Dlm, EverySignalOfReadyHasItsRowBoundToTheHandlerOfItsName)
{
    // Pins the length of the expected list itself, not the number of rows in the manager's table.
    // Without it, an entry lost in an edit would go unnoticed, because the loop below would simply
    // check one signal less. Adding a signal to ready therefore takes two changes here: a new
    // entry in readyRows, and this number raised by one, to 246 for the first. It counts entries
    // and not distinct ids, so a signal entered twice counts twice. The u suffix keeps the
    // comparison with size() unsigned on both sides.
    EXPECT_EQ(readyRows().size(), 245u);
    // Entries are taken by reference and looked up independently of each other, so their order in
    // the list has no effect on the result. The grouping there is for the reader.
    for (const Bound& b : readyRows()) {
        // The lookup is by state and id together, so what is checked is the binding in ready and
        // in no other state. Take CtiDeviceOutOfServiceNotify: its id with C::ready() must give a
        // row whose handler equals ready_CtiDeviceISVOrOOSNotify. The five kDropped entries expect
        // consumeSignal, which is also what the catch-all test below expects, so for them the
        // comparison settles how the signal is treated and not which row supplied the handler.
        // EXPECT_TRUE lets the loop go on after a mismatch, so one run lists every wrong binding
        // by signal name.
        EXPECT_TRUE(C::FSM().findRow(C::ready(), b.id).handler == b.handler) << b.signal;
    }
}

// Covers the opposite case to the list above: two answers that have no entry in readyRows,
// although the matching requests, CtiLineSetMessageWaitingReq and CtiLineGetForwardInfoReq, have
// entries with handlers of their own. If the manager starts to act on one of these answers, this
// test fails. The name then has to leave this test and become an entry in readyRows, with the
// expected count raised to match.
TEST_F(Dlm, AnswersTheManagerHasNoUseForFallToTheCatchAll)
{
    // The signals are given by name here, not through a signal class and its myType, so the
    // spelling is not checked by the compiler. It is checked at run time by the lookup that
    // follows.
    for (const char* name : {"CtiLineSetMessageWaitingRes", "CtiLineGetForwardInfoRes"}) {
        // Turns the name into the registered signal type, which supplies the id that findRow
        // needs. The result is a pointer and may be null when no type is found under that name, so
        // it must be tested before its id is read.
        const SdlSignalType* type = SdlSignalType::find(name);
        // ASSERT and not EXPECT, because the next statement reads type->id and would dereference a
        // null pointer. A failure here leaves the whole test, not just this turn of the loop: if
        // the first name is not found, the second is not checked in that run. The name in the
        // message tells a misspelled or unregistered signal from one that is bound to the wrong
        // handler.
        ASSERT_TRUE(type) << name;
        // Since neither name is in the expected list, consumeSignal is what the lookup must come
        // back with for them, the same function that kDropped holds. The cast brings it to the
        // handler type H, so both sides of the comparison have one type. A failure means that
        // ready now gives this answer some other handler, and as an EXPECT it still lets the
        // remaining name be checked.
        EXPECT_TRUE(C::FSM().findRow(C::ready(), type->id).handler == static_cast<H>(&C::consumeSignal)) << name;
    }
}

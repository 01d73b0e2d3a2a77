#pragma once
// The device traffic the manager carries between the sessions and the
// device objects, as rows; the handlers, their declarations and the state
// table's rows are made from them.
//
// Requests of a session, by application device handle:
// X(handler, signal, manager's own answer (NoDeviceAnswer: none), receiver,
//   operation, trace for an unknown handle (null: none), that trace is an
//   error line, answered when the receiver is missing)
#define DLM_DEVICE_REQUEST_ROWS(X)                                                                                  \
    X(CtiSetLampReq, CtiSetLampReq, CtiSetLampRes, Third, setLampReq, kNoOpenedDevice, true, true)                  \
    X(CtiDeviceDisplayStringReq, CtiDeviceDisplayStringReq, CtiDeviceDisplayStringRes, Third, displayStringReq,      \
      kNoOpenedDevice, true, true)                                                                                  \
    X(CtiDeviceDataPassThroughReq, CtiDeviceDataPassThroughReq, CtiDeviceDataPassThroughResp, Third,                 \
      dataPassThroughReq, kNoOpenedDevice, true, true)                                                              \
    X(CtiDeviceSetRTPForCallReq, CtiDeviceSetRTPForCallReq, CtiDeviceSetRTPForCallRes, First, setRTPForCallReq,      \
      kNoOpenedDevice, true, true)                                                                                  \
    X(CtiDeviceSetGetPortSupportReq, CtiDeviceSetGetPortSupportReq, CtiDeviceSetGetPortSupportRes, First,            \
      setGetPortSupportReq, nullptr, true, true)                                                                    \
    X(DeviceGetDeviceStateReq, DeviceGetDeviceStateReq, DeviceGetDeviceStateRes, Party, deviceGetDeviceStateReq,     \
      kStateNoOpenedDevice, false, false)                                                                           \
    X(CtiDeviceGetDNDOptionReq, CtiDeviceGetDNDOptionReq, NoDeviceAnswer, Party, deviceGetDNDOptionReq,              \
      kNoDeviceForLocal, true, false)                                                                                  \
    X(CtiDeviceDNDSetReq, CtiDeviceDNDSetReq, CtiDeviceDNDSetRes, Party, setDeviceDNDStatusReq, kNoObjectRef, true,  \
      false)                                                                                                        \
    X(CtiDeviceHuntLogStatusUpdateRequest, CtiDeviceHuntLogStatusUpdateRequest, CtiDeviceHuntLogStatusUpdateResponse, \
      Party, updateDeviceHuntLogStatusRequest, kNoObjectRef, true, false)                                           \
    X(DeviceGetSnapshotReq, CtiDeviceGetSnapshotReq, NoDeviceAnswer, Party, getSnapshotReq, kNoLocalHandle, true,    \
      false)                                                                                                        \
    X(CtiUpdateDeviceFilterBitmapReq, CtiUpdateDeviceFilterBitmapReq, CtiUpdateDeviceFilterBitmapRes, Party,         \
      updateDeviceFilterReq, kNoOpenedDevice, true, false)

// Answers and events by local device handle, to one object:
// X(handler, signal, receiver, operation, trace without entry, that trace
//   is an error line, the table counts traced first)
#define DLM_DEVICE_ANSWER_ROWS(X)                                                                                   \
    X(CtiSetLampRes, CtiSetLampRes, Third, setLampRes, kNoDeviceForLocal, true, false)                              \
    X(CtiDeviceDisplayStringRes, CtiDeviceDisplayStringRes, Third, displayStringRes, kNoDeviceForLocal, true, false) \
    X(CtiDeviceDataPassThroughResp, CtiDeviceDataPassThroughResp, Third, dataPassThroughRes, kNoDeviceForLocal, true, \
      false)                                                                                                        \
    X(CtiDeviceDataPassThroughNotify, CtiDeviceDataPassThroughNotify, Third, dataPassThroughNotify,                  \
      kNoDeviceForLocal, true, false)                                                                               \
    X(CtiDeviceEnableSoftKeyRes, CtiDeviceEnableSoftKeyRes, Third, enableSoftKeyResp, kNoObjectRef, true, true)      \
    X(CtiDeviceDisableSoftKeyRes, CtiDeviceDisableSoftKeyRes, Third, disableSoftKeyResp, kNoObjectRef, true, true)   \
    X(CtiDeviceSetRTPForCallRes, CtiDeviceSetRTPForCallRes, First, setRTPForCallRes, kNoOpenedDevice, true, false)   \
    X(CtiDeviceSetGetPortSupportRes, CtiDeviceSetGetPortSupportRes, First, setGetPortSupportRes, kNoDeviceWithLocal, \
      true, false)                                                                                                  \
    X(CtiDeviceStateChangedNotify, CtiDeviceStateChangedNotify, Party, deviceStateChangedNotify, kStateNoDevice,     \
      false, false)                                                                                                 \
    X(CtiDeviceDNDSetRes, CtiDeviceDNDSetRes, Party, setDeviceDNDStatusRes, kNoDeviceForLocal, true, false)          \
    X(CtiDeviceHuntLogStatusUpdateResponse, CtiDeviceHuntLogStatusUpdateResponse, Party,                             \
      updateDeviceHuntLogStatusResp, kNoDeviceForLocal, true, false)                                                \
    X(DeviceGetSnapshotRes, CtiDeviceGetSnapshotRes, Party, getSnapshotRes, kNoObjectForLocal, true, false)          \
    X(CtiUpdateDeviceFilterBitmapRes, CtiUpdateDeviceFilterBitmapRes, Party, updateDeviceFilterRes,                  \
      kNoDeviceForLocal, true, false)                                                                               \
    X(CtiDeviceStateNotify, CtiDeviceStateNotify, Party, notifyState, kNoDeviceForLocal, true, false)                \
    X(CtiDeviceUpdateDeviceRes, CtiDeviceUpdateDeviceRes, Party, deviceUpdateDeviceRes, kNoObjectRef, true, true)

// Device events fanned out to every application that has the device open
// and whose filter has the bit: X(handler, signal, receiver, filter bit,
// trace without entry).
#define DLM_DEVICE_EVENT_ROWS(X)                                                                                    \
    X(CtiStartTransmissionNotify, CtiStartTransmissionNotify, Party, 6, kNoDeviceForLocal)                           \
    X(CtiStopTransmissionNotify, CtiStopTransmissionNotify, Party, 7, kNoDeviceForLocal)                             \
    X(CtiStartReceptionNotify, CtiStartReceptionNotify, Party, 8, kNoDeviceForLocal)                                 \
    X(CtiStopReceptionNotify, CtiStopReceptionNotify, Party, 9, kNoDeviceForLocal)                                   \
    X(CtiDeviceSoftkeyPressedNotify, CtiDeviceSoftkeyPressedNotify, Third, 10, kNoDeviceForLocal)                    \
    X(CtiOpenLogicalChannelNotify, CtiOpenLogicalChannelNotify, Party, 12, kNoDeviceForLocal)                        \
    X(DeviceSnapshotNotify, CtiDeviceSnapshotNotify, Party, 25, kNoObjectForLocal)                                   \
    X(DeviceSnapshotCompletedNotify, CtiDeviceSnapshotCompletedNotify, Party, 25, kNoObjectForLocal)                 \
    X(CtiTransmissionKeyNotify, CtiTransmissionKeyNotify, Party, 26, kNoDeviceForLocal)                              \
    X(CtiReceptionKeyNotify, CtiReceptionKeyNotify, Party, 27, kNoDeviceForLocal)                                    \
    X(CtiOpenMediaPortForCallNotify, CtiOpenMediaPortForCallNotify, First, 31, kNoDeviceForLocal)                    \
    X(CtiMultiMediaStreamsInfoNotify, CtiMultiMediaStreamsInfoNotify, Party, 32, kNoDeviceForLocal)

// The conference bridge's media-resource requests: X(request, answer, the
// answer's message member). No route to a bridge exists yet, so each is
// answered at once as not fitting the device.
#define DLM_MEDIA_RESOURCE_ROWS(X)                                                                                  \
    X(AllocateMediaResourceReq, AllocateMediaResourceRes, varAllocateMediaResourceReqMsg,                            \
      varAllocateMediaResourceResMsg)                                                                               \
    X(DeallocateMediaResourceReq, DeallocateMediaResourceRes, varDeallocateMediaResourceReqMsg,                      \
      varDeallocateMediaResourceResMsg)                                                                             \
    X(ModifyMediaResourceReq, ModifyMediaResourceRes, varModifyMediaResourceReqMsg, varModifyMediaResourceResMsg)    \
    X(DropParticipantReq, DropParticipantRes, varDropParticipantReqMsg, varDropParticipantResMsg)                    \
    X(ExistingMediaResourceReq, ExistingMediaResourceRes, varExistingMediaResourceReqMsg,                            \
      varExistingMediaResourceResMsg)

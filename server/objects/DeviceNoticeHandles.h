#pragma once
// Where each device notice carries the device handle that the router
// rewrites to the receiving application's handle.

#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"

inline CCtiApiDeviceHandle& noticeHandle(CtiDeviceInServiceNotify& n) { return n.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiDeviceOutOfServiceNotify& n) { return n.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiDeviceStateChangedNotify& n) { return n.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiDeviceStateNotify& n) { return n.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiDeviceDataPassThroughNotify& n) { return n.mDeviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiDeviceSnapshotNotify& n) { return n.mSnapshotEvent.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiDeviceSnapshotCompletedNotify& n) { return n.mDeviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiStartTransmissionNotify& n) { return n.mStartTransmissionEvent.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiStopTransmissionNotify& n) { return n.mStopTransmissionEvent.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiStartReceptionNotify& n) { return n.mStartReceptionEvent.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiStopReceptionNotify& n) { return n.mStopReceptionEvent.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiTransmissionKeyNotify& n) { return n.mTransmissionKeyEvent.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiReceptionKeyNotify& n) { return n.mReceptionKeyEvent.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiDeviceSoftkeyPressedNotify& n) { return n.mSoftkeyPressedEvent.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiOpenLogicalChannelNotify& n) { return n.mCtiOpenLogicalChannelEvent.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiOpenMediaPortForCallNotify& n) { return n.mDeviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiMultiMediaStreamsInfoNotify& n) { return n.mmultiMediaStreamsInfoEvent.deviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiDeviceDNDOptionChangeNotify& n) { return n.mDeviceHandle; }
inline CCtiApiDeviceHandle& noticeHandle(CtiDeviceDNDStatusChangeNotify& n) { return n.mDeviceHandle; }

#pragma once
// The client's event filter records folded into the event masks the device
// and line handlers test: one set flag sets the bit (or bits) of its event.

#include "CtiInterface/CtiInterface_ApiValues.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationTypes.h"

namespace session {
void buildDeviceFilterBitmap(const CCtiApiDeviceEventFilter& filter, StationDeviceFilterBitmap& out);
void buildLineFilterBitmap(const CCtiApiLineEventFilter& filter, LineEventFilterBitmap& out);
}  // namespace session

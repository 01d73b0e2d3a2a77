#pragma once
// Why a device registered or unregistered, from the provider device table's
// entry before the notice and the notice's hoteling flag and login id: a
// reset, an extension-mobility login or a logout. The just-acquired mark of
// the old entry always gives Unknown.

#include <functional>
#include <string>

#include "CtiInterface/CtiInterface_ProviderDeviceMessages.h"
#include "signals/SessionHandlerRecords.h"
#include "signals/SignalsZQStationDevice.h"

namespace session {

// An error-level trace line of the checks: the method and its text.
using ReasonTrace = std::function<void(const char* method, const std::string& text)>;

// old: the device's entry, null when the table does not hold it. fresh holds
// only the notice's hoteling flag and login id; its login id may be emptied.
CtiDeviceRegisterReason checkDeviceRegisterReason(const AppDeviceInfo* old, AppDeviceInfo& fresh,
                                                  const ReasonTrace& trace);
// The reason keeps the caller's value unless the table changes it.
CtiApiDeviceUnRegisterReason checkDeviceUnRegisterReason(const CCtiApiDeviceName& name, const AppDeviceInfo* old,
                                                         AppDeviceInfo& fresh, CtiApiDeviceUnRegisterReason reason,
                                                         const ReasonTrace& trace);

}  // namespace session

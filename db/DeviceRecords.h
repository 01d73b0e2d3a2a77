#pragma once
// Records of devices, lines, profiles, phone templates and remote
// destinations as the database procedures read them, and the requests of
// the remote-destination and pickup-group writes. The signals that carry
// them hold these records as their payload.

#include <cstdint>
#include <string>
#include <vector>

#include "CtiInterface/CtiDeviceLineInfo.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Utilities/ZQUtility.h"
#include "db/DbTypes.h"
#include "signals/ChangeNoticeTypes.h"
#include "signals/DbSignalRecords.h"

// Phone-button features and pattern usages the procedures tell apart.
enum : uint32_t {
    FEATURE_LINE = 9,
    FEATURE_INTERCOM = 23,
    PATTERN_CONF = 1,
    PATTERN_DEVICE = 2,
    PATTERN_DEVICE_INTERCOM = 13,
    SUPPORTS_FEATURE_EXTENSION_MOBILITY = 15,
    SUPPORTS_FEATURE_MULTIPLE_CALL_DISPLAY = 30,
    CLASS_EMCC = 249,
};

// Which device a reader by condition reads: the device whose name matches
// without regard to case, or whose key matches. Both are bound values.
struct CtiDBDeviceSelection {
    CCtiApiDeviceName mDeviceName;
    CCtiApiPKID mDevicePkid;
};


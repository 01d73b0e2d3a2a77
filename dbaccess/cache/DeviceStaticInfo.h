#pragma once
// What each CTI-capable kind of device (model, product, protocol as the
// database codes them) is and can do: its type name, its monitoring class,
// six feature bits and the calls a line takes at most. Read once from the
// product-feature catalogue; a kind is in the table exactly when it is
// CTI-controllable.

#include <cstdint>
#include <string>

#include "CtiInterface/CtiHashMap.h"
#include "SDITrace/CtiLogStream.h"
#include "dbaccess/cache/CacheRecords.h"

// Bits of a device's feature mask (CTIDeviceSupportsFeature).
enum CTISupportedFeatures : uint32_t {
    CTIControlled = 0x01,
    AltScript = 0x02,
    MaxCallLimit = 0x04,
    Dnd = 0x08,
    ConnectedTransferConference = 0x10,
    OutboundCallRollOver = 0x20,
};
inline bool supportsFeature(CTIDeviceSupportsFeature mask, CTISupportedFeatures bit) { return (mask & bit) != 0; }

// The table's key and hash are DeviceSupportsFeatureKey (model, product,
// protocol) and DeviceSupportsFeatureKeyHash of CtiInterface/CtiHashMap.h.

struct DeviceStaticInfo {
    std::string mDeviceTypeName;
    DBLTypeVtxClass mVTXClass = VTX_CLASS_NOT_APPLICABLE;
    CTIDeviceSupportsFeature mSupportsFeature = 0;
    uint32_t mMaxCallsSupported = 0;
    bool operator==(const DeviceStaticInfo&) const = default;
};

class DeviceStaticInfoUtil {
public:
    explicit DeviceStaticInfoUtil(CtiLogStream& trace) : CtiTrace(trace) {}

    bool QueryDeviceStaticInfo();
    bool GetDeviceStaticInfo(DBLTypeModel model, DBLTypeProduct product, DBLTypeDeviceProtocol protocol,
                             DeviceStaticInfo& out) const;

    // The catalogue code of each feature bit.
    static CTISupportedFeatures featureOfCode(int32_t code);
    // The model codes keyed with protocol 0 whatever the row says.
    static bool keyedWithoutProtocol(DBLTypeModel model);

private:
    CtiLogStream& CtiTrace;
    CtiHashMap<DeviceSupportsFeatureKey, DeviceStaticInfo, DeviceSupportsFeatureKeyHash> mDeviceStaticInfoMap;
};

#pragma once
// Value types the database procedures hand to the rest of the server.

#include <cstdint>

typedef uint32_t DeviceType;   // the device model code; 255 is not defined

enum DbDeviceProtocol : uint32_t {
    DEVICE_PROTOCOL_STATION = 0,
    DEVICE_PROTOCOL_SIP = 11,
    DEVICE_PROTOCOL_MGCP = 12,
    DEVICE_PROTOCOL_CTI_REMOTE_DEVICE = 20,
};

enum CtiDeviceProtocolType : uint32_t {
    CtiDeviceProtocolType_None = 0,
    CtiDeviceProtocolType_STATION = 1,
    CtiDeviceProtocolType_SIP = 2,
    CtiDeviceProtocolType_CTI_REMOTE_DEVICE = 3,
};

enum _DBLTypeDNDOption_ : uint32_t {
    DND_OPTION_RINGER_OFF = 0,
    DND_OPTION_CALL_REJECT = 1,
    DND_OPTION_COMMON_PROFILE = 2,
};

enum _DBLTypeIPAddressingMode_ : uint32_t {
    IPADDRESSINGMODE_IPV4_ONLY = 0,
    IPADDRESSINGMODE_IPV6_ONLY = 1,
    IPADDRESSINGMODE_IPV4_AND_IPV6 = 2,
};

// Result codes the procedures return to clients.
enum : uint32_t {
    CTIERR_UNSPECIFIED = 0x8CCC0000,
    CTIERR_INVALID_DEVICE = 0x8CCC0022,
    CTIERR_PICKUP_GROUP_UPDATE_FAILED = 0x8CCC00FE,
    CTIERR_REMOTE_DESTINATION_NOT_FOUND = 0x8CCC0121,
    CTIERR_REMOTE_DESTINATION_DUPLICATE = 0x8CCC0122,
    CTIERR_REMOTE_DESTINATION_INVALID = 0x8CCC0123,
    CTIERR_DB_NO_PERMISSION = 0x8CCC0125,
    CTIERR_REMOTE_DESTINATION_LIMIT = 0x8CCC0126,
    CTIERR_REMOTE_DESTINATION_ILLEGAL = 0x8CCC0130,
};

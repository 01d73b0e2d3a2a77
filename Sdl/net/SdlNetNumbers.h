#pragma once
// The address-family and protocol numbers that socket signals carry. They
// are the numbers of the wire form, fixed whatever the host's own values.

#include <cstdint>

constexpr int32_t kSdlFamilyIPv4 = 2;
constexpr int32_t kSdlFamilyIPv6 = 10;
constexpr int32_t kSdlProtocolTCP = 6;
constexpr int32_t kSdlProtocolUDP = 17;

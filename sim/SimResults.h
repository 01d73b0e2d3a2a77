#pragma once
// Result codes the stand-in answers with, as the server reads them.

#include <cstdint>

namespace simresult {
constexpr uint32_t kOk = 0;
// A device handle nobody opened here.
constexpr uint32_t kUnknownDeviceHandle = 0x8CCC0004;
// A line the device does not have.
constexpr uint32_t kLineNotOnDevice = 0x8CCC0005;
// The device is not open (not registered at this node): the server waits
// for its next registration.
constexpr uint32_t kDeviceNotOpen = 0x8CCC001A;
// The device is not registered here: the server asks the registration
// manager again.
constexpr uint32_t kAskRegistrationAgain = 0x8CCC001E;
// A line handle nobody opened here.
constexpr uint32_t kUnknownLineHandle = 0x8CCC0071;
// The line's number is restricted from CTI control (its AllowCTIControlFlag
// is 0): a node refuses the open, and the server closes the line for its
// applications with reason 8.
constexpr uint32_t kLineRestricted = 0x8CCC00D3;
// A call handle the line does not have.
constexpr uint32_t kUnknownCall = 0x8CCC0020;
// The called line is busy.
constexpr uint32_t kBusy = 0x8CCC0062;
// The number leads nowhere: a node's refusal, as its redirect error 1
// (unallocated number) reaches the application.
constexpr uint32_t kUnknownNumber = 0x8CCC0032;
// The call is not in a state for the request.
constexpr uint32_t kInvalidCallState = 0x8CCC0013;
// A snapshot of a line's calls finds none.
constexpr uint32_t kNoExistingCall = 0x8CCC00C8;
// The redirect error a node answers an unknown number with, which the
// server gives the application as kUnknownNumber.
constexpr uint32_t kSsUnallocatedNumber = 1;
}  // namespace simresult

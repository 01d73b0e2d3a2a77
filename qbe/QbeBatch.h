#pragma once
// How much of a batch goes into one frame, so the session hands the codec
// no more than one frame holds and keeps the rest for the next fetch.

#include <cstdint>

#include "CtiInterface/CtiInterface_Device.h"

namespace QbeBatch {
// How many of the first count lines fit one line-information fetch response
// for a client of the version.
uint32_t linesThatFit(const CCtiApiLineInfo* lines, uint32_t count, uint32_t version);
// How many of the first count devices fit one device-information fetch
// response (each with its configuration entry) for a client of the version.
uint32_t devicesThatFit(const CCtiApiDeviceInfo* devices, uint32_t count, uint32_t version);
}  // namespace QbeBatch

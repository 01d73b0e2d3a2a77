/*
 * Builds a write request that holds its own copy of the bytes.
 */
#include "Sdl/net/SdlNetDataSignals.h"

#include "Sdl/runtime/SdlDumpDataBuffer.h"

using namespace SdlNetworkServiceSigs;

SdlWriteReq::SdlWriteReq(const char* data, int32_t len) : SdlWriteReq() { sdlDataBuffer.modifyDataBlock(len, data); }

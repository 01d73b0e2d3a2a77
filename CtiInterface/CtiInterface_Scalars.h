#pragma once
// Scalar aliases of the CTI interface and the few dump helpers the inline
// value templates call (defined in CtiInterface_Dump.cpp).

#include <cstddef>
#include <cstdint>
#include <string>

typedef uint32_t CTI_UINT;
typedef uint32_t CTI_ULONG;
typedef uint32_t CTI_UINT32;
typedef uint16_t CTI_UINT16;
typedef uint8_t CTI_UCHAR;
typedef uint16_t CTI_WCHAR_T;   // one unit of wide text on the client wire

class SdlDumpDataBuffer;

namespace CtiDump {
void text(SdlDumpDataBuffer& b, const char* s, size_t length);
void text(SdlDumpDataBuffer& b, const char* s);
void number(SdlDumpDataBuffer& b, uint32_t value);
void signedNumber(SdlDumpDataBuffer& b, int32_t value);
void flag(SdlDumpDataBuffer& b, bool value);
void hexBytes(SdlDumpDataBuffer& b, const unsigned char* data, size_t length);
}  // namespace CtiDump

// Random texts into the gateway's request reader: every message is read or
// refused with a named error, never a crash or a read past its bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/gateway/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    gateway::ReadOutcome out = gateway::readRequest(text, 65536);
    if (!out.request && out.error.name.empty()) __builtin_trap();
    // The answer's text is always made.
    if (!out.request) (void)gateway::errorText(out.id, out.error);
    return 0;
}

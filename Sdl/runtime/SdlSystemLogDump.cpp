// The raw data dump of the trace, bounded by the trace's data size.
#include "Sdl/runtime/SdlSystemLog.h"

#include <iomanip>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLogShared.h"

// Prints bytes as two-digit lowercase hex with a space after every fourth, so 01 02 03 04 05
// becomes "01020304 05".
void SdlSystemLog::dumpRawData(std::ostream& out, const unsigned char* data, int length)
{
    if (!data) return;
    const int32_t limit = sdlRuntime().trace().dataSize;
    int n = length < limit ? length : limit;
    // Hex and fill stay set on a stream, so the caller's settings are saved here and restored at
    // the end.
    std::ios_base::fmtflags flags = out.flags();
    char fill = out.fill();
    out << std::hex << std::nouppercase << std::setfill('0');
    for (int i = 0; i < n; ++i) {
        out << std::setw(2) << static_cast<unsigned>(data[i]);
        if (i % 4 == 3) out << ' ';
    }
    out.flags(flags);
    out.fill(fill);
}

#pragma once
// The registration manager's trace lines: each is an error line or an
// "Arbitrary" level line of the system log, built from texts, numbers,
// device names and process ids. Faults are errors; the steps of a
// subscription, several lines per device, are arbitrary lines, so a login of
// thousands of devices does not flood the error trace.

#include <cstdint>
#include <type_traits>

#include "CtiInterface/CtiInterface_BaseTypes.h"
#include "SDITrace/CtiLogStream.h"
#include "Sdl/runtime/SdlProcessId.h"

namespace regmgr {

inline constexpr uint32_t kArbitraryLevel = 0x200000;

// A process id written as "(node,application,number,instance)".
struct PidText {
    const SdlProcessId& pid;
};

class RegTrace {
public:
    explicit RegTrace(CtiLogStream& stream) : mStream(stream) {}

    template <class... Parts>
    void error(const Parts&... parts)
    {
        mStream.mSdlTraceLevel = 0;
        mStream.mSdlTraceError = true;
        line(parts...);
    }
    // A step of the work, not a fault: formatted only when the level is on.
    template <class... Parts>
    void arbitrary(const Parts&... parts)
    {
        if (!WillTraceAtLevel(mStream, kArbitraryLevel)) return;
        mStream.mSdlTraceError = false;
        mStream.mSdlTraceLevel = kArbitraryLevel;
        line(parts...);
    }

private:
    template <class... Parts>
    void line(const Parts&... parts)
    {
        (put(parts), ...);
        WriteTraceToFile(mStream);
        mStream.mSdlTraceLevel = 0;
        mStream.mSdlTraceError = false;
    }
    void put(const char* text) { mStream << text; }
    void put(const CTIDeviceName& device) { mStream << device.c_str(); }
    void put(bool flag) { mStream << (flag ? 1u : 0u); }
    void put(const PidText& p)
    {
        mStream << "(" << p.pid.nodeId() << "," << p.pid.appId() << "," << p.pid.processNumber() << ","
                << p.pid.instance() << ")";
    }
    template <class N>
        requires std::is_integral_v<N> || std::is_enum_v<N>
    void put(N value)
    {
        if constexpr (std::is_signed_v<N>) mStream << static_cast<long>(value);
        else mStream << static_cast<unsigned long>(value);
    }

    CtiLogStream& mStream;
};

}  // namespace regmgr

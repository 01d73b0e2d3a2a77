#pragma once
// The trace lines of the device objects: one line form for the router and
// both party objects, written with the owning manager's process id. The
// label names the object ("DeviceEventRouter(name)"); text from peers and
// clients goes in as arguments only.

#include <cstdarg>
#include <cstdint>
#include <string>

#include "server/base/TraceLevels.h"

class DeviceLineMgrServices;

namespace devtrace {

using namespace tracelevel;

// Whether an application trace line at level would be written; callers
// that format first ask this, so an untraced level costs nothing.
bool enabled(DeviceLineMgrServices* owner, uint32_t level);
// An application trace line at level, written only when that level is
// traced; nothing without an owner.
void info(DeviceLineMgrServices* owner, uint32_t level, const std::string& label, const char* operation,
          const char* format, ...) __attribute__((format(printf, 5, 6)));
// An application error line, whatever the trace mask.
void error(DeviceLineMgrServices* owner, const std::string& label, const char* operation, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// A line written as given, at level, when that level is traced.
void plain(DeviceLineMgrServices* owner, uint32_t level, const std::string& text);
// The objects' own printf-like traces: the text of format and args, cut at
// a trace line's length, in an info line at level or an error line.
void infoList(DeviceLineMgrServices* owner, uint32_t level, const std::string& label, const char* operation,
              const char* format, va_list args) __attribute__((format(printf, 5, 0)));
void errorList(DeviceLineMgrServices* owner, const std::string& label, const char* operation, const char* format,
               va_list args) __attribute__((format(printf, 4, 0)));

}  // namespace devtrace

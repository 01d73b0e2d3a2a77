#pragma once
// The platform's debug logging at three levels, the calling thread's id and
// its last error number, as the counter support's lower layers use them.
// Lines go to the system log (facility local7); a process may install a sink
// of its own in their place.

#include <functional>
#include <string>

void debug_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug_significant(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The kernel's id of the calling thread, stable for the thread's life.
int serv_utils_gettid();

// The calling thread's last error number (errno).
int get_last_errorno();
void set_last_errorno(int error);

namespace plexor::debuglog {

enum class Level { Error, Significant, Trace };
using Sink = std::function<void(Level, const std::string&)>;

// Replaces the sink (an empty one restores the system log); returns the old one.
Sink setSink(Sink sink);

}  // namespace plexor::debuglog

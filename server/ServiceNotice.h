#pragma once
// What the server tells a service manager that started it with a notify
// socket (NOTIFY_SOCKET): ready once its client ports listen, stopping when
// a stop begins, and a watchdog beat each time the router has shown it still
// delivers. Without the socket every call does nothing.

#include <chrono>

namespace server::notice {

// Each notice is sent once however often it is called.
void ready();
void stopping();
// One beat; not sent before ready() nor after stopping().
void watchdogBeat();
// The interval the service manager expects beats within, zero when it
// expects none.
std::chrono::microseconds watchdogInterval();

}  // namespace server::notice

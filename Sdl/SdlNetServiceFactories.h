#pragma once
// Assembles the socket layers: the TLS service and the TFTP protocol plug
// into the network service, and the real network service and resolver are
// registered with the runtime set-up, which then creates them (and calls
// their init) in SdlService::initService.

namespace SdlNetServiceFactories {
// TLS and TFTP into the network service; call before one is constructed.
void plugInSocketLayers();
// plugInSocketLayers, then the runtime's factories of both services.
void registerFactories();
}

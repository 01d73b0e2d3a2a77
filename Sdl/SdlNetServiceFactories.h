#pragma once
// Registers the real network service and resolver with the runtime set-up,
// which then creates them (and calls their init) in SdlService::initService.

namespace SdlNetServiceFactories {
void registerFactories();
}

#include "Sdl/SdlNetServiceFactories.h"

#include "Sdl/net/dns/SdlResolverService.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/net/tftp/SdlTftpServerProtocol.h"
#include "Sdl/net/tls/SdlSSLTCP.h"
#include "Sdl/runtime/SdlService.h"

namespace SdlNetServiceFactories {
void plugInSocketLayers()
{
    SdlNetworkService::setSecureServiceCreator(
        [](const SdlProcessId& parent) { return SdlSSLTCPService::create(parent); },
        // A connection runs where its owner does, the router's thread, which
        // alone reads and writes it: only the service, listeners and
        // connectors run on the network service's.
        []() -> std::vector<uint32_t> {
            return {SdlSSLTCPService::myType()->sdlProcessNumber, SdlSSLTCPListener::myType()->sdlProcessNumber,
                    SdlSSLTCPConnector::myType()->sdlProcessNumber};
        });
    SdlNetworkService::addProtocolFactory(&sdlTFTPServerProtocolFactory);
}

void registerFactories()
{
    plugInSocketLayers();
    sdlRuntime().setNetworkServiceFactory(
        [](SdlMsgQueueType type) -> SdlNetworkServiceInterface* { return new SdlNetworkService(type); });
    sdlRuntime().setResolverServiceFactory([]() -> SdlResolverServiceInterface* { return new SdlResolverService(); });
}
}  // namespace SdlNetServiceFactories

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
        []() -> std::vector<uint32_t> {
            return {SdlSSLTCPService::myType()->sdlProcessNumber, SdlSSLTCPListener::myType()->sdlProcessNumber,
                    SdlSSLTCPConnector::myType()->sdlProcessNumber, SdlSSLTCPConnection::myType()->sdlProcessNumber};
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

#include "Sdl/SdlNetServiceFactories.h"

#include "Sdl/SdlNetworkService.h"
#include "Sdl/SdlResolverService.h"
#include "Sdl/SdlService.h"

namespace SdlNetServiceFactories {
void registerFactories()
{
    SdlService::setNetworkServiceFactory(
        [](SdlMsgQueueType type) -> SdlNetworkServiceInterface* { return new SdlNetworkService(type); });
    SdlService::setResolverServiceFactory([]() -> SdlResolverServiceInterface* { return new SdlResolverService(); });
}
}  // namespace SdlNetServiceFactories

#include "Sdl/net/SdlTCP.h"

#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/net/SdlOwnedConnection.h"
#include "Sdl/net/SdlSocketProtocol.h"

namespace {
// Registered at program start so the router knows the numbers.
const bool gTypesRegistered = (SdlTCPService::myType(), SdlTCPListener::myType(), SdlTCPConnector::myType(),
                               SdlTCPConnection::myType(), true);
}  // namespace

// ---- listener ----

void SdlTCPListener::createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    SdlConnectionSetup setup = connectionSetup(fd, peer, local);
    const SdlSocketProtocolFactory* f = SdlNetworkService::getSocketProtocolFactory(setup.protocolName.c_str());
    announceConnection(f && f->onOwnerThread() ? SdlOwnedTCPConnection::create(setup) : SdlTCPConnection::create(setup),
                       setup);
}

// ---- connector ----

void SdlTCPConnector::createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    // The connection reports the family of its addresses.
    int family = peer.get_type() == AF_INET6 ? 10 : 2;
    handOver(SdlTCPConnection::create(connectionSetup(peer, local, family, 6)), family);
}

#include "Sdl/net/SdlTCP.h"

#include <unistd.h>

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
    // The connection tells the owner of itself as it starts: one signal
    // less for every accept.
    const SdlSocketProtocolFactory* f = SdlNetworkService::getSocketProtocolFactory(mProtocolName.c_str());
    if (f && f->closesSilentEnds() && closedSilentEnd(fd, peer)) {
        fd = -1;
        return;
    }
    SdlConnectionSetup setup = connectionSetup(fd, peer, local);
    setup.announces = true;
    const SdlProcessId c =
        f && f->onOwnerThread() ? SdlOwnedTCPConnection::create(setup) : SdlTCPConnection::create(setup);
    if (c.isNull()) close(setup.handle);
}

// ---- connector ----

void SdlTCPConnector::createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    // The connection reports the family of its addresses.
    int family = peer.get_type() == AF_INET6 ? 10 : 2;
    handOver(SdlTCPConnection::create(connectionSetup(peer, local, family, 6)), family);
}

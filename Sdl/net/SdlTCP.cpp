#include "Sdl/net/SdlTCP.h"

#include <unistd.h>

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
    SdlConnectionSetup setup = connectionSetup(fd, peer, local);
    setup.announces = true;
    if (SdlTCPConnection::create(setup).isNull()) close(setup.handle);
}

// ---- connector ----

void SdlTCPConnector::createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local)
{
    // The connection reports the family of its addresses.
    int family = peer.get_type() == AF_INET6 ? 10 : 2;
    handOver(SdlTCPConnection::create(connectionSetup(peer, local, family, 6)), family);
}

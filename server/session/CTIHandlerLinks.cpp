// Links to call-control nodes going out of and back into service: the
// session keeps its copy of the node list current, asks again elsewhere or
// gives up what it had asked of a node whose link goes, and a client that
// reached the server over a link from a node loses its provider with that link.

#include "Sdl/link/SdlLinkSignals.h"
#include "server/session/CTIHandler.h"

void CTIHandler::ready_SdlLinkOOS(SdlSignal& s)
{
    const SdlNodeId node = static_cast<const SdlLinkOOS&>(s).sdlLinkId.nodeId;
    mZQList.NodeOutOfSvc(node);
    reaskCallHandlesOf(node);
    dropCallInfoAskedOf(node);
    if (mIsSdl && mConnHandle.mConnectionPid.nodeId() == node) {
        appError("CTI DVN CBB died -- Provider closing...");
        requestShutdown(CtiHandlerShutdownReason_UnexpectedShutdown, 0);
        nextState(shutting_down());
    }
}

void CTIHandler::ready_SdlLinkISV(SdlSignal& s)
{
    mZQList.NodeInSvc(static_cast<const SdlLinkISV&>(s).sdlLinkId.nodeId);
}

/*
 * Connects the protocol handler of one remote node and application to the local processes that
 * follow the link's status. start() creates the handler on first use, and send() then passes
 * signals to it. sendLinkISV() and sendLinkOOS() tell each registered process of a change through
 * the router, and regProcesses counts how often each process registered. The handler stays in
 * place after stop(), so a later start() can reuse it; the destructor deletes it.
 */
#include "Sdl/link/SdlLink.h"

#include <cstdarg>
#include <cstdio>

#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace {
void linkStateTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void linkStateTrace(const char* format, ...)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    if (!log || !sdlRuntime().trace().on || !(sdlRuntime().trace().dataFlags & SdlSystemLog::traceSdlLinkState)) return;
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    log->sdlLinkStateTrace(text);
}
}  // namespace

SdlLink::SdlLink(unsigned nodeId, unsigned appId, const char* host, int port, SdlLinkControl* parent, uint32_t key)
    : serverFlag(waitsFor(sdlRuntime().nodeId(), sdlRuntime().appId(), nodeId, appId)), remoteServerPort(port),
      mParent(parent), mKey(key)
{
    remoteSdlLinkId.nodeId = nodeId;
    remoteSdlLinkId.appId = appId;
    // The size of 65 keeps at most 64 characters and the terminator; a null host becomes an empty
    // name.
    std::snprintf(remoteHostName, 65, "%s", host ? host : "");
}

SdlLink::~SdlLink()
{
    if (sdlLinkHandler) sdlLinkHandler->deleteLink();
    delete sdlLinkHandler;
    regProcesses.clear();
}

// Compares nodes first and applications only when the nodes are equal. Both ends evaluate this
// with the arguments swapped, so for different pairs exactly one waits: local (1,5) against remote
// (2,3) gives true here, and (2,3) against (1,5) gives false there.
bool SdlLink::waitsFor(unsigned localNode, unsigned localApp, unsigned remoteNode, unsigned remoteApp)
{
    if (remoteNode != localNode) return remoteNode > localNode;
    return remoteApp > localApp;
}

SdlLink::LinkState SdlLink::getLinkState() const
{
    return sdlLinkHandler ? sdlLinkHandler->linkState() : NotStarted;
}

bool SdlLink::start()
{
    if (!sdlLinkHandler) {
        sdlLinkHandler = SdlLinkHandler::create(this, remoteSdlLinkId.nodeId, remoteSdlLinkId.appId, remoteHostName,
                                                remoteServerPort, serverFlag, mParent);
        sdlLinkHandler->start();
    } else if (sdlLinkHandler->linkState() == CloseComplete) {
        sdlLinkHandler->start();
    }
    return true;
}

void SdlLink::stop()
{
    if (sdlLinkHandler) sdlLinkHandler->deleteLink();
}

bool SdlLink::send(SdlSignal* signal) { return sdlLinkHandler && sdlLinkHandler->enqueue(signal); }

void SdlLink::closeConnection(const SdlProcessId& tcpPid) { mParent->closeConnection(tcpPid); }

void SdlLink::notify(bool inService, const SdlProcessId& to)
{
    // Without a router there is nobody to deliver the signal, so none is created.
    if (!sdlRuntime().router()) return;
    SdlLinkStatusSignal* s = inService ? static_cast<SdlLinkStatusSignal*>(new SdlLinkISV())
                                       : static_cast<SdlLinkStatusSignal*>(new SdlLinkOOS());
    s->sdlLinkId = remoteSdlLinkId;
    s->mSenderPid = SdlProcessId(sdlRuntime().nodeId(), sdlRuntime().appId(), kLinkServiceNumber, 1);
    s->mDestinationPid = to;
    s->mPriority = kNormalPriority;
    s->mLinkInstance = 0;
    sdlRuntime().router()->enqueueSignal(s);
}

void SdlLink::sendLinkISV()
{
    // Zero is left for a link that has not yet been in service: after 4294967295 the increment
    // wraps to 0 and the number becomes 1.
    if (++mLinkInstance == 0) mLinkInstance = 1;
    linkStateTrace("<LinkISV> NodeId: %d AppId: %d [%s:%d] Instance: %o", remoteSdlLinkId.nodeId,
                   remoteSdlLinkId.appId, remoteHostName, remoteServerPort, mLinkInstance);
    for (const auto& r : regProcesses) notify(true, r.first);
}

void SdlLink::sendLinkOOS()
{
    linkStateTrace("<LinkOOS> NodeId: %d AppId: %d [%s:%d]", remoteSdlLinkId.nodeId, remoteSdlLinkId.appId,
                   remoteHostName, remoteServerPort);
    for (const auto& r : regProcesses) notify(false, r.first);
}

void SdlLink::registerLinkStatus(const SdlProcessId& pid)
{
    int& count = regProcesses[pid];
    // Only the first registration of a process is answered at once with the current status, and
    // any state other than InService is reported as out of service. Without a handler nothing is
    // sent until the next change.
    if (count == 0 && sdlLinkHandler) notify(sdlLinkHandler->linkState() == InService, pid);
    ++count;
    linkStateTrace("LinkAdmin - registerLinkStatus - Pid: [%d,%d,%d], NodeId: %d regCount: %d", pid.mSdlNodeId,
                   pid.mSdlProcessNumber, pid.mSdlProcessInstance, remoteSdlLinkId.nodeId, count);
}

void SdlLink::unregisterLinkStatus(const SdlProcessId& pid)
{
    auto it = regProcesses.find(pid);
    if (it == regProcesses.end()) {
        linkStateTrace("LinkAdmin - unregisterLinkStatus - No Registration to clean up. - Pid: [%d,%d,%d], NodeId: %d",
                       pid.mSdlNodeId, pid.mSdlProcessNumber, pid.mSdlProcessInstance, remoteSdlLinkId.nodeId);
        return;
    }
    linkStateTrace("LinkAdmin - unregisterLinkStatus - Pid: [%d,%d,%d], NodeId: %d regCount: %d", pid.mSdlNodeId,
                   pid.mSdlProcessNumber, pid.mSdlProcessInstance, remoteSdlLinkId.nodeId, it->second);
    // Registrations are counted, so a process that registered twice stays subscribed after one
    // call (2 to 1) and is removed by the second (1 to 0).
    if (--it->second <= 0) regProcesses.erase(it);
}

// A stopped process loses its entry whatever its count, so later status changes are not sent to
// it.
void SdlLink::processStopped(const SdlProcessId& pid) { regProcesses.erase(pid); }

int SdlLink::registrations(const SdlProcessId& pid) const
{
    auto it = regProcesses.find(pid);
    return it == regProcesses.end() ? 0 : it->second;
}

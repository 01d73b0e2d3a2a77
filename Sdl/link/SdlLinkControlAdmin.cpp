// The link control's administration: links added, removed, started and
// stopped by node and application, their states and host names, the
// processes told of their status, and the shut-down.

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Sdl/link/SdlLink.h"
#include "Sdl/link/SdlLinkControl.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

// This application's own pair is tested first. With local node 5 and application 1, (5,1) gives
// LocalLinkId, (5,0) gives ZeroLinkId and (5,2) is Ok, so two applications of one node may be
// linked. A zero half is refused because matches() reads 0 as a wildcard.
int SdlLinkControl::validateNodeId(unsigned nodeId, unsigned appId) const
{
    if (nodeId == sdlRuntime().nodeId() && appId == sdlRuntime().appId()) return LocalLinkId;
    if (nodeId == 0 || appId == 0) return ZeroLinkId;
    return Ok;
}

// Null stands both for an id that may not be a link and for one not in sdlLinks. The lock is
// recursive, so callers that hold it may call this. remove() deletes links under that lock, so the
// pointer stays good only while the caller keeps the lock.
SdlLink* SdlLinkControl::getValidSdlLink(unsigned nodeId, unsigned appId)
{
    if (validateNodeId(nodeId, appId) != Ok) return nullptr;
    SdlRecursiveMutexGuard g(processMutex());
    auto it = sdlLinks.find(SdlLinkId{nodeId, appId});
    return it == sdlLinks.end() ? nullptr : it->second;
}

int SdlLinkControl::add(unsigned nodeId, unsigned appId, const char* nodeAddress, int port)
{
    char address[1024];
    size_t i = 0;
    // A null address gives an empty string and a long one is cut to 1023 characters, which leaves
    // room for the terminator. The cast to unsigned char is needed because toupper is undefined
    // for negative values.
    for (; nodeAddress && nodeAddress[i] && i < sizeof address - 1; ++i)
        address[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(nodeAddress[i])));
    address[i] = '\0';
    stateTrace("LinkAdmin - Add Sdl Link - NodeId: %d AppId: %d, NodeAddress: %s", nodeId, appId, address);
    const int valid = validateNodeId(nodeId, appId);
    if (valid != Ok) {
        errorTrace("LinkAdmin - add - Invalid LinkId. NodeId: %d, AppId: %d", nodeId, appId);
        return valid;
    }
    // Held from the duplicate test to the insertion, so two callers adding the same id cannot both
    // pass. createSdlLink() does not repeat the test.
    SdlRecursiveMutexGuard g(processMutex());
    if (sdlLinks.count(SdlLinkId{nodeId, appId})) {
        errorTrace("LinkAdmin - add - Duplicate Links. NodeId: %d, AppId: %d", nodeId, appId);
        return DuplicateLinkId;
    }
    return createSdlLink(nodeId, appId, address, port);
}

// A zero half of the pattern fits any value: {0,3} matches {7,3} but not {7,4}, and {0,0} matches
// all links.
bool SdlLinkControl::matches(const SdlLinkId& pattern, const SdlLinkId& link)
{
    return (pattern.nodeId == 0 || pattern.nodeId == link.nodeId) && (pattern.appId == 0 || pattern.appId == link.appId);
}

int SdlLinkControl::createSdlLink(unsigned nodeId, unsigned appId, const char* host, int port)
{
    SdlRecursiveMutexGuard g(processMutex());
    // The counter moves on rather than reusing a freed key, so a late answer or timer for a
    // removed link does not reach a newer one until the numbers wrap. On the wrap it passes over 0
    // and keys still in use.
    do {
        ++mNextLinkKey;
    } while (mNextLinkKey == 0 || mLinkKeys.count(mNextLinkKey));
    SdlLink* link = new SdlLink(nodeId, appId, host, port, this, mNextLinkKey);
    sdlLinks[link->linkId()] = link;
    mLinkKeys[link->key()] = link;
    // Registrations may be older than the link, so the stored patterns are applied now. A process
    // holding both {0,0} and {7,0} is registered twice with link {7,3}, once for each pattern.
    for (const auto& process : monitoringReq)
        for (const auto& pattern : process.second)
            if (matches(pattern.first, link->linkId())) link->registerLinkStatus(process.first);
    return Ok;
}

// Both maps hold plain pointers, so this has to run before the link is deleted. Connections are
// keyed by process id, hence the search by value.
void SdlLinkControl::forgetLink(SdlLink* link)
{
    mLinkKeys.erase(link->key());
    for (auto it = mTCPPid2SdlLinkMap.begin(); it != mTCPPid2SdlLinkMap.end();)
        it = it->second == link ? mTCPPid2SdlLinkMap.erase(it) : std::next(it);
}

int SdlLinkControl::remove(unsigned nodeId, unsigned appId)
{
    stateTrace("LinkAdmin - Remove Sdl Link - NodeId: %d, AppId: %d", nodeId, appId);
    SdlRecursiveMutexGuard g(processMutex());
    SdlLink* link = getValidSdlLink(nodeId, appId);
    if (!link) {
        errorTrace("LinkAdmin - Remove Sdl Link - Invalid Link Id - NodeId: %d, AppId: %d", nodeId, appId);
        return NotFound;
    }
    // The link is stopped while the maps still lead to it, and its key and id are read from it
    // before the delete. The entries in monitoringReq stay, so a link added again under this id
    // gets its watchers back.
    link->stop();
    forgetLink(link);
    sdlLinks.erase(link->linkId());
    delete link;
    return Ok;
}

int SdlLinkControl::startLink(unsigned nodeId, unsigned appId)
{
    if (!activeFlag) return LinkControlNotActive;
    stateTrace("LinkAdmin - Start Sdl Link - NodeId: %d AppId: %d", nodeId, appId);
    SdlRecursiveMutexGuard g(processMutex());
    SdlLink* link = getValidSdlLink(nodeId, appId);
    if (!link) {
        errorTrace("LinkAdmin - Start Sdl Link - Invalid Link Id - NodeId: %d, AppId: %d", nodeId, appId);
        return NotFound;
    }
    // A refusal by the link itself is reported as CouldNotStart, whatever its cause.
    return link->start() ? Ok : CouldNotStart;
}

int SdlLinkControl::stopLink(unsigned nodeId, unsigned appId)
{
    stateTrace("LinkAdmin - Stop Sdl Link - NodeId: %d, AppId: %d", nodeId, appId);
    SdlRecursiveMutexGuard g(processMutex());
    SdlLink* link = getValidSdlLink(nodeId, appId);
    if (!link) {
        errorTrace("LinkAdmin - Stop Sdl Link - Invalid Link Id - NodeId: %d, AppId: %d", nodeId, appId);
        return NotFound;
    }
    link->stop();
    return Ok;
}

bool SdlLinkControl::startAllLinks()
{
    if (!activeFlag) return false;
    SdlRecursiveMutexGuard g(processMutex());
    bool all = true;
    // start() stands on the left of && so that one failed link does not keep the later ones from
    // being started. With no links the result is true.
    for (auto& l : sdlLinks) all = l.second->start() && all;
    return all;
}

void SdlLinkControl::stopAllLinks()
{
    SdlRecursiveMutexGuard g(processMutex());
    for (auto& l : sdlLinks) l.second->stop();
}

// Elements are appended and the caller's list is not cleared. A link counts as Enabled once it has
// a handler, so one still connecting shows as Enabled and OutOfService.
void SdlLinkControl::getAllLinks(std::list<SdlLinkElement>& list)
{
    SdlRecursiveMutexGuard g(processMutex());
    for (auto& l : sdlLinks) {
        SdlLinkElement e;
        e.nodeid = l.first.nodeId;
        e.appid = l.first.appId;
        e.port = l.second->port();
        e.nodename = l.second->hostName();
        e.linkAdminState = l.second->handler() ? Enabled : Disabled;
        e.linkServiceState = l.second->getLinkState() == SdlLink::InService ? InService : OutOfService;
        list.push_back(e);
    }
}

SdlLinkControl::AdminState SdlLinkControl::getLinkAdminState(unsigned nodeId, unsigned appId)
{
    SdlLink* link = getValidSdlLink(nodeId, appId);
    if (!link) return NotProvisioned;
    return link->handler() ? Enabled : Disabled;
}

int32_t SdlLinkControl::getLinkServiceState(uint32_t nodeId, uint32_t appId, uint32_t instance)
{
    SdlRecursiveMutexGuard g(processMutex());
    SdlLink* link = getValidSdlLink(nodeId, appId);
    if (!link) return ServiceStateUnknown;
    if (link->getLinkState() != SdlLink::InService) return OutOfService;
    // Instance 0 asks about the link as such. With the link on instance 3, asking for 0 or 3 gives
    // InService, while 2 gives OutOfService.
    if (instance != 0 && instance != link->instance()) return OutOfService;
    return InService;
}

void SdlLinkControl::getRemoteHostname(unsigned nodeId, unsigned appId, char* buffer, int size)
{
    if (size < 2 || !buffer || validateNodeId(nodeId, appId) != Ok) return;
    // Emptied before the lookup, so an unknown link yields an empty string. The early return above
    // leaves the buffer untouched.
    buffer[0] = '\0';
    SdlRecursiveMutexGuard g(processMutex());
    if (SdlLink* link = getValidSdlLink(nodeId, appId))
        std::snprintf(buffer, static_cast<size_t>(size - 1), "%s", link->hostName());
}

int32_t SdlLinkControl::registerLinkStatus(const SdlProcessId& pid, const SdlLinkId& pattern)
{
    SdlRecursiveMutexGuard g(processMutex());
    // Counted before any link is looked up: NotFound means that no link matches now, yet the
    // registration is kept and createSdlLink() applies it later.
    ++monitoringReq[pid][pattern];
    if (pattern.nodeId != 0 && pattern.appId != 0) {
        SdlLink* link = getValidSdlLink(pattern.nodeId, pattern.appId);
        if (!link) return NotFound;
        link->registerLinkStatus(pid);
        return Ok;
    }
    bool any = false;
    for (auto& l : sdlLinks)
        if (matches(pattern, l.first)) {
            l.second->registerLinkStatus(pid);
            any = true;
        }
    return any ? Ok : NotFound;
}

int32_t SdlLinkControl::unregisterLinkStatus(const SdlProcessId& pid, const SdlLinkId& pattern)
{
    SdlRecursiveMutexGuard g(processMutex());
    auto process = monitoringReq.find(pid);
    if (process == monitoringReq.end()) return NotFound;
    auto entry = process->second.find(pattern);
    if (entry == process->second.end()) return NotFound;
    // Registrations are counted per process and pattern, so two registrations need two calls here
    // before the pattern is gone.
    if (entry->second <= 1)
        process->second.erase(entry);
    else
        --entry->second;
    if (process->second.empty()) monitoringReq.erase(process);
    if (pattern.nodeId != 0 && pattern.appId != 0) {
        SdlLink* link = getValidSdlLink(pattern.nodeId, pattern.appId);
        // The registration has already been taken back at this point; NotFound only says that
        // there is no such link to tell.
        if (!link) return NotFound;
        link->unregisterLinkStatus(pid);
        return Ok;
    }
    for (auto& l : sdlLinks)
        if (matches(pattern, l.first)) l.second->unregisterLinkStatus(pid);
    return Ok;
}

void SdlLinkControl::processStopped(const SdlProcessId& pid)
{
    SdlRecursiveMutexGuard g(processMutex());
    auto process = monitoringReq.find(pid);
    if (process == monitoringReq.end()) return;
    // Drops all patterns of the process whatever their counts, since it will not unregister them
    // itself.
    monitoringReq.erase(process);
    for (auto& l : sdlLinks) l.second->processStopped(pid);
}

const char* SdlLinkControl::returnCodeToString(int code)
{
    static const char* const texts[] = {"Ok",
                                        "LocalLinkId",
                                        "ZeroLinkId",
                                        "DuplicateLinkId",
                                        "DuplicateNodeAddress",
                                        "EntryNotFound",
                                        "InvalidNodeAddress",
                                        "CouldNotStart",
                                        "SendFailed",
                                        "AlreadyActive",
                                        "LinkControlNotActive"};
    if (code > 0 || code < -10) return "SdlLinkControl::returnCodeToString - Unknown return Code";
    // The codes run from 0 down to -10, so the negated code is the index: -5 gives
    // "EntryNotFound". A new code needs a text in the same order and a wider range test above.
    return texts[-code];
}

const char* SdlLinkControl::adminStateToString(AdminState state)
{
    static const char* const texts[] = {"Enabled", "Disabled", "NotProvisioned"};
    // The enumerators index the table directly, so texts and enumerators must keep the same order.
    if (state < 0 || state > NotProvisioned) return "SdlLinkControl::adminStateToString - Unknown admin state";
    return texts[state];
}

const char* SdlLinkControl::serviceStateToString(ServiceState state)
{
    static const char* const texts[] = {"InService", "OutOfService", "ServiceStateUnknown"};
    if (state < 0 || state > ServiceStateUnknown)
        return "SdlLinkControl::serviceStateToString - Unknown service state";
    return texts[state];
}

void SdlLinkControl::shutdown()
{
    {
        SdlRecursiveMutexGuard g(processMutex());
        mShutdown = true;
        for (auto& l : sdlLinks) l.second->stop();
        // These connections have not been matched to a link yet, so stopping the links does not
        // close them.
        for (auto& w : mWaitingConnectionMap) sendClose(w.second.mSenderPid);
        mWaitingConnectionMap.clear();
        if (!mListenPID.isNull()) sendClose(mListenPID);
        SdlPollReqTimer pt;
        stopTimer(pt);
        SdlListenTimer lt;
        stopTimer(lt);
        sdlRuntime().dropLinkControl(this);
    }
    // Called after the guard's block has ended, so this function no longer holds the process lock
    // while the process stops.
    stopProcess();
}

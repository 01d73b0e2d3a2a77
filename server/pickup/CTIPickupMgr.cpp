#include "server/pickup/CTIPickupMgr.h"

#include <algorithm>
#include <mutex>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "server/base/ProcessMaking.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLinePark.h"

namespace {
constexpr uint32_t kTraceDetailed = 0x400800;
constexpr const char* kDbName = "Db";
constexpr const char* kDeletedAction = "D";
constexpr size_t kInitialGroups = 2;

CCtiApiLineDNPartition keyOf(const CCtiApiCtiLineDir& dn, const CCtiApiPartition& partition)
{
    CCtiApiLineDNPartition key;
    key.mLineDN = dn;
    key.mLinePartition = partition;
    return key;
}

template <class Request>
CCtiApiLineDNPartition keyOf(const Request& r)
{
    return keyOf(r.mPickupGroupDN, r.mPickupGroupPartition);
}

void removeAll(std::vector<SdlProcessId>& list, const SdlProcessId& pid)
{
    list.erase(std::remove(list.begin(), list.end(), pid), list.end());
}

bool contains(const std::vector<SdlProcessId>& list, const SdlProcessId& pid)
{
    return std::find(list.begin(), list.end(), pid) != list.end();
}
}  // namespace

const SdlState& CTIPickupMgr::started() { return managerState<"started">(); }
const SdlState& CTIPickupMgr::ready() { return managerState<"ready">(); }
const SdlState& CTIPickupMgr::shutting_down() { return managerState<"shutting_down">(); }

const SdlProcessType& CTIPickupMgr::myType() { return managerProcessType<CTIPickupMgr>("CTIPickupMgr"); }

SdlStateMachine<CTIPickupMgr>& CTIPickupMgr::FSM()
{
    return managerStateMachine<CTIPickupMgr>("CTIPickupMgr", [](auto& f) {
        typedef CTIPickupMgr C;
        typedef SdlStateRow<C> R;
        f.rows({
            R(ready(), CtiProviderPickupNotificationRegisterRequest::myType.id,
              &C::ready_CtiProviderPickupNotificationRegisterRequest),
            R(ready(), CtiProviderPickupNotificationUnRegisterRequest::myType.id,
              &C::ready_CtiProviderPickupNotificationUnRegisterRequest),
            R(ready(), CtiProviderPickupAlertNotify::myType.id, &C::ready_CtiProviderPickupAlertNotify),
            R(ready(), DbPickupGroupUpdtRes::myType.id, &C::ready_DbPickupGroupUpdtRes),
            R(ready(), CtiClearSubscriptions::myType.id, &C::ready_CtiClearSubscriptions),
            R(ready(), CtiPickupGroupUpdatedFromDbNotify::myType.id, &C::ready_CtiPickupGroupUpdatedFromDbNotify),
            R(ready(), SdlLinkOOS::myType.id, &C::ready_SdlLinkOOS),
            R(ready(), SdlLinkISV::myType.id, &C::ready_SdlLinkISV),
            R(ready(), kAllSignals, SdlSignalFate::discard),
            R(shutting_down(), kAllSignals, SdlSignalFate::discard),
        });
    });
}

SdlProcessId CTIPickupMgr::create(const SdlProcessId& parent)
{
    return makeManagerProcess<CTIPickupMgr>(parent, [&] {
        FSM();
        return new CTIPickupMgr(parent);
    });
}

CTIPickupMgr::CTIPickupMgr(const SdlProcessId& parent) : SdlProcess(myType(), parent)
{
    mPickupGroupDNPartToCtiHandlerPids.max_load_factor(1.0f);
    mPickupGroupDNPartToCtiHandlerPids.rehash(kInitialGroups);
    CtiTrace.mProcessPtr = this;
}

template <class... Parts>
void CTIPickupMgr::traceDetailed(const Parts&... parts)
{
    CtiTrace.mProcessId = processId();
    CtiTrace.mSdiTraceDetailed = true;
    (CtiTrace << ... << parts);
    WriteTraceToFile(CtiTrace);
}

void CTIPickupMgr::logDetailed(const char* text)
{
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->appTrace(this, kTraceDetailed, text);
}

void CTIPickupMgr::sendDbRequest(bool subscription, const Requester& by, DbPickupReqType req,
                                 const CCtiApiLineDNPartition& key)
{
    DbPickupGroupUpdtReq update;
    update.subscription = subscription;
    update.asyncResp = by.asyncResp;
    update.ctiHandlerPid = by.pid;
    update.req = req;
    update.dn = key.mLineDN;
    update.dnPartition = key.mLinePartition;
    output(update, SdlProcessId(kDbName), kNormalPriority);
}

void CTIPickupMgr::answerRegister(const Requester& to, uint32_t result)
{
    CtiProviderPickupNotificationRegisterResponse res;
    res.mAsyncResp = to.asyncResp;
    res.mCtiHandlerPid = to.pid;
    res.mResult = result;
    output(res, to.pid, kNormalPriority);
}

void CTIPickupMgr::answerUnregister(const Requester& to, uint32_t result)
{
    CtiProviderPickupNotificationUnRegisterResponse res;
    res.mAsyncResp = to.asyncResp;
    res.mResult = result;
    output(res, to.pid, kNormalPriority);
}

// Whatever the node had recorded before goes: an empty group clears all.
void CTIPickupMgr::clearSubscriptionsFromDb()
{
    sendDbRequest(false, Requester(), DbPickupReq_None, CCtiApiLineDNPartition());
    traceDetailed("clearSubscriptionsFromDb : ", "Entry removed from DB");
}

void CTIPickupMgr::StartTransition(SdlSignal&)
{
    clearSubscriptionsFromDb();
    nextState(ready());
}

// The first registration for a group is answered once the database has
// recorded it; registrations that join while it is outstanding wait for
// the same answer.
void CTIPickupMgr::ready_CtiProviderPickupNotificationRegisterRequest(SdlSignal& s)
{
    const auto& req = static_cast<const CtiProviderPickupNotificationRegisterRequest&>(s);
    const CCtiApiLineDNPartition key = keyOf(req);
    const Requester by{req.mCtiHandlerPid, req.mAsyncResp};
    auto it = mPickupGroupDNPartToCtiHandlerPids.find(key);
    if (it == mPickupGroupDNPartToCtiHandlerPids.end()) {
        sendDbRequest(true, by, DbPickupReq_Register, key);
        PickupGroup& group = mPickupGroupDNPartToCtiHandlerPids[key];
        group.members.push_back(by.pid);
        group.pending = true;
        group.recording = by;
        group.waiting.push_back(by);
        logDetailed("CTIPickupMgr::ready_CtiProviderPickupNotificationRegisterRequest: Entry added in DB and Hashmap");
        return;
    }
    PickupGroup& group = it->second;
    logDetailed("ProcessCTIPickupMgr - Found the entry");
    const bool found = contains(group.members, by.pid);
    if (found) logDetailed("ProcessCTIPickupMgr - Found the PID");
    else group.members.push_back(by.pid);
    traceDetailed("ProcessCTIPickupMgr - isFound = ", found ? 1 : 0);
    if (!found && group.pending) {
        group.waiting.push_back(by);
        return;
    }
    answerRegister(by, found ? kAlreadyRegistered : 0);
}

// A session that is not a member is told so, whoever else is.
void CTIPickupMgr::ready_CtiProviderPickupNotificationUnRegisterRequest(SdlSignal& s)
{
    const auto& req = static_cast<const CtiProviderPickupNotificationUnRegisterRequest&>(s);
    const CCtiApiLineDNPartition key = keyOf(req);
    const Requester by{req.mCtiHandlerPid, req.mAsyncResp};
    auto it = mPickupGroupDNPartToCtiHandlerPids.find(key);
    if (it == mPickupGroupDNPartToCtiHandlerPids.end()) {
        answerUnregister(by, kNotRegistered);
        return;
    }
    logDetailed("ProcessCTIPickupMgr - Found the entry");
    std::vector<SdlProcessId>& members = it->second.members;
    if (!contains(members, by.pid)) {
        answerUnregister(by, kNotRegistered);
        return;
    }
    removeAll(members, by.pid);
    if (!members.empty()) {
        answerUnregister(by, 0);
        return;
    }
    mPickupGroupDNPartToCtiHandlerPids.erase(it);
    sendDbRequest(false, by, DbPickupReq_Unregister, key);
    traceDetailed("ready_CtiProviderPickupNotificationRegisterRequest: ",
                  "CTIPickupMgr::ready_CtiProviderPickupNotificationRegisterRequest: Entry removed from DB");
}

void CTIPickupMgr::ready_DbPickupGroupUpdtRes(SdlSignal& s)
{
    const auto& res = static_cast<const DbPickupGroupUpdtRes&>(s);
    switch (res.req) {
    case DbPickupReq_Register:
        finishRecording(res);
        return;
    case DbPickupReq_Unregister:
        answerUnregister({res.ctiHandlerPid, res.asyncResp}, res.mResult);
        return;
    default:
        return;
    }
}

// A group the database could not record is forgotten, and every
// registration that waited for it fails with the database's result.
void CTIPickupMgr::finishRecording(const DbPickupGroupUpdtRes& res)
{
    const Requester recording{res.ctiHandlerPid, res.asyncResp};
    auto it = mPickupGroupDNPartToCtiHandlerPids.find(keyOf(res.dn, res.dnPartition));
    if (it == mPickupGroupDNPartToCtiHandlerPids.end() || !it->second.pending ||
        !(it->second.recording == recording)) {
        answerRegister(recording, res.mResult);
        return;
    }
    const std::vector<Requester> waiting = std::move(it->second.waiting);
    if (res.mResult != 0) {
        mPickupGroupDNPartToCtiHandlerPids.erase(it);
    } else {
        it->second.pending = false;
        it->second.waiting.clear();
    }
    for (const Requester& r : waiting) answerRegister(r, res.mResult);
}

void CTIPickupMgr::ready_CtiProviderPickupAlertNotify(SdlSignal& s)
{
    const auto& alert = static_cast<const CtiProviderPickupAlertNotify&>(s);
    auto it = mPickupGroupDNPartToCtiHandlerPids.find(keyOf(alert.mCallPickupGroupNumber, alert.mCallPickupGroupPartition));
    if (it == mPickupGroupDNPartToCtiHandlerPids.end()) {
        traceDetailed("ready_CtiProviderPickupAlertNotify : ",
                      "CTIPickupMgr::CtiProviderPickupAlertNotify No CTI handler found to send PickupAlertNotify");
        return;
    }
    for (const SdlProcessId& session : it->second.members) output(s, session, kNormalPriority);
}

// A closing session leaves every group; groups left empty are cleared in
// the database and removed after the walk.
void CTIPickupMgr::ready_CtiClearSubscriptions(SdlSignal& s)
{
    const SdlProcessId closing = static_cast<const CtiClearSubscriptions&>(s).mCtiHandlerPid;
    std::vector<CCtiApiLineDNPartition> emptied;
    for (auto& [key, group] : mPickupGroupDNPartToCtiHandlerPids) {
        traceDetailed("ready_CtiClearSubscriptions: ", "DN/Part = ", key.mLineDN.c_str(), " / ",
                      key.mLinePartition.c_str());
        std::erase_if(group.waiting, [&](const Requester& r) { return r.pid == closing; });
        const std::vector<SdlProcessId> members = group.members;
        for (const SdlProcessId& member : members) {
            traceDetailed("ready_CtiClearSubscriptions: ", "Iterating CTIhandlerPids List ");
            if (member != closing) continue;
            removeAll(group.members, closing);
            if (group.members.empty()) {
                emptied.push_back(key);
                sendDbRequest(false, Requester{closing, 0}, DbPickupReq_None, key);
                traceDetailed("ready_CtiClearSubscriptions: ",
                              "Removing Entry from DB AS there is not pid for this dn/part = ", key.mLineDN.c_str(),
                              " / ", key.mLinePartition.c_str());
            }
            break;
        }
    }
    traceDetailed("ready_CtiClearSubscriptions: ", "Done Cleaning");
    for (const CCtiApiLineDNPartition& key : emptied) {
        traceDetailed("ready_CtiClearSubscriptions: ", "Delete DN/PART = ", key.mLineDN.c_str(), " / ",
                      key.mLinePartition.c_str());
        mPickupGroupDNPartToCtiHandlerPids.erase(key);
    }
}

// A deleted group is cleared in the database under its old number, so the
// other groups of the node keep their subscriptions; a renumbered one under
// its new number, which the database now holds.
void CTIPickupMgr::ready_CtiPickupGroupUpdatedFromDbNotify(SdlSignal& s)
{
    const auto& notice = static_cast<const CtiPickupGroupUpdatedFromDbNotify&>(s);
    const bool deleted = notice.mActionType == kDeletedAction;
    const uint32_t reason = deleted ? kGroupDeleted : kGroupChanged;
    const CCtiApiLineDNPartition oldKey = keyOf(notice.mOldDNorPath, notice.mOldPartition);
    auto it = mPickupGroupDNPartToCtiHandlerPids.find(oldKey);
    if (it == mPickupGroupDNPartToCtiHandlerPids.end()) return;
    const bool renumbered = !deleted && !notice.mNewDNorPath.isEmpty();
    sendDbRequest(false, Requester(), DbPickupReq_None,
                  renumbered ? keyOf(notice.mNewDNorPath, notice.mNewPartition) : oldKey);
    traceDetailed("ready_CtiPickupGroupUpdatedFromDbNotify: ",
                  "CTIPickupMgr::ready_CtiPickupGroupUpdatedFromDbNotify: Entry removed from DB");
    for (const SdlProcessId& session : it->second.members) {
        CtiProviderPickupNotificationRegistrationClosedEvent closed;
        closed.mPickupGroupDN = notice.mOldDNorPath;
        closed.mPickupGroupPartition = notice.mOldPartition;
        closed.mReason = reason;
        output(closed, session, kNormalPriority);
    }
    mPickupGroupDNPartToCtiHandlerPids.erase(it);
}

void CTIPickupMgr::ready_SdlLinkOOS(SdlSignal&) {}
void CTIPickupMgr::ready_SdlLinkISV(SdlSignal&) {}

#include "server/parkmgr/CTICallParkManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "server/base/ProcessMaking.h"
#include "db/MmmanService.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStation.h"

using namespace parkmgr;

namespace {
constexpr uint32_t kDetailedMask = 0x400800;
constexpr uint32_t kErrorMask = 0x10800;
constexpr uint32_t kCallControlApp = 100;
constexpr const char* kParkProcess = "CallParkManager";
constexpr const char* kDbName = "Db";
constexpr const char* kManagerName = "Plexor";
constexpr size_t kDnChars = 49;
constexpr size_t kPartitionChars = 64;

template <size_t N>
std::string textOf(const char* s)
{
    return std::string(s, strnlen(s, N));
}

SdlProcessId parkProcessOf(uint32_t node) { return SdlProcessId(node, kCallControlApp, kParkProcess, 0, 1); }
}  // namespace

// ---------------------------------------------------------------- the node list

void CtiParkMonitoringNodeList::setNodeStatus(uint32_t node, CtiParkLineSubscription status, bool active)
{
    auto it = mParkLineNodeList.find(node);
    if (it == mParkLineNodeList.end()) return;
    it->second.mStatus = status;
    it->second.mNodeActive = active;
}

void CtiParkMonitoringNodeList::handleNodeISV(uint32_t node)
{
    CtiParkLineNode& n = mParkLineNodeList[node];
    n.mNode = node;
    n.mNodeActive = true;
}

CtiParkLineSubscription CtiParkMonitoringNodeList::getParkLineMonitoringSubscriptionStatus(uint32_t node) const
{
    auto it = mParkLineNodeList.find(node);
    return it == mParkLineNodeList.end() ? ParkLineMonitoringSubscription_None : it->second.mStatus;
}

bool CtiParkMonitoringNodeList::isNodeActive(uint32_t node) const
{
    auto it = mParkLineNodeList.find(node);
    return it != mParkLineNodeList.end() && it->second.mNodeActive;
}

bool CtiParkMonitoringNodeList::anyParkDNMonitoringSubscription() const
{
    return std::any_of(mParkLineNodeList.begin(), mParkLineNodeList.end(),
                       [](const auto& n) { return n.second.mStatus == ParkLineMonitoringSubscription_Successful; });
}

std::vector<uint32_t> CtiParkMonitoringNodeList::getNodeList() const
{
    std::vector<uint32_t> out;
    for (const auto& [node, n] : mParkLineNodeList) out.push_back(node);
    return out;
}

// ---------------------------------------------------------------- the process

const SdlState& CTICallParkManager::initializing() { return managerState<"initializing">(); }
const SdlState& CTICallParkManager::ready() { return managerState<"ready">(); }

const SdlProcessType& CTICallParkManager::myType()
{
    return managerProcessType<CTICallParkManager>("CTICallParkManager");
}

SdlStateMachine<CTICallParkManager>& CTICallParkManager::FSM()
{
    return managerStateMachine<CTICallParkManager>("CTICallParkManager", [](auto& f) {
        typedef CTICallParkManager C;
        typedef SdlStateRow<C> R;
        f.rows({
            R(initializing(), CtiCallParkRetrieveParkDNRes::myType.id, &C::initializing_CtiCallParkRetrieveParkDNRes),
            R(initializing(), SdlLinkOOS::myType.id, &C::star_SdlLinkOOS),
            R(initializing(), SdlLinkISV::myType.id, &C::star_SdlLinkISV),
            R(initializing(), kAllSignals, SdlSignalFate::save),
            R(ready(), CtiCallParkRetrieveParkDNReq::myType.id, &C::ready_CtiCallParkRetrieveParkDNReq),
            R(ready(), CtiRegisterParkDNMonitorReq::myType.id, &C::ready_CtiRegisterParkDNMonitorReq),
            R(ready(), CtiUnRegisterParkDNMonitorReq::myType.id, &C::ready_CtiUnRegisterParkDNMonitorReq),
            R(ready(), CtiCallParkNotify::myType.id, &C::ready_CtiCallParkNotify),
            R(ready(), CtiDbChangeNotify::myType.id, &C::ready_CtiDbChangeNotify),
            R(ready(), SdlLinkOOS::myType.id, &C::star_SdlLinkOOS),
            R(ready(), SdlLinkISV::myType.id, &C::star_SdlLinkISV),
        });
    });
}

SdlProcessId CTICallParkManager::create(const SdlProcessId& parent)
{
    return makeManagerProcess<CTICallParkManager>(SdlProcessId(0, 0), [&] {
        FSM();
        return new CTICallParkManager(parent);
    });
}

CTICallParkManager::CTICallParkManager(const SdlProcessId& parent)
    : SdlProcess(myType(), parent), mCtiParkLineList([](uint32_t mask, const std::string& text) {
          if (SdlSystemLog* log = sdlRuntime().systemLog()) log->appTrace(nullptr, mask, text.c_str());
      })
{
}

void CTICallParkManager::traceDetailed(const std::string& text)
{
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->appTrace(this, kDetailedMask, text.c_str());
}

void CTICallParkManager::traceError(const std::string& text)
{
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->appTrace(this, kErrorMask, text.c_str());
}

size_t CTICallParkManager::storedNotices() const
{
    size_t n = 0;
    for (const auto& [node, calls] : mNodeToNotifyEventList) n += calls.size();
    return n;
}

void CTICallParkManager::StartTransition(SdlSignal&)
{
    mGlobalCallParkEnabled = MmmanService::getGlobalCallPark();
    traceDetailed(std::string("ProcessCTICallParkManager - mGlobalCallParkEnabled=") +
                  (mGlobalCallParkEnabled ? "1" : "0"));
    registerLinkStatus(SdlLinkId{0, kCallControlApp});
    InitCallParkDNMap();
    nextState(initializing());
}

void CTICallParkManager::InitCallParkDNMap()
{
    traceDetailed("ProcessCTICallParkManager - InitCallParkDNMap");
    CtiCallParkRetrieveParkDNReq req;
    req.mEnumerationHandle = 0;
    req.mNumDevices = kPageRows;
    output(req, SdlProcessId(kDbName), kNormalPriority);
}

void CTICallParkManager::ReInitCallParkDNMap()
{
    traceDetailed("ProcessCTICallParkManager - ReInitCallParkDNMap");
    mCtiParkLineList.clear();
    InitCallParkDNMap();
    nextState(initializing());
}

// A failed read comes as one page with its result and no more after it:
// the map stays empty until the next change notice reads again.
void CTICallParkManager::initializing_CtiCallParkRetrieveParkDNRes(SdlSignal& s)
{
    const auto& page = static_cast<const CtiCallParkRetrieveParkDNRes&>(s);
    traceDetailed("ProcessCTICallParkManager::initializing_CtiCallParkRetrieveParkDNRes");
    if (page.mResult != 0) {
        traceError("ProcessCTICallParkManager::initializing_CtiCallParkRetrieveParkDNRes got error from DB");
        if (!page.mbMore) nextState(ready());
        return;
    }
    const uint32_t rows = std::min(page.mNumDevices, kPageRows);
    for (uint32_t i = 0; i < rows; ++i)
        mCtiParkLineList.loadRow(page.mNodeIdList[i], textOf<kDnChars>(page.mParkDNList[i]),
                                 textOf<kPartitionChars>(page.mPartitionList[i]), page.mUniqueIdentifierList[i]);
    if (rows == 0 || !page.mbMore) nextState(ready());
}

void CTICallParkManager::ready_CtiDbChangeNotify(SdlSignal& s)
{
    traceDetailed("ProcessCTICallParkManager - ready_CtiDbChangeNotify");
    if (static_cast<const CtiDbChangeNotify&>(s).mChangeNotifyType != DbChangeNotify_ParkDN) {
        traceDetailed("ProcessCTICallParkManager::ready_CtiDbChangeNotify unknown change notification type");
        return;
    }
    ReInitCallParkDNMap();
    CtiDbChangeNotify forward;
    forward.mChangeNotifyType = DbChangeNotify_ParkDN;
    output(forward, SdlProcessId(kManagerName), kNormalPriority);
}

// A request for no rows a page is read as a whole page, as "Db" reads it.
void CTICallParkManager::ready_CtiCallParkRetrieveParkDNReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiCallParkRetrieveParkDNReq&>(s);
    traceDetailed("ProcessCTICallParkManager::ready_CtiCallParkRetrieveParkDNReq");
    const uint32_t perPage = req.mNumDevices == 0 ? kPageRows : std::min(req.mNumDevices, kPageRows);
    auto it = mCtiParkLineList.entries().begin();
    const auto end = mCtiParkLineList.entries().end();
    do {
        CtiCallParkRetrieveParkDNRes page;
        page.mEnumerationHandle = req.mEnumerationHandle;
        uint32_t n = 0;
        for (; it != end && n < perPage; ++it, ++n) {
            const CtiParkLineEntry& e = it->second;
            page.mParkDNList[n] = static_cast<const char*>(e.mParkDN);
            page.mNodeIdList[n] = e.mSdlNodeId;
            page.mPartitionList[n] = static_cast<const char*>(e.mPartition);
            page.mUniqueIdentifierList[n] = e.mUniqueIdentifier;
        }
        page.mNumDevices = n;
        page.mbMore = it != end;
        output(page, s.mSenderPid, kNormalPriority);
    } while (it != end);
}

// ---------------------------------------------------------------- monitoring

CtiCallParkCode CTICallParkManager::codeOf(const CtiParkLineEntry& e) const
{
    return CtiCallParkCode(textOf<kPartitionChars>(e.mPartition), textOf<kDnChars>(e.mParkDN));
}

CtiCallParkCode CTICallParkManager::codeOf(const CCtiApiPartyDnInfo& party) const
{
    return CtiCallParkCode(textOf<kPartitionChars>(party.partition), textOf<kDnChars>(party.dn));
}

const std::vector<CTIInt>& CTICallParkManager::registrationsOf(const CtiCallParkCode& code) const
{
    static const std::vector<CTIInt> none;
    auto it = mParkLineCtiInt.find(code);
    return it == mParkLineCtiInt.end() ? none : it->second;
}

template <class Pick, class Each>
void CTICallParkManager::forEntries(Pick pick, Each each) const
{
    for (const auto& [key, e] : mCtiParkLineList.entries()) {
        if (!pick(e)) continue;
        for (const CTIInt& r : registrationsOf(codeOf(e))) each(r);
    }
}

void CTICallParkManager::sendLineInServiceEvent(const SdlProcessId& destination, const CCtiApiLineHandle& line)
{
    traceDetailed("CTICallParkManager::ready_sendLineInServiceEvent");
    CtiLineInServiceNotify n;
    n.lineHandle = line;
    output(n, destination, kNormalPriority);
}

bool CTICallParkManager::sendParkDNSubscription(uint32_t node, bool markSubscribed)
{
    traceDetailed("CTICallParkManager::sendParkDNSubscription");
    if (!mParkMonitoringNodeList.isNodeActive(node)) return false;
    CtiSubscribeForParkDNMonitoringInd ind;
    ind.mCtiCallParkMgrPID = processId();
    output(ind, parkProcessOf(node), kNormalPriority);
    if (markSubscribed) mParkMonitoringNodeList.setNodeStatus(node, ParkLineMonitoringSubscription_Successful, true);
    return true;
}

void CTICallParkManager::sendParkDNUnSubscription(uint32_t node)
{
    traceDetailed("CTICallParkManager::sendParkDNUnSubscription");
    output(CtiUnSubscribeForParkDNMonitoringInd(), parkProcessOf(node), kNormalPriority);
}

void CTICallParkManager::replayStored(const CtiCallParkCode& code, const CTIInt& to)
{
    for (auto& [node, calls] : mNodeToNotifyEventList)
        for (auto& [handle, notice] : calls) {
            if (!(codeOf(notice->mCalledPartyInfo) == code)) continue;
            notice->mLineHandle = to.mLineHandle;
            notice->mParkEventType = ParkedCall_Existing;
            output(*notice, to.mCtiInterface, kNormalPriority);
            return;
        }
}

void CTICallParkManager::ready_CtiRegisterParkDNMonitorReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiRegisterParkDNMonitorReq&>(s);
    traceDetailed("ProcessCTICallParkManager - ready_CtiRegisterParkDNMonitorReq");
    const std::string dn = textOf<kDnChars>(req.mParkDNToMonitor);
    const std::string partition = textOf<kPartitionChars>(req.mParkPartition);
    const CtiParkLineEntry* entry = mCtiParkLineList.find(mCtiParkLineList.createKey(partition, dn));
    CtiRegisterParkDNMonitorRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mLineHandle = req.mLineHandle;
    if (!entry || !entry->mActive) {
        res.mResult = kNotAParkNumber;
        output(res, s.mSenderPid, kNormalPriority);
        return;
    }
    const CtiCallParkCode code(partition, dn);
    const CTIInt r{req.mCtiInterface, req.mLineHandle};
    mParkLineCtiInt[code].push_back(r);
    mLineHandleToParkLineMap[req.mLineHandle] = code;
    res.mResult = 0;
    output(res, s.mSenderPid, kNormalPriority);

    if (!mGlobalCallParkEnabled) {
        const uint32_t node = entry->mSdlNodeId;
        switch (mParkMonitoringNodeList.getParkLineMonitoringSubscriptionStatus(node)) {
        case ParkLineMonitoringSubscription_Successful:
            sendLineInServiceEvent(r.mCtiInterface, r.mLineHandle);
            replayStored(code, r);
            break;
        case ParkLineMonitoringSubscription_None:
            if (sendParkDNSubscription(node, true)) sendLineInServiceEvent(r.mCtiInterface, r.mLineHandle);
            break;
        default:
            break;
        }
        return;
    }
    if (mParkMonitoringNodeList.anyParkDNMonitoringSubscription()) {
        sendLineInServiceEvent(r.mCtiInterface, r.mLineHandle);
        replayStored(code, r);
        return;
    }
    bool told = false;
    for (uint32_t node : mParkMonitoringNodeList.getNodeList()) {
        if (mParkMonitoringNodeList.getParkLineMonitoringSubscriptionStatus(node) != ParkLineMonitoringSubscription_None)
            continue;
        if (sendParkDNSubscription(node, true) && !told) {
            sendLineInServiceEvent(r.mCtiInterface, r.mLineHandle);
            told = true;
        }
    }
}

void CTICallParkManager::ready_CtiUnRegisterParkDNMonitorReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiUnRegisterParkDNMonitorReq&>(s);
    traceDetailed("ProcessCTICallParkManager::ready_CtiUnRegisterParkDNMonitorReq ");
    CtiUnRegisterParkDNMonitorRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mLineHandle = req.mLineHandle;
    auto found = mLineHandleToParkLineMap.find(req.mLineHandle);
    if (found == mLineHandleToParkLineMap.end()) {
        res.mResult = kNoRegistration;
        output(res, s.mSenderPid, kNormalPriority);
        return;
    }
    auto list = mParkLineCtiInt.find(found->second);
    if (list != mParkLineCtiInt.end()) {
        const CTIInt r{req.mCtiInterface, req.mLineHandle};
        std::erase(list->second, r);
        if (list->second.empty()) mParkLineCtiInt.erase(list);
    }
    mLineHandleToParkLineMap.erase(found);
    if (mLineHandleToParkLineMap.empty()) {
        for (uint32_t node : mParkMonitoringNodeList.getNodeList()) {
            if (!mParkMonitoringNodeList.isNodeActive(node)) continue;
            sendParkDNUnSubscription(node);
            mParkMonitoringNodeList.setNodeStatus(node, ParkLineMonitoringSubscription_None, true);
        }
        mNodeToNotifyEventList.clear();
    }
    res.mResult = 0;
    output(res, s.mSenderPid, kNormalPriority);
}

// Stored under the node of its sender, whatever the notice says of itself.
void CTICallParkManager::ready_CtiCallParkNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiCallParkNotify&>(s);
    traceDetailed("ProcessCTICallParkManager - ready_CtiCallParkNotify");
    if (!mLineHandleToParkLineMap.empty()) {
        const uint32_t node = s.mSenderPid.nodeId();
        switch (n.mParkEventType) {
        case ParkedCall_New:
        case ParkedCall_Existing: {
            CallNotices& calls = mNodeToNotifyEventList[node];
            if (!calls.contains(n.mCallHandle))
                calls[n.mCallHandle].reset(static_cast<CtiCallParkNotify*>(n.createCopy()));
            break;
        }
        case ParkedCall_Disc:
        case ParkedCall_Reversion:
        case ParkedCall_Retrieve:
            if (auto it = mNodeToNotifyEventList.find(node); it != mNodeToNotifyEventList.end())
                it->second.erase(n.mCallHandle);
            break;
        default:
            break;
        }
    }
    const std::vector<CTIInt> to = registrationsOf(codeOf(n.mCalledPartyInfo));
    if (to.empty()) return;
    std::unique_ptr<CtiCallParkNotify> relay(static_cast<CtiCallParkNotify*>(n.createCopy()));
    for (const CTIInt& r : to) {
        relay->mLineHandle = r.mLineHandle;
        output(*relay, r.mCtiInterface, kNormalPriority);
    }
}

void CTICallParkManager::star_SdlLinkOOS(SdlSignal& s)
{
    const uint32_t node = static_cast<const SdlLinkOOS&>(s).sdlLinkId.nodeId;
    traceDetailed("ProcessCTICallParkManager::star_SdlLinkOOS Node[" + std::to_string(node) + "]");
    if (auto it = mNodeToNotifyEventList.find(node); it != mNodeToNotifyEventList.end()) {
        for (auto& [handle, notice] : it->second)
            for (const CTIInt& r : registrationsOf(codeOf(notice->mCalledPartyInfo))) {
                notice->mLineHandle = r.mLineHandle;
                notice->mParkEventType = ParkedCall_Disc;
                output(*notice, r.mCtiInterface, kNormalPriority);
            }
        mNodeToNotifyEventList.erase(it);
    }
    mParkMonitoringNodeList.handleNodeOOS(node);
    if (mLineHandleToParkLineMap.empty()) return;
    const bool allAffected = mGlobalCallParkEnabled && !mParkMonitoringNodeList.anyParkDNMonitoringSubscription();
    forEntries(
        [&](const CtiParkLineEntry& e) { return mGlobalCallParkEnabled ? allAffected : e.mSdlNodeId == node; },
        [&](const CTIInt& r) {
            CtiLineOutOfServiceNotify oos;
            oos.lineHandle = r.mLineHandle;
            oos.outOfServiceReason = CtiOutOfService_CallControlFailure;
            output(oos, r.mCtiInterface, kNormalPriority);
        });
}

void CTICallParkManager::star_SdlLinkISV(SdlSignal& s)
{
    const uint32_t node = static_cast<const SdlLinkISV&>(s).sdlLinkId.nodeId;
    traceDetailed("ProcessCTICallParkManager::star_SdlLinkISV Node[" + std::to_string(node) + "]");
    mParkMonitoringNodeList.handleNodeISV(node);
    if (!mLineHandleToParkLineMap.empty() && sendParkDNSubscription(node, false)) handleNodeISV(node);
}

void CTICallParkManager::handleNodeISV(uint32_t node)
{
    traceDetailed("ProcessCTICallParkManager - handleNodeISV nodeId=" + std::to_string(node));
    auto tell = [&](const CTIInt& r) { sendLineInServiceEvent(r.mCtiInterface, r.mLineHandle); };
    if (mGlobalCallParkEnabled) {
        if (!mParkMonitoringNodeList.anyParkDNMonitoringSubscription())
            forEntries([](const CtiParkLineEntry&) { return true; }, tell);
    } else if (mParkMonitoringNodeList.getParkLineMonitoringSubscriptionStatus(node) !=
               ParkLineMonitoringSubscription_Successful) {
        forEntries([&](const CtiParkLineEntry& e) { return e.mSdlNodeId == node; }, tell);
    }
    mParkMonitoringNodeList.setNodeStatus(node, ParkLineMonitoringSubscription_Successful, true);
}

#pragma once
// The registration manager on a runtime the test drives: probes stand for
// "CTIDbAccess", "CTIDeviceLineMgr" and the sessions; the registrars and
// stations of the call-control nodes are remote ids whose signals the
// recording link control keeps, and their answers are queued with the
// remote sender's id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sdl/link/SdlLinkSignals.h"
#include "server/regmgr/CTIDeviceRegManager.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsSupplementaryBulk.h"
#include "signals/SignalsZQStation.h"
#include "tests/server/managers/RecordingLinks.h"
#include "tests/server/SessionFixture.h"

namespace regtest {

using session_test::Probe;

constexpr uint32_t kCc = 100;
constexpr uint32_t kStationNumber = 4242;

inline SdlProcessId station(uint32_t node, uint32_t instance) { return SdlProcessId(node, kCc, kStationNumber, instance); }
inline SdlProcessId registrar(uint32_t node) { return SdlProcessId(node, kCc, "CTIRegistrar", 0, 1); }

inline const SdlProcessType& sessionType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("RegTestSession", sizeof(Probe));
    return t;
}

struct Entry {
    SubscriptionToDVNType type;
    std::string device;
    SdlProcessId station;
    DeviceLoginStatus login = DeviceLoginStatus_Login;
};

class RegManager : public testing::Test {
protected:
    void SetUp() override
    {
        rt.installed.use(&SdlRuntimeServices::linkControl, &links);
        dbAccess = Probe::startAs("CTIDbAccess");
        lineMgr = Probe::startAs("CTIDeviceLineMgr");
        for (Probe*& s : apps) {
            s = new Probe(sessionType());
            s->startProcess();
        }
        manager = CTIDeviceRegManager::create(SdlProcessId());
        ASSERT_FALSE(manager.isNull());
        rt.drain();
    }
    void TearDown() override
    {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(manager)) p->stopProcess();
        dbAccess->stopProcess();
        lineMgr->stopProcess();
        for (Probe* s : apps) s->stopProcess();
        rt.drain();
    }

    SdlProcessId app(int k) const { return apps[k]->processId(); }
    // Queued as if it came from that process, local or remote, and handled.
    void from(const SdlProcessId& sender, const SdlSignal& s)
    {
        post(sender, s);
        rt.drain();
    }
    // The same, left in the queue.
    void post(const SdlProcessId& sender, const SdlSignal& s)
    {
        SdlSignal* c = s.createCopy();
        c->mSenderPid = sender;
        c->mDestinationPid = manager;
        c->mPriority = kNormalPriority;
        rt.router.enqueueSignal(c);
    }
    void link(uint32_t node, bool up)
    {
        if (up) {
            SdlLinkISV s;
            s.sdlLinkId = SdlLinkId{node, kCc};
            from(dbAccess->processId(), s);
        } else {
            SdlLinkOOS s;
            s.sdlLinkId = SdlLinkId{node, kCc};
            from(dbAccess->processId(), s);
        }
    }

    // ---- requests of the sessions
    void subscribeDevice(int k, const std::string& device, RegUnRegSubscriptionType type = RegUnRegSubscription_Device)
    {
        CtiSubscribeRegUnRegNotificationReq r;
        r.mSubscriptionType = type;
        r.mCtiHandlerPid = app(k);
        r.mDeviceName = device.c_str();
        from(app(k), r);
    }
    void subscribeUser(int k, const wchar_t* user = L"demo")
    {
        CtiSubscribeRegUnRegNotificationReq r;
        r.mSubscriptionType = RegUnRegSubscription_User;
        r.mCtiHandlerPid = app(k);
        r.mLoginUserId = user;
        from(app(k), r);
    }
    void unsubscribeDevice(int k, const std::string& device)
    {
        CtiUnSubscribeRegUnRegNotificationReq r(app(k), CTIDeviceName(device.c_str()));
        from(app(k), r);
    }
    void appGone(int k)
    {
        CtiUnsubscribeRegUnRegNotificationInd r;
        r.mCtiHandlerPid = app(k);
        from(app(k), r);
    }

    // ---- "CTIDbAccess"
    std::vector<const CtiDevicePoolFetchReq*> poolFetches() const
    {
        std::vector<const CtiDevicePoolFetchReq*> out;
        for (const SdlSignal* s : dbAccess->named("CtiDevicePoolFetchReq"))
            out.push_back(static_cast<const CtiDevicePoolFetchReq*>(s));
        return out;
    }
    std::vector<const CtiDeviceListWithDPFetchReq*> listFetches() const
    {
        std::vector<const CtiDeviceListWithDPFetchReq*> out;
        for (const SdlSignal* s : dbAccess->named("CtiDeviceListWithDPFetchReq"))
            out.push_back(static_cast<const CtiDeviceListWithDPFetchReq*>(s));
        return out;
    }
    // The latest pool fetch answered with the nodes.
    void poolAnswer(std::vector<uint32_t> nodes, uint32_t result = 0)
    {
        ASSERT_FALSE(poolFetches().empty());
        const CtiDevicePoolFetchReq& req = *poolFetches().back();
        CtiDevicePoolFetchRes res;
        res.mEnumerationHandle = req.mEnumerationHandle;
        res.mResult = result;
        res.mDeviceInfo.mDeviceName = static_cast<const char*>(req.mDeviceName);
        for (size_t k = 0; k < nodes.size(); ++k) res.mDeviceInfo.mNodeId[k] = nodes[k];
        from(dbAccess->processId(), res);
    }
    // One batch for the latest user fetch: the devices, each at these nodes.
    void listAnswer(const std::vector<std::string>& devices, std::vector<uint32_t> nodes, bool more,
                    uint32_t statedCount = ~0u)
    {
        ASSERT_FALSE(listFetches().empty());
        CtiDeviceListWithDPFetchRes res;
        res.mEnumerationHandle = listFetches().back()->mEnumerationHandle;
        for (size_t d = 0; d < devices.size() && d < kCtiMaxDevicesPerPage; ++d) {
            res.mDeviceList[d].mDeviceName = devices[d].c_str();
            for (size_t k = 0; k < nodes.size(); ++k) res.mDeviceList[d].mNodeId[k] = nodes[k];
        }
        res.mNumDevices = statedCount == ~0u ? static_cast<uint32_t>(devices.size()) : statedCount;
        res.mTotalDevices = res.mNumDevices;
        res.mbMore = more;
        from(dbAccess->processId(), res);
    }

    // ---- the registrars
    std::vector<const CtiBulkDeviceRegistrationSubUnsubReq*> bulk(uint32_t node) const
    {
        return links.to<CtiBulkDeviceRegistrationSubUnsubReq>(node);
    }
    // Every entry sent to the node's registrar, as "S:name" or "U:name".
    std::vector<std::string> sentEntries(uint32_t node) const
    {
        std::vector<std::string> out;
        for (const auto* r : bulk(node))
            for (const SubUnsubToDVNReqInfo& e : r->mSubUnsubReqMsg.mSubUnsubDeviceList)
                out.push_back(std::string(e.mSubscriptionType == SubscriptionToDVNType_Subscribe ? "S:" : "U:") +
                              e.mDeviceName.c_str());
        return out;
    }
    void registrarAnswers(uint32_t node, const std::vector<Entry>& entries)
    {
        CtiBulkDeviceRegistrationSubUnsubRes res;
        for (const Entry& e : entries) {
            SubUnsubToDVNResInfo i;
            i.mSubscriptionType = e.type;
            i.mDeviceLoginStatus = e.login;
            i.mStationPid = e.station;
            i.mDeviceName = e.device.c_str();
            res.mSubUnsubResMsg.mSubUnsubDeviceList.push_back(i);
        }
        res.mSubUnsubResMsg.mnNumDevices = static_cast<uint32_t>(entries.size());
        from(registrar(node), res);
    }
    // The node's registrar answers every entry of its latest request, each
    // device registered at the station given for it (null otherwise).
    void registrarAnswersLatest(uint32_t node, const SdlProcessId& at = SdlProcessId())
    {
        ASSERT_FALSE(bulk(node).empty());
        registrarAnswersRequest(node, bulk(node).size() - 1, at);
    }
    // The node's registrar answers its k-th request.
    void registrarAnswersRequest(uint32_t node, size_t k, const SdlProcessId& at = SdlProcessId())
    {
        ASSERT_LT(k, bulk(node).size());
        std::vector<Entry> entries;
        for (const SubUnsubToDVNReqInfo& e : bulk(node)[k]->mSubUnsubReqMsg.mSubUnsubDeviceList)
            entries.push_back(Entry{e.mSubscriptionType, e.mDeviceName.c_str(), at});
        registrarAnswers(node, entries);
    }
    std::vector<const CtiReportDeviceRegisterInd*> reportsTo(const SdlProcessId& st) const
    {
        return links.toProcess<CtiReportDeviceRegisterInd>(st);
    }

    // ---- the stations
    void registers(const SdlProcessId& st, const std::string& device, uint32_t tag = 0)
    {
        CtiDeviceRegisterNotifyWithLineInfo n;
        n.mStationPid = st;
        n.mLoginStatus = tag;
        n.mDeviceAndLineInfoMsg.mDeviceName = device.c_str();
        n.mDeviceAndLineInfoMsg.mDeviceInfoDynamic.mLoginStatus = DeviceLoginStatus_Login;
        from(st, n);
    }
    void unregisters(const SdlProcessId& st, const std::string& device)
    {
        CtiDeviceUnRegisterNotify n;
        n.mStationPid = st;
        n.deviceName = device.c_str();
        n.mLoginStatus = DeviceLoginStatus_Logout;
        from(st, n);
    }

    // ---- the device/line manager
    void query(const std::string& device, bool oneTime, bool subscribe)
    {
        CtiDeviceRegistrationStatusReq r;
        r.mDeviceName = device.c_str();
        r.mbOneTimeNotifyIfPaused = oneTime;
        r.mbSubscribeForNotification = subscribe;
        from(lineMgr->processId(), r);
    }
    const CtiDeviceRegistrationStatusRes& lastStatus() const
    {
        return *static_cast<const CtiDeviceRegistrationStatusRes*>(lineMgr->named("CtiDeviceRegistrationStatusRes").back());
    }
    // What the device/line manager heard, in order, past its own answers:
    // "Status:<status>/<reason>", "Register:<tag>", "Unregister".
    std::vector<std::string> heard() const
    {
        std::vector<std::string> out;
        for (const auto& s : lineMgr->received) {
            const std::string name = s->mSignalName;
            if (name == "CtiDeviceRegistrationStatusNotify") {
                const auto& n = static_cast<const CtiDeviceRegistrationStatusNotify&>(*s);
                out.push_back("Status:" + std::to_string(n.mRegistrationStatus) + "/" +
                              std::to_string(n.mRegStatusReason));
            } else if (name == "CtiDeviceRegisterNotifyWithLineInfo") {
                out.push_back("Register:" +
                              std::to_string(static_cast<const CtiDeviceRegisterNotifyWithLineInfo&>(*s).mLoginStatus));
            } else if (name == "CtiDeviceUnRegisterNotify") {
                out.push_back("Unregister");
            }
        }
        return out;
    }
    std::vector<const CtiSubscribeRegUnRegNotificationRes*> answers(int k) const
    {
        std::vector<const CtiSubscribeRegUnRegNotificationRes*> out;
        for (const SdlSignal* s : apps[k]->named("CtiSubscribeRegUnRegNotificationRes"))
            out.push_back(static_cast<const CtiSubscribeRegUnRegNotificationRes*>(s));
        return out;
    }
    std::vector<uint32_t> results(int k) const
    {
        std::vector<uint32_t> out;
        for (const auto* a : answers(k)) out.push_back(a->mResult);
        return out;
    }
    CTIDeviceRegManager& mgr() { return *static_cast<CTIDeviceRegManager*>(SdlProcessControl::getProcessInstance(manager)); }

    // A device subscribed by the session at the node and answered there.
    void subscribed(int k, const std::string& device, uint32_t node, const SdlProcessId& at = SdlProcessId())
    {
        subscribeDevice(k, device);
        poolAnswer({node});
        registrarAnswersLatest(node, at);
    }

    TestRuntime rt;
    servertest::RecordingLinks links;
    Probe* dbAccess = nullptr;
    Probe* lineMgr = nullptr;
    Probe* apps[3] = {};
    SdlProcessId manager;
};

inline std::vector<std::string> names(const std::string& prefix, int count, int from = 0)
{
    std::vector<std::string> out;
    for (int k = from; k < from + count; ++k) out.push_back(prefix + std::to_string(k));
    return out;
}

}  // namespace regtest

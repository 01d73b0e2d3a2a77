#pragma once
// "CTICallParkManager": the cluster's park numbers, loaded from "Db" and
// expanded into single numbers, listed page by page for the sessions; the
// lines that sessions register on park numbers, the subscriptions at the
// park process of the call-control nodes while any line watches, the park
// notices relayed to the lines (and replayed to a line that registers
// later), and the lines taken out of and back into service with the links.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "server/parkmgr/CtiParkLine.h"
#include "signals/SignalsZQStationLinePark.h"

namespace parkmgr {

// A registration: the session handler and its line.
struct CTIInt {
    SdlProcessId mCtiInterface;
    CCtiApiLineHandle mLineHandle;
    bool operator==(const CTIInt&) const = default;
};

inline constexpr size_t kParkCodeDigits = 48;

// A park number as the monitoring tables key it: digits first, then partition.
struct CtiCallParkCode {
    std::string parkPartition;
    std::string callParkDN;   // at most 48 digits
    CtiCallParkCode() = default;
    CtiCallParkCode(std::string partition, const std::string& dn)
        : parkPartition(std::move(partition)), callParkDN(dn.substr(0, kParkCodeDigits))
    {
    }
    bool operator<(const CtiCallParkCode& o) const
    {
        if (int c = callParkDN.compare(o.callParkDN)) return c < 0;
        return parkPartition < o.parkPartition;
    }
    bool operator==(const CtiCallParkCode& o) const = default;
};

enum CtiParkLineSubscription : uint32_t {
    ParkLineMonitoringSubscription_None = 0,
    ParkLineMonitoringSubscription_Pending = 1,
    ParkLineMonitoringSubscription_Successful = 2,
};

struct CtiParkLineNode {
    uint32_t mNode = 0;
    bool mNodeActive = false;
    CtiParkLineSubscription mStatus = ParkLineMonitoringSubscription_None;
};

class CtiParkMonitoringNodeList {
public:
    void setNodeStatus(uint32_t node, CtiParkLineSubscription status, bool active);
    void handleNodeOOS(uint32_t node) { setNodeStatus(node, ParkLineMonitoringSubscription_None, false); }
    void handleNodeISV(uint32_t node);
    CtiParkLineSubscription getParkLineMonitoringSubscriptionStatus(uint32_t node) const;
    bool isNodeActive(uint32_t node) const;
    bool anyParkDNMonitoringSubscription() const;
    std::vector<uint32_t> getNodeList() const;

private:
    std::map<uint32_t, CtiParkLineNode> mParkLineNodeList;
};

}  // namespace parkmgr

class CTICallParkManager : public SdlProcess {
public:
    static constexpr uint32_t kNotAParkNumber = 0x8CCC0082;
    static constexpr uint32_t kNoRegistration = 0x8CCC0083;
    static constexpr uint32_t kPageRows = CtiCallParkRetrieveParkDNRes::kPage;

    static SdlProcessId create(const SdlProcessId& parent);
    static const SdlProcessType& myType();
    static const SdlState& initializing();
    static const SdlState& ready();
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, FSM(), s); }

    void StartTransition(SdlSignal& s);
    void initializing_CtiCallParkRetrieveParkDNRes(SdlSignal& s);
    void ready_CtiCallParkRetrieveParkDNReq(SdlSignal& s);
    void ready_CtiDbChangeNotify(SdlSignal& s);
    void ready_CtiRegisterParkDNMonitorReq(SdlSignal& s);
    void ready_CtiUnRegisterParkDNMonitorReq(SdlSignal& s);
    void ready_CtiCallParkNotify(SdlSignal& s);
    void star_SdlLinkOOS(SdlSignal& s);
    void star_SdlLinkISV(SdlSignal& s);

    const parkmgr::CtiParkLine& parkNumbers() const { return mCtiParkLineList; }
    size_t storedNotices() const;

private:
    typedef std::map<parkmgr::CtiCallParkCode, std::vector<parkmgr::CTIInt>> CallParkCodeToCtiInt;
    typedef CtiHashMap<CCtiApiLineHandle, parkmgr::CtiCallParkCode, CCtiApiLineHandleHash, CCtiApiLineHandleEq>
        CtiLineHandleToParkCode;
    typedef CtiHashMap<CCtiApiCallHandle, std::unique_ptr<CtiCallParkNotify>, CCtiApiCallHandleHash, CCtiApiCallHandleEq>
        CallNotices;

    explicit CTICallParkManager(const SdlProcessId& parent);
    static SdlStateMachine<CTICallParkManager>& FSM();

    void InitCallParkDNMap();
    void ReInitCallParkDNMap();
    bool sendParkDNSubscription(uint32_t node, bool markSubscribed);
    void sendParkDNUnSubscription(uint32_t node);
    void handleNodeISV(uint32_t node);
    void sendLineInServiceEvent(const SdlProcessId& destination, const CCtiApiLineHandle& line);
    void replayStored(const parkmgr::CtiCallParkCode& code, const parkmgr::CTIInt& to);
    const std::vector<parkmgr::CTIInt>& registrationsOf(const parkmgr::CtiCallParkCode& code) const;
    parkmgr::CtiCallParkCode codeOf(const parkmgr::CtiParkLineEntry& e) const;
    parkmgr::CtiCallParkCode codeOf(const CCtiApiPartyDnInfo& party) const;
    // Each registration on each map entry the test picks.
    template <class Pick, class Each>
    void forEntries(Pick pick, Each each) const;
    void traceDetailed(const std::string& text);
    void traceError(const std::string& text);

    bool mGlobalCallParkEnabled = false;
    parkmgr::CtiParkLine mCtiParkLineList;
    CallParkCodeToCtiInt mParkLineCtiInt;
    CtiLineHandleToParkCode mLineHandleToParkLineMap;
    parkmgr::CtiParkMonitoringNodeList mParkMonitoringNodeList;
    std::map<uint32_t, CallNotices> mNodeToNotifyEventList;
};

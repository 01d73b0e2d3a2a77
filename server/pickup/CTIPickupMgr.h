#pragma once
// "CTIPickupMgr": which sessions asked to hear of the call pickup alerts of
// which pickup group (a directory number and its partition). The node's
// wish for a group's alerts is recorded in the database through "Db"; the
// alerts call control sends are fanned out to the group's sessions.

#include <cstdint>
#include <utility>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "SDITrace/CtiLogStream.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "signals/DbSignalRecords.h"

class DbPickupGroupUpdtRes;

class CTIPickupMgr : public SdlProcess {
public:
    static constexpr uint32_t kAlreadyRegistered = 0x8CCC00FD;
    static constexpr uint32_t kNotRegistered = 0x8CCC00FF;
    static constexpr uint32_t kGroupChanged = 0x8CCC0100;
    static constexpr uint32_t kGroupDeleted = 0x8CCC0102;

    // The null id when the state table cannot be built.
    static SdlProcessId create(const SdlProcessId& parent);
    static const SdlProcessType& myType();
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, FSM(), s); }

    static const SdlState& started();
    static const SdlState& ready();
    static const SdlState& shutting_down();

    void StartTransition(SdlSignal& s);
    void ready_CtiProviderPickupNotificationRegisterRequest(SdlSignal& s);
    void ready_CtiProviderPickupNotificationUnRegisterRequest(SdlSignal& s);
    void ready_CtiProviderPickupAlertNotify(SdlSignal& s);
    void ready_DbPickupGroupUpdtRes(SdlSignal& s);
    void ready_CtiClearSubscriptions(SdlSignal& s);
    void ready_CtiPickupGroupUpdatedFromDbNotify(SdlSignal& s);
    void ready_SdlLinkOOS(SdlSignal& s);
    void ready_SdlLinkISV(SdlSignal& s);

private:
    explicit CTIPickupMgr(const SdlProcessId& parent);
    static SdlStateMachine<CTIPickupMgr>& FSM();

    struct Requester {
        SdlProcessId pid;
        CtiAsyncResp asyncResp = 0;
        bool operator==(const Requester&) const = default;
    };
    struct PickupGroup {
        std::vector<SdlProcessId> members;   // in order of registration
        // Until the database has recorded the group: the request that asked
        // it to, and every registration that waits for its answer.
        bool pending = false;
        Requester recording;
        std::vector<Requester> waiting;
    };
    typedef CtiHashMap<CCtiApiLineDNPartition, PickupGroup, CtiApiLineDNPartitionHash, CtiApiLineDNPartitionEq>
        GroupMap;

    void clearSubscriptionsFromDb();
    void sendDbRequest(bool subscription, const Requester& by, DbPickupReqType req, const CCtiApiLineDNPartition& key);
    void answerRegister(const Requester& to, uint32_t result);
    void answerUnregister(const Requester& to, uint32_t result);
    void finishRecording(const DbPickupGroupUpdtRes& res);
    template <class... Parts>
    void traceDetailed(const Parts&... parts);
    void logDetailed(const char* text);

    GroupMap mPickupGroupDNPartToCtiHandlerPids;
    CtiLogStream CtiTrace;
};

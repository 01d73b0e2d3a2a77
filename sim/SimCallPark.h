#pragma once
// "CallParkManager", the node's park process: keeps the processes that
// monitor the node's park numbers and hands each of them the park notices
// of calls parked, retrieved and ended at those numbers.

#include <set>

#include "sim/SimProcess.h"

class SimCallPark : public SimProcess {
public:
    SimCallPark();
    static SdlProcessId create();
    static const SdlProcessType& myType();

    void StartTransition(SdlSignal& s);
    void ready_CtiSubscribeForParkDNMonitoringInd(SdlSignal& s);
    void ready_CtiUnSubscribeForParkDNMonitoringInd(SdlSignal& s);
    void ready_CtiCallParkNotify(SdlSignal& s);
    void ready_recordOnly(SdlSignal& s);

private:
    void dispatch(SdlSignal& s) override;
    static SdlStateMachine<SimCallPark>& FSM();

    std::set<SdlProcessId> mSubscribers;
};

#pragma once
// "SimEcho": sends every echo signal back to its sender, sends a sender the
// signals it asks for, stops and starts a link when a test asks,
// and tells which links are in service.

#include <set>
#include <utility>

#include "sim/SimProcess.h"

// When a dropped link comes back.
class SimLinkRestoreTimer : public SdlTimer {
public:
    inline static SdlSignalTypeT<SimLinkRestoreTimer> myType{"SimLinkRestoreTimer"};
    SimLinkRestoreTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SimLinkRestoreTimer(*this); }
    uint32_t node = 0;
    uint32_t app = 0;
};

class SimEcho : public SimProcess {
public:
    SimEcho();
    static SdlProcessId create();
    static const SdlProcessType& myType();

    void StartTransition(SdlSignal& s);
    void ready_SimEchoData(SdlSignal& s);
    void ready_SimLinkReq(SdlSignal& s);
    void ready_SimLinkRestoreTimer(SdlSignal& s);
    void ready_SimLinkStateReq(SdlSignal& s);
    void ready_SdlLinkStatus(SdlSignal& s);

private:
    void dispatch(SdlSignal& s) override;
    static SdlStateMachine<SimEcho>& FSM();
    void switchLink(uint32_t node, uint32_t app, bool up);

    // (node, app) of every link in service.
    std::set<std::pair<uint32_t, uint32_t>> mInService;
};

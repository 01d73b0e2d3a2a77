#pragma once
// "SimEcho": sends every test-family signal back to its sender, sends a
// sender the signals it asks for, and keeps the link status notices of
// every link in its trace.

#include "sim/SimProcess.h"

class SimEcho : public SimProcess {
public:
    SimEcho();
    static SdlProcessId create();
    static const SdlProcessType& myType();
    void fireSignal(SdlSignal& s) override;

    void StartTransition(SdlSignal& s);
    void ready_SimEchoData(SdlSignal& s);
    void ready_SimSendSignalReq(SdlSignal& s);
    void ready_SdlLinkStatus(SdlSignal& s);

private:
    static SdlStateMachine<SimEcho>& FSM();
};

#pragma once
// "Cc", the node's supplementary-services process: accepts or refuses
// (as the test scripted) manager registrations and feature-activator
// registrations, sends the manager that registered last the signals a test
// asks for, and tells a test every signal it received.

#include <string>

#include "sim/SimProcess.h"

class SimSupplementary : public SimProcess {
public:
    SimSupplementary();
    static SdlProcessId create();
    static const SdlProcessType& myType();
    void fireSignal(SdlSignal& s) override;

    void StartTransition(SdlSignal& s);
    void ready_SsRegisterManagerReq(SdlSignal& s);
    void ready_SsRegisterFeatActReq(SdlSignal& s);
    void ready_SimSsScriptReq(SdlSignal& s);
    void ready_SimSendSignalReq(SdlSignal& s);
    void ready_SimReceivedReq(SdlSignal& s);
    void ready_recordOnly(SdlSignal& s);

private:
    static SdlStateMachine<SimSupplementary>& FSM();

    uint32_t mSsType = 1;
    uint32_t mManagerError = 0;
    uint32_t mFeatureError = 0;
    SdlProcessId mManager;
    // "<name> <node>,<app>\n" per signal received.
    std::string mReceived;
};

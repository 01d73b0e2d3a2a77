#pragma once
// "Cc", the node's supplementary-services process: accepts or refuses
// (as the test scripted) manager registrations and feature-activator
// registrations; every sender is answered, the top process and the
// device/line manager of one server alike.

#include <string>

#include "sim/SimProcess.h"

class SimSupplementary : public SimProcess {
public:
    SimSupplementary();
    static SdlProcessId create();
    static const SdlProcessType& myType();

    void StartTransition(SdlSignal& s);
    void ready_SsRegisterManagerReq(SdlSignal& s);
    void ready_SsRegisterFeatActReq(SdlSignal& s);
    void ready_SimSsScriptReq(SdlSignal& s);
    void ready_recordOnly(SdlSignal& s);

private:
    void dispatch(SdlSignal& s) override;
    static SdlStateMachine<SimSupplementary>& FSM();

    uint32_t mSsType = 1;
    uint32_t mManagerError = 0;
    uint32_t mFeatureError = 0;
};

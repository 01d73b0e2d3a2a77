#pragma once
// "Cc", the node's supplementary-services process: accepts or refuses
// (as the test scripted) manager registrations and feature-activator
// registrations; every sender is answered, the top process and the
// device/line manager of one server alike. On the node's calls it
// redirects, tells call information and hands out global call handles,
// sets the message-waiting lamps of its lines and reports the features
// activated at its devices to those that registered them.

#include <map>
#include <string>

#include "sim/SimNodeModel.h"
#include "sim/SimProcess.h"

class SimSupplementary : public SimProcess, public SimEmitter {
public:
    // Without a model the node has no calls.
    explicit SimSupplementary(SimNodeModel* model = nullptr);
    static SdlProcessId create(SimNodeModel* model = nullptr);
    static const SdlProcessType& myType();

    void StartTransition(SdlSignal& s);
    void ready_SsRegisterManagerReq(SdlSignal& s);
    void ready_SsRegisterFeatActReq(SdlSignal& s);
    void ready_SsUnregisterFeatActReq(SdlSignal& s);
    void ready_SimFeatureReq(SdlSignal& s);
    void ready_SimSsScriptReq(SdlSignal& s);
    void ready_SimRedirectScriptReq(SdlSignal& s);
    void ready_SsRedirectCallReq(SdlSignal& s);
    void ready_SsCallInfoReq(SdlSignal& s);
    void ready_GlobalCallHandleReq(SdlSignal& s);
    void ready_SsInfoReq(SdlSignal& s);
    void emit(const SdlSignal& signal, const SdlProcessId& to) override { output(signal, to); }
    void startNoAnswerTimer(uint32_t legId, uint32_t ms) override
    {
        SimNoAnswerTimer t;
        t.mUserDefined = legId;
        startTimer(t, static_cast<long>(ms));
    }
    void ready_SimNoAnswerTimer(SdlSignal& s);
    void ready_recordOnly(SdlSignal& s);

private:
    void dispatch(SdlSignal& s) override;
    static SdlStateMachine<SimSupplementary>& FSM();
    // The leg that leaves when the party of this leg is redirected.
    uint32_t redirectingLeg(uint32_t moved) const;

    SimNodeModel* mModel;
    uint32_t mSsType = 1;
    uint32_t mManagerError = 0;
    uint32_t mFeatureError = 0;
    uint32_t mReservedCallIds = 0;
    // Who registered each feature id, and so hears its activations.
    std::map<uint32_t, SdlProcessId> mFeatureHolders;
    // Refusals still to give before redirects are carried out again.
    uint32_t mRedirectError = 0;
    uint32_t mRedirectRefusals = 0;
};

#pragma once
// "CTIRegistrar", the node's registrar: takes bulk subscriptions to device
// registrations, opens and closes devices and lines for the server, starts
// a station process for each device that registers and, as the test
// scripts, registers, unregisters, shuts down or resets devices.

#include <string>
#include <vector>

#include "sim/SimNodeModel.h"
#include "sim/SimProcess.h"

class SimRegistrar : public SimProcess, public SimEmitter {
public:
    // The devices named register at stations of their own once it starts.
    SimRegistrar(SimNodeModel& model, std::vector<std::string> atStart);
    static SdlProcessId create(SimNodeModel& model, std::vector<std::string> atStart = {});
    static const SdlProcessType& myType();

    void StartTransition(SdlSignal& s);
    void ready_CtiBulkDeviceRegistrationSubUnsubReq(SdlSignal& s);
    void ready_CtiDeviceOpenDeviceReq(SdlSignal& s);
    void ready_CtiDeviceCloseDeviceReq(SdlSignal& s);
    void ready_CtiCleanupHandlesReq(SdlSignal& s);
    void ready_CtiLineOpenLineReq(SdlSignal& s);
    void ready_CtiLineCloseLineReq(SdlSignal& s);
    void ready_CtiReportDeviceRegisterInd(SdlSignal& s);
    void ready_SimDeviceReq(SdlSignal& s);
    void ready_SdlLinkISV(SdlSignal& s);
    void ready_SdlLinkOOS(SdlSignal& s);
    void ready_SimCallLegInd(SdlSignal& s);
    void emit(const SdlSignal& signal, const SdlProcessId& to) override { output(signal, to); }
    void startNoAnswerTimer(uint32_t legId, uint32_t ms) override
    {
        SimNoAnswerTimer t;
        t.mUserDefined = legId;
        startTimer(t, static_cast<long>(ms));
    }
    void ready_SimNoAnswerTimer(SdlSignal& s);
    void ready_SimForwardReq(SdlSignal& s);
    void ready_SimForwardPollTimer(SdlSignal& s);
    void ready_recordOnly(SdlSignal& s);

    // Registers a device at a new station of this node (nothing when it is
    // registered here already); the station sends the register notices.
    bool registerDevice(SimDevice& device, uint32_t loginStatus, uint32_t linesPerPart);

private:
    // The unregister reason of a port whose last registration went.
    static constexpr uint32_t kPortOwnerGone = 1;
    void releasePort(SimDevice& device);
    void dispatch(SdlSignal& s) override;
    // A line open's ring override, which its dump leaves out.
    std::string recordedFields(const SdlSignal& s) const override;
    static SdlStateMachine<SimRegistrar>& FSM();

    SimNodeModel& mModel;
    std::vector<std::string> mAtStart;
    // The last error of reading the forwards, told once.
    std::string mForwardError;
};

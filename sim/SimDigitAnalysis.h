#pragma once
// "Da", the node's digit analysis: a dialed number is looked up in the
// numbering plan of the database (lines, park numbers, pickup groups) within
// the caller's search space, and answered with where it leads or blocked;
// numbers a test named are answered as it said instead.

#include <map>
#include <string>

#include "sim/SimNodeModel.h"
#include "sim/SimDaSignals.h"
#include "sim/SimProcess.h"

struct DaResMsg;

class SimDigitAnalysis : public SimProcess {
public:
    explicit SimDigitAnalysis(SimNodeModel& model);
    static SdlProcessId create(SimNodeModel& model);
    static const SdlProcessType& myType();

    void StartTransition(SdlSignal& s);
    void ready_DaReq(SdlSignal& s);
    void ready_SimDaNumberReq(SdlSignal& s);
    void ready_recordOnly(SdlSignal& s);

    // The answer of the numbering plan to a number.
    static void analyse(SimNodeModel& model, const std::string& digits, const std::string& searchSpace, DaResMsg& out);

private:
    void dispatch(SdlSignal& s) override;
    // A request's search space, which its dump leaves out.
    std::string recordedFields(const SdlSignal& s) const override;
    static SdlStateMachine<SimDigitAnalysis>& FSM();

    SimNodeModel& mModel;
    // Dialed text → SimDaNumberReq::Answer.
    std::map<std::string, uint32_t> mNumbers;
};

/*
 * Gives states their ids and turns definition and lookup errors of the state tables into
 * exceptions. A state built from a name takes its id from one shared generator, and the three
 * predefined states carry fixed ids. The table template reports through fail and failDuplicate,
 * which throw; description later finds the text to log by the error code.
 */
#include "Sdl/runtime/SdlStateMachine.h"

#include <cstdio>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlSystemLog.h"

// Made on first use, so a state constructed during static initialization in another source file
// finds it ready. It is not deleted, so it outlasts static destruction too.
SdlIdGenerator& SdlState::stateIds()
{
    static SdlIdGenerator* ids = [] {
        auto* g = new SdlIdGenerator(3);
        g->predefineIdForName("start", kStartStateId);
        g->predefineIdForName("star", kStarStateId);
        g->predefineIdForName("thisState", kThisStateId);
        return g;
    }();
    return *ids;
}

// Keeps the pointer, not a copy of the text, so the name must outlive the state.
SdlState::SdlState(const char* name) : mName(name), mId(stateIds().idForName(name)) {}

// These ids must match the ones predefined in stateIds(), since states compare by id alone.
const SdlState SdlState::start("start", kStartStateId);
const SdlState SdlState::star("star", kStarStateId);
const SdlState SdlState::thisState("thisState", kThisStateId);

namespace {
struct ErrorText {
    int32_t code;
    const char* message;
    const char* description;
};

const ErrorText kErrors[] = {
    {FSM_NO_SIGNAL_STATE_DEFINED, "FSM_NO_SIGNAL_STATE_DEFINED",
     " Description: An input signal is defined without a state"},
    {FSM_DUPLICATION_INPUTS_DEFINED, "FSM_DUPLICATION_INPUTS_DEFINED",
     " Description: Consecutive inputs defined without transitions"},
    {FSM_NO_PROCEEDING_INPUT, "FSM_NO_PROCEEDING_INPUT", " Description: A transition is defined without a input"},
    {FSM_DEFINITION_NOT_DONE, "FSM_DEFINITION_NOT_DONE",
     " Description: The state machine definition is not complete. FSM.definitionDone probably not called."},
    {NO_INPUT_FOR_START_SIGNAL, "NO_INPUT_FOR_START_SIGNAL", " Description: Start Signal not defined."},
    {FSM_ALLSIGNALS_IN_STARSTATE, "FSM_ALLSIGNALS_IN_STARSTATE",
     " Description: kAllStates cannot be defined in Star State."},
    {FSM_NO_TRANSITION_DEFINED, "FSM_NO_TRANSITION_DEFINED",
     " Description: A transition is not defined for the input signal. Check state machine definition in "
     "initStateMachine()."},
};

// Null for a code without a row, such as 45, whose text failDuplicate builds.
const ErrorText* findError(int32_t code)
{
    for (const ErrorText& e : kErrors)
        if (e.code == code) return &e;
    return nullptr;
}
}  // namespace

const char* SdlExceptionStateMachine::description() const
{
    const ErrorText* e = findError(mErrorId);
    return e ? e->description : mMessage;   // 45 prints its own message
}

void SdlStateMachineBase::fail(int32_t code, const char* processName, const SdlState& state, uint32_t signalId)
{
    const ErrorText* e = findError(code);
    throw SdlExceptionStateMachine(e ? e->message : "", code, processName, state, signalId);
}

// The pair is named in the text alone: the exception itself carries state NA and signal 0. Text
// beyond 255 characters is cut.
void SdlStateMachineBase::failDuplicate(const char* processName, uint32_t stateId, uint32_t signalId)
{
    char text[256];
    std::snprintf(text, sizeof text, " FSM_DUPLICATE_TRANSITION_DEFINED: State(%u,%s) Signal(%s)", stateId,
                  SdlState::nameForId(stateId), SdlSignalType::getSignalName(signalId));
    throw SdlExceptionStateMachine(text, FSM_DUPLICATE_TRANSITION_DEFINED, processName, SdlState("NA"), 0);
}

void SdlStateMachineBase::sdlErrorTrace(const char* text)
{
    if (SdlSystemLog* sysLog = sdlRuntime().systemLog()) sysLog->sdlErrorTrace(text, nullptr, nullptr);
}
